/*
 * Builds the dialog that asks which sheets of a source to add, and turns a typed answer into
 * 0-based sheet indices. The constructor lays out the question, a hint that gains a leading note
 * when errored is true, a field prefilled "all" and Add and Cancel buttons wired to accept and
 * reject. sheetsOf is static and independent of the dialog, so a caller reads the field's text and
 * parses it separately. It handles "all" and the empty answer itself and hands anything else to
 * PageRangeParser.
 */
#include "SheetRangePrompt.h"

#include "Export/PageRangeParser.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SheetRangePrompt::SheetRangePrompt(const QString& sourceName, int pageCount, bool errored, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("sheetRangePrompt"));
    setPalette(UtilityWindowStyle::darkPalette());
    setWindowModality(Qt::WindowModal);
    // Closing the dialog deletes it, so the field's text has to be read before it goes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Add sheets"));

    auto* layout = new QVBoxLayout(this);
    m_message = new QLabel(tr("Which sheets of %1?").arg(sourceName), this);
    m_message->setFont(UtilityWindowStyle::font(13, QFont::Bold));
    m_message->setWordWrap(true);
    QString hint = tr("It has %1 sheets — all, or a range like 1-12, 15, 20-.").arg(pageCount);
    if (errored)
        hint = tr("That range wasn't understood. ") + hint;
    m_informative = new QLabel(hint, this);
    m_informative->setWordWrap(true);
    m_field = new QLineEdit(QStringLiteral("all"), this);
    m_field->setObjectName(QStringLiteral("sheetRangeField"));
    m_field->setAccessibleName(tr("Sheets to add"));
    m_field->setFixedSize(220, 22);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* add = buttons->addButton(tr("Add"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    add->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_message);
    layout->addWidget(m_informative);
    layout->addWidget(m_field);
    layout->addWidget(buttons);
    // With the prefilled "all" selected and the field focused, the first keystroke replaces it.
    m_field->selectAll();
    m_field->setFocus();
}

QString SheetRangePrompt::message() const
{
    return m_message->text();
}

QString SheetRangePrompt::informativeText() const
{
    return m_informative->text();
}

std::optional<QList<int>> SheetRangePrompt::sheetsOf(const QString& answer, int pageCount)
{
    // Only spaces and tabs are trimmed: a line break is no part of an answer.
    qsizetype first = 0;
    // Example: "  ALL\t" trims to "ALL" and lowers to "all". A trailing line break is not blank
    // here, so it stays in the text.
    qsizetype last = answer.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(answer[first]))
        ++first;
    while (last > first && blank(answer[last - 1]))
        --last;
    const QString text = answer.mid(first, last - first).toLower();
    // Checked after trimming, so even "all" gives no sheets for a document of zero pages.
    if (pageCount < 1)
        return std::nullopt;
    // Example: with pageCount 3 this returns 0, 1, 2.
    if (text.isEmpty() || text == u"all") {
        QList<int> every;
        for (int i = 0; i < pageCount; ++i)
            every.append(i);
        return every;
    }
    // Any other answer goes to the parser already trimmed and lower-cased, with the same page
    // count.
    return PageRangeParser::parse(text, pageCount);
}
