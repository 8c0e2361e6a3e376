#pragma once

#include <QByteArray>
#include <QList>

class QAction;
class QObject;
class QWidget;

// How menu commands find who carries them out. A command is a name ("undo", "zoomIn");
// the objects asked, in order, are: the widget with the keyboard focus in the drawing
// window and its parents, the focused pane's drawing view of the window's current drawing,
// the drawing window, the current drawing's document, the application delegate and the
// document controller. The first one that has a slot of that name, taking a QAction* or
// nothing, performs it. It may also offer an invokable
// `bool validateUserInterfaceItem(QAction*)`, which decides whether the command is enabled
// now (and may set the item's check mark); without one the command is enabled.
class ResponderChain
{
public:
    ResponderChain() = delete;

    // The objects asked for a command sent from the given drawing window (the active one
    // when null), in order.
    static QList<QObject*> chain(QWidget* window = nullptr);
    // The first object of the chain that performs the command, or null.
    static QObject* target(const QByteArray& command, QWidget* window = nullptr);
    // Performs the command; false when nobody in the chain carries it.
    static bool send(const QByteArray& command, QAction* sender = nullptr, QWidget* window = nullptr);
    // Whether the command of the item can be performed now.
    static bool validate(const QByteArray& command, QAction* item, QWidget* window = nullptr);

    // Whether the object has a slot or invokable of the command's name.
    static bool responds(const QObject* object, const QByteArray& command);
};
