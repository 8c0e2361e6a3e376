/*
 * Builds the text row of the properties bar for text boxes, callouts, tables and clouds with
 * notes, and provides the size menu and alignment button helpers that TableControls reuses. The
 * constructor creates every widget once. refresh() then rebuilds the menus' items and the
 * highlights from the given markup and shows parts by kind: text colour for callouts, tables and
 * clouds; alignment only for tables; border slot, list and fit buttons for all but tables. Edits
 * go through MarkupAmendments applied to the canvas, except fit, which calls the canvas directly.
 */
#include "TextControls.h"

#include "BarParts.h"
#include "MarkupAmendments.h"
#include "Canvas/CanvasController.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <cmath>

namespace {

bool sameColour(const MarkupColor& a, const MarkupColor& b)
{
    // An exact match on all four components, alpha included, with no tolerance.
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

bool isOn(const std::optional<bool>& flag)
{
    // An absent flag reads as off.
    return flag.value_or(false);
}

bool takesTextColour(const Markup& markup)
{
    // Plain text boxes get no separate text colour control.
    return markup.kind == MarkupKind::callout || markup.kind == MarkupKind::table || markup.kind == MarkupKind::cloud;
}

} // namespace

const QList<QList<double>>& TextControls::fontSizeBands()
{
    // Each inner list is one band; fontSizeItems puts a separator between bands.
    static const QList<QList<double>> bands = {
        {4, 5, 6, 7, 8, 9},
        {10, 11, 12, 13, 14, 15, 16, 18},
        {20, 22, 24, 26, 28, 32, 36},
        {40, 48, 56, 64, 72, 96, 120, 144},
    };
    return bands;
}

const QList<TextControls::FontChoice>& TextControls::fonts()
{
    // Helvetica has no family. Because refresh compares fontName with family, Helvetica is ticked
    // when the markup has no font name, and its preview falls back to Helvetica.
    static const QList<FontChoice> choices = {
        {QStringLiteral("Helvetica"), std::nullopt},
        {QStringLiteral("Arial"), QStringLiteral("Arial")},
        {QStringLiteral("Times"), QStringLiteral("Times New Roman")},
        {QStringLiteral("Courier"), QStringLiteral("Courier New")},
        {QStringLiteral("Marker"), QStringLiteral("Marker Felt")},
    };
    return choices;
}

bool TextControls::appliesTo(const Markup& markup)
{
    // A cloud qualifies only when it carries a note.
    return markup.kind == MarkupKind::text || markup.kind == MarkupKind::callout || markup.kind == MarkupKind::table ||
           markup.cloudHasNote();
}

bool TextControls::showsBorderStyle(const Markup& markup)
{
    // Only text boxes that already have a border colour.
    return markup.kind == MarkupKind::text && markup.style.borderColor.has_value();
}

QList<BarPopUp::Item> TextControls::fontSizeItems(CanvasController& canvas, const Markup& markup)
{
    // An unset size counts as 12 pt. A listed size is ticked when it lies within 0.01 of the
    // current size.
    const double current = markup.fontSize.value_or(12);
    CanvasController* target = &canvas;
    QList<BarPopUp::Item> items;
    bool listed = false;
    for (qsizetype band = 0; band < fontSizeBands().size(); ++band) {
        if (band > 0)
            items.append(BarPopUp::Item::separator());
        for (const double size : fontSizeBands().at(band)) {
            const bool selected = std::abs(size - current) < 0.01;
            listed = listed || selected;
            items.append(BarPopUp::Item::choice(BarParts::trimmed(size) + QStringLiteral(" pt"), selected,
                                                [target, size] { MarkupAmendments::fontSize(size).apply(*target); }));
        }
    }
    // For an unlisted size such as 17 pt, a ticked "17 pt" entry that does nothing goes first,
    // followed by a separator, so the current size is always shown.
    if (!listed) {
        items.prepend(BarPopUp::Item::separator());
        items.prepend(BarPopUp::Item::choice(BarParts::trimmed(current) + QStringLiteral(" pt"), true, [] {}));
    }
    return items;
}

BarPopUp* TextControls::makeFontSizeMenu(CanvasController& canvas, QWidget* parent)
{
    // The menu starts empty; showFontSize fills its items from a markup.
    Q_UNUSED(canvas);
    auto* menu = new BarPopUp(tr("Text size"), parent);
    menu->setLabel(tr("Text size"));
    return menu;
}

void TextControls::showFontSize(BarPopUp* menu, CanvasController& canvas, const Markup& markup)
{
    menu->setItems(fontSizeItems(canvas, markup));
}

QList<QToolButton*> TextControls::makeAlignmentButtons(const QString& help,
                                                       const std::function<void(MarkupTextAlignment)>& set,
                                                       QWidget* parent)
{
    struct Choice
    {
        MarkupTextAlignment alignment;
        const char* symbol;
        const char* fallback;
        QString name;
    };
    const QList<Choice> choices = {
        {MarkupTextAlignment::left, "text.alignleft", "⇤", tr("Left")},
        {MarkupTextAlignment::center, "text.aligncenter", "↔", tr("Centre")},
        {MarkupTextAlignment::right, "text.alignright", "⇥", tr("Right")},
    };
    QList<QToolButton*> buttons;
    for (const Choice& choice : choices) {
        QToolButton* button = BarParts::symbolButton(QString::fromLatin1(choice.symbol),
                                                     QString::fromUtf8(choice.fallback),
                                                     choice.name + QStringLiteral(" — this ") + help, parent);
        // showAlignment and TableControls::alignmentButton find buttons by this int property. The
        // tooltip reads, for example, "Left — this cell".
        button->setProperty("alignment", int(choice.alignment));
        const MarkupTextAlignment alignment = choice.alignment;
        // The button is the connection's context, so the handler, which holds its own copy of set,
        // lives exactly as long as the button.
        connect(button, &QToolButton::clicked, button, [set, alignment] { set(alignment); });
        buttons.append(button);
    }
    return buttons;
}

void TextControls::showAlignment(const QList<QToolButton*>& buttons, MarkupTextAlignment current)
{
    // Highlights only the button whose stored alignment equals current and clears the rest.
    for (QToolButton* button : buttons)
        BarParts::setHighlighted(button, button->property("alignment").toInt() == int(current));
}

TextControls::TextControls(CanvasController& canvas, const Markup& markup, QWidget* parent)
    : QWidget(parent), m_canvas(canvas)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    // The menus start without items; refresh supplies them from the markup.
    m_fontSize = makeFontSizeMenu(canvas, this);
    m_font = new BarPopUp(tr("Font"), this);
    m_font->setLabel(tr("Font"));
    row->addWidget(m_fontSize);
    row->addWidget(m_font);
    row->addWidget(BarParts::divider(this));

    m_bold = BarParts::symbolButton(QStringLiteral("bold"), QStringLiteral("B"), tr("Bold"), this);
    m_italic = BarParts::symbolButton(QStringLiteral("italic"), QStringLiteral("I"), tr("Italic"), this);
    m_underline = BarParts::symbolButton(QStringLiteral("underline"), QStringLiteral("U"), tr("Underline"), this);
    QFont italic = m_italic->font();
    italic.setItalic(true);
    m_italic->setFont(italic);
    QFont underline = m_underline->font();
    underline.setUnderline(true);
    m_underline->setFont(underline);
    // Each button flips its flag as the button shows it: on removes the field, off stores
    // true; false is never written.
    const auto emphasis = [this](QToolButton* button, MarkupAmendments::Emphasis which) {
        connect(button, &QToolButton::clicked, this, [this, button, which] {
            MarkupAmendments::emphasis(which, BarParts::isHighlighted(button)).apply(m_canvas);
        });
    };
    emphasis(m_bold, MarkupAmendments::Emphasis::bold);
    emphasis(m_italic, MarkupAmendments::Emphasis::italic);
    emphasis(m_underline, MarkupAmendments::Emphasis::underline);
    row->addWidget(m_bold);
    row->addWidget(m_italic);
    row->addWidget(m_underline);

    m_textCaption = BarParts::caption(tr("Text"), this);
    m_textColor = new BarPopUp(tr("Text colour — independent of the ink"), this);
    m_textColor->setLabel(tr("Text colour"));
    row->addWidget(m_textCaption);
    row->addWidget(m_textColor);
    row->addWidget(BarParts::divider(this));

    // These buttons are shown only for tables, hence the "table" wording in their tooltips.
    m_alignment = makeAlignmentButtons(
        tr("table"),
        [this](MarkupTextAlignment alignment) { MarkupAmendments::alignment(alignment).apply(m_canvas); },
        this);
    for (QToolButton* button : std::as_const(m_alignment))
        row->addWidget(button);

    m_borderCaption = BarParts::caption(tr("Border"), this);
    // An empty zero-margin row; nothing is placed in it here.
    m_borderSlot = new QWidget(this);
    auto* slotRow = new QHBoxLayout(m_borderSlot);
    slotRow->setContentsMargins(0, 0, 0, 0);
    slotRow->setSpacing(10);
    m_listDivider = BarParts::divider(this);
    m_bullets = BarParts::symbolButton(QStringLiteral("list.bullet"), QStringLiteral("•≡"), tr("Bullet list"), this);
    m_numbering =
        BarParts::symbolButton(QStringLiteral("list.number"), QStringLiteral("1≡"), tr("Numbered list"), this);
    m_fit = BarParts::symbolButton(QStringLiteral("arrow.down.right.and.arrow.up.left"), QStringLiteral("⤡"),
                                   tr("Fit the box to its text"), this);
    connect(m_bullets, &QToolButton::clicked, this, [this] { MarkupAmendments::toggleBullets().apply(m_canvas); });
    connect(m_numbering, &QToolButton::clicked, this,
            [this] { MarkupAmendments::toggleNumbering().apply(m_canvas); });
    // Fit calls the canvas for the selected text box rather than applying an amendment.
    connect(m_fit, &QToolButton::clicked, this, [this] { m_canvas.autosizeSelectedTextBox(); });
    row->addWidget(m_borderCaption);
    row->addWidget(m_borderSlot);
    row->addWidget(m_listDivider);
    row->addWidget(m_bullets);
    row->addWidget(m_numbering);
    row->addWidget(m_fit);

    refresh(markup);
}

void TextControls::refresh(const Markup& markup)
{
    // Kept current on each refresh, so it names the markup last shown.
    m_markupID = markup.id;
    showFontSize(m_fontSize, m_canvas, markup);

    // Rebuilt on each refresh because the ticks depend on the markup. Each entry previews its
    // family at 12 pt.
    QList<BarPopUp::Item> fontItems;
    for (const FontChoice& choice : fonts()) {
        BarPopUp::Item item = BarPopUp::Item::choice(
            choice.title, markup.style.fontName == choice.family,
            [this, family = choice.family] { MarkupAmendments::font(family).apply(m_canvas); });
        QFont preview(choice.family.value_or(QStringLiteral("Helvetica")));
        preview.setPointSizeF(12);
        item.font = preview;
        fontItems.append(item);
    }
    m_font->setItems(fontItems);

    BarParts::setHighlighted(m_bold, isOn(markup.style.textBold));
    BarParts::setHighlighted(m_italic, isOn(markup.style.textItalic));
    BarParts::setHighlighted(m_underline, isOn(markup.style.textUnderline));

    const bool colourable = takesTextColour(markup);
    m_textCaption->setVisible(colourable);
    m_textColor->setVisible(colourable);
    if (colourable) {
        const MarkupStyle& style = markup.style;
        QList<BarPopUp::Item> colours;
        // "Match ink" is ticked when no text colour is stored or it equals the ink. A palette
        // entry is ticked only on an exact match, so a colour that is neither leaves every entry
        // unticked.
        colours.append(BarPopUp::Item::choice(
            tr("Match ink"), !style.textColor || sameColour(*style.textColor, style.color),
            [this] { MarkupAmendments::textColourMatchingInk().apply(m_canvas); }));
        colours.append(BarPopUp::Item::separator());
        for (const auto& [name, colour] : BarParts::fillColors()) {
            BarPopUp::Item item = BarPopUp::Item::choice(
                name, style.textColor && sameColour(*style.textColor, colour),
                [this, colour = colour] { MarkupAmendments::textColour(colour).apply(m_canvas); });
            item.swatch = colour.qColor();
            colours.append(item);
        }
        m_textColor->setItems(colours);
    }

    // Tables show alignment; every other kind shows the border, list and fit controls instead.
    const bool table = markup.kind == MarkupKind::table;
    for (QToolButton* button : std::as_const(m_alignment))
        button->setVisible(table);
    if (table)
        showAlignment(m_alignment, markup.style.textAlignment.value_or(MarkupTextAlignment::left));
    for (QWidget* part : {static_cast<QWidget*>(m_borderCaption), m_borderSlot, m_listDivider,
                          static_cast<QWidget*>(m_bullets), static_cast<QWidget*>(m_numbering),
                          static_cast<QWidget*>(m_fit)})
        part->setVisible(!table);
}
