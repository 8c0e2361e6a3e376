/*
 * Keeps a table of SVG element bodies keyed by symbol name and turns them into complete SVG
 * documents, painted shapes or icons in a chosen colour. svg wraps a body in a 24 × 24 root that
 * sets stroke colour, opacity, width and round caps and joins after replacing the INK placeholder;
 * paint renders that document with QSvgRenderer in the largest square centred in a box; icon
 * paints it into 1× and 2× pixmaps. has, names, svg and paint all read the same table, so a name
 * is drawable exactly when has answers true.
 */
#include "SymbolImages.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <algorithm>

namespace {

// 24 × 24 drawings; "INK" stands for the colour. Strokes are round and 1.6 wide.
const QHash<QString, const char*>& drawings()
{
    // A function-local static, built once on the first call and returned by reference so lookups
    // never copy it. The bodies hold only inner elements: the root added by svg sets fill to none
    // and supplies the stroke, so a shape that must be filled says fill="INK" itself, and any new
    // drawing must use the same 24-unit coordinates.
    static const QHash<QString, const char*> table{
        // Tools.
        {QStringLiteral("cursorarrow"), R"(<path d="M6.5 3.5l11 10-5 .5 3 6.3-2.2 1-3-6.3-3.8 3.5z" fill="INK"/>)"},
        {QStringLiteral("character.textbox"),
         R"(<rect x="3" y="4" width="18" height="16" rx="2"/><path d="M8 16l4-9 4 9M9.5 13h5"/>)"},
        {QStringLiteral("text.bubble"), R"(<path d="M4 5h16v11h-9l-4 4v-4H4z"/><path d="M8 9h8M8 12h5"/>)"},
        {QStringLiteral("scribble.variable"), R"(<path d="M3 17c3-8 5-10 6-8s-2 8 1 8 4-9 6-9 1 7 5 6"/>)"},
        {QStringLiteral("highlighter"), R"(<path d="M15 3.5l5.5 5.5-8.5 8.5H8.5V14z"/><path d="M8.5 14L4 20.5h6"/>)"},
        {QStringLiteral("character.cursor.ibeam"),
         R"(<path d="M3.5 17l3.5-10 3.5 10M4.8 14h4.4"/><path d="M17 4v16M15 4h4M15 20h4"/>)"},
        {QStringLiteral("line.diagonal"), R"(<path d="M5 19L19 5"/>)"},
        {QStringLiteral("arrow.up.right"), R"(<path d="M6 18L18 6M9 6h9v9"/>)"},
        {QStringLiteral("rectangle"), R"(<rect x="3" y="6" width="18" height="12" rx="1.5"/>)"},
        {QStringLiteral("circle"), R"(<circle cx="12" cy="12" r="8"/>)"},
        {QStringLiteral("point.topleft.down.to.point.bottomright.curvepath"),
         R"(<circle cx="5" cy="5" r="2"/><circle cx="19" cy="19" r="2"/><path d="M6.5 6.5l5 5.5-2.5 4.5 8 1.5"/>)"},
        {QStringLiteral("pentagon"), R"(<path d="M12 3.5l8.5 6.2-3.2 10H6.7l-3.2-10z"/>)"},
        {QStringLiteral("triangle"), R"(<path d="M12 4.5l8.5 15h-17z"/>)"},
        {QStringLiteral("cloud"), R"(<path d="M7 18.5a4 4 0 0 1-.6-8 5.5 5.5 0 0 1 10.7-1.4 4.7 4.7 0 0 1 .4 9.4z"/>)"},
        {QStringLiteral("tablecells"),
         R"(<rect x="3" y="5" width="18" height="14" rx="1.5"/><path d="M3 9.7h18M3 14.3h18M9 5v14M15 5v14"/>)"},
        {QStringLiteral("viewfinder"),
         R"(<path d="M4 9V5h4M16 5h4v4M20 15v4h-4M8 19H4v-4"/><circle cx="12" cy="12" r="2"/>)"},
        {QStringLiteral("lasso"),
         R"(<ellipse cx="12" cy="9.5" rx="8" ry="5.5"/><path d="M8.5 14.5c-1.5 2-.5 4 1.5 4s2 2 0 3"/>)"},
        {QStringLiteral("ruler"),
         R"(<rect x="2.5" y="8" width="19" height="8" rx="1"/><path d="M6 8v3M9 8v2M12 8v3M15 8v2M18 8v3"/>)"},
        {QStringLiteral("lines.measurement.horizontal"),
         R"(<path d="M3 7v10M21 7v10M3.5 12h17M6.5 9.5L4 12l2.5 2.5M17.5 9.5L20 12l-2.5 2.5"/>)"},
        {QStringLiteral("square.dashed.inset.filled"),
         R"(<rect x="3.5" y="3.5" width="17" height="17" rx="2" stroke-dasharray="3 2.6"/><rect x="8" y="8" width="8" height="8" rx="1" fill="INK"/>)"},
        {QStringLiteral("number.circle"),
         R"(<circle cx="12" cy="12" r="9"/><path d="M10.5 7.5l-1.2 9M14.7 7.5l-1.2 9M8.2 10.5h8.3M7.5 13.5h8.3"/>)"},
        // Commands.
        {QStringLiteral("sidebar.left"),
         R"(<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M9 5v14M5.3 8.5h1.7M5.3 11h1.7"/>)"},
        {QStringLiteral("sidebar.right"),
         R"(<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M15 5v14M17 8.5h1.7M17 11h1.7"/>)"},
        {QStringLiteral("doc.badge.plus"),
         R"(<path d="M12 21H6.5A1.5 1.5 0 0 1 5 19.5v-15A1.5 1.5 0 0 1 6.5 3H13l5 5v4M13 3v5h5"/><path d="M18 15v6M15 18h6"/>)"},
        {QStringLiteral("folder"),
         R"(<path d="M3 6.5V18a1 1 0 0 0 1 1h16a1 1 0 0 0 1-1V9a1 1 0 0 0-1-1h-8.5L9.5 5.5H4a1 1 0 0 0-1 1z"/>)"},
        {QStringLiteral("square.and.arrow.down"),
         R"(<path d="M8 9H5v11h14V9h-3"/><path d="M12 3v11M8.5 10.5L12 14l3.5-3.5"/>)"},
        {QStringLiteral("square.and.arrow.down.on.square"),
         R"(<path d="M10 7H8v10h12V7h-2"/><path d="M14 2.5v9.5M11 9l3 3 3-3"/><path d="M4.5 10v10.5H16"/>)"},
        {QStringLiteral("square.and.arrow.up"),
         R"(<path d="M8 9H5v11h14V9h-3"/><path d="M12 15V3M8.5 6.5L12 3l3.5 3.5"/>)"},
        {QStringLiteral("clock.arrow.circlepath"),
         R"(<path d="M4 12a8 8 0 1 0 2.3-5.7"/><path d="M6 3v3.5h3.5"/><path d="M12 8v4.5l3 2"/>)"},
        {QStringLiteral("books.vertical"),
         R"(<rect x="3" y="4" width="4" height="16" rx=".5"/><rect x="8.5" y="4" width="4" height="16" rx=".5"/><path d="M14 5.2l3.8-1 4 14.6-3.8 1z"/>)"},
        {QStringLiteral("square.2.layers.3d"),
         R"(<path d="M12 4l8 4-8 4-8-4z"/><path d="M4 12l8 4 8-4M4 16l8 4 8-4"/>)"},
        {QStringLiteral("chevron.backward"), R"(<path d="M15 5l-7 7 7 7"/>)"},
        {QStringLiteral("chevron.forward"), R"(<path d="M9 5l7 7-7 7"/>)"},
        {QStringLiteral("arrow.uturn.backward"),
         R"(<path d="M9 14L4 9l5-5"/><path d="M4 9h10a5.5 5.5 0 0 1 0 11h-3"/>)"},
        {QStringLiteral("arrow.uturn.forward"),
         R"(<path d="M15 14l5-5-5-5"/><path d="M20 9H10a5.5 5.5 0 0 0 0 11h3"/>)"},
        {QStringLiteral("keyboard"),
         R"(<rect x="2.5" y="6" width="19" height="12" rx="2"/><path d="M6 10h1M9.5 10h1M13 10h1M16.5 10h1M7 14h10"/>)"},
        {QStringLiteral("gearshape"),
         R"(<circle cx="12" cy="12" r="3"/><circle cx="12" cy="12" r="6.5"/><path d="M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1"/>)"},
        {QStringLiteral("scissors"),
         R"(<circle cx="6" cy="7" r="2.5"/><circle cx="6" cy="17" r="2.5"/><path d="M8.2 8.3L20 17M8.2 15.7L20 7"/>)"},
        {QStringLiteral("doc.on.doc"),
         R"(<rect x="8" y="7" width="11" height="14" rx="1.5"/><path d="M5 16V4.5A1.5 1.5 0 0 1 6.5 3H15"/>)"},
        {QStringLiteral("doc.on.clipboard"),
         R"(<rect x="5" y="4" width="14" height="17" rx="1.5"/><rect x="9" y="2.5" width="6" height="3" rx="1"/><path d="M9 11h6M9 14.5h6"/>)"},
        {QStringLiteral("link.badge.plus"),
         R"(<path d="M9 12.5a3.2 3.2 0 0 0 4.5 0l2.8-2.8a3.2 3.2 0 0 0-4.5-4.5l-.9.9"/><path d="M11.5 9.5a3.2 3.2 0 0 0-4.5 0l-2.8 2.8a3.2 3.2 0 0 0 4.5 4.5l.9-.9"/><path d="M18.5 14.5v7M15 18h7"/>)"},
        {QStringLiteral("paintbrush"),
         R"(<path d="M19.5 4.5l-7 7"/><path d="M11 10.5l2.5 2.5"/><path d="M11.8 11.8c-1.9-1.9-5-1.2-5.6 1.6-.4 2-1.2 3.6-2.7 4.6 3.4 1.3 7.2.8 8.6-1.5 1-1.5.9-3.5-.3-4.7z" fill="INK"/>)"},
        // Side panels and the markups list.
        {QStringLiteral("pencil.tip.crop.circle"),
         R"(<circle cx="12" cy="12" r="9"/><path d="M9 16l1-3.5 5-5 2.5 2.5-5 5z"/>)"},
        {QStringLiteral("list.bullet.rectangle"),
         R"(<rect x="3" y="4.5" width="18" height="15" rx="2"/><path d="M10 9h7.5M10 12h7.5M10 15h7.5"/><circle cx="7" cy="9" r=".8" fill="INK"/><circle cx="7" cy="12" r=".8" fill="INK"/><circle cx="7" cy="15" r=".8" fill="INK"/>)"},
        {QStringLiteral("list.bullet"),
         R"(<path d="M9 6.5h11M9 12h11M9 17.5h11"/><circle cx="4.5" cy="6.5" r="1.1" fill="INK"/><circle cx="4.5" cy="12" r="1.1" fill="INK"/><circle cx="4.5" cy="17.5" r="1.1" fill="INK"/>)"},
        {QStringLiteral("square.grid.2x2"),
         R"(<rect x="4" y="4" width="7" height="7" rx="1.2"/><rect x="13" y="4" width="7" height="7" rx="1.2"/><rect x="4" y="13" width="7" height="7" rx="1.2"/><rect x="13" y="13" width="7" height="7" rx="1.2"/>)"},
        {QStringLiteral("plus.square.on.square"),
         R"(<rect x="8" y="8" width="13" height="13" rx="2"/><path d="M5 16H4.5A1.5 1.5 0 0 1 3 14.5v-10A1.5 1.5 0 0 1 4.5 3h10A1.5 1.5 0 0 1 16 4.5V5M14.5 11.5v6M11.5 14.5h6"/>)"},
        {QStringLiteral("arrow.right.square"),
         R"(<rect x="3.5" y="3.5" width="17" height="17" rx="2.5"/><path d="M7.5 12h9M13 8.5l3.5 3.5-3.5 3.5"/>)"},
        {QStringLiteral("doc.on.doc.fill"),
         R"(<rect x="8" y="7" width="11" height="14" rx="1.5" fill="INK"/><path d="M5 16V4.5A1.5 1.5 0 0 1 6.5 3H15"/>)"},
        {QStringLiteral("trash"),
         R"(<path d="M4 6.5h16M9.5 6.5V4.5h5v2M6.5 6.5l1 13.5h9l1-13.5M10.3 10v6.5M13.7 10v6.5"/>)"},
        {QStringLiteral("line.3.horizontal.decrease"), R"(<path d="M4 7h16M7 12h10M10 17h4"/>)"},
        {QStringLiteral("scope"),
         R"(<circle cx="12" cy="12" r="7.5"/><circle cx="12" cy="12" r="2"/><path d="M12 2.5v4M12 17.5v4M2.5 12h4M17.5 12h4"/>)"},
        {QStringLiteral("pencil"), R"(<path d="M5 19l1.2-4.5L16 4.7a2 2 0 0 1 2.8 2.8L9 17.3zM14.5 6.2l3.3 3.3"/>)"},
        {QStringLiteral("square.3.layers.3d"),
         R"(<path d="M12 4l8 4-8 4-8-4z"/><path d="M4 12l8 4 8-4M4 16l8 4 8-4"/>)"},
        {QStringLiteral("ellipsis"),
         R"(<circle cx="5.5" cy="12" r="1.6" fill="INK"/><circle cx="12" cy="12" r="1.6" fill="INK"/><circle cx="18.5" cy="12" r="1.6" fill="INK"/>)"},
        {QStringLiteral("ellipsis.circle"),
         R"(<circle cx="12" cy="12" r="9"/><circle cx="8" cy="12" r=".9" fill="INK"/><circle cx="12" cy="12" r=".9" fill="INK"/><circle cx="16" cy="12" r=".9" fill="INK"/>)"},
        {QStringLiteral("rotate.right"), R"(<rect x="4" y="10" width="10" height="10" rx="1"/><path d="M9 6h5a5 5 0 0 1 5 5v2M16.5 10.5l2.5 2.5 2.5-2.5"/>)"},
        {QStringLiteral("rotate.left"), R"(<rect x="10" y="10" width="10" height="10" rx="1"/><path d="M15 6h-5a5 5 0 0 0-5 5v2M7.5 10.5L5 13l-2.5-2.5"/>)"},
        {QStringLiteral("seal"), R"(<path d="M12 3l2.2 1.6 2.7-.2.9 2.6 2.2 1.6-.9 2.6.9 2.6-2.2 1.6-.9 2.6-2.7-.2L12 21l-2.2-1.6-2.7.2-.9-2.6-2.2-1.6.9-2.6-.9-2.6 2.2-1.6.9-2.6 2.7.2z"/>)"},
        {QStringLiteral("printer"), R"(<path d="M7 9V4h10v5M7 17H4v-8h16v8h-3"/><rect x="7" y="14" width="10" height="6"/>)"},
        {QStringLiteral("plus.rectangle.on.rectangle"), R"(<rect x="7" y="3" width="14" height="12" rx="1.5"/><path d="M4 7v12a1.5 1.5 0 0 0 1.5 1.5H17M14 6v6M11 9h6"/>)"},
        {QStringLiteral("rectangle.portrait.and.arrow.right"), R"(<path d="M14 8V4.5A1.5 1.5 0 0 0 12.5 3h-7A1.5 1.5 0 0 0 4 4.5v15A1.5 1.5 0 0 0 5.5 21h7a1.5 1.5 0 0 0 1.5-1.5V16M9 12h12M18 9l3 3-3 3"/>)"},
    };
    // The same table is returned on every call.
    return table;
}

} // namespace

bool SymbolImages::has(const QString& name)
{
    // An exact, case-sensitive key match; the same test svg uses to find a drawing.
    return drawings().contains(name);
}

QStringList SymbolImages::names()
{
    // QHash keys come in no fixed order, so they are sorted to give callers a stable list.
    QStringList all = drawings().keys();
    all.sort();
    return all;
}

QByteArray SymbolImages::svg(const QString& name, const QColor& ink)
{
    // An unknown name yields an empty array, which paint treats as nothing to draw.
    const auto found = drawings().constFind(name);
    if (found == drawings().constEnd())
        return {};
    // HexRgb drops the alpha, giving a colour such as "#c7c7c7"; the alpha goes separately into
    // stroke-opacity with three decimals, so 0.55 becomes "0.550".
    const QByteArray colour = ink.name(QColor::HexRgb).toLatin1();
    QByteArray body(*found);
    // Replaces every INK in a copy, leaving the table's text untouched for the next call.
    body.replace("INK", colour);
    // The stroke width of 1.6 is in the 24-unit view box, so at the 17-pixel side a SymbolButton
    // uses it draws about 1.13 pixels wide (1.6 × 17 / 24).
    return QByteArrayLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke=")") +
           colour + QByteArrayLiteral(R"(" stroke-opacity=")") + QByteArray::number(ink.alphaF(), 'f', 3) +
           QByteArrayLiteral(R"(" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round">)") + body +
           QByteArrayLiteral("</svg>");
}

void SymbolImages::paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& ink)
{
    const QByteArray text = svg(name, ink);
    // Unknown names draw nothing and leave the painter as it was.
    if (text.isEmpty())
        return;
    // The document is parsed afresh on every paint; nothing is cached.
    QSvgRenderer renderer(text);
    // The symbol keeps its square shape: a 20 × 16 box gives side 16, centred so it spans x from 2
    // to 18.
    const double side = std::min(box.width(), box.height());
    // The renderer scales the 24 × 24 view box to fill that square.
    renderer.render(&painter, QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side));
}

QIcon SymbolImages::icon(const QString& name, int size, const QColor& ink, const QColor& disabledInk)
{
    QIcon icon;
    // Each call adds one mode's pixmaps to the same icon, drawn in the given colour.
    const auto add = [&](const QColor& colour, QIcon::Mode mode) {
        // One pixmap per scale: a size of 14 gives 14- and 28-pixel-square images.
        for (const int scale : {1, 2}) {
            QPixmap pixmap(size * scale, size * scale);
            // Cleared to transparent so only the strokes and fills show.
            pixmap.fill(Qt::transparent);
            {
                QPainter painter(&pixmap);
                painter.setRenderHint(QPainter::Antialiasing);
                paint(painter, name, QRectF(0, 0, size * scale, size * scale), colour);
            }
            // With ratio 2 the 28-pixel image counts as 14 device-independent pixels, so QIcon
            // picks it on 2× screens and stays sharp there.
            pixmap.setDevicePixelRatio(scale);
            icon.addPixmap(pixmap, mode);
        }
    };
    add(ink, QIcon::Normal);
    // Without a valid disabled colour only Normal pixmaps are added and QIcon derives the disabled
    // look itself.
    if (disabledInk.isValid())
        add(disabledInk, QIcon::Disabled);
    return icon;
}
