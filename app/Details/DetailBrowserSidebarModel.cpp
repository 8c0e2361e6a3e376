/*
 * Flattens the library's folder tree into one list for the sidebar. Row 0 is a made-up "All
 * details" row; rows 1 onward are library indices of folders kept in m_folders, so proxy row n
 * maps to m_folders[n − 1]. The list is gathered depth-first, descending only into expanded
 * folders, and is rebuilt whole inside a model reset whenever the library resets or reports an
 * expansion change. Rows with no folder behind them answer none or null from keyOfRow, folder and
 * mapToSource.
 */
#include "DetailBrowserSidebarModel.h"

DetailBrowserSidebarModel::DetailBrowserSidebarModel(DetailLibraryModel& library, QObject* parent)
    : QAbstractProxyModel(parent), m_library(library)
{
    QAbstractProxyModel::setSourceModel(&library);
    // The library's reset is bracketed by this model's own, so views never read m_folders while it
    // is being rebuilt.
    connect(&library, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&library, &QAbstractItemModel::modelReset, this, [this] {
        rebuild();
        endResetModel();
    });
    connect(&library, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                // Other data changes leave the visible rows as they are; only expanding or
                // collapsing changes which folders are listed.
                if (!roles.contains(DetailLibraryModel::ExpandedRole))
                    return;
                beginResetModel();
                rebuild();
                endResetModel();
            });
    rebuild();
}

void DetailBrowserSidebarModel::rebuild()
{
    m_folders.clear();
    addVisible(QModelIndex());
}

// Depth-first and skipping non-folder rows: with A expanded holding A1, and B collapsed holding
// B1, the list is A, A1, B.
void DetailBrowserSidebarModel::addVisible(const QModelIndex& parent)
{
    for (int row = 0; row < m_library.rowCount(parent); ++row) {
        const QModelIndex child = m_library.index(row, 0, parent);
        if (!child.data(DetailLibraryModel::IsFolderRole).toBool())
            continue;
        m_folders.append(child);
        if (child.data(DetailLibraryModel::ExpandedRole).toBool())
            addVisible(child);
    }
}

// Row 0 and rows past the end give none.
std::optional<QString> DetailBrowserSidebarModel::keyOfRow(int row) const
{
    if (row <= 0 || row > m_folders.size())
        return std::nullopt;
    return m_folders.at(row - 1).data(DetailLibraryModel::FolderKeyRole).toString();
}

// None maps to row 0; a key not listed, for example one inside a collapsed folder, gives −1 after
// a linear scan.
int DetailBrowserSidebarModel::rowOfKey(const std::optional<QString>& key) const
{
    if (!key)
        return 0;
    for (int i = 0; i < m_folders.size(); ++i) {
        if (m_folders.at(i).data(DetailLibraryModel::FolderKeyRole).toString() == *key)
            return i + 1;
    }
    return -1;
}

const DetailLibraryStore::Folder* DetailBrowserSidebarModel::folder(int row) const
{
    if (row <= 0 || row > m_folders.size())
        return nullptr;
    return m_library.folder(m_folders.at(row - 1));
}

// Row 0 has no source row, so it maps to an invalid index.
QModelIndex DetailBrowserSidebarModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.row() == 0 || proxyIndex.row() > m_folders.size())
        return {};
    return m_folders.at(proxyIndex.row() - 1);
}

// A source index not in the list, because it is not a folder or lies inside a collapsed one, maps
// to an invalid index.
QModelIndex DetailBrowserSidebarModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    const qsizetype at = m_folders.indexOf(sourceIndex);
    return at < 0 ? QModelIndex() : index(int(at) + 1, 0);
}

// Flat: any valid parent has no children, and rows 0 through m_folders.size() inclusive are valid
// because of the extra first row.
QModelIndex DetailBrowserSidebarModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row > m_folders.size())
        return {};
    return createIndex(row, column);
}

QModelIndex DetailBrowserSidebarModel::parent(const QModelIndex&) const
{
    return {};
}

int DetailBrowserSidebarModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_folders.size()) + 1;
}

int DetailBrowserSidebarModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant DetailBrowserSidebarModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Row 0 is answered from the controller's root folder: the number of all details under it, or
    // 0 when there is no root; one detail reads "All details, 1 detail".
    if (index.row() == 0) {
        const std::optional<DetailLibraryStore::Folder>& root = m_library.controller().root();
        const int count = root ? int(root->allDetails().size()) : 0;
        switch (role) {
        case Qt::DisplayRole:
            return QStringLiteral("All details");
        case Qt::AccessibleTextRole:
            return QStringLiteral("All details, ") +
                   (count == 1 ? QStringLiteral("1 detail") : QStringLiteral("%1 details").arg(count));
        case DetailLibraryModel::DetailCountRole:
            return count;
        case DetailLibraryModel::DepthRole:
            return 0;
        case DetailLibraryModel::IsFolderRole:
            return false;
        case HasChildrenRole:
            return false;
        default:
            return {};
        }
    }
    const QModelIndex source = mapToSource(index);
    switch (role) {
    case KeyRole:
        return source.data(DetailLibraryModel::FolderKeyRole);
    // Comes from whether the folder has subfolders, not from expansion, so a collapsed folder
    // still shows its chevron.
    case HasChildrenRole:
        if (const DetailLibraryStore::Folder* f = m_library.folder(source))
            return !f->subfolders.isEmpty();
        return false;
    // The library's decoration is withheld; the delegate paints its own symbols.
    case Qt::DecorationRole:
        return {};
    default:
        return source.data(role);
    }
}

// Every row says it never has children: nesting is shown by depth indentation, not by a tree.
Qt::ItemFlags DetailBrowserSidebarModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}
