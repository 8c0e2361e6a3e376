#pragma once

#include "MarkupModel/Markup.h"
#include "MarkupModel/MarkupListSort.h"

#include <QAbstractListModel>
#include <QCollatorSortKey>
#include <QHash>
#include <QList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MarkupCollection;

// The rows of the markups list: every markup of a drawing that matches the filter, in the
// chosen order, with a header row before each section (a sheet, a type; none in text
// order). Each markup's list texts, its case-folded filter text and its sort keys are
// worked out once per value of the markup: after a change report only the markups whose
// stored value changed are read again, the list is sorted again only when markups come,
// go or change their place in the order, and a change of the filter only filters the
// sorted list. Rows change place through layout changes that carry every row's identity,
// so an open label editor stays with its markup.
class MarkupsListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        RowKindRole = Qt::UserRole + 1, // RowKind
        MarkupIDRole,                   // QUuid
        TypeNameRole,                   // QString
        ListLabelRole,                  // QString, empty when none
        ListTextRole,                   // QString, empty when none
        ListValueRole,                  // QString, empty when none
        NumberRole,                     // QString, empty when none
        SheetTitleRole,                 // QString
        PinnedRole,                     // bool
        SectionCountRole,               // int (headers)
        StoredLabelRole,                // QString: the label as stored, empty when none
    };
    enum class RowKind { header, markup };

    explicit MarkupsListModel(QObject* parent = nullptr);
    ~MarkupsListModel() override;

    // Lists a drawing (none: nothing); reads it whole.
    void setCollection(std::shared_ptr<MarkupCollection> collection);
    MarkupCollection* collection() const { return m_collection.get(); }

    MarkupListSort sort() const { return m_sort; }
    void setSort(MarkupListSort sort);
    QString query() const { return m_query; }
    void setQuery(const QString& query);

    // Reads again the markups whose stored value changed since the last look.
    void refresh();
    // Sheet titles (and indices) may have changed: reads everything again.
    void reload();

    // Labels typed into a row arrive here (the owner stores them).
    std::function<void(const QUuid& id, const QString& label)> onLabelEdited;

    int totalCount() const { return int(m_entries.size()); }
    // The listed markups, in order.
    const QList<QUuid>& listedIDs() const { return m_listed; }
    // "3/41" while the filter holds more than spaces, otherwise "41".
    QString countText() const;
    std::shared_ptr<const Markup> markup(const QUuid& id) const;
    std::optional<QUuid> markupID(const QModelIndex& index) const;
    QModelIndex indexOf(const QUuid& id) const;
    // The row of the header heading a row (the row itself for a header); -1 when none.
    int headerRowOf(int row) const;
    QString sheetTitle(int pageIndex) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Entry
    {
        std::shared_ptr<const Markup> value;
        QString typeName;
        std::optional<QString> label;
        std::optional<QString> text;
        std::optional<QString> shownText; // the text as far as a row shows it
        std::optional<QString> listValue;
        std::optional<QString> number;
        QString filterText; // case-folded
        QString idKey;
        std::u32string typeKey;
        std::optional<QCollatorSortKey> textKey;
    };
    struct Row
    {
        RowKind kind = RowKind::markup;
        QUuid id;
        QString title;
        int count = 0;
        int header = -1;
        bool operator==(const Row& other) const;
    };

    Entry makeEntry(std::shared_ptr<const Markup> value) const;
    QCollatorSortKey textSortKey(const QString& text) const;
    void resort();
    // Filters the sorted list and lays out the rows; changed rows are told of a change.
    void relist(const QSet<QUuid>& changed = {});
    std::vector<Row> buildRows(const QList<QUuid>& listed) const;
    QString filterNeedle() const;

    std::shared_ptr<MarkupCollection> m_collection;
    MarkupListSort m_sort = MarkupListSort::sheet;
    QString m_query;
    QHash<QUuid, Entry> m_entries;
    std::vector<QUuid> m_sorted;
    QList<QUuid> m_listed;
    std::vector<Row> m_rows;
    QHash<QUuid, int> m_rowOf;
    mutable QHash<int, QString> m_sheetTitles;
    std::unique_ptr<class QCollator> m_collator;
};
