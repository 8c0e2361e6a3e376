#include "SheetSidebar.h"

#include "Foundation/AppSettings.h"
#include "SheetSidebarModel.h"
#include "SheetView/ViewerStatus.h"
#include "SidebarResizeHandle.h"
#include "Widgets/PaneContainerView.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QListWidget>
#include <QVBoxLayout>

SheetSidebar::SheetSidebar(QWidget* parent) : QWidget(parent)
{
    UtilityWindowStyle::applyDark(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, SidebarResizeHandle::kGripWidth, 6);
    m_list = new QListWidget(this);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFont(UtilityWindowStyle::monospaceFont(11));
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setFocusPolicy(Qt::NoFocus);
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Base, UtilityWindowStyle::grey(0.18));
    palette.setColor(QPalette::Highlight, PaneContainerView::accentColor());
    m_list->setPalette(palette);
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { activate(item->data(Qt::UserRole).toInt()); });

    new SidebarResizeHandle(this, widthKey, kDefaultWidth, +1, kMinimumWidth, kMaximumWidth);
    applyWidth();
    connect(&AppSettings::instance(), &AppSettings::changed, this, [this](const QString& key) {
        if (key == widthKey)
            applyWidth();
    });
}

void SheetSidebar::applyWidth()
{
    setFixedWidth(qRound(SidebarResizeHandle::storedWidth(widthKey, kDefaultWidth)));
}

void SheetSidebar::setModel(SheetSidebarModel* model)
{
    if (model == m_model)
        return;
    disconnect(m_modelConnection);
    m_model = model;
    if (model)
        m_modelConnection = connect(model, &SheetSidebarModel::changed, this, &SheetSidebar::rebuild);
    rebuild();
}

void SheetSidebar::setStatus(ViewerStatus* status)
{
    if (status == m_status)
        return;
    disconnect(m_statusConnection);
    m_status = status;
    if (status)
        m_statusConnection = connect(status, &ViewerStatus::changed, this, &SheetSidebar::markCurrent);
    markCurrent();
}

void SheetSidebar::activate(int pageIndex)
{
    if (m_jump)
        m_jump(pageIndex);
}

void SheetSidebar::rebuild()
{
    m_list->clear();
    if (!m_model)
        return;
    for (const SheetInfo& sheet : m_model->sheets()) {
        auto* item = new QListWidgetItem(SheetSidebarModel::name(sheet), m_list);
        item->setData(Qt::UserRole, sheet.pageIndex);
        item->setToolTip(SheetSidebarModel::name(sheet));
    }
    markCurrent();
}

void SheetSidebar::markCurrent()
{
    const int current = m_status ? m_status->sheetNumber() - 1 : -1;
    // The sheet shown is named at once, ahead of the labels still being read.
    if (m_model && current >= 0)
        m_model->label(current);
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        const bool isCurrent = item->data(Qt::UserRole).toInt() == current;
        QFont font = item->font();
        font.setBold(isCurrent);
        item->setFont(font);
        item->setForeground(isCurrent ? QColor(Qt::white) : UtilityWindowStyle::grey(0.78));
        item->setSelected(isCurrent);
        if (isCurrent)
            m_list->scrollToItem(item);
    }
}
