/*
 * Builds the controls shown under the export panel's name field: two buttons acting as one scope
 * choice, and a flatten checkbox with an explanation label. A user click or toggle updates the
 * cached scope or flatten flag, swaps the explanation text when flattening changes, and then calls
 * onChange if it is set. The view is created without a parent and is deleted here only if nothing
 * has taken it as a child.
 */
#include "ExportPanelAccessory.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ExportPanelAccessory::ExportPanelAccessory(const QString& sheetTitle, bool allowsSheetChoice, QObject* parent)
    : QObject(parent)
{
    // The missing parent is what lets the destructor tell whether the view has been handed over
    // yet.
    m_view = new QWidget();
    m_view->setObjectName(QStringLiteral("exportAccessory"));
    m_view->setMinimumWidth(420);
    auto* column = new QVBoxLayout(m_view);
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(8);

    // Two buttons that read as one segmented control.
    auto* segments = new QHBoxLayout();
    segments->setSpacing(0);
    m_allSheets = new QPushButton(tr("All sheets"), m_view);
    m_thisSheet = new QPushButton(tr("This sheet (%1)").arg(sheetTitle), m_view);
    // The exclusive group makes the buttons act as segments of one choice. Ids 0 and 1, in this
    // order, are what scopeChanged reads.
    m_scopeGroup = new QButtonGroup(this);
    m_scopeGroup->setExclusive(true);
    int id = 0;
    for (QPushButton* segment : {m_allSheets, m_thisSheet}) {
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        // Without a sheet choice both buttons are disabled, but the all-sheets default stays
        // checked.
        segment->setEnabled(allowsSheetChoice);
        m_scopeGroup->addButton(segment, id++);
        segments->addWidget(segment);
    }
    m_allSheets->setObjectName(QStringLiteral("exportAllSheets"));
    m_thisSheet->setObjectName(QStringLiteral("exportThisSheet"));
    // Checking the button in code does not emit idClicked, so the initial scope comes from
    // m_scope's default.
    m_allSheets->setChecked(true);
    segments->addStretch(1);
    column->addLayout(segments);

    m_flatten = new QCheckBox(tr("Flatten markups into the page"), m_view);
    m_flatten->setObjectName(QStringLiteral("exportFlatten"));
    // The box is checked before the toggled connection exists, so construction fires no onChange;
    // m_flattens already defaults to true.
    m_flatten->setChecked(true);
    column->addWidget(m_flatten);

    m_explanation = new QLabel(flattenedExplanation(), m_view);
    m_explanation->setObjectName(QStringLiteral("exportExplanation"));
    m_explanation->setWordWrap(true);
    m_explanation->setMaximumWidth(380);
    QFont small = m_explanation->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_explanation->setFont(small);
    m_explanation->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_explanation);

    connect(m_scopeGroup, &QButtonGroup::idClicked, this, [this] { scopeChanged(); });
    connect(m_flatten, &QCheckBox::toggled, this, [this] { flattenChanged(); });
}

ExportPanelAccessory::~ExportPanelAccessory()
{
    // The view is the panel's once handed over; before that it is ours.
    if (m_view && !m_view->parent())
        delete m_view;
}

QString ExportPanelAccessory::flattenedExplanation()
{
    return tr("Markups become part of the drawing. The exported file is a fixed record \u2014 it cannot be edited in "
              "Ambrelith, and it carries no hidden markup data.");
}

QString ExportPanelAccessory::liveExplanation()
{
    return tr("Markups stay live and editable in Ambrelith, exactly as in the file you are working on.");
}

void ExportPanelAccessory::scopeChanged()
{
    // Id 1 is the this-sheet button. Any other id, including -1 when no button is checked, means
    // the whole set.
    m_scope = m_scopeGroup->checkedId() == 1 ? Scope::currentSheet : Scope::wholeSet;
    if (onChange)
        onChange();
}

void ExportPanelAccessory::flattenChanged()
{
    m_flattens = m_flatten->isChecked();
    m_explanation->setText(m_flattens ? flattenedExplanation() : liveExplanation());
    if (onChange)
        onChange();
}
