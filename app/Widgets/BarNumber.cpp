#include "BarNumber.h"

#include "Measurement/DecimalReader.h"

std::optional<double> BarNumber::read(const QString& text)
{
    // The program's decimal reader, less the leading plus it allows: a bar field that takes
    // "+" strips it itself.
    if (text.startsWith(QLatin1Char('+')))
        return std::nullopt;
    return DecimalReader::read(text);
}
