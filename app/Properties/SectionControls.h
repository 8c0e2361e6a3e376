#pragma once

#include "MarkupModel/Markup.h"

#include <QList>
#include <QWidget>

#include "Widgets/BarPopUp.h"

class CanvasController;

// The section row of the properties bar: a pop-up of the sections of the steel profile's
// family, its own ticked; choosing another redraws the markup as that section at the same
// points per millimetre.
class SectionControls : public QWidget
{
    Q_OBJECT

public:
    SectionControls(CanvasController& canvas, const Markup& markup, QWidget* parent = nullptr);

    static bool appliesTo(const Markup& markup) { return markup.kind == MarkupKind::steelProfile; }
    void refresh(const Markup& markup);
    // The pop-up's items for a steel profile: the sections of its family (universal beams
    // when the designation names no section), the markup's own ticked; choosing one changes
    // the section of the markup with that id while it is the single selection.
    static QList<BarPopUp::Item> items(CanvasController& canvas, const Markup& markup);

    BarPopUp* sectionMenu() const { return m_menu; }

private:
    CanvasController& m_canvas;
    BarPopUp* m_menu;
};
