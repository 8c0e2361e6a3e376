#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class MarkupCollection;
class QDialog;
class QWidget;

// A write into a folder (a save of a drawing, an export beside it) that another copy of
// the program holds with its own save (SaveLock). The write waits for it without stopping
// the program: the windows repaint, and the session manager and the accessibility bus get
// their answers.
//
// - With the folder free, the common case, the write runs at once, before run() returns.
// - Otherwise the folder is tried again every 50 ms, so that the write goes on as soon as
//   the other save ends, however it ends (a copy that is killed lets go of its lock).
//   Meanwhile nothing may change the drawing, so that the write writes it as it was when
//   the user asked: the windows that show it and its other dialogs take no keys, no
//   shortcuts, no clicks, no drops and no typed text; the wheel still moves around its
//   sheets, and they repaint.
// - Once it has waited half a second, a message window-modal on the window says what it
//   waits for, with a busy bar and Cancel; it goes by itself when the folder comes.
// - Cancel (or Escape), the drawing closing (the message is tied to it, DrawingDialogs) or
//   endAll() end the wait without writing: cancelled runs in place of write.
// - write runs while the folder is held; the saves it makes share that lock.
// Main thread only.
class FolderSaveWait : public QObject
{
    Q_OBJECT

public:
    using Step = std::function<void()>;

    // Runs write holding folder (MarkupStore::saveFolder of the file written) once no other
    // copy of the program saves there, or cancelled when the wait ends without it. drawing
    // is the one written or exported (may be null: nothing to keep still), window the one
    // its message comes up on.
    static void run(const QString& folder, const MarkupCollection* drawing, QWidget* window, Step write,
                    Step cancelled);
    // Ends every wait as its Cancel does. Quitting asks about the drawings afresh.
    static void endAll();
    // "Waiting for another copy of Ambrelith to finish saving in “Plans”…"
    static QString messageText(const QString& folder);

    ~FolderSaveWait() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FolderSaveWait(const QString& folder, const MarkupCollection* drawing, QWidget* window, Step write, Step cancelled);

    void attempt();
    void cancel();
    // Stops waiting and blocking; the wait goes once control returns to the event loop.
    void finish();
    void findBlockedWindows();
    bool isSheet(const QWidget* widget) const;

    QString m_folder;
    // The drawing, by its address only: the wait ends when the drawing closes.
    const MarkupCollection* m_drawing;
    QPointer<QWidget> m_window;
    QPointer<QDialog> m_message;
    QList<QPointer<QWidget>> m_blocked;
    QTimer m_retry;
    QTimer m_reveal;
    Step m_write;
    Step m_cancelled;
    bool m_finished = false;
};
