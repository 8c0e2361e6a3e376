/*
 * Builds and updates the line text row for one line-like markup: a caption, a text field for the
 * carried words, and size and spacing menus. The constructor creates the parts once and calls
 * refresh(), which a later build calls again with the current markup. The field is presented with
 * a per-markup identity key, so words being typed survive a refresh of the same markup. The size
 * and spacing menus show only while the markup resolves a line text, and are refilled on each
 * refresh so their ticks follow the record.
 */
#include "LineTextControls.h"

#include "BarParts.h"
#include "MarkupAmendments.h"
#include "MeasurementLabelField.h"

#include "Canvas/CanvasController.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

// Menu items of values with the record's value ticked; a value off the list gets a ticked
// item of its own at the very top that does nothing.
QList<BarPopUp::Item> valueItems(const QList<double>& values, double current, const QString& prefix,
                                 const std::function<void(double)>& choose)
{
    QList<BarPopUp::Item> items;
    bool listed = false;
    for (const double value : values) {
        // Absolute tolerance of 0.01 pt. A current size of 11 matches none of the listed sizes, so
        // a ticked "11 pt" with no action is put first.
        const bool selected = std::abs(value - current) < 0.01;
        listed = listed || selected;
        items.append(BarPopUp::Item::choice(prefix + BarParts::trimmed(value) + QStringLiteral(" pt"), selected,
                                            [choose, value] { choose(value); }));
    }
    if (!listed)
        items.prepend(BarPopUp::Item::choice(prefix + BarParts::trimmed(current) + QStringLiteral(" pt"), true, [] {}));
    return items;
}

} // namespace

const QList<double>& LineTextControls::sizes()
{
    // Built once on first use and shared by every row; these are the size menu's entries in
    // points.
    static const QList<double> list = {4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 18, 20, 24, 28, 32, 40, 48};
    return list;
}

const QList<double>& LineTextControls::spacings()
{
    // The spacing menu's entries in points, shown with the "Every " prefix, such as "Every 80 pt".
    static const QList<double> list = {40, 60, 80, 120, 180, 260};
    return list;
}

LineTextControls::LineTextControls(CanvasController& canvas, const Markup& markup, QWidget* parent)
    : QWidget(parent), m_canvas(canvas)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(BarParts::caption(tr("In line"), this));
    m_field = new MeasurementLabelField(tr("Words carried in the line — SW, GAS, FW. Clear it for a plain line"), this);
    // Return commits through the field and then hands the keyboard back to the canvas.
    m_field->setOnReturn([this] { BarParts::focusCanvas(m_canvas); });
    row->addWidget(m_field);
    m_size = new BarPopUp(tr("Size of the words in the line"), this);
    m_size->setLabel(tr("Line text size"));
    m_spacing = new BarPopUp(tr("How often the words repeat — spread evenly over the line's own length"), this);
    m_spacing->setLabel(tr("Line text spacing"));
    row->addWidget(m_size);
    row->addWidget(m_spacing);
    refresh(markup);
}

void LineTextControls::refresh(const Markup& markup)
{
    m_markupID = markup.id;
    // The commit writes to the markup the field was shown for, whatever is selected by
    // the time the field loses the focus.
    const QUuid id = markup.id;
    // Captures the id rather than reading the selection, so the words reach this markup even when
    // the commit comes later.
    const auto commit = [this, id](const QString& typed) { MarkupAmendments::lineText(typed).apply(m_canvas, id); };
    // The key joins "linetext-" to the uppercase id; the field shows the record's own words, or
    // empty when there is no record.
    m_field->present(QStringLiteral("linetext-") + markup.id.toString(QUuid::WithoutBraces).toUpper(),
                     markup.style.lineText ? markup.style.lineText->text : QString(), commit);

    // Without a resolved line text both menus are hidden and left as they were, since the function
    // returns before refilling them.
    const std::optional<LineText> resolved = markup.resolvedLineText();
    m_size->setVisible(resolved.has_value());
    m_spacing->setVisible(resolved.has_value());
    if (!resolved)
        return;
    // Unlike the field, these amendments are applied without a markup id.
    m_size->setItems(valueItems(sizes(), resolved->size, QString(),
                                [this](double size) { MarkupAmendments::lineTextSize(size).apply(m_canvas); }));
    m_spacing->setItems(valueItems(spacings(), resolved->spacing, tr("Every "), [this](double spacing) {
        MarkupAmendments::lineTextSpacing(spacing).apply(m_canvas);
    }));
}
