#pragma once

class AmbrelithDocument;

// A scripted run of overlay comparison through the real window, for checking a build
// unattended. With AMBRELITH_OVERLAY_SELFTEST naming a drawing, the program opens it at
// launch and replays a fixed script of wheel, pointer and click events and presses of the
// overlay bar's controls (found by their text, tool tip or accessible name in the pane's
// floating panels), printing one "SELFTEST" line per milestone; it then ends itself:
// exit code 0 at the script's end, 2 when the drawing does not open or its pane is not
// ready. AMBRELITH_OVERLAY_SELFTEST_LAYER may name a second PDF, added as a layer.
// The script checks no results: reaching its end means nothing stopped it on the way.
class OverlaySelfTest
{
public:
    OverlaySelfTest() = delete;

    // Starts the run when the environment asks for it; nothing otherwise.
    static void runIfRequested();

private:
    static void drive(AmbrelithDocument* document);
};
