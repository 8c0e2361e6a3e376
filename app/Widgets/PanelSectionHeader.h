#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// The header band of a panel's section: the title and, when given, a count at the trailing
// end. A collapsible header shows a chevron and toggles its section's expanded flag when
// clicked; a plain one is a static band.
class PanelSectionHeader : public QWidget
{
    Q_OBJECT

public:
    explicit PanelSectionHeader(const QString& title, QWidget* parent = nullptr);

    // The panels' tint (sRGB 0.56, 0.70, 0.82): header titles, chevrons, pinned marks.
    static QColor tint();

    QString title() const { return m_title; }
    void setTitle(const QString& title);

    std::optional<int> count() const { return m_count; }
    void setCount(std::optional<int> count);

    // Whether the header is bound to an expanded flag. A header that is not collapsible
    // ignores clicks and has no help text.
    bool isCollapsible() const { return m_collapsible; }
    void setCollapsible(bool collapsible);

    bool isExpanded() const { return m_expanded; }
    // Sets the flag as its owner holds it; does not emit expandedChanged.
    void setExpanded(bool expanded);

    // Draws a header band into rect: the one drawing of the header widget, the list rows
    // that head sections and the pinned header over a list's top. expanded present: a
    // collapsible header's chevron, turned down while expanded.
    static void paint(QPainter& painter, const QRectF& rect, const QString& title, std::optional<int> count,
                      std::optional<bool> expanded = std::nullopt);
    // The height of a band.
    static int bandHeight();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user clicked a collapsible header; the argument is the new value of the flag.
    void expandedChanged(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateHelp();

    QString m_title;
    std::optional<int> m_count;
    bool m_collapsible = false;
    bool m_expanded = true;
    bool m_pressed = false;
};
