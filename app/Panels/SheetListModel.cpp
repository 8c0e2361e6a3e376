/*
 * Keeps the rows an item view shows, taken from the sidebar model's sheets and narrowed through
 * SheetIndexer::filter while the query holds more than whitespace. setSource connects the source's
 * change signal to rebuild and its thumbnail and selection signals to restyle; setQuery ends in
 * rebuild and setCurrent in restyle. rebuild resets the view only when the order of page indices
 * changes, otherwise it swaps in the new sheet data and reports every row changed. data answers
 * from the stored sheet, and for thumbnails and selection asks the source at call time.
 */
#include "SheetListModel.h"

#include "SheetSidebarModel.h"

#include "Navigation/SheetIndexer.h"

SheetListModel::SheetListModel(QObject* parent) : QAbstractListModel(parent)
{
}

void SheetListModel::setSource(SheetSidebarModel* source)
{
    // Returning early on the same source keeps its connections from being added twice and skips a
    // needless rebuild.
    if (source == m_source)
        return;
    // The old source's connections go first, so a replaced source can no longer rebuild or restyle
    // this list.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_source = source;
    if (source) {
        m_connections.append(connect(source, &SheetSidebarModel::changed, this, &SheetListModel::rebuild));
        m_connections.append(connect(source, &SheetSidebarModel::thumbnailsChanged, this, &SheetListModel::restyle));
        m_connections.append(connect(source, &SheetSidebarModel::selectionChanged, this, &SheetListModel::restyle));
    }
    // Runs for a null source too, which empties the rows.
    rebuild();
}

void SheetListModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    rebuild();
}

void SheetListModel::setCurrent(int pageIndex)
{
    if (pageIndex == m_current)
        return;
    m_current = pageIndex;
    restyle();
}

void SheetListModel::rebuild()
{
    QList<SheetInfo> shown;
    if (m_source)
        shown = isFiltering() ? SheetIndexer::filter(m_query, m_source->sheets()) : m_source->sheets();
    // Compares page indices position by position only: [0,1,2] against [0,2,1] differs and resets,
    // while [0,1,2] with a changed label keeps the rows.
    const auto samePlaces = [&] {
        if (shown.size() != m_shown.size())
            return false;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (shown[i].pageIndex != m_shown[i].pageIndex)
                return false;
        }
        return true;
    };
    // Labels arriving change rows in place, so a name being typed stays open.
    if (samePlaces()) {
        m_shown = shown;
        restyle();
        return;
    }
    // Rows moved, appeared or vanished, so the view must drop every index it holds.
    beginResetModel();
    m_shown = shown;
    endResetModel();
}

void SheetListModel::restyle()
{
    // With no rows, index(-1) would be invalid, so nothing is emitted.
    if (!m_shown.isEmpty())
        emit dataChanged(index(0), index(int(m_shown.size()) - 1));
}

int SheetListModel::rowOf(int pageIndex) const
{
    for (qsizetype row = 0; row < m_shown.size(); ++row) {
        if (m_shown[row].pageIndex == pageIndex)
            return int(row);
    }
    return -1;
}

int SheetListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant SheetListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const SheetInfo& sheet = m_shown[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return SheetSidebarModel::name(sheet);
    case Qt::EditRole:
    case labelRole:
        // The editor is seeded with the stored label alone, empty when none is set, not with the
        // displayed name.
        return sheet.label.value_or(QString());
    case Qt::ToolTipRole:
        return tr("%1 — Shift-click selects a range, Ctrl-click adds or removes one")
            .arg(SheetSidebarModel::name(sheet));
    case pageIndexRole:
        return sheet.pageIndex;
    case thumbnailRole:
        // Thumbnails are read from the source on each call; without a source the role gives an
        // empty image.
        return m_source ? m_source->thumbnails().value(sheet.pageIndex) : QImage();
    case currentRole:
        return sheet.pageIndex == m_current;
    case selectedRole:
        return m_source && m_source->selected().contains(sheet.pageIndex);
    default:
        return {};
    }
}

Qt::ItemFlags SheetListModel::flags(const QModelIndex& index) const
{
    // The invalid index is the space outside the rows; accepting drops there lets a sheet be
    // dropped after the last row.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsEditable;
    // Only the unfiltered list, where rows follow every sheet, offers dragging and dropping.
    if (!isFiltering())
        flags |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return flags;
}
