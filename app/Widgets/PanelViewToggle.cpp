/*
 * Builds the two checkable SymbolButtons of the toggle, lays them side by side with a 1-pixel gap,
 * and keeps their check marks in step with m_grid through showValue. A click stores the value its
 * button stands for, redraws both buttons and emits chosen, while setGrid stores and redraws
 * without emitting.
 */
#include "PanelViewToggle.h"

#include "SymbolButton.h"

#include <QHBoxLayout>

namespace {

SymbolButton* makeButton(const QString& symbol, const QString& help, QWidget* parent)
{
    auto* button = new SymbolButton(symbol, 20, parent);
    // Overrides the 26-pixel height that SymbolButton's constructor fixes, making the button 20 ×
    // 16.
    button->setFixedSize(20, 16);
    // A 9-point symbol.
    button->setSymbolSide(11);
    button->setCheckable(true);
    button->setToolTip(help);
    return button;
}

} // namespace

PanelViewToggle::PanelViewToggle(QWidget* parent)
    : QWidget(parent), m_list(makeButton(QStringLiteral("list.bullet"), tr("List view"), this)),
      m_thumbnails(makeButton(QStringLiteral("square.grid.2x2"), tr("Thumbnail view"), this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_list);
    layout->addWidget(m_thumbnails);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (SymbolButton* button : {m_list, m_thumbnails}) {
        // Captured by value so each lambda keeps its own value: false for the list button, true
        // for the thumbnails button.
        const bool grid = button == m_thumbnails;
        connect(button, &QToolButton::clicked, this, [this, grid] {
            m_grid = grid;
            // Qt has already flipped the clicked button's check by now, so a click on the checked
            // one would leave it unchecked; rewriting both from m_grid checks it again.
            showValue();
            emit chosen(grid);
        });
    }
    // With m_grid false at the start, the list button begins checked.
    showValue();
}

void PanelViewToggle::setGrid(bool grid)
{
    m_grid = grid;
    showValue();
}

void PanelViewToggle::showValue()
{
    m_list->setChecked(!m_grid);
    m_thumbnails->setChecked(m_grid);
}
