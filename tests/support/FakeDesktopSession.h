#pragma once

#include "Shell/DesktopSession.h"

// Test helper: stands for the session manager. Lets the program ask or not, and keeps what it
// was told.
class FakeDesktopSession : public DesktopSession
{
public:
    explicit FakeDesktopSession(bool interaction = true) : m_interaction(interaction) {}

    bool allowsInteraction() override { return m_interaction; }
    void release() override { released = true; }
    void cancel() override { cancelled = true; }

    bool released = false;
    bool cancelled = false;

private:
    bool m_interaction;
};
