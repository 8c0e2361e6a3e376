#pragma once

#include "Editing/SnipClipboard.h"
#include "Widgets/PullDownMenu.h"

#include <functional>

// The status bar's pull-down of the remembered captures: its face names the newest, and
// choosing an entry hands it to arm.
class SnipMemoryMenu : public PullDownMenu
{
    Q_OBJECT

public:
    using Arm = std::function<void(const SnipEntry& entry)>;

    explicit SnipMemoryMenu(QWidget* parent = nullptr);

    void setEntries(const QList<SnipEntry>& entries, const Arm& arm);
};
