#pragma once

#include "Output/PrintOptionsTab.h"

#include "Export/PrintSettings.h"

// The machine's printers are not the test's: every printer, a file too, offers A4 alone,
// without margins. PrintOptionsTab::paperLookup() = nullptr gives the printers back.
inline void offerOnlyA4Paper()
{
    PrintOptionsTab::paperLookup() = [](const QString&) {
        return QList<PrintSettings::Paper>{
            {QStringLiteral("A4"), QStringLiteral("A4"), QSizeF(595.28, 841.89), QMarginsF()}};
    };
}
