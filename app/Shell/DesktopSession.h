#pragma once

class QSessionManager;

// The desktop's session manager as the program answers it when the session ends (logout,
// shutdown): whether the user may be asked now, that the asking is over, and that the
// user stopped the session's end. Kept this small so the answers can be tested without a
// session manager, which Qt makes only for the running application.
class DesktopSession
{
public:
    virtual ~DesktopSession() = default;

    // Whether questions may be shown now. May wait for the session manager's turn.
    virtual bool allowsInteraction() = 0;
    // The questions are over: the session manager may go on with other programs.
    virtual void release() = 0;
    // The user wants the session to go on: its end stops.
    virtual void cancel() = 0;
};

// The session manager Qt hands over while the session ends.
class QtDesktopSession final : public DesktopSession
{
public:
    explicit QtDesktopSession(QSessionManager& manager) : m_manager(manager) {}

    bool allowsInteraction() override;
    void release() override;
    void cancel() override;

private:
    QSessionManager& m_manager;
};
