#pragma once

#include "KeyboardShortcuts.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class FilterField;
class QLabel;
class QScrollArea;

// The content of the Keyboard shortcuts window: a filter field over a grid of cards, one per
// section, or a line saying that nothing matches.
class ShortcutsView : public QWidget
{
    Q_OBJECT

public:
    explicit ShortcutsView(const QList<KeyboardShortcuts::Section>& sections, QWidget* parent = nullptr);

    const QList<KeyboardShortcuts::Section>& sections() const { return m_sections; }

    QString query() const;
    void setQuery(const QString& query);
    FilterField* filterField() const { return m_filter; }

    // The sections shown for the current filter.
    QList<KeyboardShortcuts::Section> shownSections() const { return m_shown; }
    // The text shown when no section matches; empty while cards are shown.
    QString noMatchText() const;

private:
    void rebuild();

    QList<KeyboardShortcuts::Section> m_sections;
    QList<KeyboardShortcuts::Section> m_shown;
    FilterField* m_filter;
    QScrollArea* m_scroll;
    QWidget* m_grid;
    QLabel* m_noMatch;
};

// The single Keyboard shortcuts window. It is made on first show and kept when closed, so
// showing it again brings back the same window with its filter text.
class ShortcutsWindow : public QObject
{
    Q_OBJECT

public:
    static ShortcutsWindow& shared();
    ShortcutsWindow();
    ~ShortcutsWindow() override;

    void show();

    QWidget* window() const { return m_window; }
    ShortcutsView* view() const { return m_view; }

private:
    QPointer<QWidget> m_window;
    QPointer<ShortcutsView> m_view;
};
