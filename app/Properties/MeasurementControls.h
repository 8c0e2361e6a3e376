#pragma once

#include "MarkupModel/Markup.h"
#include "Widgets/BarPopUp.h"

#include <QUuid>
#include <QWidget>

#include <optional>

class CanvasController;
class MeasurementLabelField;
class MeasurementValueField;
class QCheckBox;
class QLabel;

// The measurement row of the properties bar: the scale a measurement was made at and its
// value, a typed length that resizes it (lengths and paths), a depth that makes an area
// read as a volume, the unit and decimals, a count's symbol and its size, the name shown
// in the legend with the switch for its label on the sheet, and the text size. Fields
// write to the measurement they were shown for; menus amend the selection.
class MeasurementControls : public QWidget
{
    Q_OBJECT

public:
    MeasurementControls(CanvasController& canvas, const Markup& markup, QWidget* parent = nullptr);

    static bool appliesTo(const Markup& markup) { return markup.measurement.has_value(); }
    void refresh(const Markup& markup);

    // The measured length as the length field shows it: a bare number in the
    // measurement's unit with its decimals.
    static QString numericValue(const Markup& markup, const MeasurementInfo& info);
    // The millimetres a typed length asks for ("1,5" in metres is 1500 mm); nothing for
    // text that does not read or a length not above 0.
    static std::optional<double> typedLengthMM(const QString& text, const MeasurementInfo& info);
    // The number a typed depth reads as: blanks trimmed and a decimal comma read as a
    // point; nothing for text that is not a number. Which numbers set the depth and which
    // clear it is the amendment's rule.
    static std::optional<double> typedDepth(const QString& text);

    QLabel* scaleCaption() const { return m_scale; }
    MeasurementValueField* lengthField() const { return m_length; }
    QLabel* valueText() const { return m_value; }
    MeasurementValueField* depthField() const { return m_depth; }
    BarPopUp* unitMenu() const { return m_unit; }
    BarPopUp* precisionMenu() const { return m_precision; }
    BarPopUp* symbolMenu() const { return m_symbol; }
    BarPopUp* symbolSizeMenu() const { return m_symbolSize; }
    MeasurementLabelField* nameField() const { return m_name; }
    QCheckBox* labelOnSheet() const { return m_showLabel; }
    BarPopUp* fontSizeMenu() const { return m_fontSize; }

private:
    CanvasController& m_canvas;
    QUuid m_markupID;
    QLabel* m_scale;
    MeasurementValueField* m_length;
    QLabel* m_value;
    MeasurementValueField* m_depth;
    BarPopUp* m_unit;
    BarPopUp* m_precision;
    BarPopUp* m_symbol;
    BarPopUp* m_symbolSize;
    QWidget* m_nameDivider;
    MeasurementLabelField* m_name;
    QCheckBox* m_showLabel;
    QWidget* m_fontDivider;
    BarPopUp* m_fontSize;
};
