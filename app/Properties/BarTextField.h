#pragma once

#include <QLineEdit>
#include <QString>

#include <functional>

// A text field of the properties bar. It commits what was typed when Return is pressed or
// the keyboard leaves it, but only when the text differs from what it last showed or
// committed: the focus loss that follows a Return writes nothing more. The commit it is
// given captures the markup the field was built for, so a late commit cannot land on
// another markup. After Return the keyboard goes back to the sheet (onReturn).
class BarTextField : public QLineEdit
{
    Q_OBJECT

public:
    BarTextField(const QString& identity, const QString& text, const QString& helpText,
                 std::function<void(const QString&)> commit, QWidget* parent = nullptr);

    // The field-identity key: the bar keeps this field across rebuilds while it is unchanged.
    QString identity() const { return m_identity; }
    // Shows a new stored value unless the user is typing in the field.
    void showValue(const QString& text);
    void setCommit(std::function<void(const QString&)> commit) { m_commit = std::move(commit); }
    // Run after the commit of a Return.
    std::function<void()> onReturn;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void commitIfChanged();

    QString m_identity;
    QString m_committed;
    std::function<void(const QString&)> m_commit;
};
