#pragma once

#include <QComboBox>
#include <QStringList>

class QCompleter;

// An editable combo box for one value picked from, or added to, a small vocabulary (a
// company, a detail type). Typed text is completed inline from the list, ignoring case; the
// drop-down offers the same list.
//
// The field tells its owner when a value is settled through `committed`, once per new value
// (a text equal to the last one committed, or given by `setText`, is not reported again):
// - editing ends: Return or Enter, or the focus leaving the box (Tab, a click elsewhere);
// - an item is chosen from the drop-down: with the item's text already in the box;
// - Escape restores the text the box had when editing began and ends editing, which
//   therefore commits nothing new.
// Opening the drop-down is not the focus leaving the box. The mouse wheel scrolls what lies
// under the box instead of stepping through the list, so a value never changes unseen.
class ComboField : public QComboBox
{
    Q_OBJECT

public:
    explicit ComboField(const QString& placeholder = {}, QWidget* parent = nullptr);

    // The completion and drop-down list. Rebuilt only when it differs, and without touching
    // the text in the box, so a refresh never disturbs typing or an open list.
    void setItems(const QStringList& items);
    QStringList items() const;

    QString text() const { return currentText(); }
    // Shows `text` unless the user is editing the box: typed text is never overwritten.
    // Outside editing, `text` becomes the value that later commits compare with.
    void setText(const QString& text);

    // True while the box has the keyboard focus (the user may be typing in it).
    bool isEditing() const;

signals:
    // The text as typed, on every keystroke (not on completion alone).
    void textEdited(const QString& text);
    // Editing ended or a list item was chosen; see the class comment.
    void committed(const QString& text);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void commit();
    void adoptCompletionSpelling();

    QString m_original;
    QString m_committed;
};
