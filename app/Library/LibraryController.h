#pragma once

#include "ToolLibrary/ToolLibrary.h"
#include "ToolLibrary/ToolLibraryStore.h"
#include "ToolLibrary/ToolSet.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

// The application-wide tool library while the program runs: the user's tool sets as the
// store loads and saves them, the built-in sets, the recently used tools, the tool whose
// name is open for typing, the panel's collapsed sections, and cached tool previews. Every
// change to the user's library is written to the library file at once; a failure is logged
// and the change stays in memory, to be written whole by the next save.
class LibraryController : public QObject
{
    Q_OBJECT

public:
    // A tool found by tools(matching:), with the set that lists it.
    struct Match
    {
        SavedTool tool;
        QString setName;
        QUuid setID;
    };

    static inline const QString collapsedSectionsKey = QStringLiteral("libraryCollapsedSections");
    static inline const QString recentSectionKey = QStringLiteral("recent");
    static constexpr int recentLimit = 6;
    // The width and height of a row's preview.
    static constexpr double previewWidth = 48;
    static constexpr double previewHeight = 32;

    // Made on first use over the program's data folder.
    static LibraryController& shared();

    // Loads the library from storeDirectory (the default library when its file is missing or
    // cannot be read; nothing is written until the first change).
    explicit LibraryController(const QString& storeDirectory, QObject* parent = nullptr);

    const ToolLibrary& library() const { return m_library; }
    const QList<ToolSet>& userSets() const { return m_library.sets; }
    const QList<ToolSet>& builtinSets() const { return m_builtinSets; }
    // The user's sets followed by the built-in sets.
    QList<ToolSet> allSets() const;
    const QList<SavedTool>& recentTools() const { return m_recent; }
    const std::optional<QUuid>& renamingToolID() const { return m_renamingToolID; }
    void setRenamingToolID(const std::optional<QUuid>& id);
    const QSet<QString>& collapsedSections() const { return m_collapsedSections; }
    ToolLibraryStore& store() { return m_store; }

    // The set the active id names among all sets; else the first user set; else none.
    std::optional<ToolSet> activeSet() const;
    bool isBuiltinTool(const QUuid& toolID) const;
    static bool isBuiltinSet(const QUuid& setID);
    // A text, callout or cloud note with text among the tool's markups.
    static bool canPrompt(const SavedTool& tool);
    // Tools whose name or any markup text holds the query (trimmed of spaces and tabs),
    // whatever the case: the user's sets first, then the built-in ones, in order.
    QList<Match> tools(const QString& query) const;
    // The section key of a set: its id in upper case without braces.
    static QString sectionKey(const QUuid& setID);
    QStringList allSectionKeys() const;
    bool isCollapsed(const QString& key) const { return m_collapsedSections.contains(key); }

    // A row's preview (48 × 32 points) and a card's (its width in 16-point steps, at least 48;
    // height two thirds of it), drawn at devicePixelRatio and kept until the library changes.
    QImage preview(const SavedTool& tool, double devicePixelRatio = 1);
    QImage preview(const SavedTool& tool, double width, double devicePixelRatio);
    static double cardPreviewWidth(double width);
    // How many previews were drawn so far (a redraw of cached ones draws none).
    qint64 previewsDrawn() const { return m_previewsDrawn; }

    // Captures markups as a new stamp tool of the active user set (the first user set while
    // a built-in set is active), makes that set active, opens the tool's name for typing,
    // expands its section and shows the right-hand panel. None for no markups or no user set.
    std::optional<SavedTool> addTool(const QList<Markup>& markups, const QString& name, int pageRotation);
    void renameTool(const QUuid& toolID, const QString& name);
    void setMode(ToolPlacementMode mode, const QUuid& toolID);
    void togglePrompt(const QUuid& toolID);
    void deleteTool(const QUuid& toolID);
    // Moves a tool to a gap of its user set counted before the move (0 first, the count last).
    void moveTool(const QUuid& toolID, int toIndex, const QUuid& setID);
    void selectSet(const QUuid& setID);
    ToolSet addSet(const QString& name);
    void renameActiveSet(const QString& name);
    // Adds the set of an exchange file, with fresh ids, as the active set. Throws the store's
    // errors; the library is unchanged then.
    void importSet(const QString& path);
    // Writes the active set as an exchange file. Throws the store's errors.
    void exportActiveSet(const QString& path) const;
    // Replaces the user's library as a whole and saves it.
    void replaceLibrary(const ToolLibrary& library);

    // Puts the tool first among the recent tools (one entry per id), keeping the newest six.
    void noteUsed(const SavedTool& tool);

    void setSection(const QString& key, bool expanded);
    void setAllSections(bool expanded);

signals:
    void libraryChanged();
    void recentChanged();
    void renamingToolIDChanged();
    void collapsedSectionsChanged();

private:
    void commit(const ToolLibrary& library);
    void updateTool(const QUuid& toolID, const std::function<void(SavedTool&)>& change);
    void persistCollapsedSections();

    ToolLibraryStore m_store;
    ToolLibrary m_library;
    QList<ToolSet> m_builtinSets;
    QSet<QUuid> m_builtinToolIDs;
    QList<SavedTool> m_recent;
    std::optional<QUuid> m_renamingToolID;
    QSet<QString> m_collapsedSections;
    QHash<QString, QImage> m_previewCache;
    qint64 m_previewsDrawn = 0;
};
