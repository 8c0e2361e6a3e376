#pragma once

#include "MarkupModel/Markup.h"
#include "Widgets/BarPopUp.h"
#include "Widgets/PullDownMenu.h"

#include <QList>
#include <QUuid>
#include <QWidget>

class CanvasController;
class MeasurementValueField;
class QLabel;

// The triangle row of the properties bar: which three values are given, a field for each
// (the triangle re-solves to a typed value), the three solved values, the scale and unit
// of the sides on a calibrated sheet, the labels written on the sheet and the text size.
class TriangleControls : public QWidget
{
    Q_OBJECT

public:
    TriangleControls(CanvasController& canvas, const Markup& markup, QWidget* parent = nullptr);

    static bool appliesTo(const Markup& markup) { return markup.kind == MarkupKind::triangle; }
    void refresh(const Markup& markup);

    // A typed value as a number above 0: "°" removed, a decimal comma taken as a point,
    // spaces and tabs trimmed, then the whole text one number; nothing otherwise.
    static std::optional<double> typedValue(const QString& text);
    // The items of the Labels menu for a spec.
    static QList<PullDownMenu::Item> labelItems(CanvasController& canvas, const TriangleSpec& spec);

    BarPopUp* caseMenu() const { return m_case; }
    // The fields of the three given values, in the case's order.
    const QList<MeasurementValueField*>& valueFields() const { return m_fields; }
    const QList<QLabel*>& valueCaptions() const { return m_captions; }
    QLabel* solvedText() const { return m_solved; }
    QLabel* scaleText() const { return m_scale; }
    BarPopUp* unitMenu() const { return m_unit; }
    PullDownMenu* labelsMenu() const { return m_labels; }
    BarPopUp* fontSizeMenu() const { return m_fontSize; }

private:
    CanvasController& m_canvas;
    QUuid m_markupID;
    BarPopUp* m_case;
    QList<QLabel*> m_captions;
    QList<MeasurementValueField*> m_fields;
    QLabel* m_solved;
    QLabel* m_scale;
    BarPopUp* m_unit;
    PullDownMenu* m_labels;
    BarPopUp* m_fontSize;
};
