#pragma once

#include "DetailLibraryModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QModelIndex>
#include <QString>

#include <optional>

// The details panel's column as one flat list over the library's item model: in the tree,
// each folder's header followed, while it is expanded, by its own details and its subfolders,
// then the details lying directly in the library folder and, for a library without details,
// the hint; while a search is typed, the matching details with the folder that holds each as
// their subtitle, or the line saying nothing matches. Rebuilt when a rescan lands, a folder
// opens or closes, or the search changes.
class DetailPanelModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class RowKind { folder, detail, hint, noMatch };

    struct Row
    {
        RowKind kind = RowKind::detail;
        QModelIndex source; // the library model's item of a folder or detail
        int depth = 0;
        // A search result's folder; absent in the tree, where the record's own subtitle shows.
        std::optional<QString> subtitle;
        QString text; // the hint's or the no-match line's text
    };

    explicit DetailPanelModel(DetailLibraryModel* source, QObject* parent = nullptr);

    DetailLibraryModel* source() const { return m_source; }
    DetailLibraryController& controller() const { return m_source->controller(); }

    // The search text as typed; a text of spaces and tabs only shows the tree.
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    bool isSearching() const;

    const Row& row(int index) const { return m_rows.at(index); }
    const DetailLibraryModel::Entry* entry(int index) const;
    const DetailLibraryModel::Folder* folder(int index) const;
    // The row of a detail's file; -1 when it is not shown.
    int rowOfDetail(const QString& filePath) const;

    // A detail's second line: its tags, else where it came from, else "Detail".
    static QString recordSubtitle(const DetailRecord& record);
    // What a row's second line shows.
    QString subtitle(int index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void rebuild();
    void addFolderRows(const QModelIndex& folder);
    void forwardChange(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);

    DetailLibraryModel* m_source;
    QString m_query;
    QList<Row> m_rows;
};
