/*
 * Builds the flat, filtered and sorted row list the detail browser shows over DetailLibraryModel.
 * Every setter stores its choice and calls refilter, which wraps rebuild in a model reset. rebuild
 * walks the chosen folder's details, drops those the search or filters exclude, sorts them, and
 * records each survivor's source index in m_rows and its row in m_rowOfFile. mapToSource and
 * mapFromSource go through those two tables, and source resets and dataChanged are forwarded so
 * views stay in step.
 */
#include "DetailBrowserEntries.h"

#include "DetailCard.h"

#include "Widgets/PanelSectionHeader.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QSet>

DetailBrowserEntries::DetailBrowserEntries(DetailLibraryModel& library, QObject* parent)
    : QAbstractProxyModel(parent), m_library(library)
{
    // Registers the library as the base class's source model, but the mapping itself comes from
    // the row tables built here, not from the base class.
    QAbstractProxyModel::setSourceModel(&library);
    // The source's reset is mirrored as this model's reset. Begin comes before the source changes,
    // and rebuild runs against the new contents before end. This way views never read m_rows while
    // it holds indexes into the old model.
    connect(&library, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&library, &QAbstractItemModel::modelReset, this, [this] {
        rebuild();
        endResetModel();
    });
    // Source cell changes are translated to this model's rows by tellChanged. Rows hidden by the
    // filters are not reported.
    connect(&library, &QAbstractItemModel::dataChanged, this, &DetailBrowserEntries::tellChanged);
    rebuild();
}

void DetailBrowserEntries::setFolderKey(const std::optional<QString>& key)
{
    // An unchanged key returns early to avoid a needless reset. The three filter setters below
    // have no such check and reset every time.
    if (key == m_folderKey)
        return;
    m_folderKey = key;
    refilter();
}

void DetailBrowserEntries::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    refilter();
}

void DetailBrowserEntries::setCompanyFilter(const std::optional<QString>& value)
{
    m_company = value;
    refilter();
}

void DetailBrowserEntries::setTypeFilter(const std::optional<QString>& value)
{
    m_type = value;
    refilter();
}

void DetailBrowserEntries::setTagFilter(const std::optional<QString>& value)
{
    m_tag = value;
    refilter();
}

void DetailBrowserEntries::clearFilters()
{
    m_company.reset();
    m_type.reset();
    m_tag.reset();
    refilter();
}

void DetailBrowserEntries::setSort(DetailBrowserSort::Case sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    refilter();
    // The header's foreground marks the sorted column, so every header section is told to repaint.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void DetailBrowserEntries::refilter()
{
    beginResetModel();
    rebuild();
    endResetModel();
}

void DetailBrowserEntries::rebuild()
{
    m_rows.clear();
    m_rowOfFile.clear();
    const DetailLibraryController& controller = m_library.controller();
    const std::optional<DetailLibraryStore::Folder> folder = controller.folder(m_folderKey);
    // When the controller finds no folder for the key, the list starts empty and the search and
    // filters have nothing to remove.
    QList<DetailLibraryStore::Entry> entries = folder ? folder->allDetails() : QList<DetailLibraryStore::Entry>();

    // The search asks the controller for its matches and keeps only entries whose fileURL is among
    // them. A query of only spaces counts as no search; " beam " searches for "beam".
    if (const QString query = m_query.trimmed(); !query.isEmpty()) {
        QSet<QString> matches;
        for (const DetailLibraryStore::Entry& match : controller.details(query))
            matches.insert(match.fileURL);
        entries.removeIf([&](const DetailLibraryStore::Entry& e) { return !matches.contains(e.fileURL); });
    }
    // An unset filter lets everything pass. A set company or type must equal the record's optional
    // value, so a record with no company fails any company filter. A tag filter needs that exact
    // tag in the record's list.
    entries.removeIf([this](const DetailLibraryStore::Entry& e) {
        return (m_company && e.record.company != m_company) || (m_type && e.record.detailType != m_type) ||
               (m_tag && !e.record.tags.contains(*m_tag));
    });
    DetailBrowserSort::sort(entries, m_sort);

    m_rows.reserve(entries.size());
    for (const DetailLibraryStore::Entry& e : entries) {
        const QModelIndex source = m_library.indexOfDetail(e.fileURL);
        // Entries the item model has no index for are skipped, so m_rows holds only valid source
        // indexes and m_rowOfFile points only at rows that exist.
        if (!source.isValid())
            continue;
        // The row is taken before the append, so it equals the position the index lands at: the
        // first kept entry gets 0, the next 1.
        m_rowOfFile.insert(e.fileURL, int(m_rows.size()));
        m_rows.append(source);
    }
}

void DetailBrowserEntries::tellChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                       const QList<int>& roles)
{
    // Each changed source row is looked up through its fileURL, and rows filtered out here map to
    // an invalid index and are skipped. The whole proxy row is reported, every column, because all
    // columns read the same record.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QModelIndex changed = mapFromSource(m_library.index(row, 0, topLeft.parent()));
        if (changed.isValid())
            emit dataChanged(index(changed.row(), 0), index(changed.row(), ColumnCount - 1), roles);
    }
}

const DetailLibraryStore::Entry* DetailBrowserEntries::entry(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    return m_library.entry(m_rows.at(row));
}

int DetailBrowserEntries::rowOfFile(const QString& filePath) const
{
    // -1 when the file is not among the shown rows.
    return m_rowOfFile.value(filePath, -1);
}

QString DetailBrowserEntries::emptyText() const
{
    // A search message comes first. Without a search, a whole-library view (no key) with no rows
    // gets the getting-started text, and a folder gets the empty-folder text.
    if (!m_query.trimmed().isEmpty())
        return QStringLiteral("No details match \u201C") + m_query + QStringLiteral("\u201D here.");
    if (!m_folderKey)
        return QStringLiteral("Nothing filed yet. Snip a region and click \u201CFile as detail\u201D, or right-click "
                              "any markup and choose \u201CSend to detail library\u201D.");
    return QStringLiteral("This folder is empty.");
}

QModelIndex DetailBrowserEntries::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.row() >= m_rows.size())
        return {};
    // Any column maps to the row's one source index, because the source item stands for the whole
    // detail.
    return m_rows.at(proxyIndex.row());
}

QModelIndex DetailBrowserEntries::mapFromSource(const QModelIndex& sourceIndex) const
{
    const DetailLibraryStore::Entry* e = m_library.entry(sourceIndex);
    if (!e)
        return {};
    const int row = rowOfFile(e->fileURL);
    // Always column 0 of this model; a caller needing another column builds it from the row.
    return row < 0 ? QModelIndex() : index(row, 0);
}

QModelIndex DetailBrowserEntries::index(int row, int column, const QModelIndex& parent) const
{
    // A flat list: no index has children, so a valid parent yields nothing, as does any row or
    // column out of range.
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= ColumnCount)
        return {};
    return createIndex(row, column);
}

QModelIndex DetailBrowserEntries::parent(const QModelIndex&) const
{
    return {};
}

int DetailBrowserEntries::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DetailBrowserEntries::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DetailBrowserEntries::data(const QModelIndex& index, int role) const
{
    const DetailLibraryStore::Entry* e = index.isValid() ? entry(index.row()) : nullptr;
    if (!e)
        return {};
    const DetailRecord& record = e->record;
    // The library root is needed for the folder label and for the place column's spoken text.
    const QString root = controller().store().rootDirectory();
    if (role == Qt::ToolTipRole && (index.column() == PlaceColumn))
        return QStringLiteral("Place ") + record.name + QStringLiteral(" on the active drawing");
    if (role == Qt::ToolTipRole && index.column() == MenuColumn)
        return QStringLiteral("Detail actions");
    // Roles other than display, edit and accessible text are passed to the source only for the
    // place column, the one the grid reads. The table's other columns show text only.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole) {
        if (index.column() == PlaceColumn)
            return m_library.data(m_rows.at(index.row()), role);
        return {};
    }
    switch (index.column()) {
    case PlaceColumn:
        if (role == Qt::AccessibleTextRole)
            return DetailCard::accessibleText(*e, root);
        return record.name;
    case NameColumn:
        return record.name;
    case CompanyColumn:
        return record.company.value_or(QString());
    case TypeColumn:
        return record.detailType.value_or(QString());
    case TagsColumn:
        return record.tags.join(QStringLiteral(", "));
    case FolderColumn:
        return DetailCard::folderLabel(*e, root);
    case AddedColumn:
        return DetailCard::dateText(record.capturedAt);
    case ModifiedColumn:
        // A detail never modified shows an em dash in place of a date.
        return record.modifiedAt ? DetailCard::dateText(*record.modifiedAt) : QStringLiteral("\u2014");
    case MenuColumn:
        return role == Qt::AccessibleTextRole ? QStringLiteral("Detail actions") : QString();
    }
    return {};
}

std::optional<DetailBrowserSort::Case> DetailBrowserEntries::sortOfColumn(int column)
{
    switch (column) {
    case NameColumn:
        return DetailBrowserSort::name;
    case CompanyColumn:
        return DetailBrowserSort::company;
    case TypeColumn:
        return DetailBrowserSort::type;
    case AddedColumn:
        return DetailBrowserSort::added;
    case ModifiedColumn:
        return DetailBrowserSort::modified;
    default:
        return std::nullopt;
    }
}

QVariant DetailBrowserEntries::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    const std::optional<DetailBrowserSort::Case> sort = sortOfColumn(section);
    switch (role) {
    case Qt::DisplayRole:
        // Sortable columns take their title from the sort; of the others only Tags and Folder have
        // a visible title.
        if (sort)
            return DetailBrowserSort::columnTitle(*sort);
        if (section == TagsColumn)
            return QStringLiteral("Tags");
        if (section == FolderColumn)
            return QStringLiteral("Folder");
        return QString();
    case Qt::AccessibleTextRole:
        if (section == PlaceColumn)
            return QStringLiteral("Place");
        if (section == MenuColumn)
            return QStringLiteral("Actions");
        // Columns without a spoken name of their own fall back to their visible title.
        return headerData(section, orientation, Qt::DisplayRole);
    case Qt::ToolTipRole:
        if (sort)
            return QStringLiteral("Sort by ") + DetailBrowserSort::columnTitle(*sort).toLower();
        return {};
    case Qt::ForegroundRole:
        // Only the column of the current sort is tinted; all others, including columns that cannot
        // sort, use secondary text.
        return sort && *sort == m_sort ? PanelSectionHeader::tint() : UtilityWindowStyle::secondaryText();
    case Qt::FontRole:
        return UtilityWindowStyle::font(9, QFont::DemiBold);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags DetailBrowserEntries::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Only the name, company, type and tags columns are editable; place, folder, the dates and the
    // menu are not.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    switch (index.column()) {
    case NameColumn:
    case CompanyColumn:
    case TypeColumn:
    case TagsColumn:
        flags |= Qt::ItemIsEditable;
        break;
    default:
        break;
    }
    return flags;
}
