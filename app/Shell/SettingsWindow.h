#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QSlider;
class QStackedWidget;

// The settings window's tabs, stored by name in "settingsTab".
enum class SettingsTab { general, viewing, drawing, library };

// The settings window's content: a tab strip (General, Viewing, Drawing, Library), the
// selected tab's cards of controls, and "Reset to defaults". Every control writes its
// setting on each change and follows the setting when it changes elsewhere; nothing waits
// for an OK button. Controls carry the setting's name as their object name.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsView(QWidget* parent = nullptr);

    static QList<SettingsTab> allTabs();
    static QString toString(SettingsTab tab);
    static QString title(SettingsTab tab);
    // The tab the stored "settingsTab" names; General for anything else.
    static SettingsTab storedTab();

    // The detail library's folder: the stored "detailLibraryFolder" when it is not empty,
    // otherwise "Detail Library" in the program's data folder.
    static QString detailLibraryFolder();

    SettingsTab selectedTab() const;
    QAbstractButton* tabButton(SettingsTab tab) const;
    // The "Snap distance" row, disabled and dimmed while snapping is off.
    QWidget* snapDistanceRow() const { return m_snapDistanceRow; }

    // Shows a free-standing folder panel; the folder chosen becomes the detail library's.
    void chooseDetailFolder();

private:
    QWidget* pane(const QList<QWidget*>& sections);
    QWidget* section(const QString& title, const QList<QWidget*>& rows);
    QWidget* labelled(const QString& label, const QList<QWidget*>& controls);
    QLabel* readout();
    QLabel* caption();
    QCheckBox* checkBox(const QString& text, const QString& key);
    QSlider* slider(const QString& key, int minimum, int maximum);

    QWidget* generalPane();
    QWidget* viewingPane();
    QWidget* drawingPane();
    QWidget* libraryPane();

    // Reads every control's value from the settings.
    void refresh();

    QList<QAbstractButton*> m_tabButtons;
    QStackedWidget* m_panes = nullptr;
    QWidget* m_snapDistanceRow = nullptr;
    QList<QLabel*> m_rowLabels;
    bool m_refreshing = false;
    QList<std::function<void()>> m_updaters;
};

// The single settings window. It is made on first show, centred, and kept for the life of
// the program; closing it only hides it.
class SettingsWindow : public QObject
{
    Q_OBJECT

public:
    static SettingsWindow& shared();
    SettingsWindow();
    ~SettingsWindow() override;

    void show();

    QWidget* window() const { return m_window; }
    SettingsView* view() const { return m_view; }

private:
    QPointer<QWidget> m_window;
    QPointer<SettingsView> m_view;
};
