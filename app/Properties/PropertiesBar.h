#pragma once

#include "GroupControls.h"
#include "MarkupAmendments.h"
#include "SnipControls.h"

#include "Canvas/CanvasController.h"
#include "Canvas/PaneBarContent.h"

#include "Canvas/ToolKind.h"

#include "MarkupModel/Markup.h"
#include "Measurement/PageCalibration.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class BarPopUp;
class CanvasController;
class MarkupOverlayView;
class QHBoxLayout;
class QLabel;
class QSlider;
class QStyle;
class QToolButton;
class QVBoxLayout;

// The floating bar of one pane that edits its selected markups: the content of the pane's
// properties panel. It reads everything from the canvas controller and is rebuilt from it
// whenever the chrome is refreshed (selection, markups, group editing, pages); between
// builds it keeps no copy of any markup. It never changes a markup itself: every edit of
// the single selected markup is a MarkupAmendment handed to the controller, one undo step
// under the control's action name; commands call the controller's operations.
//
// Field identity: a field being typed in must survive a rebuild. Every field (and every
// row hosted from another class that holds fields) has an identity key, made of the kind of
// control and the markup's id; a rebuild keeps the widget whose key it asks for again and
// only refreshes it, and drops those it no longer asks for. All other controls are made
// afresh on each build. Every widget of the bar is a direct child of the bar, so a kept
// field is never re-parented and keeps its focus and typed text.
//
// Dark whatever the desktop theme. Definitions are spread by concern: PropertiesBar.cpp
// (frame, arrangements, identity), PropertiesBarStyle.cpp (ink, line, fill and border
// controls), PropertiesBarDetail.cpp (the detail row: fill, corners, line ends, leaders,
// numbers, clouds) and PropertiesBarTrailing.cpp (the trailing buttons and "Make default").
class PropertiesBar : public QWidget, public PaneBarContent
{
    Q_OBJECT

public:
    explicit PropertiesBar(CanvasController* canvas, QWidget* parent = nullptr);
    ~PropertiesBar() override;

    CanvasController* canvas() const { return m_canvas; }
    void setCanvas(CanvasController* canvas) override;
    // Rebuilds the content when what the bar shows has changed since the last build.
    void sync() override;
    // Rebuilds the content whatever changed.
    void rebuild();
    // Whether the last build showed anything; a bar without content is not shown.
    bool hasContent() const override { return m_hasContent; }
    // The properties bar of a pane's overlay; null before it is made.
    static PropertiesBar* of(const MarkupOverlayView& overlay);
    int builds() const { return m_builds; }

    // --- State of the bar's own (never stored) ---
    std::optional<double> stagedOpacity() const { return m_stagedOpacity; }
    std::optional<double> stagedFillAlpha() const { return m_stagedFillAlpha; }
    bool defaultConfirmed() const { return m_defaultConfirmed; }

    // --- Shared operations of the rows ---
    // A caption inside a row, small and dimmed.
    QLabel* barCaption(const QString& text);
    // A size for menu titles: 12 for a whole value, else one decimal (1.5, 0.6).
    static QString trimmed(double value);
    // "3 pt", "4.5 pt".
    static QString pointTitle(double value);
    // The keyboard back to the sheet: the pane's sheet view takes the focus in its window.
    void focusCanvas();
    // A vertical divider 16 points high.
    QWidget* divider();
    // The ink of the bar's menus' text and pictures.
    static QColor menuInk();
    // A symbol of the panels as an icon, drawn once per name, size and ink.
    static QIcon symbolIcon(const QString& name, int size, const QColor& ink);
    // The style of the bar's menus (room for the wide style pictures).
    static QStyle* menuStyle();
    // Makes a pop-up of the bar: dark menu, natural size, named for tests.
    BarPopUp* popUp(const QString& name, const QString& helpText);
    // The field-identity rule: the widget kept under the key when there is one (refresh is
    // then run on it), else a new one from make. Either way it belongs to this build.
    QWidget* kept(const QString& identity, const std::function<QWidget*()>& make,
                  const std::function<void(QWidget*)>& refresh);
    // Applies an amendment to the selected markup.
    void amend(const MarkupAmendment& amendment);

    // --- Which controls a markup gets ---
    static bool isFillable(const Markup& markup);
    static bool hasDetailRow(const Markup& markup);
    static bool detailRowHasContent(const Markup& markup);
    static bool showsLineMenus(const Markup& markup);

    // --- The lists the menus offer ---
    static const QList<MarkupKind>& fillableKinds();
    static const QList<double>& cornerSizes();
    static const QList<double>& endingSizes();
    static const QList<LineEndingShape>& arrowEndingShapes();
    static const QList<LineEndingShape>& markEndingShapes();
    static const QList<double>& cloudArcSizes();
    static const QList<HatchKind>& lineHatchKinds();
    static const QList<double>& hatchSpacings();
    static const QList<double>& hatchWidths();
    static QString hatchTitle(HatchKind kind);
    static QString patternTitle(LinePattern pattern);
    static QString endingTitle(LineEndingShape shape);

    // --- "Make default" ---
    // The tool whose remembered style a markup's look replaces: by measurement type for a
    // measurement (none for a legend), else the tool that draws its kind.
    static std::optional<ToolKind> defaultTool(const Markup& markup);
    // Stores the markup's style and font size as its default tool's (and a count's symbol
    // and size as the count defaults); nothing without a default tool.
    static void setAsDefault(const Markup& markup);
    // How long "Default set" shows, in milliseconds.
    static constexpr int defaultConfirmationMilliseconds = 1500;

    // --- Controls (each made for the markup it shows) ---
    void colorDots(QHBoxLayout* row, const Markup& markup);
    BarPopUp* weightMenu(const Markup& markup, const QString& label);
    BarPopUp* patternMenu(const Markup& markup, const QString& label);
    QSlider* opacitySlider(const Markup& markup);
    BarPopUp* fillMenu(const Markup& markup);
    QSlider* fillAlphaSlider(const Markup& markup);
    BarPopUp* hatchMenu(const Markup& markup);
    BarPopUp* hatchSpacingMenu(const Markup& markup);
    BarPopUp* hatchWidthMenu(const Markup& markup);
    BarPopUp* borderMenu(const Markup& markup);
    void detailControls(QHBoxLayout* row, const Markup& markup);
    BarPopUp* cornerMenu(const Markup& markup);
    BarPopUp* cornerSizeMenu(const Markup& markup);
    BarPopUp* endingShapeMenu(const Markup& markup, MarkupAmendments::WhichEnd end);
    BarPopUp* endingSizeMenu(const Markup& markup, MarkupAmendments::WhichEnd end);
    QToolButton* numberToggle(const Markup& markup);
    BarPopUp* cloudArcMenu(const Markup& markup);
    QToolButton* noteButton();
    void trailingButtons(QHBoxLayout* row, const Markup& markup);
    QWidget* labelField(const Markup& markup);

signals:
    // The content changed: the panel takes the bar's new size.
    void contentChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a build depends on; a sync with the same state builds nothing.
    struct Shown
    {
        QSet<QUuid> selection;
        QList<Markup> markups; // in the selection's own order
        std::optional<QUuid> editingGroup;
        std::optional<double> editingGroupScale;
        bool editingGroupFramed = false;
        int instanceCount = 0;
        bool formatPainter = false;
        bool defaultConfirmed = false;
        int pages = 0;
        // The calibrations of the selected markups' sheets (a snip offers to match its own).
        QList<std::optional<PageCalibration>> sheetScales;
        bool operator==(const Shown&) const = default;
    };
    Shown shownNow() const;
    void build(QVBoxLayout* column);
    void singleMarkupRows(QVBoxLayout* column, const Markup& markup);
    QHBoxLayout* newRow(QVBoxLayout* column, int spacing);
    QSlider* stagedSlider(const QString& name, const QString& help, double low, double high, double value,
                          std::optional<double>* staged, std::function<MarkupAmendment(double)> amendment);
    QToolButton* symbolButton(const QString& name, const QString& symbol, const QString& help);
    QToolButton* textButton(const QString& name, const QString& text, const QString& help);
    void confirmDefault();
    // Takes a widget into the current build.
    template <class W> W* made(W* widget)
    {
        adopt(widget);
        return widget;
    }
    void adopt(QWidget* widget);
    template <class Row> QWidget* hostedRow(const QString& kind, const Markup& markup);
    // The group row the selection calls for (pinned, several markups, a group being edited,
    // a grouped markup's identity), kept while it shows the same group.
    QWidget* groupControls(GroupControls::Row row);
    // A table's grid controls (for the detail row) or its cell controls (a row of their own).
    QWidget* tableControls(const Markup& table, bool cells);
    // One part of a snip's controls; the tools part gets the bar's border menus in its slot.
    QWidget* snipControls(const Markup& snip, SnipControls::Part part);

    QPointer<CanvasController> m_canvas;
    std::optional<Shown> m_shown;
    bool m_hasContent = false;
    int m_builds = 0;
    bool m_building = false;
    bool m_buildAgain = false;
    std::optional<double> m_stagedOpacity;
    std::optional<double> m_stagedFillAlpha;
    bool m_defaultConfirmed = false;
    // The widgets of the current build, and the identity-keyed ones among them.
    QList<QPointer<QWidget>> m_widgets;
    QHash<QString, QPointer<QWidget>> m_keyed;
    QSet<QString> m_keysThisBuild;
};

// The rows other classes build, kept while they show the same markup so that a field being
// typed in survives a rebuild; refreshed from the markup as it now is.
template <class Row> QWidget* PropertiesBar::hostedRow(const QString& kind, const Markup& markup)
{
    if (!m_canvas)
        return nullptr;
    CanvasController& canvas = *m_canvas;
    return kept(
        kind + QLatin1Char('-') + markup.id.toString(QUuid::WithoutBraces).toUpper(),
        [&] { return new Row(canvas, markup, this); },
        [&](QWidget* widget) { static_cast<Row*>(widget)->refresh(markup); });
}
