#pragma once

#include <QLineEdit>
#include <QString>

#include <functional>

// A text field of the properties bar. Return commits the text, then runs the Return
// action (which hands the keyboard back to the sheet); losing the focus commits text typed
// since the last commit too, when the field says so. The field carries an identity key: the bar keeps a field whose key
// is unchanged, so text being typed survives a rebuild, and a field given a new key starts again from the stored text.
class BarTextField : public QLineEdit
{
    Q_OBJECT

public:
    using Commit = std::function<void(const QString&)>;

    BarTextField(const QString& placeholder, const QString& help, bool commitsOnFocusLoss, QWidget* parent = nullptr);

    void setOnReturn(std::function<void()> onReturn) { m_onReturn = std::move(onReturn); }

    const QString& identity() const { return m_identity; }
    // Takes what a build gives the field: its identity key, the stored text and the commit
    // for the markup shown. With an unchanged key the field keeps its typed text; with a
    // new key it shows the stored text.
    void present(const QString& identity, const QString& text, Commit commit);

    bool commitsOnFocusLoss() const { return m_commitsOnFocusLoss; }

protected:
    // A field whose text is exactly what it stores commits on every focus loss, typed in
    // or not; a number field, whose text may show its value rounded, commits only typing.
    void setCommitsUntyped(bool commits) { m_commitsUntyped = commits; }

    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void commitText();

    Commit m_commit;
    std::function<void()> m_onReturn;
    QString m_identity;
    bool m_presented = false;
    bool m_commitsOnFocusLoss;
    bool m_commitsUntyped = false;
};
