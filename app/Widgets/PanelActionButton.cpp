#include "PanelActionButton.h"

PanelActionButton::PanelActionButton(const QString& symbolName, const QString& help, int width, int height,
                                     double fontSize, QWidget* parent)
    : SymbolButton(symbolName, width, parent)
{
    setFixedSize(width, height);
    // A symbol of n points fills a square of about 1.2 n pixels, as in the tool bar.
    setSymbolSide(fontSize * 1.2);
    setHelp(help);
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

void PanelActionButton::setHelp(const QString& help)
{
    setToolTip(help);
}

void PanelActionButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
}
