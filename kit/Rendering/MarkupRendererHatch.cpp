#include "MarkupRenderer.h"

#include <QPainter>

void MarkupRenderer::drawHatch(QPainter&, const Hatch&, const QColor&, const QRectF&, int) {}
double MarkupRenderer::hatchNoise(qint64, qint64, quint64) { return 0; }
