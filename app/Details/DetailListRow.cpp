/*
 * Keeps one table row's draft texts, taken from the entry's record, and writes them back through
 * the controller's updateInfo when commit is called.
 */
#include "DetailListRow.h"

DetailListRow::DetailListRow(DetailLibraryController& controller, const DetailLibraryStore::Entry& entry)
    : m_controller(controller), m_entry(entry)
{
    loadDrafts();
}

void DetailListRow::loadDrafts()
{
    m_drafts = DetailInfoDrafts::of(m_entry.record);
}

void DetailListRow::commit()
{
    const DetailInfoDrafts drafts = m_drafts;
    m_controller.updateInfo(m_entry, [drafts](DetailRecord& record) { drafts.applyTo(record); });
}
