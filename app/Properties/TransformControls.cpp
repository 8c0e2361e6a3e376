/*
 * Builds the transform row as one horizontal layout of symbol buttons, with a rotation field after
 * the quarter turns. Each button's click goes through a guarded canvas pointer to one
 * CanvasController operation, or starts a MoveCopySession in one of its modes. refresh() re-reads
 * the selection on the current sheet. It rebuilds the whole row when a text highlight enters or
 * leaves the selection, because the rotate button and the field come and go with it. Otherwise it
 * updates the restack buttons' enabled state and the field's text. Buttons are found again by
 * their symbol, which iconButton() stores as the object name.
 */
#include "TransformControls.h"

#include "TransformSymbols.h"
#include "Widgets/AccessibleName.h"
#include "Widgets/BarNumber.h"

#include "Canvas/CanvasController.h"
#include "MarkupModel/TextBlanks.h"
#include "Tools/MoveCopySession.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cmath>

namespace {

using Mode = CanvasController::MoveCopyMode;
using Stacking = MarkupCollection::StackingChange;

// True when any markup in the list is a text highlight; an empty list gives false.
bool holdsTextHighlight(const QList<Markup>& markups)
{
    return std::any_of(markups.cbegin(), markups.cend(),
                       [](const Markup& m) { return m.kind == MarkupKind::textHighlight; });
}

} // namespace

TransformControls::TransformControls(CanvasController* canvas, QWidget* parent)
    : QWidget(parent), m_canvas(canvas), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(4);
    build();
}

QColor TransformControls::accent()
{
    return QColor::fromRgbF(0.55f, 0.70f, 0.90f);
}

QToolButton* TransformControls::iconButton(const QString& symbol, const QString& help, bool accented,
                                           std::function<void()> action, QWidget* parent)
{
    // The button is parented to the given widget and belongs to it; the symbol doubles as the
    // object name so that button() can find it with findChild.
    auto* button = new QToolButton(parent);
    button->setObjectName(symbol);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(24, 20);
    button->setIconSize(QSize(14, 14));
    button->setIcon(TransformSymbols::icon(symbol, 14, accented ? accent() : QColor(Qt::white)));
    button->setToolTip(help);
    AccessibleName::followToolTip(button);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                         "QToolButton:hover { background: rgba(255, 255, 255, 30); "
                                         "border-radius: 4px; }"));
    // The action is moved into the slot, and an empty std::function is tolerated and does nothing.
    // The button is the connection's context, so the connection ends when the button is destroyed.
    QObject::connect(button, &QToolButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

QToolButton* TransformControls::button(const QString& symbol) const
{
    // Only the first child with that object name is returned, and nullptr when the symbol is not
    // on the row.
    return findChild<QToolButton*>(symbol);
}

void TransformControls::build()
{
    CanvasController* canvas = m_canvas;
    if (!canvas)
        return;
    // m_withRotation is set from the same selection that refresh() checks later. That keeps the
    // refresh() call at the end of build() from finding a mismatch and rebuilding again.
    const QList<Markup> onSheet = canvas->selectedMarkupsOnCurrentSheet();
    m_withRotation = !holdsTextHighlight(onSheet);
    // A click can come after the canvas is gone; the QPointer makes each wrapped operation a no-op
    // then, instead of calling through a dangling pointer.
    const QPointer<CanvasController> guarded(canvas);
    const auto call = [guarded](auto operation) {
        return [guarded, operation] {
            if (guarded)
                operation(*guarded);
        };
    };
    // Buttons are appended in call order, so the order of the add() calls below is the
    // left-to-right order on the bar.
    const auto add = [&](const QString& symbol, const QString& help, std::function<void()> action) {
        QToolButton* made = iconButton(symbol, help, false, std::move(action), this);
        m_row->addWidget(made);
        return made;
    };

    add(QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"),
        QStringLiteral("Move: click a start point, then where it goes — both points snap"),
        call([](CanvasController& c) { MoveCopySession::begin(c, Mode::move); }));
    add(QStringLiteral("plus.square.on.square"),
        QStringLiteral("Copy: click a start point, then where the copy goes — both points snap"),
        call([](CanvasController& c) { MoveCopySession::begin(c, Mode::copy); }));
    if (m_withRotation)
        add(QStringLiteral("angle"),
            QStringLiteral("Rotate: click the pivot, a reference point, then where it swings to — or type the degrees"),
            call([](CanvasController& c) { MoveCopySession::begin(c, Mode::rotate); }));
    add(QStringLiteral("arrow.up.left.and.arrow.down.right"),
        QStringLiteral("Scale: click the base point, a reference point, then where it lands — or type the factor"),
        call([](CanvasController& c) { MoveCopySession::begin(c, Mode::scale); }));
    add(QStringLiteral("rotate.left"), QStringLiteral("Rotate 90° anticlockwise"),
        call([](CanvasController& c) { c.rotateSelectionQuarterTurn(false); }));
    add(QStringLiteral("rotate.right"), QStringLiteral("Rotate 90° clockwise"),
        call([](CanvasController& c) { c.rotateSelectionQuarterTurn(true); }));
    // The field and its degree label exist only while the selection holds no text highlight;
    // elsewhere m_rotationField stays nullptr, which refresh() and commitRotation() check.
    if (m_withRotation) {
        m_rotationField = new QLineEdit(this);
        m_rotationField->setObjectName(QStringLiteral("rotationField"));
        AccessibleName::followToolTip(m_rotationField);
        m_rotationField->setFixedWidth(40);
        m_rotationField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_rotationField->setFrame(false);
        m_rotationField->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: rgb(26, 26, 26); "
                                                      "border-radius: 4px; padding: 1px 3px; }"));
        // Only Return commits; typing alone changes nothing on the canvas.
        connect(m_rotationField, &QLineEdit::returnPressed, this, &TransformControls::commitRotation);
        m_row->addWidget(m_rotationField);
        m_rotationUnit = new QLabel(QString(QChar(0x00B0)), this);
        m_rotationUnit->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 150); background: transparent;"));
        m_row->addWidget(m_rotationUnit);
    }
    add(QStringLiteral("arrow.left.and.right.righttriangle.left.righttriangle.right"),
        QStringLiteral("Flip horizontally"), call([](CanvasController& c) { c.flipSelection(true); }));
    add(QStringLiteral("arrow.up.and.down.righttriangle.up.righttriangle.down"), QStringLiteral("Flip vertically"),
        call([](CanvasController& c) { c.flipSelection(false); }));
    auto* divider = new QFrame(this);
    divider->setFixedSize(1, 16);
    divider->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 60);"));
    m_row->addWidget(divider);
    // The tooltips name the Edit menu's shortcuts for the same commands, as the menu shows them.
    const auto shortcut = [](QKeyCombination keys) {
        // NativeText gives the platform's own spelling of the keys, so the tooltip matches the
        // menu on each system.
        return QStringLiteral(" (") + QKeySequence(keys).toString(QKeySequence::NativeText) + QLatin1Char(')');
    };
    add(QStringLiteral("square.3.layers.3d.top.filled"),
        QStringLiteral("Bring to front — above everything else on the sheet") +
            shortcut(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_BracketRight),
        call([](CanvasController& c) { c.restackSelection(Stacking::toFront); }));
    add(QStringLiteral("square.3.layers.3d.bottom.filled"),
        QStringLiteral("Send to back — below everything else on the sheet") +
            shortcut(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_BracketLeft),
        call([](CanvasController& c) { c.restackSelection(Stacking::toBack); }));
    // Sets the enabled state of the restack buttons and the field's first text; on a rebuild
    // m_fieldIdentity is empty, so the field always takes the shown angle.
    refresh();
}

QString TransformControls::shownAngle(std::optional<double> rotation)
{
    // An absent rotation counts as 0; std::round sends halves away from zero, e.g. 2.5 gives 3 and
    // -2.5 gives -3.
    const double rounded = std::round(rotation.value_or(0));
    // A value that is not finite or is beyond ±1e15 shows as "0", which keeps the qint64
    // conversion below in range.
    if (!std::isfinite(rounded) || std::abs(rounded) > 1e15)
        return QStringLiteral("0");
    // -0 reads 0.
    return QString::number(qint64(rounded));
}

void TransformControls::refresh()
{
    CanvasController* canvas = m_canvas;
    if (!canvas)
        return;
    const QList<Markup> onSheet = canvas->selectedMarkupsOnCurrentSheet();
    // The two agree exactly when the row's shape is stale. For example, m_withRotation is true,
    // then a text highlight is selected, so both sides are true and the row is rebuilt without the
    // rotate controls.
    if (holdsTextHighlight(onSheet) == m_withRotation) {
        // The rotate button and field come and go with a text highlight: build afresh.
        while (QLayoutItem* item = m_row->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                // Out of the controls at once, so that nothing finds it before it goes.
                widget->hide();
                widget->setParent(nullptr);
                // deleteLater leaves the destruction to the event loop rather than doing it inside
                // refresh().
                widget->deleteLater();
            }
            delete item;
        }
        m_rotationField = nullptr;
        m_rotationUnit = nullptr;
        m_fieldIdentity.clear();
        build();
        return;
    }
    if (QToolButton* front = button(QStringLiteral("square.3.layers.3d.top.filled")))
        front->setEnabled(canvas->canRestackSelection(Stacking::toFront));
    if (QToolButton* back = button(QStringLiteral("square.3.layers.3d.bottom.filled")))
        back->setEnabled(canvas->canRestackSelection(Stacking::toBack));
    if (!m_rotationField)
        return;
    // With one markup the field shows its absolute angle; with several it is a relative turn and
    // starts empty.
    m_fieldForOne = onSheet.size() == 1;
    const QString shown = m_fieldForOne ? shownAngle(onSheet.first().rotation) : QString();
    m_rotationField->setToolTip(m_fieldForOne
                                    ? QStringLiteral("Angle — type any number of degrees, anticlockwise")
                                    : QStringLiteral("Turn the whole selection by this many degrees, anticlockwise"));
    QList<QUuid> ids(canvas->selectedIDs().cbegin(), canvas->selectedIDs().cend());
    // Sorting makes the hash depend only on which IDs are selected, not on the order the selection
    // lists them.
    std::sort(ids.begin(), ids.end());
    size_t hash = 0;
    for (const QUuid& id : ids)
        hash = qHashMulti(hash, id);
    // For a single markup at 30° this is "<hash>-angle-30"; for several markups the angle part is
    // always "0", so only a change of selection resets the field.
    const QString identity =
        QString::number(hash) + QStringLiteral("-angle-") + (m_fieldForOne ? shown : QStringLiteral("0"));
    // While the selection and its angle stay, what is typed stays; otherwise the angle shows.
    if (identity != m_fieldIdentity) {
        m_fieldIdentity = identity;
        m_rotationField->setText(shown);
    }
}

std::optional<double> TransformControls::rotationNumber(const QString& text)
{
    // For example, " 45° " loses the degree sign and the blanks and becomes "45" before
    // BarNumber::read parses it.
    const QString rewritten = TextBlanks::trimmed(QString(text).remove(QChar(0x00B0))).toString();
    return BarNumber::read(rewritten);
}

void TransformControls::commitRotation()
{
    CanvasController* canvas = m_canvas;
    if (!canvas || !m_rotationField)
        return;
    // Text that does not read as a number changes nothing, but focus still goes back to the sheet
    // below.
    if (const std::optional<double> degrees = rotationNumber(m_rotationField->text())) {
        // One markup is set to the typed angle outright; a multiple selection is turned by it,
        // matching the tooltip refresh() gave the field.
        if (m_fieldForOne)
            canvas->setSelectionRotation(*degrees);
        else
            canvas->rotateSelection(*degrees);
    }
    // Return gives the keyboard back to the sheet, whatever the text was.
    if (canvas)
        canvas->returnFocusToSheet();
}
