#include "SavedTool.h"

#include <QRectF>

PageRect SavedTool::combinedBounds(const QList<Markup>& markups)
{
    if (markups.isEmpty())
        return PageRect();
    QRectF united;
    bool first = true;
    for (const Markup& markup : markups) {
        // Degenerate rectangles (a line along an axis, a single point) still count.
        const PageRect b = markup.pageBounds(markup.geometryBounds());
        const QRectF r(b.x, b.y, b.width, b.height);
        if (first) {
            united = r;
            first = false;
            continue;
        }
        const double left = std::min(united.left(), r.left());
        const double top = std::min(united.top(), r.top());
        const double right = std::max(united.right(), r.right());
        const double bottom = std::max(united.bottom(), r.bottom());
        united = QRectF(left, top, right - left, bottom - top);
    }
    return PageRect::fromQRectF(united);
}
