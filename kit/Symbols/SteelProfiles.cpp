#include "SteelProfiles.h"

const QList<SteelProfiles::Section>& SteelProfiles::all()
{
    // The section tables are not bundled yet: every designation is unknown.
    static const QList<Section> table;
    return table;
}

std::optional<SteelProfiles::Section> SteelProfiles::section(const QString& designation)
{
    for (const Section& s : all()) {
        if (s.designation == designation)
            return s;
    }
    return std::nullopt;
}

std::optional<SteelProfiles::Drawing> SteelProfiles::drawing(const QString& designation)
{
    // The outlines come with the section tables.
    if (!section(designation))
        return std::nullopt;
    return std::nullopt;
}
