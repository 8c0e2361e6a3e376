#include "AccessibleName.h"

#include <QEvent>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace {

const QChar kEmDash(0x2014);

// A key as the help texts write it: a modifier or a named key, a function key, one
// character ("V", ",", "["), or the symbols of modifiers before one ("⌘G", "⇧⌘G").
bool isKey(QString part)
{
    static const QStringList named{
        QStringLiteral("Ctrl"),   QStringLiteral("Shift"),   QStringLiteral("Alt"),    QStringLiteral("Meta"),
        QStringLiteral("Super"),  QStringLiteral("Cmd"),     QStringLiteral("Option"), QStringLiteral("Esc"),
        QStringLiteral("Escape"), QStringLiteral("Return"),  QStringLiteral("Enter"),  QStringLiteral("Tab"),
        QStringLiteral("Space"),  QStringLiteral("Delete"),  QStringLiteral("Del"),    QStringLiteral("Backspace"),
        QStringLiteral("Home"),   QStringLiteral("End"),     QStringLiteral("PgUp"),   QStringLiteral("PgDown"),
        QStringLiteral("Up"),     QStringLiteral("Down"),    QStringLiteral("Left"),   QStringLiteral("Right"),
        QStringLiteral("Insert"), QStringLiteral("Backtab"), QStringLiteral("Menu"),
    };
    while (part.size() > 1 && QStringLiteral("⌘⇧⌥⌃").contains(part.front()))
        part.remove(0, 1);
    if (part.size() == 1)
        return true;
    if (named.contains(part, Qt::CaseInsensitive))
        return true;
    bool number = false;
    const int function = part.mid(1).toInt(&number);
    return part.front().toUpper() == QLatin1Char('F') && number && function >= 1 && function <= 35;
}

// "Ctrl Shift S", "Shift+Return", "Esc", "⇧⌘G", "Ctrl ,": keys joined by blanks or plus signs.
bool isShortcut(const QString& text)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    for (const QString& word : words) {
        if (word.size() == 1)
            continue;
        QStringList parts = word.split(QLatin1Char('+'));
        // A trailing plus sign is the plus key ("Ctrl++").
        if (word.endsWith(QLatin1Char('+'))) {
            while (!parts.isEmpty() && parts.last().isEmpty())
                parts.removeLast();
            parts.append(QStringLiteral("+"));
        }
        for (const QString& part : std::as_const(parts)) {
            if (part.isEmpty() || !isKey(part))
                return false;
        }
    }
    return true;
}

// Keeps the name in step with the tool tip while the name is the one it gave.
class ToolTipNamer : public QObject
{
public:
    explicit ToolTipNamer(QWidget* widget) : QObject(widget), m_widget(widget)
    {
        setObjectName(QStringLiteral("accessibleNameFromToolTip"));
        widget->installEventFilter(this);
        name();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::ToolTipChange)
            name();
        return QObject::eventFilter(watched, event);
    }

private:
    void name()
    {
        const QString current = m_widget->accessibleName();
        if (!current.isEmpty() && current != m_given)
            return;
        m_given = AccessibleName::fromHelp(m_widget->toolTip());
        if (m_given != current)
            m_widget->setAccessibleName(m_given);
    }

    QWidget* m_widget;
    QString m_given;
};

} // namespace

QString AccessibleName::fromHelp(const QString& help)
{
    QString name = help.section(QLatin1Char('\n'), 0, 0).trimmed();
    // The explanation after an em dash or a colon, unless it stands inside parentheses.
    int depth = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == QLatin1Char('('))
            ++depth;
        else if (name[i] == QLatin1Char(')'))
            depth = std::max(0, depth - 1);
        else if (depth == 0 && i > 0 &&
                 (name[i] == kEmDash || (name[i] == QLatin1Char(':') && name.mid(i + 1, 1) == QLatin1String(" ")))) {
            name.truncate(i);
            break;
        }
    }
    name = name.trimmed();
    // The shortcut in parentheses at the end.
    if (name.endsWith(QLatin1Char(')'))) {
        const qsizetype open = name.lastIndexOf(QLatin1Char('('));
        if (open > 0 && isShortcut(name.mid(open + 1, name.size() - open - 2)))
            name = name.left(open).trimmed();
    }
    return name.isEmpty() ? help.trimmed() : name;
}

void AccessibleName::followToolTip(QWidget* widget)
{
    if (!widget || widget->findChild<QObject*>(QStringLiteral("accessibleNameFromToolTip"), Qt::FindDirectChildrenOnly))
        return;
    new ToolTipNamer(widget);
}
