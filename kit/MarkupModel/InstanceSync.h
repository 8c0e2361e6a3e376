#pragma once

#include "InstanceFrame.h"

#include <QList>

#include <optional>

struct Markup;

// Carries an edit of one instance copy over to a sibling copy of the same family. The
// canvas decides when to synchronise, finds the siblings and writes the result back.
class InstanceSync
{
public:
    // The sibling's new members: each edited member (that has an instanceMemberID) taken
    // through the edited copy's frame into definition space and placed through the
    // sibling's frame. A member the sibling already has keeps its own id, group, page, text,
    // label, number, pin and, for measurements, its sheet's scale; a new member gets a new
    // id and the sibling's group and page; sibling members the edit no longer has are
    // dropped. Text boxes whose text differs from the edited member's are refitted for
    // pageRotation. Absent when the sibling has no members or nothing would change.
    static std::optional<QList<Markup>> projected(const QList<Markup>& edited, const InstanceFrame& editedFrame,
                                                  const QList<Markup>& ontoSibling, const InstanceFrame& frame,
                                                  int pageRotation);
};
