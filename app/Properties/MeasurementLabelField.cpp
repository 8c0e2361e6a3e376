/*
 * Builds the bar's name field, committing even untyped, in 11-point type, 130 wide.
 */
#include "MeasurementLabelField.h"

#include "Widgets/UtilityWindowStyle.h"

MeasurementLabelField::MeasurementLabelField(const QString& help, QWidget* parent)
    : BarTextField(tr("Label"), help, true, parent)
{
    setCommitsUntyped(true);
    setFont(UtilityWindowStyle::font(11));
    setFixedWidth(130);
}
