#pragma once

#include "RecentFiles.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class FilterField;
class PanelSectionHeader;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// One remembered drawing in a column of the Drawings window: a pin button, the file name
// with its age and folder (a click opens the drawing), and a button that forgets it. A file
// that is no longer there is greyed with a "not found" badge and does not open.
class RecentDrawingRow : public QWidget
{
    Q_OBJECT

public:
    RecentDrawingRow(RecentFilesStore& store, const RecentDrawing& drawing, std::function<void(const QString&)> open,
                     QWidget* parent = nullptr);

    const RecentDrawing& drawing() const { return m_drawing; }
    // Asks the file system each time: the file may have gone since the row was made.
    bool fileExists() const;
    bool isHovering() const { return m_hovering; }

    enum class Part { none, pin, open, forget };
    // The part of the row at a point, and the help text shown over it.
    Part partAt(const QPoint& point) const;
    QString helpText(Part part) const;
    // What a click on the part does.
    void activate(Part part);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRect pinRect() const;
    QRect forgetRect() const;
    QRect openRect() const;

    RecentFilesStore& m_store;
    RecentDrawing m_drawing;
    std::function<void(const QString&)> m_open;
    bool m_hovering = false;
    Part m_pressed = Part::none;
};

// The Drawings window's content: a filter field, the Recent and Pinned columns of the
// recent-files store side by side, and a footer with "Open other…" and "Clear recent".
// Any change of the store, or of the number of recent drawings to list, redraws it.
class RecentDrawingsView : public QWidget
{
    Q_OBJECT

public:
    RecentDrawingsView(RecentFilesStore& store, std::function<void(const QString&)> open,
                       std::function<void()> openOther, QWidget* parent = nullptr);

    // The drawings whose name and folder contain every word of the filter (split at spaces,
    // case ignored), in their order. No words: the list unchanged.
    static QList<RecentDrawing> matching(const QString& query, const QList<RecentDrawing>& drawings);
    // The drawing's age as shown: "just now" under a minute (or in the future), otherwise a
    // short relative text such as "5 min ago" or "3 days ago".
    static QString opened(const QDateTime& date, const QDateTime& now = QDateTime::currentDateTimeUtc());
    // The folder holding path, with the home folder written as "~".
    static QString folderText(const QString& path);

    // How many recent drawings are searched while a filter is typed.
    static constexpr int kSearchLimit = 40;

    QString query() const;
    void setQuery(const QString& query);
    // True when the filter holds something besides spaces and tabs.
    bool searching() const;

    QList<RecentDrawing> recentRows() const { return m_recentRows; }
    QList<RecentDrawing> pinnedRows() const { return m_pinnedRows; }
    // The empty text a column shows; empty while it lists drawings.
    QString recentEmptyText() const;
    QString pinnedEmptyText() const;

    PanelSectionHeader* recentHeader() const { return m_recent.header; }
    PanelSectionHeader* pinnedHeader() const { return m_pinned.header; }
    QPushButton* openOtherButton() const { return m_openOtherButton; }
    QPushButton* clearRecentButton() const { return m_clearRecentButton; }
    QPushButton* closeButton() const { return m_closeButton; }
    FilterField* filterField() const { return m_filter; }
    QList<RecentDrawingRow*> rows() const;

private:
    struct Column
    {
        PanelSectionHeader* header = nullptr;
        QScrollArea* scroll = nullptr;
        QWidget* list = nullptr;
        QVBoxLayout* listLayout = nullptr;
        QLabel* empty = nullptr;
    };

    QWidget* makeColumn(Column& column, const QString& title);
    void fillColumn(Column& column, const QList<RecentDrawing>& drawings, const QString& emptyText);
    void refresh();

    RecentFilesStore& m_store;
    std::function<void(const QString&)> m_open;
    std::function<void()> m_openOther;
    FilterField* m_filter = nullptr;
    Column m_recent;
    Column m_pinned;
    QPushButton* m_openOtherButton = nullptr;
    QPushButton* m_clearRecentButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QList<RecentDrawing> m_recentRows;
    QList<RecentDrawing> m_pinnedRows;
};

// The single Drawings window, the program's start page. It is made on first show and kept
// when closed, so it comes back as it was left, filter text included; its frame is
// remembered across launches.
class RecentDrawingsWindow : public QObject
{
    Q_OBJECT

public:
    // Opens the drawing at the path; returns the reason when it could not be opened.
    using OpenDrawing = std::function<std::optional<QString>(const QString& path)>;

    static RecentDrawingsWindow& shared();
    explicit RecentDrawingsWindow(RecentFilesStore& store, QObject* parent = nullptr);
    ~RecentDrawingsWindow() override;

    // Given by the application shell, which owns the documents.
    void setOpenDrawing(OpenDrawing open) { m_openDrawing = std::move(open); }
    void setOpenOther(std::function<void()> openOther) { m_openOther = std::move(openOther); }

    void show();

    // The window once it was shown; the shell closes it when a drawing window opens.
    QWidget* window() const { return m_window; }
    RecentDrawingsView* view() const { return m_view; }

    static constexpr const char* kFrameName = "RecentDrawingsWindow";

    // The alert's texts when a drawing could not be opened.
    static QString failureMessage(const QString& path);
    static QString failureInformativeText(const QString& reason);

private:
    void open(const QString& path);

    RecentFilesStore& m_store;
    OpenDrawing m_openDrawing;
    std::function<void()> m_openOther;
    QPointer<QWidget> m_window;
    QPointer<RecentDrawingsView> m_view;
};
