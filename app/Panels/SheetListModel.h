#pragma once

#include "Navigation/SheetInfo.h"

#include <QAbstractListModel>
#include <QPointer>

class SheetSidebarModel;

// The sheets the sidebar lists, as rows of an item view: every sheet of the sidebar model,
// or those a query keeps. A row's text is the sheet's name; its page index, thumbnail and
// marks are roles of their own for the delegate.
class SheetListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { pageIndexRole = Qt::UserRole + 1, thumbnailRole, currentRole, selectedRole, labelRole };

    explicit SheetListModel(QObject* parent = nullptr);

    void setSource(SheetSidebarModel* source);
    SheetSidebarModel* source() const { return m_source; }
    void setQuery(const QString& query);
    const QString& query() const { return m_query; }
    bool isFiltering() const { return !m_query.trimmed().isEmpty(); }
    // The page index shown as current (-1 for none).
    void setCurrent(int pageIndex);
    int current() const { return m_current; }

    const QList<SheetInfo>& shown() const { return m_shown; }
    // The row of a page index; -1 when it is not listed.
    int rowOf(int pageIndex) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void rebuild();
    void restyle();

    QPointer<SheetSidebarModel> m_source;
    QString m_query;
    int m_current = -1;
    QList<SheetInfo> m_shown;
    QList<QMetaObject::Connection> m_connections;
};
