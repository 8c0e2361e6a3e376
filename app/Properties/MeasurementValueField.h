#pragma once

#include "BarTextField.h"

#include <optional>

// The bar's typed-number field: 72 points wide, monospaced caption type, its unit ("mm",
// "thk mm", "deg", …) as the placeholder while it is empty.
class MeasurementValueField : public BarTextField
{
    Q_OBJECT

public:
    MeasurementValueField(const QString& unit, const QString& help, bool commitsOnFocusLoss,
                          QWidget* parent = nullptr);

    void setUnit(const QString& unit) { setPlaceholderText(unit); }

    // The whole text as one finite number in the C locale's syntax (optional sign,
    // fraction and exponent); no blanks, no "inf" or "nan".
    // replaced by BarNumber when merged
    static std::optional<double> readNumber(const QString& text);
};
