/*
 * Holds the shared hooks that make the typed-entry bar, and finds the bar interface of a panel
 * widget.
 */
#include "PaneTypedEntry.h"

#include <QWidget>

PaneTypedEntry::Hooks& PaneTypedEntry::hooks()
{
    static Hooks theHooks;
    return theHooks;
}

PaneTypedEntry* PaneTypedEntry::of(QWidget* widget)
{
    // The dynamic_cast yields null both for a null widget and for a widget that is not a
    // PaneTypedEntry.
    return dynamic_cast<PaneTypedEntry*>(widget);
}
