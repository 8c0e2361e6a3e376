// The overlay composite on screen: the densest shared sheet (a schematic of about 300,000
// segments) as the base, the A1 elevations laid over it, fitted into a 1600 x 1000 pixel
// pane, against rendering the schematic alone the same way. Target: a ratio of at most 2.2.

#include "BenchRatio.h"

#include "OverlayEngine/OverlayCompositor.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QString kBase = QStringLiteral(AMBRELITH_TESTDATA "/drawings/schematic_A10-MICRO_RevB_A2_notext_dense.pdf");
const QString kLayer = QStringLiteral(AMBRELITH_TESTDATA "/drawings/interior-elevations_A201_A1.pdf");
const QSizeF kPane(1600, 1000);

double fitScale(const PdfPage& page)
{
    const QSizeF size = page.displaySize();
    return std::min(kPane.width() / size.width(), kPane.height() / size.height());
}

void Composite(benchmark::State& state)
{
    const PdfDocument base = PdfDocument::open(kBase);
    const PdfDocument other = PdfDocument::open(kLayer);
    const PdfPage basePage = base.page(0);
    const double scale = fitScale(basePage);
    const QList<OverlayCompositor::Layer> layers = {
        {basePage, OverlayCompositor::baseColor, 1, QTransform()},
        {other.page(0), OverlayCompositor::layerColors[0], 1, QTransform()},
    };
    const QSizeF shown = basePage.displaySize() * scale;
    for (auto _ : state) {
        QImage image(int(std::ceil(shown.width())), int(std::ceil(shown.height())),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setTransform(basePage.userToDisplay() * QTransform::fromScale(scale, scale));
        OverlayCompositor::drawComposite(layers, basePage.mediaBox(), painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void DenserSheetAlone(benchmark::State& state)
{
    const PdfDocument base = PdfDocument::open(kBase);
    const PdfPage page = base.page(0);
    const double scale = fitScale(page);
    for (auto _ : state) {
        QImage image = page.render(scale);
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(Composite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(DenserSheetAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    return runWithRatios(argc, argv, {{"Composite", "DenserSheetAlone"}});
}
