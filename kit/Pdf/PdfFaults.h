#pragma once

// A switch for tests of failure paths: makes guarded MuPDF operations of the PDF layer fail
// as MuPDF itself fails (out of memory, a damaged object, a full disk), so that tests can
// show that no failure loses or corrupts a drawing. Off unless a test turns it on.
class PdfFaults
{
public:
    PdfFaults() = delete;

    // The next `operations` guarded operations succeed, the one after them throws a
    // PdfError, and the rest succeed again (a passing failure, such as running out of
    // memory once).
    static void failAfter(int operations);
    static void clear();
    // Whether a failure is still to come.
    static bool armed();

    // For the layer itself: whether the operation about to run must fail. Counts it.
    static bool nextFails();
};
