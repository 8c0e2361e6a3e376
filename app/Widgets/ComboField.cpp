#include "Widgets/ComboField.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <QWheelEvent>

ComboField::ComboField(const QString& placeholder, QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // Typed text is a value of its own, not a new list entry.
    setInsertPolicy(QComboBox::NoInsert);
    setFocusPolicy(Qt::StrongFocus);
    lineEdit()->setPlaceholderText(placeholder);
    setAccessibleName(placeholder);

    auto* completer = new QCompleter(model(), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    // Set on the line edit, not through the combo box, whose own hook would report every
    // completion as a choice from the list.
    lineEdit()->setCompleter(completer);

    connect(lineEdit(), &QLineEdit::textEdited, this, &ComboField::textEdited);
    // A choice from the drop-down (the box already shows the item's text when this fires),
    // or typed text matching an item as editing ends.
    connect(this, &QComboBox::activated, this, [this] { commit(); });
}

QStringList ComboField::items() const
{
    QStringList list;
    list.reserve(count());
    for (int i = 0; i < count(); ++i)
        list << itemText(i);
    return list;
}

void ComboField::setItems(const QStringList& newItems)
{
    if (newItems == items())
        return;
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    const int selectionStart = edit->selectionStart();
    const int selectionLength = edit->selectedText().size();
    {
        const QSignalBlocker blocker(this);
        const QSignalBlocker editBlocker(edit);
        clear();
        addItems(newItems);
        setCurrentIndex(-1);
        edit->setText(text);
        if (selectionStart >= 0)
            edit->setSelection(selectionStart, selectionLength);
        else
            edit->setCursorPosition(cursor);
    }
}

void ComboField::setText(const QString& text)
{
    if (isEditing())
        return;
    m_committed = text;
    if (text == currentText())
        return;
    const QSignalBlocker blocker(this);
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    setCurrentIndex(index);
    setEditText(text);
}

bool ComboField::isEditing() const
{
    return hasFocus();
}

void ComboField::commit()
{
    // Several paths report the end of one edit (the focus leaving, a matching item, the
    // window deactivating); the owner hears of each new value once.
    const QString text = currentText();
    if (text == m_committed)
        return;
    m_committed = text;
    emit committed(text);
}

void ComboField::focusInEvent(QFocusEvent* event)
{
    // Coming back from the drop-down continues the same edit.
    if (event->reason() != Qt::PopupFocusReason)
        m_original = currentText();
    QComboBox::focusInEvent(event);
}

void ComboField::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // Opening the drop-down takes the focus without ending the edit.
    if (event->reason() != Qt::PopupFocusReason && !view()->isVisible())
        commit();
}

void ComboField::keyPressEvent(QKeyEvent* event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (event->key() == Qt::Key_Escape && plain) {
        setEditText(m_original);
        // Ending the edit commits the restored text as the focus leaves.
        if (hasFocus())
            clearFocus();
        else
            commit();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain) {
        // Take the completed text as it stands. The box keeps the focus, with the new value
        // as the one Escape returns to.
        lineEdit()->deselect();
        lineEdit()->end(false);
        m_original = currentText();
        commit();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
    adoptCompletionSpelling();
}

void ComboField::adoptCompletionSpelling()
{
    // A suggestion shows as typed text followed by the rest of the value, selected. Typed in
    // another case, the whole value takes the list's spelling, so "acm" offers "Acme" rather
    // than a near-duplicate "acme".
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    const int start = edit->selectionStart();
    if (start <= 0 || start + edit->selectedText().size() != text.size())
        return;
    const int index = findText(text, Qt::MatchFixedString);
    if (index < 0)
        return;
    const QString value = itemText(index);
    if (value == text)
        return;
    edit->setText(value);
    edit->setSelection(value.size(), start - value.size());
}

void ComboField::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}
