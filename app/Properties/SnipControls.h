#pragma once

#include "MarkupModel/Markup.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <optional>

class BarPopUp;
class CanvasController;
class MeasurementValueField;
class QCheckBox;
class QLabel;
class QToolButton;

// The properties bar's controls of a selected snip, in three parts that the bar places apart.
// The tint part stands where other kinds have their ink dots: "Original colours" and one dot
// per palette ink, recolouring all of the snip's linework. The tools part follows the opacity
// slider: whether the white background is removed, a slot where the bar puts its border menus,
// and the crop and three-point scale buttons where the snip allows them. The scale part, in
// the detail row, shows the snip's size against its capture (a typed percentage resizes it),
// the drawing scale it was cut at, this sheet's scale and a button that resizes the snip so
// its drawing reads true here. Every edit goes through the canvas as one named undo step, and
// only to the snip the controls were made for; refresh() shows the snip as it is now.
class SnipControls : public QWidget
{
    Q_OBJECT

public:
    enum class Part { tint, tools, scale };

    SnipControls(CanvasController& canvas, const Markup& snip, Part part, QWidget* parent = nullptr);

    static bool appliesTo(const Markup& markup) { return markup.kind == MarkupKind::snip; }
    void refresh(const Markup& snip);
    Part part() const { return m_part; }

    // The drawing scales offered as "Cut at 1:n", in the order they are matched.
    static const QList<int>& presetScales();
    // The first preset a stored source scale lies within 0.2 % of.
    static std::optional<int> matchedPreset(double mmPerPoint);
    // The scale a typed percentage asks for ("50%", " 50 " → 0.5); nothing for text that does
    // not read as a finite number above 0.
    static std::optional<double> typedScale(const QString& text);
    // The match button's percentage: whole from 10 % up, else with one decimal ("5.0").
    static QString matchPercent(double scale);
    // The snip scale at which the snip reads true on its sheet; nothing without both
    // scales, or when the snip is already within 0.5 % of it.
    static std::optional<double> offeredMatch(const CanvasController& canvas, const Markup& snip);

    // The tint part.
    QToolButton* originalColours() const { return m_original; }
    const QList<QToolButton*>& tintDots() const { return m_dots; }
    // The tools part.
    QCheckBox* backgroundBox() const { return m_background; }
    QWidget* borderSlot() const { return m_borderSlot; }
    QWidget* toolsDivider() const { return m_toolsDivider; }
    QToolButton* cropButton() const { return m_crop; }
    QToolButton* alignButton() const { return m_align; }
    // The scale part.
    MeasurementValueField* percentField() const { return m_percent; }
    BarPopUp* cutAtMenu() const { return m_cutAt; }
    QLabel* sheetCaption() const { return m_sheet; }
    QToolButton* matchButton() const { return m_match; }

private:
    void buildTint();
    void buildTools();
    void buildScale();
    void refreshTint(const Markup& snip);
    void refreshTools(const Markup& snip);
    void refreshScale(const Markup& snip);
    void amend(const QString& actionName, const std::function<void(Markup&)>& edit);

    CanvasController& m_canvas;
    Part m_part;
    QUuid m_snipID;
    QToolButton* m_original = nullptr;
    QList<QToolButton*> m_dots;
    QCheckBox* m_background = nullptr;
    QWidget* m_borderSlot = nullptr;
    QWidget* m_toolsDivider = nullptr;
    QToolButton* m_crop = nullptr;
    QToolButton* m_align = nullptr;
    MeasurementValueField* m_percent = nullptr;
    BarPopUp* m_cutAt = nullptr;
    QLabel* m_sheet = nullptr;
    QToolButton* m_match = nullptr;
    std::optional<double> m_matchScale;
};
