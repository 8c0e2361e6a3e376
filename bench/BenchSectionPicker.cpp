// The section picker on the densest shared sheet with 1,000 markups on it, calibrated 1:50:
// a keystroke in the filter over the equal angles (46 sections) with the bar laid out again
// (target under 8 ms), the pointer moving from row to row with the property grid following
// (under 4 ms), and the pointer moving over the sheet with a section armed (under 1 ms).
#include "BenchApplication.h"
#include "BenchRatio.h"
#include "DenseSheetPane.h"

#include "Sections/ProfilePickerBar.h"
#include "Sections/ProfilePickerSession.h"
#include "Widgets/ChromePanel.h"

#include "Measurement/PageMetadata.h"

#include <QListView>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void calibrate(DenseSheetPane& pane)
{
    PageMetadata metadata;
    metadata.calibrations = {PageCalibration{50 * 25.4 / 72}};
    pane.collection->setMetadata(metadata, 0, QStringLiteral("Calibrate page"));
}

ProfilePickerBar* openBar(DenseSheetPane& pane, SteelProfiles::Family family)
{
    pane.canvas->beginProfilePicker(family);
    QCoreApplication::processEvents();
    ChromePanel* panel = pane.overlay->sessionPanel(pane.canvas->session<ProfilePickerSession>());
    return panel ? qobject_cast<ProfilePickerBar*>(panel->content()) : nullptr;
}

void BM_FilterKeystroke(benchmark::State& state)
{
    DenseSheetPane pane;
    calibrate(pane);
    openBar(pane, SteelProfiles::Family::equalAngle);
    ProfilePickerSession* session = pane.canvas->session<ProfilePickerSession>();
    // Typing "1", "15", then clearing: the list narrows and grows back.
    const QStringList filters{QStringLiteral("1"), QStringLiteral("15"), QStringLiteral("150"), QString()};
    std::size_t next = 0;
    for (auto _ : state) {
        session->setFilter(filters[int(next)]);
        next = (next + 1) % std::size_t(filters.size());
    }
    state.counters["sections"] = double(SteelProfiles::sections(SteelProfiles::Family::equalAngle).size());
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);

void BM_HoverChange(benchmark::State& state)
{
    DenseSheetPane pane;
    calibrate(pane);
    openBar(pane, SteelProfiles::Family::universalBeam);
    ProfilePickerSession* session = pane.canvas->session<ProfilePickerSession>();
    const QList<SteelProfiles::Section> sections = session->sections();
    std::size_t next = 0;
    for (auto _ : state) {
        session->setHovered(sections[int(next)].designation);
        next = (next + 1) % std::size_t(sections.size());
    }
}
BENCHMARK(BM_HoverChange)->Unit(benchmark::kMicrosecond);

void BM_ArmedSectionPointerMoves(benchmark::State& state)
{
    DenseSheetPane pane;
    calibrate(pane);
    pane.canvas->armProfileStamp(QStringLiteral("310UB40.4"));
    const std::vector<QPointF> path = pane.path();
    PointerEvent move;
    move.clickCount = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        pane.canvas->mouseMoved(path[next], move);
        next = (next + 1) % path.size();
    }
    state.counters["armed"] = pane.canvas->armedStamp() ? 1 : 0;
}
BENCHMARK(BM_ArmedSectionPointerMoves)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    return runWithRatios(argc, argv, {});
}
