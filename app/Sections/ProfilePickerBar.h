#pragma once

#include "Symbols/SteelProfiles.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class CanvasController;
class ProfilePickerSession;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStandardItemModel;
class QToolButton;

// The section picker's bar, the content of the pane's "Section" panel while a picker is open:
// the family's name and a close button, the sheet's scale, for bolts the view and detail
// toggles, the filter, the list of sections (a click places one) and the properties of the
// section under the pointer, else of the first listed. Dark, whatever the desktop's colours.
class ProfilePickerBar : public QWidget
{
    Q_OBJECT

public:
    ProfilePickerBar(CanvasController* canvas, QWidget* parent = nullptr);

    // Brings the bar in line with the canvas's picker and the sheet's scale.
    void sync();

    QToolButton* closeButton() const { return m_close; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* scaleLabel() const { return m_scale; }
    QLineEdit* filterField() const { return m_filter; }
    QListView* listView() const { return m_list; }
    QLabel* emptyLabel() const { return m_empty; }
    QWidget* boltRow() const { return m_boltRow; }
    QPushButton* boltViewToggle(SteelProfiles::BoltView view) const;
    QPushButton* simpleToggle() const { return m_simple; }
    QPushButton* detailedToggle() const { return m_detailed; }
    // The property grid; hidden when no section's properties show.
    QWidget* propertyGrid() const { return m_grid; }
    // The designation whose properties the grid shows; empty when none.
    const QString& shownDetail() const { return m_shownDetail; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ProfilePickerSession* session() const;
    void refreshList();
    void refreshGrid();
    void refreshToggles();
    void pointerOver(const std::optional<QString>& designation);
    // The designation of the row at a point of the list's viewport, by the list's own
    // indexAt: the mapping a click and the accessibility tree go by too.
    std::optional<QString> rowAt(const QPoint& point) const;
    // Rows move under a still pointer when the list scrolls, is listed anew or the bar is
    // placed elsewhere: the hover follows to the row now under the pointer, on the next
    // turn, once the layout that moved them is done (a new hover rebuilds the grid, which
    // must not happen inside a layout pass).
    void followPointer();
    void watchParent(QWidget* parent);

    QPointer<CanvasController> m_canvas;
    QPointer<ProfilePickerSession> m_session;
    QLabel* m_title;
    QToolButton* m_close;
    QLabel* m_scale;
    QWidget* m_boltRow;
    QPushButton* m_plan;
    QPushButton* m_elevation;
    QPushButton* m_simple;
    QPushButton* m_detailed;
    QLineEdit* m_filter;
    QListView* m_list;
    QStandardItemModel* m_model;
    QLabel* m_empty;
    QWidget* m_grid;
    QGridLayout* m_gridLayout;
    QStringList m_listed;
    bool m_hasListed = false;
    QString m_shownDetail;
    std::optional<QString> m_pointerRow;
    // Whether the pointer is over the list (it entered and has not left).
    bool m_pointerInside = false;
    bool m_followPending = false;
    QPointer<QWidget> m_watchedParent;
};
