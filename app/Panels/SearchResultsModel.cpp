/*
 * Lists the session's matches as rows but counts them from a cached m_rows that only sync updates.
 * The view therefore sees each change as either a full reset or a repaint of two rows.
 */
#include "SearchResultsModel.h"

#include "SearchSession.h"

SearchResultsModel::SearchResultsModel(SearchSession& session, QObject* parent)
    : QAbstractListModel(parent), m_session(session)
{
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    // Checked against the session too, since its matches can change before sync runs.
    if (!index.isValid() || row < 0 || row >= m_rows || row >= m_session.matches().size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return m_session.sheetTitle(row) + QStringLiteral(": ") + m_session.contextText(row);
    case sheetTitleRole:
        return m_session.sheetTitle(row);
    case contextRole:
        return m_session.contextText(row);
    case isCurrentRole:
        return row == m_session.currentIndex();
    default:
        return {};
    }
}

void SearchResultsModel::sync()
{
    const int version = m_session.resultsVersion();
    const int rows = int(m_session.matches().size());
    // A new results version or a new count resets everything, the current row included.
    if (version != m_version || rows != m_rows) {
        beginResetModel();
        m_version = version;
        m_rows = rows;
        m_current = m_session.currentIndex();
        endResetModel();
        return;
    }
    const int current = m_session.currentIndex();
    if (current == m_current)
        return;
    const int before = m_current;
    m_current = current;
    // Repaints only the old and new current rows: going from 2 to 3 touches rows 2 and 3, and a −1
    // is skipped.
    for (const int row : {before, current}) {
        if (row >= 0 && row < m_rows)
            emit dataChanged(index(row), index(row), {isCurrentRole});
    }
}
