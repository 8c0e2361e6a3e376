#pragma once

#include "ToolLibrary/SavedTool.h"

#include <QAbstractListModel>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

class LibraryController;

// The library panel's column as rows: section headers, tools, the hint of an empty library
// or of a filter that finds nothing, and the zone after a user set's last tool while one of
// its tools is dragged. Built afresh from the controller whenever the library, the recent
// tools, the collapsed sections, the filter or the drag change.
class LibraryModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class RowKind { header, tool, hint, endZone };

    struct Row
    {
        RowKind kind = RowKind::tool;
        // Headers: the section's title and key, its tool count, and the space above it.
        QString title;
        QString sectionKey;
        int count = 0;
        int topPadding = 0;
        // Tools.
        SavedTool tool;
        std::optional<int> numberKey;
        bool inRecent = false;
        std::optional<QString> subtitle;
        std::optional<QUuid> selectsSet;
        bool builtin = false;
        // Tools of a user set shown as rows, and end zones: the set and the gap the row stands
        // for (a tool's position, or the set's tool count after its last tool).
        std::optional<QUuid> dragSetID;
        int gap = 0;

        // Only a listing in a set section offers the name field and the tool menu.
        bool isEditableListing() const { return kind == RowKind::tool && !inRecent && !subtitle; }
    };

    explicit LibraryModel(LibraryController& library, QObject* parent = nullptr);

    LibraryController& library() const { return m_library; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A row listed now; a read past the end aborts rather than returning what lies there.
    const Row& row(int index) const { return m_rows[size_t(index)]; }

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    // Whether the filter results stand in place of the sections.
    bool showsResults() const;
    bool showsGrid() const { return m_grid; }
    void setShowsGrid(bool grid);
    std::optional<QUuid> draggingToolID() const { return m_draggingToolID; }
    void setDraggingToolID(const std::optional<QUuid>& id);

    // The row of a tool in an editable listing; -1 when none is shown.
    int editableRowOf(const QUuid& toolID) const;

    // "Place Door (3)", "Draw with Red box’s style (1)".
    static QString helpText(const SavedTool& tool, std::optional<int> numberKey);

private:
    void rebuild();
    void appendTools(const QList<SavedTool>& tools, bool inRecent, const std::optional<QUuid>& setID, bool numbered,
                     bool draggable);

    LibraryController& m_library;
    // A standard vector: its reads are checked in every build.
    std::vector<Row> m_rows;
    QString m_query;
    bool m_grid = false;
    std::optional<QUuid> m_draggingToolID;
};
