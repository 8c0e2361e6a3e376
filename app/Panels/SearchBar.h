#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;
class QListView;
class QToolButton;
class SearchResultsModel;
class SearchSession;

// The Find panel's content: the search field, the match count, previous and next, the
// button that opens the list of every match with its sheet, and close; under them, while
// open, that list. A small dark bar that reads and drives one SearchSession. Return in the
// field goes to the current match the first time and to the next one after; Shift+Return
// goes back.
class SearchBar : public QFrame
{
    Q_OBJECT

public:
    // field is the panel's own field, which the bar takes in as its search field (a new one
    // when null).
    SearchBar(SearchSession& session, QLineEdit* field, QWidget* parent = nullptr);

    // Brings the bar in line with the session.
    void sync();

    static constexpr int listWidth = 330;
    static constexpr int listMaxHeight = 480;
    // The list's height for a number of matches.
    static int listHeight(int matches);

    QLineEdit* field() const { return m_field; }
    QLabel* status() const { return m_status; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QToolButton* listButton() const { return m_list; }
    QToolButton* closeButton() const { return m_close; }
    QListView* results() const { return m_results; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SearchSession& m_session;
    QLineEdit* m_field;
    QLabel* m_status;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_list;
    QToolButton* m_close;
    QListView* m_results;
    SearchResultsModel* m_model;
};
