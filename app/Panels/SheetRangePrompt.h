#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// Asks which sheets of a PDF to take: its question, a hint naming the number of sheets (with
// a note in front after an answer that was not understood), a field prefilled "all",
// selected and holding the keyboard, and the buttons Add and Cancel (Escape). Window-modal
// over the drawing's window.
class SheetRangePrompt : public QDialog
{
    Q_OBJECT

public:
    SheetRangePrompt(const QString& sourceName, int pageCount, bool errored, QWidget* parent);

    QLineEdit* field() const { return m_field; }
    QString message() const;
    QString informativeText() const;

    // The sheets an answer names, 0-based, ascending and each once: every sheet for an
    // empty answer or "all" in any letter case, spaces and tabs around it ignored; none when
    // the answer is not understood.
    static std::optional<QList<int>> sheetsOf(const QString& answer, int pageCount);

private:
    QLabel* m_message;
    QLabel* m_informative;
    QLineEdit* m_field;
};
