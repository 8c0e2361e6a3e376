#pragma once

#include "Canvas/PaneSession.h"

#include "Navigation/TextSearchMatch.h"
#include "Pdf/PdfDocument.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

class CanvasController;
class TextSearchEngine;

// The pane's text search: the query typed in the Find panel, a find over the drawing's text
// a quarter of a second after the last keystroke, the matches tinted on the sheets, and
// stepping through them. The find runs on a worker over the drawing's content snapshot,
// never over the document the pane shows; a find superseded by typing or by the session's
// end stops at its next sheet, and only the newest one's matches arrive. Main thread only.
class SearchSession : public QObject, public PaneSession
{
    Q_OBJECT

public:
    explicit SearchSession(CanvasController& canvas);
    ~SearchSession() override;

    // Opens the search bar (committing an open text edit first), or gives the open one the
    // keyboard again.
    static SearchSession* begin(CanvasController& canvas);

    // How long the query must stay unchanged before a find runs.
    static constexpr int findDelayMs = 250;

    // --- The query and its matches --------------------------------------------------------

    QString query() const { return m_query; }
    // Stores the text as typed (not trimmed) and schedules a find, or clears the matches at
    // once when it holds fewer than two characters (as a reader sees characters).
    void setQuery(const QString& query);
    const QList<TextSearchMatch>& matches() const { return m_matches; }
    // Counts the result sets: a new one (or none) raises it.
    int resultsVersion() const { return m_resultsVersion; }
    int currentIndex() const { return m_currentIndex; }
    // A find is scheduled or running.
    bool isSearching() const { return m_searching; }
    // The user went to a match in this session: the current match shows orange from then on.
    bool hasJumped() const { return m_hasJumped; }
    // "Searching…", nothing for a short query, "No matches" or "3 of 17".
    QString statusText() const;

    bool showsList() const { return m_showsList; }
    void setShowsList(bool shows);

    // --- Going to matches ----------------------------------------------------------------

    // The following match (after the last the first), the preceding one (before the first
    // the last), or the given one (an index outside the matches does nothing); each goes
    // to it.
    void next();
    void previous();
    void jump(int index);
    // Goes to the current match without moving on (the field's first Return).
    void jumpToCurrent();
    // What Return in the field does: the current match the first time, then the next.
    void advance();

    // The title of the sheet holding a match, from its labels alone; the words around it.
    QString sheetTitle(int index) const;
    QString contextText(int index) const;

    // True when the search field should take the keyboard.
    bool needsFocus = true;

    // --- The pane session ----------------------------------------------------------------

    int escapeRank() const override { return search; }
    std::optional<Panel> panel() const override;
    QWidget* makePanelContent(QWidget* parent) override;
    void syncPanelContent(QWidget* content) override;
    std::optional<QPointF> panelOrigin(const QSizeF& size, const PanelFrame& frame) const override
    {
        return QPointF(frame.pane.right() - size.width() - 12, frame.pane.top() + 12);
    }
    bool takePanelFocusRequest() override;
    bool returnsFocusOnEnd() const override { return true; }
    // The matches were found in the sheets as they were: any change of them ends the search.
    bool survivesPageStructureChange() const override { return false; }
    QList<SheetHighlight> sheetHighlights(int pageIndex) const override;

    static QColor matchColor();
    static QColor currentMatchColor();

signals:
    // Any of the query, the matches, the current match, the searching state or the list
    // changed.
    void changed();
    // A find was handed to the worker (for the query given).
    void findStarted(const QString& query);
    // The newest find's matches arrived.
    void finished();

protected:
    void end() override;

private:
    void scheduleFind();
    void startFind();
    void arrived(int generation, const QList<TextSearchMatch>& matches);
    void applyHighlights();
    void clearMatches();

    QString m_query;
    QList<TextSearchMatch> m_matches;
    // The match indices of each sheet, in match order.
    QHash<int, QList<int>> m_byPage;
    int m_currentIndex = 0;
    int m_resultsVersion = 0;
    bool m_searching = false;
    bool m_showsList = false;
    bool m_hasJumped = false;
    int m_generation = 0;
    // The newest generation, read by the worker to know its find was superseded.
    std::shared_ptr<std::atomic<int>> m_newest = std::make_shared<std::atomic<int>>(0);
    QTimer m_pendingFind;
    // The drawing's text, read once per state of its sheets.
    std::shared_ptr<TextSearchEngine> m_engine;
    PdfDocument m_engineDocument;
    mutable QHash<int, QString> m_sheetTitles;
};
