/*
 * Reads the text typed into a bar field by handing it whole to the shared decimal reader.
 */
#include "BarNumber.h"

#include "Measurement/DecimalReader.h"

std::optional<double> BarNumber::read(const QString& text)
{
    return DecimalReader::read(text);
}
