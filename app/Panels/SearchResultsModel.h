#pragma once

#include <QAbstractListModel>

class SearchSession;

// The rows of the search's results list: one per match, in match order, reading the
// sheet's title and the words around the match (the text a screen reader reads too).
class SearchResultsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { sheetTitleRole = Qt::UserRole + 1, contextRole, isCurrentRole };

    explicit SearchResultsModel(SearchSession& session, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Reads the session's matches again when they changed, or only marks the current row.
    void sync();

private:
    SearchSession& m_session;
    int m_rows = 0;
    int m_version = -1;
    int m_current = -1;
};
