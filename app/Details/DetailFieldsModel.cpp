/*
 * Flattens the controller's companies, detail types and tags into one list of header, empty and
 * value rows. refresh rebuilds the whole list on construction and whenever the controller signals
 * a root change. While held, refresh only marks the list stale, and release runs the deferred
 * rebuild. Renames and removals go straight to the controller's call for the row's section and do
 * not touch the rows themselves; the list follows them only on its next refresh.
 */
#include "Details/DetailFieldsModel.h"

#include "DetailLibrary/DetailLibraryController.h"
#include "DetailLibrary/DetailVocabulary.h"

namespace {

// The fixed order in which the sections appear in the list.
constexpr DetailFieldsModel::Section kSections[] = {
    DetailFieldsModel::Section::companies, DetailFieldsModel::Section::types, DetailFieldsModel::Section::tags};

} // namespace

DetailFieldsModel::DetailFieldsModel(DetailLibraryController& controller, QObject* parent)
    : QAbstractListModel(parent), m_controller(controller)
{
    connect(&controller, &DetailLibraryController::rootChanged, this, &DetailFieldsModel::refresh);
    refresh();
}

QString DetailFieldsModel::title(Section section)
{
    switch (section) {
    case Section::companies:
        return tr("Companies");
    case Section::types:
        return tr("Types");
    case Section::tags:
        return tr("Tags");
    }
    return {};
}

QString DetailFieldsModel::removalVerb(Section section)
{
    switch (section) {
    case Section::companies:
        return tr("Clear company");
    case Section::types:
        return tr("Clear type");
    case Section::tags:
        return tr("Remove tag");
    }
    return {};
}

void DetailFieldsModel::refresh()
{
    // The rebuild is only remembered; setHeld(false) runs it.
    if (m_held) {
        m_stale = true;
        return;
    }
    m_stale = false;
    QList<Row> rows;
    for (Section section : kSections) {
        QStringList values;
        switch (section) {
        case Section::companies:
            values = m_controller.allCompanies();
            break;
        case Section::types:
            values = m_controller.allDetailTypes();
            break;
        case Section::tags:
            values = m_controller.allTags();
            break;
        }
        // The header's count is the number of values, so three tags give a header counting 3,
        // followed by three value rows.
        rows.append(Row{Kind::header, section, title(section), int(values.size())});
        if (values.isEmpty())
            rows.append(Row{Kind::empty, section, tr(emptyText), 0});
        for (const QString& value : values)
            rows.append(Row{Kind::value, section, value, usage(section, value)});
    }
    // Rows are compared field by field; leaving an unchanged list alone spares the view a reset,
    // which would drop its selection and any open editor.
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void DetailFieldsModel::setHeld(bool held)
{
    m_held = held;
    // A release with no rescan pending rebuilds nothing.
    if (!held && m_stale)
        refresh();
}

int DetailFieldsModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: no row has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DetailFieldsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return row.text;
    case Qt::AccessibleTextRole:
        if (row.kind == Kind::header)
            return row.count == 1 ? tr("%1, 1 value").arg(row.text) : tr("%1, %2 values").arg(row.text).arg(row.count);
        if (row.kind == Kind::value)
            return row.count == 1 ? tr("%1, 1 detail carries it").arg(row.text)
                                  : tr("%1, %2 details carry it").arg(row.text).arg(row.count);
        return row.text;
    case Qt::ToolTipRole:
        if (row.kind != Kind::value)
            return {};
        // Only value rows have a tooltip, the number of details carrying the value.
        return row.count == 1 ? tr("1 detail carries it") : tr("%1 details carry it").arg(row.count);
    case Qt::AccessibleDescriptionRole:
        if (row.kind == Kind::value)
            return tr("Return renames; the Menu key opens the value actions");
        return {};
    case KindRole:
        return int(row.kind);
    case CountRole:
        return row.count;
    case SectionRole:
        return int(row.section);
    default:
        return {};
    }
}

Qt::ItemFlags DetailFieldsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return Qt::NoItemFlags;
    // Header and empty rows stay enabled but can be neither selected nor edited.
    if (m_rows.at(index.row()).kind != Kind::value)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool DetailFieldsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_rows.size())
        return false;
    // A copy, not a reference: rename calls into the controller, and a refresh running meanwhile
    // would replace m_rows.
    const Row row = m_rows.at(index.row());
    if (row.kind != Kind::value)
        return false;
    return rename(row.section, row.text, value.toString());
}

int DetailFieldsModel::rowOf(Section section, const QString& value) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows.at(i);
        // Only value rows match, so a header whose title equals a value is never returned.
        if (row.kind == Kind::value && row.section == section && row.text == value)
            return i;
    }
    return -1;
}

QStringList DetailFieldsModel::others(int index) const
{
    // The index must name an existing row. For tags A, B and C, the row of B gives A and C.
    const Row& self = m_rows.at(index);
    QStringList values;
    for (const Row& row : m_rows) {
        if (row.kind == Kind::value && row.section == self.section && row.text != self.text)
            values << row.text;
    }
    return values;
}

int DetailFieldsModel::usage(Section section, const QString& value) const
{
    switch (section) {
    case Section::companies:
        return m_controller.usageOfCompany(value);
    case Section::types:
        return m_controller.usageOfDetailType(value);
    case Section::tags:
        return m_controller.usageOfTag(value);
    }
    return 0;
}

bool DetailFieldsModel::rename(Section section, const QString& value, const QString& text)
{
    // With no target nothing is written, and setData reports the edit as refused.
    const std::optional<QString> target = DetailVocabulary::renameTarget(value, text);
    if (!target)
        return false;
    switch (section) {
    case Section::companies:
        m_controller.renameCompany(value, *target);
        break;
    case Section::types:
        m_controller.renameDetailType(value, *target);
        break;
    case Section::tags:
        m_controller.renameTag(value, *target);
        break;
    }
    // True means the controller was asked to rename; the rows change only on a later refresh.
    return true;
}

void DetailFieldsModel::remove(Section section, const QString& value)
{
    // Gives no result; the removed value disappears from the list only on a later refresh.
    switch (section) {
    case Section::companies:
        m_controller.clearCompany(value);
        break;
    case Section::types:
        m_controller.clearDetailType(value);
        break;
    case Section::tags:
        m_controller.removeTag(value);
        break;
    }
}
