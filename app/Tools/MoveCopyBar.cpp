/*
 * Hosts one content widget, chosen from whichever session the canvas is running. shown derives an
 * identity string and an anchor from those sessions. sync compares that identity with the last
 * one: when it changes, the old content is dropped and makeContent builds a new one; otherwise the
 * session's typed draft is copied into the field. Focus and caret moves wait for a zero-delay
 * timer. At load, the anonymous hooks make this class the pane's typed-entry bar.
 */
#include "MoveCopyBar.h"

#include "DimensionEntryBarContent.h"
#include "DistanceBarContent.h"
#include "HandleAimSession.h"
#include "MoveCopySession.h"

#include "Canvas/CanvasController.h"
#include "Canvas/DimensionEditSession.h"
#include "Canvas/DimensionEntrySession.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>

namespace {

using Mode = CanvasController::MoveCopyMode;

// Turns a dimension into text for the bar's identity, so moving from segment 2 to segment 3 turns
// "segment(2)" into "segment(3)", and sync builds a new bar. circleDiameter breaks out to the
// final return, which also answers for any kind the switch does not list.
QString description(const CanvasController::ShapeDimension& dimension)
{
    switch (dimension.kind) {
    case CanvasController::ShapeDimension::Kind::segment:
        return QStringLiteral("segment(") + QString::number(dimension.segment) + QLatin1Char(')');
    case CanvasController::ShapeDimension::Kind::boxWidth:
        return QStringLiteral("boxWidth");
    case CanvasController::ShapeDimension::Kind::boxHeight:
        return QStringLiteral("boxHeight");
    case CanvasController::ShapeDimension::Kind::circleDiameter:
        break;
    }
    return QStringLiteral("circleDiameter");
}

// Move, and any mode not named here, read "Move". The same text builds the bar and relabels it
// when the mode changes.
QString translatingLabel(Mode mode)
{
    switch (mode) {
    case Mode::copy:
        return QStringLiteral("Copy");
    case Mode::copyInstance:
        return QStringLiteral("Instance");
    default:
        return QStringLiteral("Move");
    }
}

// The instrument open on a canvas, if any.
MoveCopySession* instrument(const CanvasController& canvas)
{
    return canvas.session<MoveCopySession>();
}

// The pane's typed-entry bar is this one.
[[maybe_unused]] const bool typedEntryHooksRegistered = [] {
    // Runs once at static initialisation. make builds a bar for a canvas; anchor reports where the
    // current bar belongs, or nothing when no bar would show.
    PaneTypedEntry::Hooks& hooks = PaneTypedEntry::hooks();
    hooks.make = [](CanvasController* canvas, QWidget* parent) -> QWidget* { return new MoveCopyBar(canvas, parent); };
    hooks.anchor = [](CanvasController& canvas) -> std::optional<PagePoint> {
        const std::optional<MoveCopyBar::Shown> shown = MoveCopyBar::shown(canvas);
        return shown ? std::optional<PagePoint>(shown->anchor) : std::nullopt;
    };
    return true;
}();

} // namespace

MoveCopyBar::MoveCopyBar(CanvasController* canvas, QWidget* parent)
    : QWidget(parent), m_canvas(canvas), m_layout(new QHBoxLayout(this))
{
    // No margins, so the content fills the bar. The background is translucent, leaving the
    // painting to the content widget.
    m_layout->setContentsMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_TranslucentBackground);
}

// The checks run in order and the first match wins: move or copy, then handle aim, then dimension
// edit, then dimension entry. A move or copy session counts only once it has a base point.
std::optional<MoveCopyBar::Shown> MoveCopyBar::shown(CanvasController& canvas)
{
    const bool calibrated = canvas.typedDistanceCalibration().has_value();
    if (const MoveCopySession* session = instrument(canvas); session && session->basePoint) {
        switch (session->mode) {
        case Mode::move:
        case Mode::copy:
        case Mode::copyInstance:
            // Uncalibrated translation breaks out of the switch, so a later session can still
            // supply the bar.
            if (calibrated)
                return Shown{QStringLiteral("translate"), *session->basePoint};
            break;
        case Mode::rotate:
            return Shown{QStringLiteral("rotate"), *session->basePoint};
        case Mode::scale: {
            // A scale session gives "scale-field-true" only with a reference point on a calibrated
            // sheet, and "scale-field-false" otherwise.
            const bool realLength = session->referencePoint && calibrated;
            return Shown{QStringLiteral("scale-field-") +
                             (realLength ? QStringLiteral("true") : QStringLiteral("false")),
                         *session->basePoint};
        }
        }
    }
    if (const HandleAimSession* aim = canvas.session<HandleAimSession>(); aim && calibrated)
        return Shown{QStringLiteral("resize"), aim->anchor};
    // The identity carries the markup id and the dimension. Editing another markup or another
    // dimension therefore changes the identity, and sync builds a fresh bar.
    if (const DimensionEditSession* edit = canvas.session<DimensionEditSession>();
        edit && canvas.dimensionEditHasScale())
        return Shown{QStringLiteral("dimension-") + edit->markupID.toString(QUuid::WithoutBraces) + QLatin1Char('-') +
                         description(edit->dimension),
                     edit->anchor};
    if (canvas.session<DimensionEntrySession>()) {
        const std::optional<int> page = canvas.currentPageIndex();
        ToolController* tool = canvas.activeTool();
        const std::optional<TypedDimensionRequest> request = tool ? tool->typedDimensionRequest() : std::nullopt;
        // Accepting size but not circle gives "entry-10". makeContent reads the two flags back at
        // indexes 6 and 7, just past the six characters of "entry-".
        if (request && page && canvas.effectiveCalibration(request->anchor, *page))
            return Shown{QStringLiteral("entry-") + (request->acceptsSize ? QLatin1Char('1') : QLatin1Char('0')) +
                             (request->acceptsCircle ? QLatin1Char('1') : QLatin1Char('0')),
                         request->anchor};
    }
    return std::nullopt;
}

QWidget* MoveCopyBar::makeContent(const QString& identity)
{
    CanvasController* canvas = m_canvas;
    // The callbacks can outlive the canvas; through this guard they do nothing once it is gone.
    const QPointer<CanvasController> guarded(canvas);
    // Escape in a bar: the session's own step back or end, then the sheet takes the keys.
    const auto then = [guarded](auto step) {
        return [guarded, step] {
            if (!guarded)
                return;
            step(*guarded);
            guarded->returnFocusToSheet();
        };
    };
    DistanceBarContent::Configuration configuration;
    // The session exists here, because shown gives "translate" only while a move or copy session
    // has a base point.
    if (identity == QLatin1String("translate")) {
        configuration = {translatingLabel(instrument(*canvas)->mode),
                         QStringLiteral("mm"),
                         false,
                         QStringLiteral("Aim with the cursor and type the distance — Return moves that far, a click "
                                        "moves to the click (Esc starts over)"),
                         [guarded](double mm) {
                             if (guarded)
                                 if (MoveCopySession* session = instrument(*guarded))
                                     session->commitDistance(mm);
                         },
                         then([](CanvasController& c) {
                             if (MoveCopySession* session = instrument(c))
                                 session->stepBack();
                         })};
    } else if (identity == QLatin1String("rotate")) {
        // Negatives are allowed, so a minus gives a clockwise turn.
        configuration = {QStringLiteral("Rotate"),
                         QString(QChar(0x00B0)),
                         true,
                         QStringLiteral("Type the angle — anticlockwise, minus for clockwise — or click a reference "
                                        "point and swing it where it goes (Esc steps back)"),
                         [guarded](double degrees) {
                             if (guarded)
                                 if (MoveCopySession* session = instrument(*guarded))
                                     session->commitRotation(degrees);
                         },
                         then([](CanvasController& c) {
                             if (MoveCopySession* session = instrument(c))
                                 session->stepBack();
                         })};
    } else if (identity.startsWith(QLatin1String("scale-field-"))) {
        // The suffix chooses between a real length in millimetres and a plain factor; both go to
        // commitScaleBarValue.
        const bool realLength = identity.endsWith(QLatin1String("true"));
        configuration = {QStringLiteral("Scale"),
                         realLength ? QStringLiteral("mm") : QString(QChar(0x00D7)),
                         false,
                         realLength
                             ? QStringLiteral("Type the real length the reference distance should become — "
                                              "Return scales to it, a click scales to the click (Esc steps back)")
                             : QStringLiteral("Type the factor — 2 doubles, 0.5 halves — or click a reference "
                                              "point and then where it lands (Esc steps back)"),
                         [guarded](double number) {
                             if (guarded)
                                 if (MoveCopySession* session = instrument(*guarded))
                                     session->commitScaleBarValue(number);
                         },
                         then([](CanvasController& c) {
                             if (MoveCopySession* session = instrument(c))
                                 session->stepBack();
                         })};
    } else if (identity == QLatin1String("resize")) {
        // Negatives shrink. Escape ends the aim session instead of stepping back.
        configuration = {QStringLiteral("Resize"),
                         QStringLiteral("mm"),
                         true,
                         QStringLiteral("Type the distance to grow — negative shrinks — or aim with the cursor first; "
                                        "Return commits, a click commits at the click (Esc cancels)"),
                         [guarded](double mm) {
                             if (!guarded)
                                 return;
                             if (HandleAimSession* aim = guarded->session<HandleAimSession>())
                                 aim->commitDistance(mm);
                         },
                         then([](CanvasController& c) { c.endSession<HandleAimSession>(); })};
    } else if (identity.startsWith(QLatin1String("dimension-"))) {
        // An edit session is running, because shown gives a "dimension-" identity only for one.
        const CanvasController::ShapeDimension::Kind kind = canvas->session<DimensionEditSession>()->dimension.kind;
        QString label = QStringLiteral("Length");
        if (kind == CanvasController::ShapeDimension::Kind::boxWidth)
            label = QStringLiteral("Width");
        else if (kind == CanvasController::ShapeDimension::Kind::boxHeight)
            label = QStringLiteral("Height");
        else if (kind == CanvasController::ShapeDimension::Kind::circleDiameter)
            label = QStringLiteral("Ø");
        // Segments keep the "Length" label.
        configuration = {label,
                         QStringLiteral("mm"),
                         false,
                         QStringLiteral("Type the new dimension — Return resizes the shape, Esc leaves it"),
                         [guarded](double mm) {
                             if (guarded)
                                 guarded->commitDimensionEdit(mm);
                         },
                         then([](CanvasController& c) { c.endDimensionEdit(); })};
    } else {
        // For "entry-01", acceptsSize is false and acceptsCircle is true.
        const bool acceptsSize = identity.at(6) == QLatin1Char('1');
        const bool acceptsCircle = identity.at(7) == QLatin1Char('1');
        return new DimensionEntryBarContent(canvas, acceptsSize, acceptsCircle,
                                            then([](CanvasController& c) { c.endDimensionEntry(); }), this);
    }
    return new DistanceBarContent(configuration, this);
}

// Changing canvas drops the content, identity and draft, so the next sync builds for the new
// canvas. The content is hidden at once and deleted through the event loop.
void MoveCopyBar::setCanvas(CanvasController* canvas)
{
    if (m_canvas == canvas)
        return;
    m_canvas = canvas;
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = nullptr;
    m_identity.clear();
    m_draft.reset();
}

// Returns whether a bar is shown. The draft is read from the session that matches the identity
// shown produced.
bool MoveCopyBar::sync()
{
    CanvasController* canvas = m_canvas;
    const std::optional<Shown> now = canvas ? shown(*canvas) : std::nullopt;
    const QString identity = now ? now->identity : QString();
    std::optional<QString> draft;
    if (canvas && now) {
        if (identity == QLatin1String("translate") || identity == QLatin1String("rotate") ||
            identity.startsWith(QLatin1String("scale-field-")))
            draft = instrument(*canvas)->distanceDraft;
        else if (identity == QLatin1String("resize"))
            draft = canvas->session<HandleAimSession>()->distanceDraft;
        else if (identity.startsWith(QLatin1String("dimension-")))
            draft = canvas->session<DimensionEditSession>()->draft;
        else
            draft = canvas->session<DimensionEntrySession>()->draft;
    }
    // The identity changed. An empty identity means no bar: the content goes, the draft is
    // forgotten and the call returns false.
    if (identity != m_identity) {
        // Another place: a new bar whose text starts from the draft.
        if (m_content) {
            m_content->hide();
            m_content->deleteLater();
        }
        m_content = nullptr;
        m_identity = identity;
        if (!now) {
            m_draft.reset();
            return false;
        }
        m_content = makeContent(identity);
        m_layout->addWidget(m_content);
        // The draft is recorded so that later syncs react only when it changes.
        m_draft = draft;
        if (QLineEdit* edit = field())
            edit->setText(draft.value_or(QString()));
        // Selecting all lets the next keystroke replace the carried-over text.
        takeFocus(true);
    } else if (now && draft != m_draft) {
        // A draft typed on the sheet replaces the field's text; a cleared draft leaves it.
        m_draft = draft;
        if (draft) {
            if (QLineEdit* edit = field())
                edit->setText(*draft);
            takeFocus(true);
        }
    }
    if (!now)
        return false;
    // Move, Copy and Instance share the "translate" identity, so a change of mode relabels the bar
    // instead of rebuilding it.
    if (auto* distance = distanceBar(); distance && identity == QLatin1String("translate"))
        distance->setLabel(translatingLabel(instrument(*canvas)->mode));
    // The dimension content re-syncs on every pass, since its modes and second field follow the
    // canvas.
    if (auto* entry = dimensionBar())
        entry->sync();
    // The bar resizes to fit content that may have been rebuilt or relabelled.
    adjustSize();
    return true;
}

DistanceBarContent* MoveCopyBar::distanceBar() const
{
    // Gives null when the content is absent or of the other kind.
    return qobject_cast<DistanceBarContent*>(m_content.data());
}

DimensionEntryBarContent* MoveCopyBar::dimensionBar() const
{
    return qobject_cast<DimensionEntryBarContent*>(m_content.data());
}

// For dimension entry, the first field takes the focus and the draft.
QLineEdit* MoveCopyBar::field() const
{
    if (DistanceBarContent* distance = distanceBar())
        return distance->field();
    if (DimensionEntryBarContent* entry = dimensionBar())
        return entry->firstField();
    return nullptr;
}

void MoveCopyBar::takeFocus(bool selectsAll)
{
    // Deferred to a later turn of the event loop, with this bar as context. A field that is
    // missing or hidden by then is left alone.
    QTimer::singleShot(0, this, [this, selectsAll] {
        QLineEdit* edit = field();
        if (!edit || !edit->isVisible())
            return;
        edit->setFocus(Qt::OtherFocusReason);
        if (selectsAll)
            edit->selectAll();
        else
            placeCaret(8);
    });
}

void MoveCopyBar::placeCaret(int attempts)
{
    QLineEdit* edit = field();
    if (!edit)
        return;
    if (edit->hasFocus()) {
        edit->deselect();
        // The caret goes to the end, so a draft of "12" puts it at position 2.
        edit->setCursorPosition(int(edit->text().size()));
        return;
    }
    // Starting from 8, the field is checked nine times, once per event-loop turn, before the caret
    // is given up.
    if (attempts > 0)
        QTimer::singleShot(0, this, [this, attempts] { placeCaret(attempts - 1); });
}
