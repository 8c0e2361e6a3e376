#pragma once

#include <QString>

// The watermark bar's session. So far its scope; the draft watermark comes with watermarks.
class WatermarkSession
{
public:
    enum class Scope { all, current, custom };

    WatermarkSession(Scope scope, const QString& customRange) : scope(scope), customRange(customRange) {}

    Scope scope;
    QString customRange;
};
