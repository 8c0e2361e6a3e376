#pragma once

#include "MarkupModel/Markup.h"
#include "Widgets/BarPopUp.h"

#include <QList>
#include <QUuid>
#include <QWidget>

class CanvasController;
class MeasurementLabelField;

// The line text row of the properties bar for a line, arrow or polyline: the words the
// line carries ("SW", "GAS"), and once it carries some, their size and how often they
// repeat. A new line text starts with spacing 80 and size 9; clearing the words removes
// the whole record.
class LineTextControls : public QWidget
{
    Q_OBJECT

public:
    LineTextControls(CanvasController& canvas, const Markup& markup, QWidget* parent = nullptr);

    // Lines, arrows and polylines.
    static bool appliesTo(const Markup& markup) { return markup.carriesLineText(); }
    void refresh(const Markup& markup);

    static const QList<double>& sizes();
    static const QList<double>& spacings();

    MeasurementLabelField* field() const { return m_field; }
    BarPopUp* sizeMenu() const { return m_size; }
    BarPopUp* spacingMenu() const { return m_spacing; }

private:
    CanvasController& m_canvas;
    QUuid m_markupID;
    MeasurementLabelField* m_field;
    BarPopUp* m_size;
    BarPopUp* m_spacing;
};
