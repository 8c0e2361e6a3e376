#include "MarkupRenderer.h"

#include <QPainter>

void MarkupRenderer::drawSnip(QPainter&, const Markup&, const PdfPage&, bool) {}
bool MarkupRenderer::drawPdfPage(QPainter&, const PdfPage&) { return false; }
bool MarkupRenderer::drawMaskedSnipComposite(QPainter&, const Markup&, const PdfPage&, const PdfPage&,
                                             const std::optional<QColor>&, const QRectF&, const QTransform&) { return false; }
QTransform MarkupRenderer::snipPlacement(const QRectF&, const QRectF&, qint64, bool) { return {}; }
bool MarkupRenderer::logsSnipCompositing() { return false; }
bool MarkupRenderer::usesMaskedSnipCompositing() { return false; }
