#pragma once

#include <QObject>
#include <QPointer>

class DetailFieldsView;
class QWidget;

// The companies, types and tags window, where the detail library's vocabulary is tidied. One
// window for the run: made on the first show(), hidden when closed (Escape closes it too),
// and brought back as it was left. Always dark.
class DetailFieldsWindow : public QObject
{
    Q_OBJECT

public:
    static DetailFieldsWindow& shared();

    // Opens the window, or brings it to the front.
    void show();

    // The window once it was shown.
    QWidget* window() const { return m_window; }
    DetailFieldsView* view() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DetailFieldsWindow() = default;

    QPointer<QWidget> m_window;
    QPointer<DetailFieldsView> m_view;
};
