#pragma once

#include <QString>

#include <functional>

class AmbrelithDocument;

// A scripted run of overlay comparison through the real window, for checking a build
// unattended. With AMBRELITH_OVERLAY_SELFTEST naming a drawing, the program opens it at
// launch and, 2 seconds later, replays a fixed script: wheel events, the overlay turned on,
// a sheet of the set added as a red layer through the bar's add menu and swatch, the
// pointer over the bar, three rounds of alignment (Align, four clicks on the sheet, Done),
// and a last sweep. Pointer and wheel events are made as the window system's would be:
// the cursor moves to the point and the event goes to the end of the application's queue,
// addressed to the window, which hands it to whatever lies under the point. The bar's
// controls are found and pressed through the accessibility tree, by title, name or help.
// One "SELFTEST" line is printed per milestone; the run then ends the program itself:
// exit code 0 at the script's end, 2 when the drawing does not open or its pane is not
// ready. AMBRELITH_OVERLAY_SELFTEST_LAYER may name a second PDF, added as a second layer.
//
// The script checks no results: reaching its end means nothing stopped it on the way. It
// never writes the drawing, and the program it runs in leaves the user's files alone
// (keepUserFilesAside). Main thread only.
class OverlaySelfTest
{
public:
    OverlaySelfTest() = delete;

    // Whether the environment asks for a run: AMBRELITH_OVERLAY_SELFTEST is present, with
    // any value. While it is, launch opens nothing of its own, closing the last drawing
    // brings up no Drawings window, and the program takes no part in the hand-over between
    // launches.
    static bool isRequested();
    // Starts the run when the environment asks for it; nothing otherwise. Launch's last step.
    static void runIfRequested();

    // Points the program's settings, data and caches at a temporary folder of the run's own,
    // removed when the program ends: a run starts from the default settings, and the user's
    // settings, recent drawings and last session stay as they were. Called first thing in
    // the program, before anything reads those folders.
    static void keepUserFilesAside();

    // How a test watches a run inside its own process: each printed line as it is printed,
    // and the run's end (its exit code) in place of ending the program. An observer with no
    // ended hands the end back to the program.
    struct Observer
    {
        std::function<void(const QString& line)> said;
        std::function<void(int exitCode)> ended;
    };
    static void setObserver(Observer observer);
    // Drops whatever of the run under way has not run yet (the program goes on).
    static void abandon();

    // The script's time cursor while it is laid out: seconds from then to the next step.
    static double clock;

private:
    static void drive(AmbrelithDocument* document);
};
