#pragma once

#include "DetailBrowserSort.h"
#include "DetailLibraryModel.h"

#include <QAbstractProxyModel>
#include <QHash>
#include <QList>

#include <optional>

// The details the detail library window shows, as a flat list over the library's item model:
// those in the chosen folder and below it, holding every word of the search, passing the
// company, type and tag filters, in the chosen order. One row per detail; the columns are the
// table's, and the grid reads the first. Rebuilt when the library is rescanned or a choice
// changes; a preview that lands repaints its detail's row.
class DetailBrowserEntries : public QAbstractProxyModel
{
    Q_OBJECT

public:
    enum Column {
        PlaceColumn,
        NameColumn,
        CompanyColumn,
        TypeColumn,
        TagsColumn,
        FolderColumn,
        AddedColumn,
        ModifiedColumn,
        MenuColumn,
        ColumnCount
    };

    explicit DetailBrowserEntries(DetailLibraryModel& library, QObject* parent = nullptr);

    DetailLibraryModel& library() const { return m_library; }
    DetailLibraryController& controller() const { return m_library.controller(); }

    // No key: the whole library.
    const std::optional<QString>& folderKey() const { return m_folderKey; }
    void setFolderKey(const std::optional<QString>& key);
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    const std::optional<QString>& companyFilter() const { return m_company; }
    const std::optional<QString>& typeFilter() const { return m_type; }
    const std::optional<QString>& tagFilter() const { return m_tag; }
    void setCompanyFilter(const std::optional<QString>& value);
    void setTypeFilter(const std::optional<QString>& value);
    void setTagFilter(const std::optional<QString>& value);
    bool hasFilter() const { return m_company || m_type || m_tag; }
    void clearFilters();
    DetailBrowserSort::Case sort() const { return m_sort; }
    void setSort(DetailBrowserSort::Case sort);

    // The detail of a row; null outside the list. Valid until the next reset.
    const DetailLibraryStore::Entry* entry(int row) const;
    int rowOfFile(const QString& filePath) const;
    // What shows in place of an empty list.
    QString emptyText() const;

    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Every cell edits itself (the source model's item stands for the whole row).
    QModelIndex buddy(const QModelIndex& index) const override { return index; }

    // The sort a column's header chooses; absent for the columns that do not sort.
    static std::optional<DetailBrowserSort::Case> sortOfColumn(int column);

private:
    void refilter();
    void rebuild();
    void tellChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);

    DetailLibraryModel& m_library;
    std::optional<QString> m_folderKey;
    QString m_query;
    std::optional<QString> m_company, m_type, m_tag;
    DetailBrowserSort::Case m_sort = DetailBrowserSort::name;
    QList<QModelIndex> m_rows; // the library model's detail items, in display order
    QHash<QString, int> m_rowOfFile;
};
