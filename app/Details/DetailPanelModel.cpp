/*
 * Flattens the library's item tree into the panel's one-level list of rows and keeps that list in
 * step with the source model. The constructor and setQuery build the whole row list inside a model
 * reset. rebuild either lists search matches or walks the tree, with addFolderRows recursing into
 * each expanded folder. Source changes either reset the list, for a source reset or an expansion
 * change, or are passed on as dataChanged for the rows that mirror the changed items. Each Row
 * keeps a source QModelIndex, and data, entry and folder read through it.
 */
#include "DetailPanelModel.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Only a space or a tab counts as blank, so a query holding a newline or any other whitespace is a
// search.
bool isQueryBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

DetailPanelModel::DetailPanelModel(DetailLibraryModel* source, QObject* parent)
    : QAbstractListModel(parent), m_source(source)
{
    // The first build runs before any view holds this model, so it needs no reset signals around
    // it.
    rebuild();
    auto reset = [this] {
        beginResetModel();
        rebuild();
        endResetModel();
    };
    // A source reset invalidates every stored source index, so the rows are rebuilt from scratch
    // rather than patched.
    connect(source, &QAbstractItemModel::modelReset, this, reset);
    connect(source, &QAbstractItemModel::dataChanged, this, &DetailPanelModel::forwardChange);
}

void DetailPanelModel::setQuery(const QString& query)
{
    // Only identical text is skipped: going from one space to two still resets, even though both
    // show the tree.
    if (query == m_query)
        return;
    beginResetModel();
    m_query = query;
    rebuild();
    endResetModel();
}

bool DetailPanelModel::isSearching() const
{
    // True once any character other than a space or tab is typed; an empty query gives false,
    // because any_of over nothing is false.
    return std::any_of(m_query.begin(), m_query.end(), [](QChar c) { return !isQueryBlank(c); });
}

void DetailPanelModel::rebuild()
{
    m_rows.clear();
    const DetailLibraryController& library = controller();
    if (isSearching()) {
        const QString rootPath = QDir::cleanPath(library.store().rootDirectory());
        for (const DetailLibraryModel::Entry& match : library.details(m_query)) {
            // Each match is looked up in the source model so its row can read data through a
            // source index; a match with no item there is left out.
            const QModelIndex source = m_source->indexOfDetail(match.fileURL);
            if (!source.isValid())
                continue;
            const QFileInfo file(match.fileURL);
            const QString folder = QDir::cleanPath(file.absolutePath());
            Row made;
            made.kind = RowKind::detail;
            made.source = source;
            // Both paths are cleaned so that separators do not spoil the comparison: a file
            // directly in the root shows "Library", and one in root/Inbox shows "Inbox".
            made.subtitle = folder == rootPath ? tr("Library") : QFileInfo(folder).fileName();
            m_rows.append(made);
        }
        if (m_rows.isEmpty()) {
            Row none;
            none.kind = RowKind::noMatch;
            none.text = tr("No details match \u201c%1\u201d.").arg(m_query);
            m_rows.append(none);
        }
        return;
    }
    // Without a root the tree shows nothing, not even the hint.
    if (!library.root())
        return;
    const int top = m_source->rowCount();
    for (int i = 0; i < top; ++i) {
        const QModelIndex item = m_source->index(i, 0);
        if (item.data(DetailLibraryModel::IsFolderRole).toBool()) {
            addFolderRows(item);
        } else {
            Row made;
            made.kind = RowKind::detail;
            made.source = item;
            m_rows.append(made);
        }
    }
    // The hint depends on the whole library's details, not on the rows shown, so a library whose
    // details all sit in closed folders gets no hint.
    if (library.root()->allDetails().isEmpty()) {
        Row hint;
        hint.kind = RowKind::hint;
        hint.text = tr("Snip a region and click \u201cFile as detail\u201d in the status bar, or right-click any "
                       "markup and choose \u201cSend to detail library\u201d. Captures land in the Inbox; organise "
                       "them here whenever suits.");
        m_rows.append(hint);
    }
}

// The header is always added, with its depth. Children are added only while ExpandedRole is true,
// depth first in source order, so a subfolder's rows come right after its own header.
void DetailPanelModel::addFolderRows(const QModelIndex& folder)
{
    Row header;
    header.kind = RowKind::folder;
    header.source = folder;
    header.depth = folder.data(DetailLibraryModel::DepthRole).toInt();
    m_rows.append(header);
    if (!folder.data(DetailLibraryModel::ExpandedRole).toBool())
        return;
    const int count = m_source->rowCount(folder);
    for (int i = 0; i < count; ++i) {
        const QModelIndex child = m_source->index(i, 0, folder);
        if (child.data(DetailLibraryModel::IsFolderRole).toBool()) {
            addFolderRows(child);
        } else {
            Row made;
            made.kind = RowKind::detail;
            made.source = child;
            made.depth = child.data(DetailLibraryModel::DepthRole).toInt();
            m_rows.append(made);
        }
    }
}

void DetailPanelModel::forwardChange(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                     const QList<int>& roles)
{
    // A search ignores expansion, so only the tree is rebuilt. Either way, the other roles in the
    // same change are not forwarded.
    if (roles.contains(DetailLibraryModel::ExpandedRole)) {
        // A folder opened or closed: what lies under it comes or goes.
        if (!isSearching()) {
            beginResetModel();
            rebuild();
            endResetModel();
        }
        return;
    }
    // Linear scan: every row whose source item has topLeft's parent and a row between topLeft's
    // and bottomRight's gets its own signal. For example, a change to children 2 to 4 of one
    // folder marks the rows showing those three children.
    for (int i = 0; i < m_rows.size(); ++i) {
        const QModelIndex source = m_rows[i].source;
        if (source.isValid() && source.parent() == topLeft.parent() && source.row() >= topLeft.row() &&
            source.row() <= bottomRight.row())
            emit dataChanged(index(i), index(i), roles);
    }
}

const DetailLibraryModel::Entry* DetailPanelModel::entry(int index) const
{
    // An out-of-range index gives nullptr; any other row passes its source index on, so which
    // kinds of row yield an entry is up to the source model.
    if (index < 0 || index >= m_rows.size())
        return nullptr;
    return m_source->entry(m_rows[index].source);
}

const DetailLibraryModel::Folder* DetailPanelModel::folder(int index) const
{
    if (index < 0 || index >= m_rows.size() || m_rows[index].kind != RowKind::folder)
        return nullptr;
    return m_source->folder(m_rows[index].source);
}

// A linear search for the first row whose entry's fileURL equals filePath exactly.
int DetailPanelModel::rowOfDetail(const QString& filePath) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (const DetailLibraryModel::Entry* shown = entry(i); shown && shown->fileURL == filePath)
            return i;
    }
    return -1;
}

QString DetailPanelModel::recordSubtitle(const DetailRecord& record)
{
    const QString dot = QStringLiteral(" \u00b7 ");
    // Tags win. For example, tags "Steel" and "Fire" give "Steel · Fire". Otherwise the document
    // name and the sheet label are joined the same way, and if neither is present the result is
    // "Detail".
    if (!record.tags.isEmpty())
        return record.tags.join(dot);
    QStringList parts;
    if (record.sourceDocumentName)
        parts.append(*record.sourceDocumentName);
    if (record.sourceSheetLabel)
        parts.append(*record.sourceSheetLabel);
    return parts.isEmpty() ? tr("Detail") : parts.join(dot);
}

QString DetailPanelModel::subtitle(int index) const
{
    // index must be an existing row, because at() does not check it here.
    const Row& shown = m_rows.at(index);
    if (shown.subtitle)
        return *shown.subtitle;
    const DetailLibraryModel::Entry* detail = entry(index);
    return detail ? recordSubtitle(detail->record) : QString();
}

int DetailPanelModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DetailPanelModel::data(const QModelIndex& index, int role) const
{
    // Invalid indexes and rows beyond the list, for example from a view asking during a rebuild,
    // get an empty value.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& shown = m_rows[index.row()];
    switch (shown.kind) {
    case RowKind::hint:
    case RowKind::noMatch:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return shown.text;
        return {};
    case RowKind::folder:
        // The tooltip names what a click would do now: "Collapse" while the folder is open,
        // otherwise "Expand".
        if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
            const QString name = shown.source.data(Qt::DisplayRole).toString();
            return shown.source.data(DetailLibraryModel::ExpandedRole).toBool() ? tr("Collapse %1").arg(name)
                                                                                : tr("Expand %1").arg(name);
        }
        return shown.source.data(role);
    case RowKind::detail:
        break;
    }
    const QString name = shown.source.data(Qt::DisplayRole).toString();
    switch (role) {
    case Qt::AccessibleTextRole:
        // For example, "Beam, Steel · Fire": the name, then the same second line the row shows.
        return name + QStringLiteral(", ") + subtitle(index.row());
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return tr("Place %1 \u2014 a click lands it at true scale on a calibrated sheet").arg(name);
    default:
        return shown.source.data(role);
    }
}

Qt::ItemFlags DetailPanelModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Rows are enabled but never selectable or editable; the view handles clicks itself.
    return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}
