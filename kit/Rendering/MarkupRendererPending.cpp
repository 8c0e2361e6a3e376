// Placeholders for the kind drawers that are being written in their own files
// (MarkupRendererText.cpp, MarkupRendererTables.cpp, MarkupRendererMeasurement.cpp,
// MarkupRendererSymbols.cpp). Each draws nothing. Delete a placeholder when its drawer
// lands, and this file when none is left.
#include "MarkupRenderer.h"

#include <QPainter>

void MarkupRenderer::drawText(QPainter&, const Markup&, const QColor&, int, bool) {}
void MarkupRenderer::drawCalloutLeaders(QPainter&, const Markup&) {}
void MarkupRenderer::drawCalloutNumber(QPainter&, const Markup&, int) {}
void MarkupRenderer::drawCloud(QPainter&, const Markup&, const QColor&, int) {}
void MarkupRenderer::drawTriangle(QPainter&, const Markup&, const QColor&, int) {}
void MarkupRenderer::drawTable(QPainter&, const Markup&, const QColor&, int) {}
void MarkupRenderer::drawMeasurement(QPainter&, const Markup&, int) {}
double MarkupRenderer::alignedLabelAngle(QPointF, int) { return 0; }
void MarkupRenderer::drawSymbol(QPainter&, const Markup&) {}
void MarkupRenderer::drawRebar(QPainter&, const Markup&, int) {}
void MarkupRenderer::drawSteelProfile(QPainter&, const Markup&, int) {}
void MarkupRenderer::drawGroupFrame(QPainter&, const Markup&, int) {}
