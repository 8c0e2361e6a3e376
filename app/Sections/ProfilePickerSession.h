#pragma once

#include "Canvas/PaneSession.h"

#include <QString>

class CanvasController;

// The section picker's session: the family being picked from. The panel comes with the
// structural catalogues.
class ProfilePickerSession : public PaneSession
{
public:
    ProfilePickerSession(CanvasController& canvas, const QString& family) : PaneSession(canvas), family(family) {}

    // Opens the picker on a family: an open text edit is committed, an armed stamp put
    // away and the select tool picked first.
    static ProfilePickerSession* begin(CanvasController& canvas, const QString& family);

    QString family;

    int escapeRank() const override { return sectionPicker; }
    std::optional<Panel> panel() const override { return Panel{QStringLiteral("Section"), false}; }
    std::optional<QPointF> panelOrigin(const QSizeF& size, const PanelFrame& frame) const override
    {
        return QPointF(frame.pane.right() - size.width() - 12, frame.pane.top() + 12);
    }
};
