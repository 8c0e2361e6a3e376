#pragma once

#include "Details/DetailFieldsModel.h"

#include <QPointer>
#include <QWidget>

class DetailFieldsDelegate;
class QListView;
class QMenu;

// The content of the companies, types and tags window: a note on what the edits do, then
// one list of every value in use by kind. A click in a value's field renames it in place; its
// "…" button (or a right click, or the Menu key) offers combining it into another value of
// its kind, or removing it. Combining and removing ask first.
class DetailFieldsView : public QWidget
{
    Q_OBJECT

public:
    explicit DetailFieldsView(DetailLibraryController& controller, QWidget* parent = nullptr);

    DetailFieldsModel* model() const { return m_model; }
    QListView* list() const { return m_list; }
    // The row menu last opened, while it is open.
    QMenu* rowMenu() const { return m_menu; }

    // Opens the value of the row for renaming.
    void editRow(int row);
    // Opens the actions of a value row below the given point of the list's viewport.
    void openRowMenu(int row, const QPoint& at);

    // The confirmations' texts.
    static QString combineMessage(const QString& value, const QString& target);
    static QString combineInformativeText(const QString& value, const QString& target, int count);
    static QString removalMessage(const QString& verb, const QString& value);
    static QString removalInformativeText(int count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void combine(DetailFieldsModel::Section section, const QString& value, const QString& target);
    void remove(DetailFieldsModel::Section section, const QString& value);
    // A modal question whose first button, the default, confirms.
    bool confirm(const QString& message, const QString& informative, const QString& confirmTitle);

    DetailFieldsModel* m_model;
    DetailFieldsDelegate* m_delegate;
    QListView* m_list;
    QPointer<QMenu> m_menu;
};
