#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// The small line symbols of the panels and utility windows, drawn as vector shapes so that
// they look the same on every desktop, icon theme or not.
class PanelSymbols
{
public:
    enum class Symbol {
        magnifyingGlass,
        xmark,
        xmarkCircleFill,
        pin,
        pinFill,
        chevronRight,
        gearshape,
        eye,
        pencilAndRuler,
        booksVertical,
        exclamationmarkTriangleFill,
        dotScope,
        angle,
        plusMagnifyingGlass,
        arrowUpArrowDown,
        rectangle,
        rectangleStack,
        rectangleSplit2x1,
        rectangleSplit1x2,
        chevronDown,
        trayAndArrowDown,
        docOnClipboard,
        keyboard,
        trash,
        paintbrush,
        circle,
        circleFill,
        checkmark,
        textBubble,
        bold,
        italic,
        underline,
        listBullet,
        listNumber,
        textAlignLeft,
        textAlignCenter,
        textAlignRight,
        folder,
        folderBadgePlus,
        tray,
        tag,
        pencil,
        squareAndPencil,
        plus,
        ellipsis,
        ellipsisCircle,
        arrowClockwise,
        arrowTriangleMerge,
        arrowUpLeftAndArrowDownRight,
        exclamationmarkTriangle,
        square,
        squareGrid2x2,
        squareGrid3x3,
    };

    // The symbol known by a name such as "chevron.down" or "rectangle.split.2x1"; absent
    // for a name without a drawing.
    static std::optional<Symbol> named(const QString& name);

    // Draws the symbol centred in the square that fits box. weight scales the strokes
    // (1 regular, about 1.3 semibold).
    static void paint(QPainter& painter, Symbol symbol, const QRectF& box, const QColor& colour, double weight = 1.0);

    // The symbol as an icon of size × size device-independent pixels, sharp at 1× and 2×.
    static QIcon icon(Symbol symbol, int size, const QColor& colour, double weight = 1.0);
};
