#pragma once

#include "BarTextField.h"

// The bar's name field: "Label" as the placeholder, 130 points wide, caption type. It
// commits on Return and whenever it loses the focus, typed in or not.
class MeasurementLabelField : public BarTextField
{
    Q_OBJECT

public:
    explicit MeasurementLabelField(const QString& help, QWidget* parent = nullptr);
};
