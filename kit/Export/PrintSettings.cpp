/*
 * Holds the choices of one print job and works out what they give. sheetIndices turns the scope
 * and range text into the sheets to print, falling back to all sheets when the range does not
 * parse. firstPlacement passes the first of those sheets, sized through the sheetSize lookup, to
 * PrintLayout::place. summaryText and summaryItems are built from both. preselect turns an earlier
 * selection into a scope and range text, and the static helpers read a typed scale and a paper's
 * printable rectangle.
 */
#include "PrintSettings.h"

#include "Export/PageRangeParser.h"

#include <QChar>

#include <algorithm>
#include <cmath>

namespace {

const QString separator = QStringLiteral(" · ");

} // namespace

QString PrintSettings::Paper::menuTitle() const
{
    const auto mm = [](double points) {
        // There are 72 points and 25.4 mm to the inch: A4's 595 × 842 points give 209.9 and
        // 297.04, shown as 210 × 297; an integer passed to QString::number gets no locale
        // grouping.
        return QString::number(static_cast<long long>(std::round(points * 25.4 / 72)));
    };
    return title + QStringLiteral(" — ") + mm(size.width()) + QStringLiteral(" × ") + mm(size.height()) +
           QStringLiteral(" mm");
}

PrintSettings::PrintSettings(int pageCount_, int currentPageIndex_, const QString& currentSheetTitle_,
                             bool hasWatermarks_)
    : pageCount(std::max(pageCount_, 1)),
      currentPageIndex(std::clamp(currentPageIndex_, 0, std::max(pageCount_ - 1, 0))),
      currentSheetTitle(currentSheetTitle_), hasWatermarks(hasWatermarks_)
{
}

void PrintSettings::preselect(const QList<int>& pageIndices)
{
    // An empty selection leaves the scope as it was.
    if (pageIndices.isEmpty())
        return;
    if (pageIndices.size() == 1 && pageIndices.first() == currentPageIndex) {
        scope = Scope::currentSheet;
    } else if (pageIndices.size() < pageCount) {
        scope = Scope::custom;
        rangeText = PageRangeParser::rangeString(pageIndices);
    }
}

bool PrintSettings::rangeIsUnderstood() const
{
    return scope != Scope::custom || PageRangeParser::parse(rangeText, pageCount).has_value();
}

QList<int> PrintSettings::sheetIndices() const
{
    if (scope == Scope::currentSheet)
        return {currentPageIndex};
    if (scope == Scope::custom) {
        // A range that does not parse falls through to the list of all sheets below.
        if (const std::optional<QList<int>> parsed = PageRangeParser::parse(rangeText, pageCount))
            return *parsed;
    }
    QList<int> all;
    all.reserve(pageCount);
    for (int index = 0; index < pageCount; ++index)
        all.append(index);
    return all;
}

std::optional<PrintLayout::Placement> PrintSettings::firstPlacement(const std::optional<QRectF>& printable) const
{
    const QList<int> sheets = sheetIndices();
    // An unset sheetSize lookup counts as unknown, just like a sheet with no size.
    if (sheets.isEmpty() || !printable || !sheetSize)
        return std::nullopt;
    const std::optional<QSizeF> size = sheetSize(sheets.first());
    if (!size)
        return std::nullopt;
    return PrintLayout::place(*size, *printable, scaling, autoRotates);
}

QString PrintSettings::summaryText(const std::optional<QRectF>& printable) const
{
    const QList<int> sheets = sheetIndices();
    const QString count =
        sheets.size() == 1 ? QStringLiteral("1 sheet") : QString::number(sheets.size()) + QStringLiteral(" sheets");
    const std::optional<PrintLayout::Placement> placement = firstPlacement(printable);
    if (!placement)
        return count;
    QStringList parts = {count, PrintLayout::percentageLabel(placement->scale)};
    if (placement->isRotated)
        parts.append(QStringLiteral("turned to fit"));
    if (placement->isClipped)
        parts.append(QStringLiteral("cut off by the paper"));
    QString text = parts.join(separator);
    const std::optional<PageCalibration> sheetCalibration =
        calibration ? calibration(sheets.first()) : std::optional<PageCalibration>();
    // The second line appears only with a positive calibration and a positive factor. Dividing the
    // millimetres per point by the factor gives the scale on paper, as
    // PrintLayout::printedScaleLabel does.
    if (sheetCalibration && sheetCalibration->mmPerPoint > 0 && placement->scale > 0) {
        const PageCalibration onPaper{sheetCalibration->mmPerPoint / placement->scale};
        text += QStringLiteral("\nThis sheet is ") + sheetCalibration->scaleLabel() +
                QStringLiteral(" and prints at ") + onPaper.scaleLabel() + QStringLiteral(" on this paper.");
    }
    return text;
}

QList<PrintSettings::SummaryItem> PrintSettings::summaryItems(const std::optional<QRectF>& printable) const
{
    const QList<int> sheets = sheetIndices();
    QString chosen;
    switch (scope) {
    case Scope::allSheets:
        chosen = QStringLiteral("All (%1)").arg(sheets.size());
        break;
    case Scope::currentSheet:
        chosen = currentSheetTitle;
        break;
    case Scope::custom:
        // Shows the fallback instead of a count when the range text does not parse.
        chosen = rangeIsUnderstood() ? QStringLiteral("%1 chosen").arg(sheets.size())
                                     : QStringLiteral("All (range not understood)");
        break;
    }
    QString size = scaling.label();
    // Only fit-to-paper gains the factor it works out to, e.g. "Fit to page (71%)"; the fixed
    // label already names its factor.
    if (scaling.kind == PrintLayout::Scaling::Kind::fitToPaper) {
        if (const std::optional<PrintLayout::Placement> placement = firstPlacement(printable))
            size += QStringLiteral(" (") + PrintLayout::percentageLabel(placement->scale) + u')';
    }
    QList<SummaryItem> items = {
        {QStringLiteral("Sheets"), chosen},
        {QStringLiteral("Markups"), printsMarkups ? QStringLiteral("Printed") : QStringLiteral("Hidden")},
        {QStringLiteral("Size"), size},
    };
    if (hasWatermarks)
        items.append(
            {QStringLiteral("Watermark"), printsWatermarks ? QStringLiteral("Printed") : QStringLiteral("Hidden")});
    return items;
}

QString PrintSettings::rangeWarning() const
{
    return rangeIsUnderstood() ? QString() : QStringLiteral("That range was not understood — printing all sheets.");
}

std::optional<double> PrintSettings::readScalePercent(const QString& text)
{
    // Digits with at most one decimal sign, either "." or ",": no signs, exponents, spaces
    // or words, so that nothing but a plain number changes the scale.
    QString normalized = text;
    // Commas become points before any check, so "62,5" and "62.5" read alike, and a text with one
    // of each counts as two decimal signs.
    normalized.replace(u',', u'.');
    if (normalized.isEmpty() || normalized.count(u'.') > 1 || normalized == QStringLiteral("."))
        return std::nullopt;
    for (const QChar c : normalized) {
        if (c != u'.' && !(c >= u'0' && c <= u'9'))
            return std::nullopt;
    }
    bool ok = false;
    const double value = normalized.toDouble(&ok);
    // Zero is refused rather than clamped. Other values are held in range, so "0.5" reads as 1 and
    // "5000" as 1000.
    if (!ok || !std::isfinite(value) || !(value > 0))
        return std::nullopt;
    return std::clamp(value, 1.0, 1000.0);
}

std::optional<QRectF> PrintSettings::printableRect(const Paper& paper, bool landscape)
{
    QSizeF size = paper.size;
    QMarginsF margins = paper.minimumMargins;
    if (landscape) {
        // The paper turned a quarter turn anticlockwise: its top edge becomes the left one.
        size.transpose();
        margins = QMarginsF(margins.top(), margins.right(), margins.bottom(), margins.left());
    }
    const double width = size.width() - margins.left() - margins.right();
    const double height = size.height() - margins.top() - margins.bottom();
    // The negated tests also refuse NaN; margins that meet or cross leave nothing.
    if (!(width > 0) || !(height > 0))
        return std::nullopt;
    // In y-up space the bottom margin is the rectangle's y.
    return QRectF(margins.left(), margins.bottom(), width, height);
}
