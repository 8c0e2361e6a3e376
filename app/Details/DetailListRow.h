#pragma once

#include "DetailInfoDrafts.h"

#include "DetailLibrary/DetailLibraryController.h"

// The texts of one table row of the detail library window while they are being edited: its
// name, company, type and tags as typed, and the write of them into the detail. A commit that
// changes nothing writes nothing.
class DetailListRow
{
public:
    DetailListRow(DetailLibraryController& controller, const DetailLibraryStore::Entry& entry);

    const DetailLibraryStore::Entry& entry() const { return m_entry; }
    // The detail as a rescan brought it back; the texts stay as typed.
    void setEntry(const DetailLibraryStore::Entry& entry) { m_entry = entry; }
    const DetailInfoDrafts& drafts() const { return m_drafts; }
    DetailInfoDrafts& drafts() { return m_drafts; }

    // The record's own texts again: every edit not written is dropped.
    void loadDrafts();
    void commit();

private:
    DetailLibraryController& m_controller;
    DetailLibraryStore::Entry m_entry;
    DetailInfoDrafts m_drafts;
};
