/*
 * Flattens the controller's folder tree into the vector m_nodes. Each Node records its parent id,
 * row, depth and child ids, and points to either a Folder or an Entry. Each QModelIndex's
 * internalId is its node's position in m_nodes. rebuild() runs at construction and again, inside a
 * model reset, on rootChanged. The same walk fills lookups by file path, folder key and record id.
 * Preview and expansion signals from the controller become dataChanged for the affected rows.
 */
#include "DetailLibraryModel.h"

#include "DetailLibrary/DetailLibraryStore.h"

#include <functional>

DetailLibraryModel::DetailLibraryModel(DetailLibraryController& controller, QObject* parent)
    : QAbstractItemModel(parent), m_controller(controller)
{
    rebuild();
    connect(&m_controller, &DetailLibraryController::rootChanged, this, [this] {
        beginResetModel();
        rebuild();
        endResetModel();
    });
    connect(&m_controller, &DetailLibraryController::previewReady, this, &DetailLibraryModel::tellPreview);
    connect(&m_controller, &DetailLibraryController::collapsedFoldersChanged, this,
            &DetailLibraryModel::tellExpansion);
}

void DetailLibraryModel::rebuild()
{
    // Every table is emptied before the new root is read; with no root the model stays empty.
    m_nodes.clear();
    m_topLevel.clear();
    m_detailNodes.clear();
    m_folderNodes.clear();
    m_nodesOfRecord.clear();
    m_tree = m_controller.root();
    m_topFolders.clear();
    if (!m_tree)
        return;
    // Top-level folders in the controller's order come first, then the root's loose details, with
    // rows numbered straight through. For example, two folders and one detail get rows 0, 1 and 2.
    m_topFolders = m_controller.orderedSubfolders(*m_tree);
    int row = 0;
    for (const Folder& top : std::as_const(m_topFolders))
        m_topLevel.append(addFolder(top, -1, row++, 0, true));
    for (const Entry& detail : m_tree->details)
        m_topLevel.append(addDetail(detail, -1, row++, 0, QString()));
}

int DetailLibraryModel::addFolder(const Folder& folder, int parent, int row, int depth, bool topLevel)
{
    // The id is the position this node takes in m_nodes when it is pushed.
    const int id = int(m_nodes.size());
    Node made;
    made.parent = parent;
    made.row = row;
    made.depth = depth;
    made.folder = &folder;
    made.key = m_controller.folderKey(folder);
    // Only a folder at the top level whose name matches the store's inbox name is flagged as the
    // Inbox.
    made.inbox = topLevel && folder.name == QLatin1String(DetailLibraryStore::inboxFolderName);
    m_nodes.push_back(made);
    m_folderNodes.insert(made.key, id);
    // A folder's details take the first rows and its subfolders follow. count adds the folder's
    // own details to each subfolder's total, e.g. 2 details plus a subfolder holding 3 gives 5.
    int childRow = 0;
    int count = 0;
    QList<int> children;
    for (const Entry& detail : folder.details) {
        children.append(addDetail(detail, id, childRow++, depth, made.key));
        ++count;
    }
    for (const Folder& sub : folder.subfolders) {
        const int child = addFolder(sub, id, childRow++, depth + 1, false);
        children.append(child);
        count += m_nodes[child].count;
    }
    // Children and count are written through m_nodes[id], because `made` is a copy already pushed
    // and the recursion has grown the vector since.
    m_nodes[id].children = children;
    m_nodes[id].count = count;
    return id;
}

int DetailLibraryModel::addDetail(const Entry& entry, int parent, int row, int depth, const QString& folderKey)
{
    const int id = int(m_nodes.size());
    Node made;
    made.parent = parent;
    made.row = row;
    // A detail sits at its folder's depth, so that rows line up under their folder's header.
    made.depth = depth;
    made.entry = &entry;
    made.key = folderKey;
    m_nodes.push_back(made);
    // tellPreview reads m_nodesOfRecord with equal_range, so it reaches every node registered
    // under a record id.
    m_detailNodes.insert(entry.fileURL, id);
    m_nodesOfRecord.insert(entry.record.id, id);
    return id;
}

const DetailLibraryModel::Node* DetailLibraryModel::node(const QModelIndex& index) const
{
    // Rejects invalid indexes, indexes from another model, and ids past the end of m_nodes.
    if (!index.isValid() || index.model() != this || index.internalId() >= m_nodes.size())
        return nullptr;
    return &m_nodes[index.internalId()];
}

const DetailLibraryModel::Entry* DetailLibraryModel::entry(const QModelIndex& index) const
{
    const Node* found = node(index);
    return found ? found->entry : nullptr;
}

const DetailLibraryModel::Folder* DetailLibraryModel::folder(const QModelIndex& index) const
{
    const Node* found = node(index);
    return found ? found->folder : nullptr;
}

QModelIndex DetailLibraryModel::indexOfDetail(const QString& filePath) const
{
    const auto found = m_detailNodes.constFind(filePath);
    if (found == m_detailNodes.constEnd())
        return {};
    return createIndex(m_nodes[*found].row, 0, quintptr(*found));
}

QModelIndex DetailLibraryModel::indexOfFolder(const QString& key) const
{
    const auto found = m_folderNodes.constFind(key);
    if (found == m_folderNodes.constEnd())
        return {};
    return createIndex(m_nodes[*found].row, 0, quintptr(*found));
}

QList<QModelIndex> DetailLibraryModel::detailIndexes(const QModelIndex& parent) const
{
    QList<QModelIndex> result;
    // The walk is a std::function so the lambda can call itself. It descends folders and collects
    // details depth-first in row order.
    const std::function<void(const QList<int>&)> walk = [&](const QList<int>& ids) {
        for (int id : ids) {
            const Node& each = m_nodes[id];
            if (each.entry)
                result.append(createIndex(each.row, 0, quintptr(id)));
            else
                walk(each.children);
        }
    };
    // A valid parent of this model walks its children. An invalid one walks the whole library from
    // the top level. A valid index from another model yields an empty list.
    if (const Node* start = node(parent))
        walk(start->children);
    else if (!parent.isValid())
        walk(m_topLevel);
    return result;
}

QModelIndex DetailLibraryModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    // An invalid parent means the top level.
    const QList<int>* children = &m_topLevel;
    if (parent.isValid()) {
        const Node* above = node(parent);
        if (!above)
            return {};
        children = &above->children;
    }
    if (row >= children->size())
        return {};
    return createIndex(row, 0, quintptr(children->at(row)));
}

QModelIndex DetailLibraryModel::parent(const QModelIndex& child) const
{
    const Node* below = node(child);
    // Top-level nodes carry parent -1 and so report the invalid root index.
    if (!below || below->parent < 0)
        return {};
    return createIndex(m_nodes[below->parent].row, 0, quintptr(below->parent));
}

int DetailLibraryModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_topLevel.size());
    // Only column 0 has children.
    if (parent.column() != 0)
        return 0;
    const Node* above = node(parent);
    return above ? int(above->children.size()) : 0;
}

int DetailLibraryModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant DetailLibraryModel::data(const QModelIndex& index, int role) const
{
    const Node* item = node(index);
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Nodes without an entry are the ones addFolder made, which sets folder.
        return item->entry ? item->entry->record.name : item->folder->name;
    case Qt::AccessibleTextRole:
        if (item->entry)
            return item->entry->record.name;
        return item->folder->name + QStringLiteral(", ") +
               (item->count == 1 ? tr("1 detail") : tr("%1 details").arg(item->count));
    case Qt::DecorationRole:
        if (!item->entry)
            return {};
        // A preview that is not ready yields no decoration, and tellPreview refreshes the row once
        // previewReady arrives.
        if (const QImage image = m_controller.previewIfReady(item->entry->record); !image.isNull())
            return image;
        return {};
    case IsFolderRole:
        return item->folder != nullptr;
    case FolderKeyRole:
        return item->key;
    case FilePathRole:
        return item->entry ? item->entry->fileURL : item->folder->url;
    case RecordIdRole:
        return item->entry ? QVariant::fromValue(item->entry->record.id) : QVariant();
    case DetailCountRole:
        return item->count;
    case ExpandedRole:
        // Expansion state is asked of the controller on each call, not stored in the node.
        return item->folder ? QVariant(m_controller.isFolderExpanded(*item->folder)) : QVariant();
    case IsInboxRole:
        return item->inbox;
    case DepthRole:
        return item->depth;
    default:
        return {};
    }
}

Qt::ItemFlags DetailLibraryModel::flags(const QModelIndex& index) const
{
    const Node* item = node(index);
    if (!item)
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Details are marked as never having children, so views draw no expander for them.
    if (item->entry)
        result |= Qt::ItemNeverHasChildren;
    return result;
}

QHash<int, QByteArray> DetailLibraryModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    names.insert(IsFolderRole, "isFolder");
    names.insert(FolderKeyRole, "folderKey");
    names.insert(FilePathRole, "filePath");
    names.insert(RecordIdRole, "recordId");
    names.insert(DetailCountRole, "detailCount");
    names.insert(ExpandedRole, "expanded");
    names.insert(IsInboxRole, "isInbox");
    names.insert(DepthRole, "depth");
    return names;
}

void DetailLibraryModel::tellPreview(const QUuid& id)
{
    const auto range = m_nodesOfRecord.equal_range(id);
    for (auto it = range.first; it != range.second; ++it) {
        const QModelIndex changed = createIndex(m_nodes[*it].row, 0, quintptr(*it));
        emit dataChanged(changed, changed, {Qt::DecorationRole});
    }
}

void DetailLibraryModel::tellExpansion()
{
    // The signal does not say which folder changed, so every folder row is told to re-read
    // ExpandedRole.
    for (auto it = m_folderNodes.constBegin(); it != m_folderNodes.constEnd(); ++it) {
        const QModelIndex changed = createIndex(m_nodes[*it].row, 0, quintptr(*it));
        emit dataChanged(changed, changed, {ExpandedRole});
    }
}
