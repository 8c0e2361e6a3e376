/*
 * Turns the controller's sets, recent tools and the current filter into a flat list of rows for
 * the library's list view. Every controller signal it listens to and every setter that changes
 * state call rebuild, which resets the whole model rather than inserting or removing rows, so row
 * indexes held elsewhere go stale after each change. With a non-blank query the rows are only the
 * matches, or one hint. Otherwise they are Recent, then the user sets, the hint shown when the
 * user sets hold no tools, then the built-in sets. data derives display, accessibility and tooltip
 * text from each row.
 */
#include "LibraryModel.h"

#include "LibraryController.h"

#include <algorithm>

LibraryModel::LibraryModel(LibraryController& library, QObject* parent) : QAbstractListModel(parent), m_library(library)
{
    connect(&library, &LibraryController::libraryChanged, this, &LibraryModel::rebuild);
    connect(&library, &LibraryController::recentChanged, this, &LibraryModel::rebuild);
    connect(&library, &LibraryController::collapsedSectionsChanged, this, &LibraryModel::rebuild);
    // Built once here so the model has rows before any view reads it.
    rebuild();
}

int LibraryModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LibraryModel::data(const QModelIndex& index, int role) const
{
    // An out-of-range row gives an empty value instead of reading past m_rows.
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    const Row& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (row.kind) {
        case RowKind::header:
            return row.title + QStringLiteral(", ") + QString::number(row.count);
        case RowKind::tool: {
            // A filter result names its set; a section listing names its mode instead. For
            // example, a stamp tool "Door" at position 2 of the active set reads "Door, Stamp, key
            // 3".
            const QString second = row.subtitle                                ? *row.subtitle
                                   : row.tool.mode == ToolPlacementMode::style ? tr("Style")
                                                                               : tr("Stamp");
            QString text = row.tool.name + QStringLiteral(", ") + second;
            if (row.numberKey)
                text += QStringLiteral(", ") + tr("key %1").arg(*row.numberKey);
            return text;
        }
        case RowKind::hint:
            return row.title;
        case RowKind::endZone:
            return tr("End of %1").arg(row.title);
        }
        return {};
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        if (row.kind == RowKind::tool)
            return helpText(row.tool, row.numberKey);
        if (row.kind == RowKind::header)
            return m_library.isCollapsed(row.sectionKey) ? tr("Expand %1").arg(row.title)
                                                         : tr("Collapse %1").arg(row.title);
        return {};
    default:
        return {};
    }
}

QString LibraryModel::helpText(const SavedTool& tool, std::optional<int> numberKey)
{
    QString text = tool.mode == ToolPlacementMode::style ? tr("Draw with %1\u2019s style").arg(tool.name)
                                                         : tr("Place %1").arg(tool.name);
    if (numberKey)
        text += QStringLiteral(" (%1)").arg(*numberKey);
    return text;
}

void LibraryModel::setQuery(const QString& query)
{
    // An equal query skips the reset entirely.
    if (query == m_query)
        return;
    m_query = query;
    rebuild();
}

bool LibraryModel::showsResults() const
{
    // Only spaces and tabs count as blank: "  " keeps the sections, while any other character,
    // including a newline, switches to results.
    for (const QChar c : m_query) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return true;
    }
    return false;
}

void LibraryModel::setShowsGrid(bool grid)
{
    if (grid == m_grid)
        return;
    m_grid = grid;
    rebuild();
}

void LibraryModel::setDraggingToolID(const std::optional<QUuid>& id)
{
    // A change here rebuilds so the end zone appears under the dragged tool's set or goes away.
    if (id == m_draggingToolID)
        return;
    m_draggingToolID = id;
    rebuild();
}

int LibraryModel::editableRowOf(const QUuid& toolID) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // Only editable listings count, so a tool shown in Recent or in results never matches; the
        // first matching row is returned.
        if (m_rows[i].isEditableListing() && m_rows[i].tool.id == toolID)
            return int(i);
    }
    return -1;
}

void LibraryModel::appendTools(const QList<SavedTool>& tools, bool inRecent, const std::optional<QUuid>& setID,
                               bool numbered, bool draggable)
{
    for (qsizetype position = 0; position < tools.size(); ++position) {
        Row row;
        row.kind = RowKind::tool;
        row.tool = tools[position];
        row.inRecent = inRecent;
        row.selectsSet = setID;
        row.builtin = m_library.isBuiltinTool(row.tool.id);
        // Positions 0 to 8 get keys 1 to 9; the tenth tool and later get no key.
        if (numbered && position <= 8)
            row.numberKey = int(position) + 1;
        if (draggable) {
            row.dragSetID = setID;
            // The row stands for the gap at this tool's own index in its set.
            row.gap = int(position);
        }
        m_rows.push_back(row);
    }
}

void LibraryModel::rebuild()
{
    // Rows are cleared inside the reset; both exit paths below end it.
    beginResetModel();
    m_rows.clear();
    if (showsResults()) {
        const QList<LibraryController::Match> matches = m_library.tools(m_query);
        // An empty match list gives a single hint row quoting the query.
        if (matches.isEmpty()) {
            Row hint;
            hint.kind = RowKind::hint;
            hint.title = tr("No tools match \u201c%1\u201d.").arg(m_query);
            m_rows.push_back(hint);
        }
        for (const LibraryController::Match& match : matches) {
            Row row;
            row.kind = RowKind::tool;
            row.tool = match.tool;
            // The subtitle makes isEditableListing false, and selectsSet lets activating a result
            // switch to its set. Results get no number key and no drag set.
            row.subtitle = match.setName;
            row.selectsSet = match.setID;
            row.builtin = m_library.isBuiltinTool(match.tool.id);
            m_rows.push_back(row);
        }
        endResetModel();
        return;
    }

    // Pushes the header even for a collapsed section and returns whether its tools should follow.
    auto header = [&](const QString& title, const QString& key, int count, int topPadding) {
        Row row;
        row.kind = RowKind::header;
        row.title = title;
        row.sectionKey = key;
        row.count = count;
        row.topPadding = topPadding;
        m_rows.push_back(row);
        return !m_library.isCollapsed(key);
    };
    const std::optional<ToolSet> active = m_library.activeSet();
    // Recent appears only when it has tools; they carry no set, key or drag data.
    if (!m_library.recentTools().isEmpty() &&
        header(tr("Recent"), LibraryController::recentSectionKey, int(m_library.recentTools().size()), 0))
        appendTools(m_library.recentTools(), true, std::nullopt, false, false);

    auto section = [&](const ToolSet& set, bool user) {
        if (!header(set.name, LibraryController::sectionKey(set.id), int(set.tools.size()), 6))
            return;
        // Only the active set's tools get number keys.
        const bool numbered = active && active->id == set.id;
        // Tools become draggable only in user sets and only in list mode.
        appendTools(set.tools, false, set.id, numbered, user && !m_grid);
        const bool dragging =
            m_draggingToolID && std::any_of(set.tools.begin(), set.tools.end(),
                                            [&](const SavedTool& t) { return t.id == *m_draggingToolID; });
        // Only in list mode, and only while a tool of this very set is dragged; a collapsed
        // section returned above, so it gets no zone. The gap equals the tool count, e.g. 5 for a
        // five-tool set.
        if (user && !m_grid && dragging) {
            Row zone;
            zone.kind = RowKind::endZone;
            zone.title = set.name;
            zone.dragSetID = set.id;
            zone.gap = int(set.tools.size());
            m_rows.push_back(zone);
        }
    };
    for (const ToolSet& set : m_library.userSets())
        section(set, true);
    const QList<ToolSet>& user = m_library.userSets();
    // Also true when there are no user sets at all, since all_of over an empty list is true.
    if (std::all_of(user.begin(), user.end(), [](const ToolSet& set) { return set.tools.isEmpty(); })) {
        Row hint;
        hint.kind = RowKind::hint;
        hint.title = tr("Right-click a markup and choose \u201cAdd to library\u201d. Saved tools appear here; "
                        "keys 1\u20139 place them.");
        m_rows.push_back(hint);
    }
    for (const ToolSet& set : m_library.builtinSets())
        section(set, false);
    endResetModel();
}
