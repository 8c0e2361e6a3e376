#pragma once

#include <QWidget>

class SymbolButton;

// The list or thumbnails switch of a side panel: two small buttons side by side, "List
// view" and "Thumbnail view", of which the one matching the value is drawn on the accent.
// A click sets the value (clicking the chosen one sets it again) and reports it.
class PanelViewToggle : public QWidget
{
    Q_OBJECT

public:
    explicit PanelViewToggle(QWidget* parent = nullptr);

    bool isGrid() const { return m_grid; }
    // Shows the value as its owner holds it; emits nothing.
    void setGrid(bool grid);

    SymbolButton* listButton() const { return m_list; }
    SymbolButton* gridButton() const { return m_thumbnails; }

signals:
    // The user clicked one of the buttons; grid is the value it stands for.
    void chosen(bool grid);

private:
    void showValue();

    bool m_grid = false;
    SymbolButton* m_list;
    SymbolButton* m_thumbnails;
};
