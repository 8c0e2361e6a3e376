/*
 * Builds a column holding a name field, company and type ComboFields, a tags field with a
 * PullDownMenu picker, a stamp line and a Done button, all filled from the given drafts. Return in
 * the name or tags field, or a click on Done, emits committed with drafts() read from the widgets
 * at that moment. An Escape key press reaching any filtered object emits cancelled. The picker is
 * rebuilt on each change to the tags text and offers the library tags not yet typed. Choosing one
 * edits the text, which rebuilds the picker again.
 */
#include "DetailInfoEditor.h"

#include "Widgets/ComboField.h"
#include "Widgets/PullDownMenu.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The placeholder doubles as the accessible name, so each field is announced by what it asks for.
QLineEdit* infoField(const QString& placeholder, const QString& text, QWidget* parent)
{
    auto* field = new QLineEdit(text, parent);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setFont(UtilityWindowStyle::font(11));
    return field;
}

} // namespace

DetailInfoEditor::DetailInfoEditor(const DetailInfoDrafts& drafts, const QStringList& companies,
                                   const QStringList& types, const QStringList& tags, const QString& stampLine,
                                   QWidget* parent)
    : QWidget(parent), m_libraryTags(tags)
{
    setAutoFillBackground(true);
    setAccessibleName(QStringLiteral("Detail info"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);

    m_name = infoField(QStringLiteral("Name"), drafts.name, this);
    column->addWidget(m_name);
    auto* company = new ComboField(QStringLiteral("Company"), this);
    company->setItems(companies);
    company->setText(drafts.company);
    m_company = company;
    column->addWidget(m_company);
    auto* type = new ComboField(QStringLiteral("Type"), this);
    type->setItems(types);
    type->setText(drafts.type);
    m_type = type;
    column->addWidget(m_type);

    auto* tagRow = new QHBoxLayout;
    tagRow->setSpacing(2);
    m_tags = infoField(QStringLiteral("Tags, comma separated"), drafts.tags, this);
    tagRow->addWidget(m_tags, 1);
    m_tagPicker = new PullDownMenu(this);
    PullDownMenu::Face face;
    face.symbolName = QStringLiteral("plus");
    face.helpText = QStringLiteral("Add an existing tag");
    face.usesSystemInk = false;
    m_tagPicker->setFace(face);
    m_tagPicker->setAccessibleName(face.helpText);
    tagRow->addWidget(m_tagPicker);
    column->addLayout(tagRow);

    auto* stampRow = new QHBoxLayout;
    stampRow->setSpacing(4);
    auto* stamp = new QLabel(stampLine, this);
    stamp->setFont(UtilityWindowStyle::font(8));
    QPalette secondary = stamp->palette();
    secondary.setColor(QPalette::WindowText, UtilityWindowStyle::secondaryText());
    stamp->setPalette(secondary);
    stampRow->addWidget(stamp, 1);
    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setFlat(true);
    m_done->setFont(UtilityWindowStyle::font(11));
    stampRow->addWidget(m_done);
    column->addLayout(stampRow);

    // Each handler takes a fresh snapshot of the four texts at the moment it emits.
    connect(m_name, &QLineEdit::returnPressed, this, [this] { emit committed(this->drafts()); });
    connect(m_tags, &QLineEdit::returnPressed, this, [this] { emit committed(this->drafts()); });
    connect(m_done, &QPushButton::clicked, this, [this] { emit committed(this->drafts()); });
    connect(m_tags, &QLineEdit::textChanged, this, &DetailInfoEditor::refreshTagPicker);
    // The filter covers the name field, the tags field, Done and the editor itself. The company
    // and type boxes are not installed here.
    for (QWidget* child : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_tags), static_cast<QWidget*>(m_done),
                           static_cast<QWidget*>(this)})
        child->installEventFilter(this);
    // Runs once so the picker matches the initial tags before any typing.
    refreshTagPicker();
}

DetailInfoDrafts DetailInfoEditor::drafts() const
{
    return DetailInfoDrafts{m_name->text(), m_company->currentText(), m_type->currentText(), m_tags->text()};
}

void DetailInfoEditor::refreshTagPicker()
{
    const QStringList candidates = DetailInfoDrafts::tagCandidates(m_libraryTags, m_tags->text());
    QList<PullDownMenu::Item> items;
    for (const QString& tag : candidates) {
        PullDownMenu::Item item;
        item.title = tag;
        // setText fires textChanged, which runs this method again and drops the added tag from the
        // menu.
        item.action = [this, tag] { m_tags->setText(DetailInfoDrafts::addingTag(m_tags->text(), tag)); };
        items.append(item);
    }
    m_tagPicker->setItems(items);
    // The opacity effect is created on the first refresh and reused afterwards.
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(m_tagPicker->graphicsEffect());
    if (!dim) {
        dim = new QGraphicsOpacityEffect(m_tagPicker);
        m_tagPicker->setGraphicsEffect(dim);
    }
    // With nothing left to add, the picker is dimmed to 0.3 opacity but its items are still set
    // (to an empty list).
    dim->setOpacity(candidates.isEmpty() ? 0.3 : 1.0);
}

bool DetailInfoEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Escape is consumed whatever the modifiers and whichever filtered object it arrived at.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        emit cancelled();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
