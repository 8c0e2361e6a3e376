#include "MeasurementValueField.h"

#include "Widgets/UtilityWindowStyle.h"

#include <charconv>
#include <cmath>

MeasurementValueField::MeasurementValueField(const QString& unit, const QString& help, bool commitsOnFocusLoss,
                                             QWidget* parent)
    : BarTextField(unit, help, commitsOnFocusLoss, parent)
{
    setFont(UtilityWindowStyle::monospaceFont(11));
    setFixedWidth(72);
}

std::optional<double> MeasurementValueField::readNumber(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    // from_chars takes no plus sign; the C syntax does.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && (*first == '-' || *first == '+'))
            return std::nullopt;
    }
    if (first == last)
        return std::nullopt;
    double value = 0;
    const std::from_chars_result result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}
