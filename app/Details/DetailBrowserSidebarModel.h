#pragma once

#include "DetailLibraryModel.h"

#include <QAbstractProxyModel>
#include <QList>

#include <optional>

// The rows of the detail library window's sidebar over the library's item model: "All details"
// first, then the folders in display order, each followed by its subfolders while it is
// expanded. Rebuilt when the library is rescanned or a folder is expanded or collapsed.
class DetailBrowserSidebarModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    enum Role {
        // The row's folder key; none (an invalid variant) for "All details".
        KeyRole = Qt::UserRole + 100,
        HasChildrenRole,
    };

    explicit DetailBrowserSidebarModel(DetailLibraryModel& library, QObject* parent = nullptr);

    DetailLibraryModel& library() const { return m_library; }
    // The key a row stands for (none for "All details"), and the row of a key (-1 when hidden).
    std::optional<QString> keyOfRow(int row) const;
    int rowOfKey(const std::optional<QString>& key) const;
    const DetailLibraryStore::Folder* folder(int row) const;

    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QModelIndex buddy(const QModelIndex& index) const override { return index; }

private:
    void rebuild();
    void addVisible(const QModelIndex& parent);

    DetailLibraryModel& m_library;
    QList<QModelIndex> m_folders; // rows 1… of the sidebar
};
