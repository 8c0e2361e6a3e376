#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// "Import tool set…" and "Export tool set…": a tool-set file chosen in a file dialog is added
// to the library as its active set, or the active set is written to one. A failure is
// reported in an alert with its reason; the library stays as it was.
class ToolSetExchange
{
public:
    ToolSetExchange() = delete;

    // Asks for a file: to open (save false) or to save under a proposed name. Empty: the user
    // cancelled. The platform's file dialog unless set (tests answer through it).
    using Chooser = std::function<QString(bool save, const QString& proposedName)>;
    static Chooser& chooser();

    // The panels say what they are for: "Choose a tool set to import", and "Export the
    // “⟨name⟩” tool set" with the active set's name, which the proposed file name also holds.
    static void importToolSet(QWidget* parent);
    static void exportToolSet(QWidget* parent);
    // Whether there is a set to export.
    static bool canExport();
};
