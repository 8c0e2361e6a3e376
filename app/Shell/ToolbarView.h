#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class CanvasController;
class QIcon;
class DeferredCall;
class QToolButton;

// The bar across the top of a drawing window. It acts on the focused pane's canvas: Open
// and Save go along the menu commands' route, Previous and Next view move the pane's view
// history, Undo and Redo step the drawing's history; the last two buttons open the
// Keyboard shortcuts and Settings windows.
class ToolbarView : public QWidget
{
    Q_OBJECT

public:
    // The program's one accent colour.
    static QColor accent();

    explicit ToolbarView(QWidget* parent = nullptr);

    CanvasController* canvas() const { return m_canvas; }
    void setCanvas(CanvasController* canvas);
    // Whether the window's drawing has unsaved changes: Save is enabled only then.
    void setDocumentEdited(bool edited);

    QToolButton* openButton() const { return m_open; }
    QToolButton* saveButton() const { return m_save; }
    QToolButton* previousViewButton() const { return m_previous; }
    QToolButton* nextViewButton() const { return m_next; }
    QToolButton* undoButton() const { return m_undo; }
    QToolButton* redoButton() const { return m_redo; }
    QToolButton* shortcutsButton() const { return m_shortcuts; }
    QToolButton* settingsButton() const { return m_settings; }

    // Brings the buttons' enabled states and help texts in line now.
    void refresh();

private:
    QToolButton* makeButton(const QString& icon, const QIcon& fallback, const QString& help);
    QToolButton* makeButton(const QString& icon, const QString& glyph, const QString& help);
    void finishButton(QToolButton* button, const QString& help);
    void scheduleRefresh();

    QPointer<CanvasController> m_canvas;
    QList<QMetaObject::Connection> m_canvasConnections;
    bool m_edited = false;
    DeferredCall* m_refresh;
    QToolButton* m_open;
    QToolButton* m_save;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_undo;
    QToolButton* m_redo;
    QToolButton* m_shortcuts;
    QToolButton* m_settings;
};
