#pragma once

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <optional>

// The catalogue of steel and timber sections, by designation.
class SteelProfiles
{
public:
    // One section: its designation as stored in a markup ("310UB40.4") and the name shown.
    struct Section
    {
        QString designation;
        QString displayName;

        bool operator==(const Section&) const = default;
    };

    // A section's outline in millimetres, centred on the origin, y up, and its bounds.
    struct Drawing
    {
        QPainterPath path;
        QRectF inkBox;
    };

    // Every section, in catalogue order.
    static const QList<Section>& all();
    // The section whose designation equals the text exactly; nothing when there is none.
    static std::optional<Section> section(const QString& designation);
    // The outline of the section designation; nothing when the catalogue has none.
    static std::optional<Drawing> drawing(const QString& designation);
};
