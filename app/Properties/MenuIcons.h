#pragma once

#include "MarkupModel/CornerStyle.h"
#include "MarkupModel/Hatch.h"
#include "MarkupModel/LineEnding.h"
#include "MarkupModel/LinePattern.h"
#include "MarkupModel/Markup.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

// The small pictures beside the choices of the style menus: a sample markup with the style
// in question, drawn by the markup renderer, so that each picture shows exactly what the
// sheet will show. A picture is drawn once per process into a bitmap at twice its size;
// only its alpha counts: the menu shows it as a mask in its text colour. Main thread only.
class MenuIcons
{
public:
    static QIcon lineWeight(double width, const QColor& ink);
    static QIcon linePattern(std::optional<LinePattern> pattern, const QColor& ink);
    static QIcon corner(std::optional<CornerTreatment> treatment, const QColor& ink);
    static QIcon corner(CornerTreatment treatment, double size, const QColor& ink);
    static QIcon ending(LineEndingShape shape, bool atStart, const QColor& ink);
    static QIcon ending(LineEndingShape shape, double size, bool atStart, const QColor& ink);
    static QIcon hatch(std::optional<HatchKind> kind, const QColor& ink);
    static QIcon hatch(HatchKind kind, double spacing, double lineWidth, const QColor& ink);

    // The picture of a sample under a key: drawn on the first request (the sample's own
    // coordinates are the box's, y upwards), looked up afterwards. A null image when the
    // bitmap cannot be made; nothing is kept then.
    static QImage render(const QString& key, const Markup& sample, const QRectF& box);
    // The picture as an icon in an ink (its alpha as the mask), cached per key and ink.
    static QIcon icon(const QString& key, const Markup& sample, const QRectF& box, const QColor& ink);

    // The samples and keys, for the tests.
    static QString keyNumber(double value);
    static Markup sample(MarkupKind kind, const QList<PagePoint>& points, double lineWidth);
    // How many pictures were drawn so far.
    static int renders();
};
