#pragma once

#include <QMargins>
#include <QWidget>

class QLineEdit;
class QToolButton;

// The filter row of the utility windows: a magnifying glass and a plain text field on a
// rounded dark band. Escape in the field empties it. It can show a button that clears the
// filter while there is something to clear.
class FilterField : public QWidget
{
    Q_OBJECT

public:
    FilterField(const QString& placeholder, const QMargins& padding, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString& text);

    // Shows or hides the "Clear the filter" button; the owner decides when. The button is
    // named for a screen reader by its tool tip, which an owner may change.
    void setClearButtonVisible(bool visible);
    QToolButton* clearButton() const { return m_clear; }

signals:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_edit;
    QToolButton* m_clear;
};
