/*
 * Turns a markup collection into list rows. It keeps a hash of per-markup entries with precomputed
 * texts and sort keys, a sorted id list, the ids passing the filter, and rows that interleave
 * section headers with markups. refresh() syncs the entries with the collection by comparing
 * shared markup values, then does the least work the change needs. That is a resort and relist
 * when an ordering field or the set of markups changed, a relist when a filter match flipped, or
 * else only dataChanged for edited rows. relist() rebuilds the rows and, when they differ, moves
 * persistent indexes by markup id or header title inside a layout change.
 */
#include "MarkupsListModel.h"

#include "MarkupModel/TextBlanks.h"
#include "Navigation/SheetIndexer.h"
#include "Persistence/MarkupCarrier.h"
#include "Persistence/MarkupCollection.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace {

QString orEmpty(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

} // namespace

// Locale-aware and case-insensitive, used only to build text sort keys.
MarkupsListModel::MarkupsListModel(QObject* parent) : QAbstractListModel(parent), m_collator(new QCollator(QLocale()))
{
    m_collator->setCaseSensitivity(Qt::CaseInsensitive);
}

MarkupsListModel::~MarkupsListModel() = default;

void MarkupsListModel::setCollection(std::shared_ptr<MarkupCollection> collection)
{
    // Setting the same collection again does nothing; a different one, or none, drops every entry
    // and row inside a model reset before refresh() rebuilds them.
    if (collection == m_collection)
        return;
    beginResetModel();
    m_collection = std::move(collection);
    m_entries.clear();
    m_sorted.clear();
    m_listed.clear();
    m_rows.clear();
    m_rowOf.clear();
    m_sheetTitles.clear();
    endResetModel();
    refresh();
}

void MarkupsListModel::setSort(MarkupListSort sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    // Text keys are made only for the text order.
    for (Entry& entry : m_entries)
        if (m_sort == MarkupListSort::text && entry.text && !entry.textKey)
            entry.textKey = textSortKey(*entry.text);
    resort();
    relist();
}

void MarkupsListModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    // Only which rows are listed changes with the query; the sorted order stays.
    relist();
}

QCollatorSortKey MarkupsListModel::textSortKey(const QString& text) const
{
    // Keyed on the case-folded text: the collator's own case rule is not kept by the keys of
    // every backend (the C locale's keys are case-sensitive), and case never orders here.
    return m_collator->sortKey(text.toCaseFolded());
}

MarkupsListModel::Entry MarkupsListModel::makeEntry(std::shared_ptr<const Markup> value) const
{
    Entry entry;
    const Markup& markup = *value;
    entry.typeName = markup.listTypeName();
    entry.label = markup.listLabel();
    entry.text = markup.listText();
    entry.shownText = markup.listTextShown();
    entry.listValue = markup.listValue();
    entry.number = markup.listNumber();
    // The words the filter looks in, as the kit's own filter joins them.
    QStringList haystack{entry.typeName};
    if (markup.label)
        haystack.append(*markup.label);
    if (entry.text)
        haystack.append(*entry.text);
    if (entry.listValue)
        haystack.append(*entry.listValue);
    if (entry.number)
        haystack.append(*entry.number);
    entry.filterText = haystack.join(QLatin1Char(' ')).toCaseFolded();
    // Upper-cased id text, the last tie-breaker, so entries with equal keys still sort the same
    // way every time.
    entry.idKey = markup.id.toString(QUuid::WithoutBraces).toUpper();
    // Compared as UTF-32 code points after NFC normalization, so the type order follows code
    // points, not the locale.
    entry.typeKey = entry.typeName.normalized(QString::NormalizationForm_C).toStdU32String();
    if (m_sort == MarkupListSort::text && entry.text)
        entry.textKey = textSortKey(*entry.text);
    entry.value = std::move(value);
    return entry;
}

void MarkupsListModel::refresh()
{
    // With no collection, entries are dropped and the list emptied; an already empty model is left
    // alone.
    if (!m_collection) {
        if (!m_entries.isEmpty()) {
            m_entries.clear();
            m_sorted.clear();
            relist();
        }
        return;
    }
    bool reorder = false;
    bool refilter = false;
    const QString needle = filterNeedle();
    QSet<QUuid> changed;
    // Entries are keyed by identity, so when every entry there was is met again, none went.
    const qsizetype entriesBefore = m_entries.size();
    qsizetype met = 0;
    const MarkupCollection& collection = *m_collection;
    // Each markup is matched by id. A new one is added and forces a resort, and a known one is
    // checked against its stored value below.
    collection.forEachSharedMarkup([&](const std::shared_ptr<const Markup>& value) {
        auto found = m_entries.find(value->id);
        if (found == m_entries.end()) {
            m_entries.insert(value->id, makeEntry(value));
            reorder = true;
            return;
        }
        ++met;
        // The same shared value means nothing changed, so the entry is kept without rebuilding its
        // texts.
        if (found->value == value)
            return;
        Entry entry = makeEntry(value);
        // A missing old value (as after reload()), or a change of page, type name or text, can
        // move the entry in some order, so the list is resorted. Otherwise only a change in
        // whether the filter matches alters which rows show.
        if (!found->value || entry.value->pageIndex != found->value->pageIndex || entry.typeName != found->typeName ||
            entry.text != found->text)
            reorder = true;
        else if (!needle.isEmpty() && found->filterText.contains(needle) != entry.filterText.contains(needle))
            refilter = true;
        *found = std::move(entry);
        // Recorded so its row is told of the new data whichever path follows.
        changed.insert(value->id);
    });
    // Fewer met than there were means some entry's markup is gone: the sweep keeps only ids the
    // collection still knows, then forces a resort.
    if (met != entriesBefore) {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (collection.annotation(it.key()))
                ++it;
            else
                it = m_entries.erase(it);
        }
        reorder = true;
    }
    if (reorder)
        resort();
    if (reorder || refilter) {
        relist(changed);
        return;
    }
    // The same markups in the same order, each listed or not as before: the rows stand, and
    // only the changed ones are told.
    for (const QUuid& id : std::as_const(changed)) {
        const QModelIndex at = indexOf(id);
        // A changed markup hidden by the filter has no row and gets no signal.
        if (at.isValid())
            emit dataChanged(at, at);
    }
}

QString MarkupsListModel::filterNeedle() const
{
    // Leading and trailing blanks are trimmed and the rest case-folded, so "  Door " finds "door".
    return TextBlanks::trimmed(m_query).toString().toCaseFolded();
}

void MarkupsListModel::reload()
{
    // Clearing the sheet titles and every entry's value makes refresh() rebuild each entry and
    // resort, as no old value matches any more.
    m_sheetTitles.clear();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        it->value.reset();
    refresh();
    // Headers name sheets: tell every row.
    if (!m_rows.empty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

// Sorts pointers to the entries rather than copies, then keeps only the ids.
void MarkupsListModel::resort()
{
    m_sorted.clear();
    m_sorted.reserve(m_entries.size());
    std::vector<const Entry*> entries;
    entries.reserve(m_entries.size());
    for (const Entry& entry : std::as_const(m_entries))
        entries.push_back(&entry);
    // Sheet order is page index, then upper-cased id; every other order falls back on it for ties.
    const auto sheetLess = [](const Entry* a, const Entry* b) {
        if (a->value->pageIndex != b->value->pageIndex)
            return a->value->pageIndex < b->value->pageIndex;
        return a->idKey < b->idKey;
    };
    const MarkupListSort sort = m_sort;
    std::sort(entries.begin(), entries.end(), [&](const Entry* a, const Entry* b) {
        switch (sort) {
        case MarkupListSort::type:
            if (a->typeKey != b->typeKey)
                return a->typeKey < b->typeKey;
            break;
        case MarkupListSort::text:
            // In the text order, entries with a text come before those without.
            if (a->text.has_value() != b->text.has_value())
                return a->text.has_value();
            // Equal texts skip the key compare; unequal texts with equal keys, such as texts
            // differing only in case, fall through to the sheet order.
            if (a->text && *a->text != *b->text) {
                const int order = a->textKey->compare(*b->textKey);
                if (order != 0)
                    return order < 0;
            }
            break;
        case MarkupListSort::sheet:
            break;
        }
        return sheetLess(a, b);
    });
    for (const Entry* entry : entries)
        m_sorted.push_back(entry->value->id);
}

std::vector<MarkupsListModel::Row> MarkupsListModel::buildRows(const QList<QUuid>& listed) const
{
    // Each header row precedes its markups and counts them. A markup row holds the index of its
    // header, or -1 in the text order, which has no headers.
    std::vector<Row> rows;
    // Room for the markups plus a few headers; more headers than that only make the vector grow.
    rows.reserve(size_t(listed.size()) + 16);
    int header = -1;
    std::optional<qint64> page;
    QString type;
    for (const QUuid& id : listed) {
        const Entry& entry = *m_entries.constFind(id);
        bool starts = false;
        QString title;
        switch (m_sort) {
        case MarkupListSort::text:
            break;
        case MarkupListSort::type:
            // A type section starts at the first row and at each change of type name between
            // neighbouring rows.
            starts = header < 0 || entry.typeName != type;
            type = entry.typeName;
            title = type;
            break;
        case MarkupListSort::sheet:
            // A sheet section starts at each change of page index, and only its first row looks up
            // the sheet title.
            starts = !page || entry.value->pageIndex != *page;
            page = entry.value->pageIndex;
            if (starts)
                title = sheetTitle(int(*page));
            break;
        }
        if (starts) {
            Row row;
            row.kind = RowKind::header;
            row.title = title;
            // A header's own header field is its own index.
            header = int(rows.size());
            row.header = header;
            rows.push_back(row);
        }
        Row row;
        row.id = id;
        row.header = header;
        if (header >= 0)
            ++rows[size_t(header)].count;
        rows.push_back(row);
    }
    return rows;
}

bool MarkupsListModel::Row::operator==(const Row& other) const
{
    return kind == other.kind && count == other.count && header == other.header && id == other.id &&
           title == other.title;
}

void MarkupsListModel::relist(const QSet<QUuid>& changed)
{
    const QString needle = filterNeedle();
    QList<QUuid> listed;
    listed.reserve(qsizetype(m_sorted.size()));
    for (const QUuid& id : m_sorted) {
        // An empty needle lists every sorted id.
        if (needle.isEmpty() || m_entries.constFind(id)->filterText.contains(needle))
            listed.append(id);
    }
    std::vector<Row> rows = buildRows(listed);
    m_listed = listed;
    // Row equality covers kind, count, header index, id and title, so equal rows keep the same row
    // numbers and m_rowOf stays valid.
    if (rows == m_rows) {
        // Same rows, same places: nothing to lay out again, and the row index holds.
        m_rows = std::move(rows);
    } else {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        QHash<QUuid, int> newRowOf;
        newRowOf.reserve(qsizetype(rows.size()));
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[size_t(i)].kind == RowKind::markup)
                newRowOf.insert(rows[size_t(i)].id, i);
        // A header row follows its section: the section of the same title, in the new rows.
        const QModelIndexList before = persistentIndexList();
        QHash<QString, int> newHeaderOf;
        // The header map is built only when there is a persistent index to move.
        if (!before.isEmpty())
            for (int i = 0; i < int(rows.size()); ++i)
                if (rows[size_t(i)].kind == RowKind::header)
                    newHeaderOf.insert(rows[size_t(i)].title, i);
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& index : before) {
            int row = -1;
            if (index.row() < int(m_rows.size())) {
                const Row& was = m_rows[size_t(index.row())];
                row = was.kind == RowKind::markup ? newRowOf.value(was.id, -1) : newHeaderOf.value(was.title, -1);
            }
            after.append(row >= 0 ? createIndex(row, 0) : QModelIndex());
        }
        m_rows = std::move(rows);
        m_rowOf = std::move(newRowOf);
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    // Changed markups are told after any relayout, so the signal names their new rows.
    for (const QUuid& id : changed) {
        const QModelIndex at = indexOf(id);
        if (at.isValid())
            emit dataChanged(at, at);
    }
}

QString MarkupsListModel::countText() const
{
    // With a blank query this is just the total; otherwise listed over total, such as "3/10" when
    // three of ten pass the filter.
    if (TextBlanks::trimmed(m_query).isEmpty())
        return QString::number(m_entries.size());
    return QString::number(m_listed.size()) + QLatin1Char('/') + QString::number(m_entries.size());
}

std::shared_ptr<const Markup> MarkupsListModel::markup(const QUuid& id) const
{
    const auto found = m_entries.constFind(id);
    // Null for an id the model does not hold.
    return found == m_entries.constEnd() ? nullptr : found->value;
}

std::optional<QUuid> MarkupsListModel::markupID(const QModelIndex& index) const
{
    // No id for an invalid index, a row past the end or a header row.
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return std::nullopt;
    const Row& row = m_rows[size_t(index.row())];
    if (row.kind != RowKind::markup)
        return std::nullopt;
    return row.id;
}

QModelIndex MarkupsListModel::indexOf(const QUuid& id) const
{
    const auto found = m_rowOf.constFind(id);
    // An invalid index for an id with no row, such as one filtered out.
    return found == m_rowOf.constEnd() ? QModelIndex() : index(*found);
}

int MarkupsListModel::headerRowOf(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return -1;
    // For a header row this is the row itself; in the text order, -1.
    return m_rows[size_t(row)].header;
}

QString MarkupsListModel::sheetTitle(int pageIndex) const
{
    const auto found = m_sheetTitles.constFind(pageIndex);
    if (found != m_sheetTitles.constEnd())
        return *found;
    // Without a collection the fallback counts from one, so page 0 is "Sheet 1". Either title is
    // cached until reload() or a new collection.
    const QString title = m_collection ? SheetIndexer::cheapSheetTitle(m_collection->document(), pageIndex)
                                       : QStringLiteral("Sheet ") + QString::number(pageIndex + 1);
    m_sheetTitles.insert(pageIndex, title);
    return title;
}

int MarkupsListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MarkupsListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[size_t(index.row())];
    // Header rows answer only a few roles; the description's count goes through tr's %n plural
    // form.
    if (row.kind == RowKind::header) {
        switch (role) {
        case RowKindRole:
            return QVariant::fromValue(int(RowKind::header));
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return row.title;
        case SectionCountRole:
            return row.count;
        case Qt::AccessibleDescriptionRole:
            return tr("%n markups", nullptr, row.count);
        default:
            return {};
        }
    }
    const Entry& entry = *m_entries.constFind(row.id);
    const Markup& markup = *entry.value;
    switch (role) {
    case RowKindRole:
        return QVariant::fromValue(int(RowKind::markup));
    case MarkupIDRole:
        return markup.id;
    case TypeNameRole:
        return entry.typeName;
    case ListLabelRole:
        return orEmpty(entry.label);
    case ListTextRole:
        return orEmpty(entry.shownText);
    case ListValueRole:
        return orEmpty(entry.listValue);
    case NumberRole:
        return orEmpty(entry.number);
    case SheetTitleRole:
        return sheetTitle(int(markup.pageIndex));
    case PinnedRole:
        return markup.pinned.value_or(false);
    case StoredLabelRole:
    case Qt::EditRole:
        return markup.label.value_or(QString());
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        // What a screen reader says of the row: name, type, number, sheet, text, value.
        QStringList parts;
        if (entry.label)
            parts << *entry.label;
        parts << entry.typeName;
        if (entry.number)
            parts << tr("number %1").arg(*entry.number);
        parts << sheetTitle(int(markup.pageIndex));
        if (entry.shownText)
            parts << *entry.shownText;
        if (entry.listValue)
            parts << *entry.listValue;
        return parts.join(QStringLiteral(", "));
    }
    case Qt::ToolTipRole:
        // Pinned markups get a tooltip without the naming hint, in line with flags(), which
        // withholds editing from them.
        return markup.pinned.value_or(false)
                   ? tr("Go to this markup (pinned — unpin to rename)")
                   : tr("Click to go to this markup · double-click to name it · Shift or Ctrl-click selects several");
    default:
        return {};
    }
}

bool MarkupsListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const std::optional<QUuid> id = markupID(index);
    // Only edit-role changes on markup rows are accepted. The text goes to onLabelEdited, and
    // nothing here changes the model's own data; true is returned even when no hook is set.
    if (role != Qt::EditRole || !id)
        return false;
    if (onLabelEdited)
        onLabelEdited(*id, value.toString());
    return true;
}

Qt::ItemFlags MarkupsListModel::flags(const QModelIndex& index) const
{
    const std::optional<QUuid> id = markupID(index);
    // Header rows are enabled but neither selectable nor editable; an invalid index gets no flags.
    if (!id)
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!m_entries.constFind(*id)->value->pinned.value_or(false))
        flags |= Qt::ItemIsEditable;
    return flags;
}
