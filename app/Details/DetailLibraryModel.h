#pragma once

#include "DetailLibrary/DetailLibraryController.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>

// The detail library as one item model over the controller's published tree, for every view
// of it: the details panel's tree and results, the detail library window's sidebar, grid and
// table (through proxies of their own).
//
// Top level: the library's folders in display order (the Inbox first), then the details lying
// directly in the library folder. Under a folder: its own details, then its subfolders in the
// order the scan listed them. The model is reset when a rescan lands; a preview drawn in the
// background tells its detail's rows. A paint never waits for a preview: the decoration is
// empty until it lands.
class DetailLibraryModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    using Entry = DetailLibraryController::Entry;
    using Folder = DetailLibraryController::Folder;

    enum Role {
        // Whether the item is a folder (true) or a detail.
        IsFolderRole = Qt::UserRole + 1,
        // A folder's key (as DetailLibraryController::folderKey), or the key of a detail's folder.
        FolderKeyRole,
        // A detail's file path, its identity in the controller (renaming, editing).
        FilePathRole,
        // A detail's record id.
        RecordIdRole,
        // A folder's count of details in it and below it.
        DetailCountRole,
        // Whether a folder shows expanded in the panel (the controller keeps it).
        ExpandedRole,
        // Whether the item is the Inbox (a top-level folder of that name).
        IsInboxRole,
        // The folder's depth: 0 for the library's own folders and details.
        DepthRole,
    };

    explicit DetailLibraryModel(DetailLibraryController& controller, QObject* parent = nullptr);

    DetailLibraryController& controller() const { return m_controller; }

    // The detail or folder an index shows; null for another kind or an invalid index. Valid
    // until the next reset.
    const Entry* entry(const QModelIndex& index) const;
    const Folder* folder(const QModelIndex& index) const;
    // The item of a detail's file, or of a folder's key; invalid when the tree holds none.
    QModelIndex indexOfDetail(const QString& filePath) const;
    QModelIndex indexOfFolder(const QString& key) const;
    // Every detail's index under parent (the whole library for an invalid parent), depth first
    // in the model's order.
    QList<QModelIndex> detailIndexes(const QModelIndex& parent = QModelIndex()) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Node
    {
        int parent = -1; // -1 for the top level
        int row = 0;
        int depth = 0;
        QList<int> children;
        const Folder* folder = nullptr;
        const Entry* entry = nullptr;
        QString key; // the folder's key, or that of the detail's folder
        int count = 0;
        bool inbox = false;
    };

    void rebuild();
    int addFolder(const Folder& folder, int parent, int row, int depth, bool topLevel);
    int addDetail(const Entry& entry, int parent, int row, int depth, const QString& folderKey);
    const Node* node(const QModelIndex& index) const;
    void tellPreview(const QUuid& id);
    void tellExpansion();

    DetailLibraryController& m_controller;
    // The published tree as of the last reset, and its top-level folders in display order;
    // the nodes point into them.
    std::optional<Folder> m_tree;
    QList<Folder> m_topFolders;
    std::vector<Node> m_nodes;
    QList<int> m_topLevel;
    QHash<QString, int> m_detailNodes; // file path -> node
    QHash<QString, int> m_folderNodes; // key -> node
    QMultiHash<QUuid, int> m_nodesOfRecord;
};
