// A Markup as a member of an instance copy: leaving its family, and going between the
// copy's place on the page and the definition space that all copies share.
#include "Markup.h"

Markup Markup::clearingInstanceLink() const
{
    Markup copy = *this;
    copy.instanceID.reset();
    copy.instanceMemberID.reset();
    copy.instanceFrame.reset();
    return copy;
}

Markup Markup::inDefinitionSpace(const InstanceFrame& of) const
{
    const PagePoint origin{0, 0};
    Markup m = translated(-of.anchor.x, -of.anchor.y).rotated(-of.degrees, origin);
    if (of.flipped.value_or(false))
        m = m.mirrored(true, origin);
    return m;
}

Markup Markup::placed(const InstanceFrame& in) const
{
    const PagePoint origin{0, 0};
    Markup m = *this;
    if (in.flipped.value_or(false))
        m = m.mirrored(true, origin);
    return m.rotated(in.degrees, origin).translated(in.anchor.x, in.anchor.y);
}
