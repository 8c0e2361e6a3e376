/*
 * Reads and writes the page labels kept in the catalog's /PageLabels number tree. label() gathers
 * the tree's ranges through collect(), finds the last range starting at or before the page, and
 * formats the page's number in it with formatNumber(), which relies on roman() and letters() for
 * the non-decimal styles. write() builds a flat tree with one /Nums array. Each labelled page gets
 * a prefix-only range, and a decimal range starts wherever an unlabelled page follows a labelled
 * one.
 */
#include "PdfPageLabels.h"

#include <algorithm>
#include <map>

namespace {

// Collects the (first page index → range dictionary) entries of the number tree,
// with a depth limit so that a looping tree cannot hang us.
void collect(const PdfDocument& doc, const PdfObject& node, std::map<long long, PdfObject>& ranges, int depth)
{
    if (depth > 32 || !node.isDict())
        return;
    const PdfObject nums = node.get("Nums");
    // Nums holds key/value pairs. A trailing key without a value is skipped, and so is a pair
    // whose key is not a number or whose value is not a dictionary. When a start index appears
    // twice, the entry read last wins.
    for (int i = 0; i + 1 < nums.size(); i += 2) {
        const auto key = nums.at(i).toNumber();
        const PdfObject value = doc.resolve(nums.at(i + 1));
        if (key && value.isDict())
            ranges[static_cast<long long>(*key)] = value;
    }
    const PdfObject kids = node.get("Kids");
    for (int i = 0; i < kids.size(); ++i)
        collect(doc, doc.resolve(kids.at(i)), ranges, depth + 1);
}

QString roman(long long n)
{
    // Numbers outside 1 to 100000 are shown in decimal. Above 1000 the letter m simply repeats.
    // For example, 1994 takes m, cm, xc and iv, giving mcmxciv.
    if (n <= 0 || n > 100000)
        return QString::number(n);
    static const std::pair<int, const char*> table[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                                        {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                                        {5, "v"},    {4, "iv"},   {1, "i"}};
    QString out;
    for (const auto& [value, text] : table)
        while (n >= value) {
            out += QLatin1String(text);
            n -= value;
        }
    return out;
}

QString letters(long long n)
{
    // 1 → a, 26 → z, 27 → aa, 53 → aaa: the letter repeated, as PDF readers show them.
    if (n <= 0 || n > 26 * 1000)
        return QString::number(n);
    const int repeat = int((n - 1) / 26) + 1;
    const QChar letter = QChar('a' + int((n - 1) % 26));
    return QString(repeat, letter);
}

} // namespace

QString PdfPageLabels::formatNumber(char style, long long number)
{
    switch (style) {
    case 'D': return QString::number(number);
    case 'R': return roman(number).toUpper();
    case 'r': return roman(number);
    case 'A': return letters(number).toUpper();
    case 'a': return letters(number);
    default: return QString();
    }
}

std::optional<QString> PdfPageLabels::label(const PdfDocument& document, int index)
{
    if (document.isNull() || index < 0)
        return std::nullopt;
    const PdfObject tree = document.resolve(document.catalog().get("PageLabels"));
    if (!tree.isDict())
        return std::nullopt;
    std::map<long long, PdfObject> ranges;
    collect(document, tree, ranges, 0);
    // upper_bound gives the first range starting after index, and stepping back gives the one that
    // covers it. With ranges at 0 and 4, index 6 lands on end() and steps back to the range at 4.
    // If no range starts at or before index, the page has no label.
    auto it = ranges.upper_bound(index);
    if (it == ranges.begin())
        return std::nullopt;
    --it;
    const PdfObject& range = it->second;
    const QString prefix = range.textString("P").value_or(QString());
    const auto start = range.number("St");
    // A missing start, or one below 1, counts from 1. For example, the range at 4 with start 1 and
    // style r gives index 6 the number 1 + (6 - 4) = 3, shown as iii. Without a one-letter style,
    // the label is the prefix alone.
    const long long first = start && *start >= 1 ? static_cast<long long>(*start) : 1;
    const auto style = range.name("S");
    QString number;
    if (style && style->size() == 1)
        number = formatNumber(style->at(0), first + (index - it->first));
    return prefix + number;
}

void PdfPageLabels::write(const PdfDocument& document, const QList<std::optional<QString>>& labels)
{
    if (document.isNull())
        return;
    PdfObject catalog = document.catalog();
    const int count = document.pageCount();
    const bool anyLabel =
        std::any_of(labels.begin(), labels.end(), [](const auto& label) { return label.has_value(); });
    if (!anyLabel) {
        if (!catalog.get("PageLabels").isNull())
            catalog.remove("PageLabels");
        return;
    }
    PdfObject nums = document.newArray();
    // Example on three pages: labels {"Cover"} give ranges 0 → prefix Cover and 1 → decimal
    // starting at 2, so indices 1 and 2 read 2 and 3. Index 2 adds no range because the one at 1
    // already runs on to it. Entries beyond the page count are never read.
    bool numbering = false; // whether the range before runs on with page numbers
    for (int i = 0; i < count; ++i) {
        const std::optional<QString> label = i < labels.size() ? labels[i] : std::nullopt;
        if (!label && numbering)
            continue;
        PdfObject range = document.newDictionary();
        if (label) {
            // A prefix without a numbering style: the label exactly as it is.
            range.putTextString("P", *label);
        } else {
            range.putName("S", "D");
            range.putInt("St", i + 1);
        }
        nums.appendInt(i);
        nums.append(range);
        numbering = !label;
    }
    PdfObject tree = document.newDictionary();
    tree.put("Nums", nums);
    catalog.put("PageLabels", document.addObject(tree));
}
