// Scanning the detail library: 2,000 detail files, 400 of them with 200 KB snips, each with
// 2 KB of search text. The scan (read, decode, migrate, sort) should take under twice the time
// of reading and parsing the same files with QJsonDocument alone; the ratio is printed.
// A search keystroke over the scanned library should take under 10 ms.
#include "DetailLibrary/DetailLibraryController.h"
#include "DetailLibrary/DetailLibraryStore.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

struct Library
{
    QTemporaryDir dir;
    std::unique_ptr<DetailLibraryStore> store;

    Library()
    {
        store = std::make_unique<DetailLibraryStore>(dir.path());
        QByteArray snip(200 * 1024, Qt::Uninitialized);
        QRandomGenerator random(11);
        random.fillRange(reinterpret_cast<quint32*>(snip.data()), snip.size() / 4);
        const QString text = QStringLiteral("Beam B1 grid 3 steel connection eaves ridge ").repeated(46).left(2048);
        for (int i = 0; i < 2000; ++i) {
            DetailRecord record;
            record.name = QStringLiteral("Detail %1").arg(i);
            record.extractedText = text;
            record.capturedAt = 700000000 + i;
            if (i % 5 == 0) {
                Markup markup;
                markup.kind = MarkupKind::snip;
                markup.points = {PagePoint{-100, -50}, PagePoint{100, 50}};
                markup.snipData = snip;
                record.markups = {markup};
            }
            const QString folder = QDir(dir.path()).filePath(QStringLiteral("Folder %1").arg(i % 20));
            store->add(record, folder);
        }
    }
};

Library& library()
{
    static Library instance;
    return instance;
}

double scanMs = 0;
double parseMs = 0;

void BM_Scan(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(library().store->scan());
}

void BM_ReadAndParseOnly(benchmark::State& state)
{
    for (auto _ : state) {
        QDirIterator it(library().dir.path(), {QStringLiteral("*.ambrelithdetail")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                benchmark::DoNotOptimize(QJsonDocument::fromJson(file.readAll()));
        }
    }
}

// Times one call in milliseconds.
template <typename F> double timed(F&& f, int runs = 3)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

class MemorySettings : public DetailLibrarySettings
{
public:
    QVariant value(const QString& key) const override { return values.value(key); }
    void setValue(const QString& key, const QVariant& value) override { values.insert(key, value); }
    QVariantMap values;
};

// The library's controller with its first rescan landed.
DetailLibraryController& controller()
{
    static MemorySettings settings;
    static DetailLibraryController* instance = [] {
        auto* made = new DetailLibraryController(settings, *library().store);
        while (!made->root())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return made;
    }();
    return *instance;
}

// One keystroke: the query as typed so far against every detail. The words occur in every
// detail's text (the worst case: everything is compared and everything matches), part way
// into it, or nowhere (every text read to its end).
void BM_SearchKeystroke(benchmark::State& state)
{
    static const QStringList queries{QStringLiteral("b"), QStringLiteral("beam gri"), QStringLiteral("ridge  eav"),
                                     QStringLiteral("detail 1999"), QStringLiteral("xyz")};
    const QString& query = queries.at(state.range(0));
    DetailLibraryController& library = controller();
    qsizetype found = 0;
    for (auto _ : state) {
        found = library.details(query).size();
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(QStringLiteral("\"%1\": %2 found").arg(query).arg(found).toStdString());
}

BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    library();
    scanMs = timed([] { benchmark::DoNotOptimize(library().store->scan()); });
    parseMs = timed([] {
        QDirIterator it(library().dir.path(), {QStringLiteral("*.ambrelithdetail")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                benchmark::DoNotOptimize(QJsonDocument::fromJson(file.readAll()));
        }
    });
    std::printf("Scan of 2,000 details: %.1f ms; reading and parsing them with QJsonDocument: %.1f ms; ratio %.2f "
                "(target < 2)\n",
                scanMs, parseMs, scanMs / parseMs);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
