/*
 * Builds the properties-bar row for a steel profile: a single fixed-size pop-up titled "Section".
 * Each refresh replaces the pop-up's items with those from the static items function. That
 * function lists the sections of one family and ticks the markup's own. Each item's action applies
 * a "Change section" amendment to the markup with the captured id.
 */
#include "SectionControls.h"

#include "MarkupAmendments.h"

#include "Canvas/CanvasController.h"
#include "Symbols/SteelProfiles.h"

#include <QHBoxLayout>

SectionControls::SectionControls(CanvasController& canvas, const Markup& markup, QWidget* parent)
    : QWidget(parent), m_canvas(canvas)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_menu = new BarPopUp(tr("Section designation — the profile redraws at its size"), this);
    m_menu->setLabel(tr("Section"));
    m_menu->setAccessibleName(tr("Section"));
    m_menu->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_menu);
    refresh(markup);
}

// The family comes from the current designation when the markup is a steel profile and the
// catalogue knows the designation; otherwise it is the first of allFamilies. An item is ticked
// only when its designation string equals the current one.
QList<BarPopUp::Item> SectionControls::items(CanvasController& canvas, const Markup& markup)
{
    const QString current = markup.profileDesignation.value_or(QString());
    const std::optional<SteelProfiles::Section> section =
        markup.kind == MarkupKind::steelProfile ? SteelProfiles::section(current) : std::nullopt;
    const SteelProfiles::Family family = section ? section->family : SteelProfiles::allFamilies().first();
    // Each item's action keeps this pointer, so the controller must outlive the pop-up's items.
    CanvasController* target = &canvas;
    const QUuid id = markup.id;
    QList<BarPopUp::Item> items;
    for (const SteelProfiles::Section& choice : SteelProfiles::sections(family)) {
        const QString designation = choice.designation;
        items.append(BarPopUp::Item::choice(choice.displayName, designation == current, [target, id, designation] {
            MarkupAmendment{QStringLiteral("Change section"),
                            [designation](Markup& m) {
                                // The section it already is: nothing to redraw, no step.
                                if (m.profileDesignation == designation)
                                    return;
                                // A designation the catalogue does not know gives no scale to
                                // keep: the new section takes the box as it is.
                                Markup next = m.settingProfileDesignation(designation);
                                // The test reads m, the markup before the change; in that case the
                                // designation is written onto next directly.
                                if (!SteelProfiles::section(m.profileDesignation.value_or(QString())))
                                    next.profileDesignation = designation;
                                m = next;
                            }}
                .apply(*target, id);
        }));
    }
    return items;
}

void SectionControls::refresh(const Markup& markup)
{
    // Rebuilding the whole list on each refresh keeps the tick on the markup's present section.
    m_menu->setItems(items(m_canvas, markup));
}
