#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>

class AmbrelithDocument;
class QTabWidget;

// A window of drawings shown as tabs, with the tab bar always shown, even for one tab. A
// drawing that opens joins the frontmost drawing window; the window fills the screen's
// available area when it is made. Each window has the main menu. Closing the window
// closes its drawings one after the other, asking about unsaved changes; when its last tab
// has gone the window goes too.
class DrawingWindow : public QMainWindow
{
    Q_OBJECT

public:
    DrawingWindow();
    ~DrawingWindow() override;

    // The drawing windows, most recently active first.
    static QList<DrawingWindow*> all();
    static DrawingWindow* frontmost();
    // The window holding the drawing's tab, or null.
    static DrawingWindow* windowOf(const AmbrelithDocument* document);
    // Puts the drawing's tab into the frontmost drawing window (a new one when none is
    // open) unless it has a window already, selects it, and brings the window forward.
    static void present(AmbrelithDocument* document);
    // Takes the drawing's tab away; the window goes once it has no tab left.
    static void remove(AmbrelithDocument* document);
    // Deletes every drawing window without asking, when the program ends.
    static void discardAll();

    QTabWidget* tabs() const { return m_tabs; }
    QList<AmbrelithDocument*> documents() const;
    AmbrelithDocument* documentAt(int index) const;
    AmbrelithDocument* currentDocument() const;
    int indexOf(const AmbrelithDocument* document) const;

    void addDocument(AmbrelithDocument* document);
    // Closes the drawing of a tab through its own close path.
    void closeTab(int index);
    // Moves a tab into a new window of its own.
    DrawingWindow* moveTabToNewWindow(int index);
    // Sizes the window so that its frame fills the screen's available area.
    void fitToScreen();

public slots:
    // Menu commands.
    void performClose();
    void performMiniaturize();
    // Maximizes the window, or brings a maximized one back to its size.
    void toggleMaximized();
    void toggleFullScreen();
    void toggleTabBar();
    void selectNextTab();
    void selectPreviousTab();
    void moveTabToNewWindow();
    void mergeAllWindows();

public:
    Q_INVOKABLE bool validateUserInterfaceItem(QAction* item);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshTitles();
    void closeWhenEmpty();
    void closeDocumentsInTurn();

    QTabWidget* m_tabs;
    bool m_closingDocuments = false;
    bool m_shownOnce = false;
};
