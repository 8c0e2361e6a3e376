/*
 * Gives each order of the markups list the name its sort menu shows.
 */
#include "MarkupListSort.h"

QString displayName(MarkupListSort sort)
{
    switch (sort) {
    case MarkupListSort::sheet:
        return QStringLiteral("Sheet");
    case MarkupListSort::type:
        return QStringLiteral("Type");
    case MarkupListSort::text:
        return QStringLiteral("Text");
    }
    return QString();
}
