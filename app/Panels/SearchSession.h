#pragma once

// The pane's text search. So far only its focus flag and its end; the search itself comes
// with text search.
class SearchSession
{
public:
    // True when the search field should take the keyboard.
    bool needsFocus = true;
    // Cancels pending work and drops the highlights.
    void end() { m_ended = true; }
    bool hasEnded() const { return m_ended; }

private:
    bool m_ended = false;
};
