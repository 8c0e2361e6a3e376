// The markups list over a drawing of 10,000 mixed markups on 100 sheets: a keystroke in the
// filter with the list laid out again, one edited markup shown in the list, and a scroll
// frame of rows and of cards painted.

#include "BenchApplication.h"
#include "ListFrames.h"
#include "MixedMarkups.h"

#include "Panels/MarkupsListDelegate.h"
#include "Panels/MarkupsListModel.h"
#include "Panels/MarkupsListView.h"
#include "Persistence/BlankSheet.h"
#include "Persistence/MarkupCollection.h"


#include <benchmark/benchmark.h>

namespace {

// Builds 100 blank sheets of 1200 x 800 points, writes them to bytes and opens them again, then
// adds 100 mixed markups to each page, for 10,000 in all.
std::shared_ptr<MarkupCollection> bigDrawing()
{
    // The first sheet comes with the document, so inserting pages 1 to 99 gives 100 pages.
    PdfDocument document = *BlankSheet::makeDocument(QSizeF(1200, 800));
    for (int page = 1; page < 100; ++page)
        document.insertPage(page, *BlankSheet::makePage(document, QSizeF(1200, 800)));
    auto collection = std::make_shared<MarkupCollection>(
        PdfDocument::openBytes(document.toBytes(PdfDocument::WriteOptions{}), QStringLiteral("Big.pdf")));
    for (int page = 0; page < 100; ++page)
        for (const Markup& markup : mixedMarkups(100, QRectF(0, 0, 1200, 800), page)) {
            // Each copy gets a fresh id, so the 10,000 markups have distinct ids whatever ids
            // mixedMarkups hands back.
            Markup unique = markup;
            unique.id = QUuid::createUuid();
            collection->add(unique, QStringLiteral("Add"));
        }
    return collection;
}

// Members are built in the order declared: the collection exists before the model takes it, and
// the model before the delegate that keeps its address.
struct ListOverDrawing
{
    std::shared_ptr<MarkupCollection> collection = bigDrawing();
    MarkupsListModel model;
    MarkupsListDelegate delegate{&model};
    MarkupsListView view;

    ListOverDrawing()
    {
        model.setCollection(collection);
        view.setItemDelegate(&delegate);
        view.setModel(&model);
        view.resize(260, 900);
        view.show();
        QCoreApplication::processEvents();
    }
};

// Built on first use and kept for the whole run, so the big drawing is made once and every
// benchmark starts from the state the last one left.
ListOverDrawing& shared()
{
    static ListOverDrawing list;
    return list;
}

void FilterKeystroke(benchmark::State& state)
{
    ListOverDrawing& list = shared();
    timeFilterKeystrokes(state, list.view,
                         {QStringLiteral("a"), QStringLiteral("ar"), QStringLiteral("are"), QString()},
                         [&list](const QString& query) { list.model.setQuery(query); });
}

void OneEditedMarkupShown(benchmark::State& state)
{
    ListOverDrawing& list = shared();
    // Clears any filter left by an earlier benchmark, so all 10,000 markups are listed.
    list.model.setQuery(QString());
    const Markup original = list.collection->all().at(5000);
    Markup edited = original;
    int i = 0;
    for (auto _ : state) {
        // The edit of the collection is not timed; each pass reads the stored markup again, since
        // the previous pass changed its label.
        state.PauseTiming();
        const Markup from = *list.collection->markup(original.id);
        edited.label = QStringLiteral("Name %1").arg(i++);
        list.collection->update(edited, from, QStringLiteral("Label markup"));
        state.ResumeTiming();
        // Only the model's refresh and the repaint of the visible rows are timed.
        list.model.refresh();
        list.view.viewport()->repaint();
    }
}

void ScrollFrame(benchmark::State& state, bool cards)
{
    ListOverDrawing& list = shared();
    list.model.setQuery(QString());
    list.view.setShowsCards(cards);
    // Lays the list out again for the new row kind before the frames are timed, so no frame pays
    // for that layout.
    list.view.doItemsLayout();
    timeScrollFrames(state, list.view);
    // Back to rows, so that later benchmarks find the view as the constructor left it.
    list.view.setShowsCards(false);
}

void ScrollFrameRows(benchmark::State& state)
{
    ScrollFrame(state, false);
}

void ScrollFrameCards(benchmark::State& state)
{
    ScrollFrame(state, true);
}

} // namespace

BENCHMARK(FilterKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(OneEditedMarkupShown)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollFrameRows)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollFrameCards)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
