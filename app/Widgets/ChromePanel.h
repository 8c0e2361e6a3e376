#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;

// One floating bar of a canvas pane: a small frameless panel raised over the panes inside
// the document window (a child widget, not a window of its own, so it stays in the
// window's client area on every desktop). It can take typing in its field although it has
// no title bar. The bar's own controls belong to the subsystem whose session it shows; the
// panel holds a title and, for bars that take typed values, a text field.
class ChromePanel : public QFrame
{
    Q_OBJECT

public:
    explicit ChromePanel(const QString& title, bool withField = false, QWidget* parent = nullptr);

    QString title() const;
    // The bar's text field, or null for a bar without one.
    QLineEdit* field() const { return m_field; }
    // Whether typing in the field is taken: a bar whose typing is not used yet keeps its
    // field read-only.
    void setFieldTakesTyping(bool takes);
    // Hands the panel to a bar that draws itself: the title goes, the content fills the
    // panel edge to edge and paints its own ground. The panel keeps its shadow.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

signals:
    // Escape was pressed in the field: the bar's session ends.
    void fieldEscaped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_title;
    QLineEdit* m_field = nullptr;
    QWidget* m_content = nullptr;
};
