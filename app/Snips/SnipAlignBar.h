#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;
class SnipAlignSession;

// The floating bar of the three-point scale: which spot to click next, the outcome of the
// fit in words and numbers, and what can follow. It holds nothing of its own: sync() shows
// the session as it is now.
class SnipAlignBar : public QWidget
{
    Q_OBJECT

public:
    explicit SnipAlignBar(SnipAlignSession* session, QWidget* parent = nullptr);

    void sync(SnipAlignSession* session);

    // "50%" for a factor of 0.1 or more (halves away from zero), "5.0%" below.
    static QString percent(double factor);
    // A length in page points: whole millimetres on a calibrated sheet, else points to one
    // decimal.
    static QString points(double length, std::optional<double> mmPerPoint);
    // The quarter turns a fit wants, in words.
    static QString turnText(int quarterTurns);

    // What is shown now: the texts of the state block, top to bottom, and the buttons.
    QStringList texts() const;
    QToolButton* button(const QString& text) const;
    QToolButton* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* addText(const QString& text, bool secondary);
    QToolButton* addButton(const QString& text, const std::function<void()>& action);

    SnipAlignSession* m_session;
    QToolButton* m_close;
    QWidget* m_state;
    QVBoxLayout* m_rows;
    QList<QLabel*> m_texts;
    QList<QToolButton*> m_buttons;
    QString m_shown;
};
