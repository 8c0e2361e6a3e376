#pragma once

#include "BarTextField.h"

// The bar's typed-number field: 72 points wide, monospaced caption type, its unit ("mm",
// "thk mm", "deg", …) as the placeholder while it is empty.
class MeasurementValueField : public BarTextField
{
    Q_OBJECT

public:
    MeasurementValueField(const QString& unit, const QString& help, bool commitsOnFocusLoss,
                          QWidget* parent = nullptr);

    void setUnit(const QString& unit) { setPlaceholderText(unit); }
};
