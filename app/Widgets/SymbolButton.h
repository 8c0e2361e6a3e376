#pragma once

#include <QColor>
#include <QString>
#include <QToolButton>

// A borderless button of the dark bars that shows one symbol of SymbolImages. As a plain
// button its ink is a light grey, dimmer while disabled. As a toggle (checkable) the
// checked button is drawn in white on a rounded patch of the accent colour. A badge, when
// set, is a small bold letter over the bottom-right corner. Its accessible name is the words
// of its tool tip (AccessibleName), kept in step as the tool tip changes.
class SymbolButton : public QToolButton
{
    Q_OBJECT

public:
    SymbolButton(const QString& symbolName, int width, QWidget* parent = nullptr);

    QString symbolName() const { return m_symbolName; }
    void setSymbolName(const QString& symbolName)
    {
        m_symbolName = symbolName;
        update();
    }
    void setAccent(const QColor& accent);
    QString badge() const { return m_badge; }
    void setBadge(const QString& badge);
    // The side of the square the symbol is drawn in, in pixels (17 by default: the tool
    // bar's 14-point symbols).
    double symbolSide() const { return m_symbolSide; }
    void setSymbolSide(double side);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbolName;
    QColor m_accent;
    QString m_badge;
    double m_symbolSide = 17;
};
