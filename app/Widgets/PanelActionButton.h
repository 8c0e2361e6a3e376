#pragma once

#include "SymbolButton.h"

#include <functional>

// The small symbol button of the side panels: a symbol of fontSize points centred in a
// width × height face that takes clicks as a whole, light grey while enabled and dimmer
// while not. Its help text is its tool tip and, since the face has no words, names it for
// a screen reader (AccessibleName), in both states.
class PanelActionButton : public SymbolButton
{
    Q_OBJECT

public:
    PanelActionButton(const QString& symbolName, const QString& help, int width, int height, double fontSize,
                      QWidget* parent = nullptr);

    QString help() const { return toolTip(); }
    void setHelp(const QString& help);
    // Runs on a click while enabled; replaces the action given before.
    void setAction(std::function<void()> action);

private:
    std::function<void()> m_action;
};
