#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QListWidget;
class SheetSidebarModel;
class ViewerStatus;

// The column of sheets on the leading side of a drawing window: one row per sheet of the
// focused pane's drawing, the sheet on screen marked; a click shows that sheet in the
// focused pane. Its width is the user setting "sheetSidebarWidth" (default 168), which the
// grip on its trailing edge changes within 110 to 420 points.
class SheetSidebar : public QWidget
{
    Q_OBJECT

public:
    static inline const QString widthKey = QStringLiteral("sheetSidebarWidth");
    static inline const QString showsListKey = QStringLiteral("sheetSidebarShowsList");
    static constexpr double kDefaultWidth = 168;
    static constexpr double kMinimumWidth = 110;
    static constexpr double kMaximumWidth = 420;

    explicit SheetSidebar(QWidget* parent = nullptr);

    // What the sidebar shows: the sheets, the status of the pane whose sheet is marked,
    // and what a click does with a page index.
    void setModel(SheetSidebarModel* model);
    void setStatus(ViewerStatus* status);
    void setJump(std::function<void(int pageIndex)> jump) { m_jump = std::move(jump); }

    SheetSidebarModel* model() const { return m_model; }
    ViewerStatus* status() const { return m_status; }
    QListWidget* list() const { return m_list; }
    // Shows a sheet as a click on its row does.
    void activate(int pageIndex);

private:
    void rebuild();
    void markCurrent();
    void applyWidth();

    QPointer<SheetSidebarModel> m_model;
    QPointer<ViewerStatus> m_status;
    std::function<void(int)> m_jump;
    QListWidget* m_list;
    QMetaObject::Connection m_modelConnection;
    QMetaObject::Connection m_statusConnection;
};
