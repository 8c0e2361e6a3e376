/*
 * Builds the typed-number field: the unit goes to the base field, with monospaced 11-point type
 * and a width of 72.
 */
#include "MeasurementValueField.h"

#include "Widgets/UtilityWindowStyle.h"

MeasurementValueField::MeasurementValueField(const QString& unit, const QString& help, bool commitsOnFocusLoss,
                                             QWidget* parent)
    : BarTextField(unit, help, commitsOnFocusLoss, parent)
{
    setFont(UtilityWindowStyle::monospaceFont(11));
    setFixedWidth(72);
}
