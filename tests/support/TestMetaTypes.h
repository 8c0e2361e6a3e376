#pragma once

// Value types that several tests of a folder carry in their data tables. They are declared
// once here: the tests of a folder are compiled together, and a type declared in two of them
// (or used by one before another declares it) would not compile.

#include "MarkupModel/Markup.h"
#include "MarkupModel/PagePoint.h"
#include "MarkupModel/PageRect.h"

#include <QMetaType>
#include <QString>

#include <optional>

Q_DECLARE_METATYPE(Markup)
Q_DECLARE_METATYPE(PagePoint)
Q_DECLARE_METATYPE(PageRect)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)
