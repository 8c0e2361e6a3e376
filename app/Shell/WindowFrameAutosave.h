#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <optional>

class QWidget;

// Remembers a window's frame across launches under a name, in the program's settings
// (key "windowFrame." followed by the name): the frame saved last is put back when the
// window is made, and every later move or resize is saved again.
class WindowFrameAutosave : public QObject
{
    Q_OBJECT

public:
    // Puts back the frame saved under name when there is one that still lies on a screen,
    // otherwise centres the window on its screen; from then on saves the frame whenever the
    // window moves or is resized. The object belongs to the window.
    static WindowFrameAutosave* install(QWidget* window, const QString& name);

    static QString settingsKey(const QString& name);
    // The frame saved under name (the window's outer geometry without the window manager's
    // decoration), if any.
    static std::optional<QRect> savedFrame(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowFrameAutosave(QWidget* window, const QString& name);
    void save();

    QPointer<QWidget> m_window;
    QString m_name;
};
