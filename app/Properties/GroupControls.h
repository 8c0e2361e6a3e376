#pragma once

#include "TransformControls.h"

#include "Widgets/BarPopUp.h"

#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class CanvasController;
class QHBoxLayout;
class QLabel;

class QToolButton;

// The properties bar's group rows, as one widget the bar hosts in its row:
// - multiSelection: two or more markups selected, none pinned: the group's name, instance
//   badge, scale and frame (when they form one group) or their count, then the commands;
// - editingGroup: a group edited in place with nothing selected: what joins it, its scale,
//   its frame and "Finish group";
// - pinned: the selection holds a pinned markup: "Pinned" or "Pinned group" and "Unpin";
// - identity: the name field and instance badge that head a single grouped markup's row.
// The row reads the canvas it was built for; refresh() brings it in line after a change.
// The name field keeps its identity ("group-name-" + the group's id) across refreshes, so
// what is being typed survives; it writes to the group it was built for.
class GroupControls : public QWidget
{
    Q_OBJECT

public:
    enum class Row { multiSelection, editingGroup, pinned, identity };

    GroupControls(CanvasController& canvas, Row row, QWidget* parent = nullptr);

    // The row the selection calls for, if one of these: pinned first, then several
    // markups, then a group edited with nothing selected, then a grouped single markup.
    static std::optional<Row> rowFor(const CanvasController& canvas);

    Row row() const { return m_row; }
    // Rebuilds the row from the canvas; the name field stays while its group does.
    void refresh();

    // The scale menu's entries: "Sheet scale", a separator, the thirteen common scales
    // (checked within 0.2 %), and a checked entry of its own for another current scale.
    static QList<BarPopUp::Item> scaleItems(std::optional<double> current,
                                            const std::function<void(std::optional<double>)>& set);
    // "Finish group": ends the editing of the group; for the bar's trailing buttons too.
    static QToolButton* makeFinishGroupButton(CanvasController& canvas, QWidget* parent);

    // The row's parts, for the bar and for tests (null when the row has none).
    QLineEdit* nameField() const { return m_nameField; }
    QString nameFieldKey() const { return m_nameKey; }
    QLabel* badge() const { return m_badge; }
    BarPopUp* scaleMenu() const { return m_scaleMenu; }
    QToolButton* frameToggle() const { return m_frameToggle; }
    QLabel* caption() const { return m_caption; }
    // The transform buttons of the multi-selection row (null in the other rows).
    TransformControls* transformControls() const { return m_transforms; }
    // A command button by its object name: "group", "copyAsInstance", "editGroup",
    // "ungroup", "addToLibrary", "pin", "delete", "finishGroup", "unpin".
    QToolButton* button(const QString& name) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearRow();
    void buildIdentity(const QUuid& group);
    void buildMultiSelection();
    void buildEditingGroup();
    void buildPinned();
    QToolButton* addCommand(const QString& name, const QString& symbol, const QString& title, const QString& help,
                            const std::function<void()>& action, bool enabled = true);
    QToolButton* makeFrameToggle(bool framed, const std::function<void(bool)>& set);
    void addDivider();
    void commitName();
    void revertName();
    void giveFocusToSheet();

    CanvasController& m_canvas;
    Row m_row;
    QHBoxLayout* m_layout;
    // The name field survives refreshes while it names the same group.
    QPointer<QLineEdit> m_nameField;
    // The transform buttons survive refreshes too: their rotation field may be typed in.
    QPointer<TransformControls> m_transforms;
    QString m_nameKey;
    std::optional<QUuid> m_nameGroup;
    QLabel* m_badge = nullptr;
    BarPopUp* m_scaleMenu = nullptr;
    QToolButton* m_frameToggle = nullptr;
    QLabel* m_caption = nullptr;
    QList<QWidget*> m_rowWidgets;
};
