/*
 * Compares a frame, field by field, with copies kept in LastFrame. On a match the copies stay and
 * the answer is true; on a difference they are replaced by the new frame and the answer is false.
 * After forget() the next call cannot match, so it keeps its frame afresh.
 */
#include "media/frame_change.h"

namespace sp::front {

LastFrame::Look LastFrame::lookOf(const DrawItem& d) {
    Look l;
    l.item = d;
    l.item.object = nullptr;
    if (d.object) {
        l.serial = d.object->serial;
        l.button = d.object->button != nullptr;
        l.interactable = l.button && d.object->button->interactable;
    }
    return l;
}

bool LastFrame::same(const DrawItem& x, const Look& kept) {
    const DrawItem& y = kept.item;
    const GameObject* o = x.object;
    bool button = o && o->button, interactable = button && o->button->interactable;
    // An item without an object compares as serial 0 and no button, the defaults lookOf leaves in
    // place.
    return (o ? o->serial : 0) == kept.serial && button == kept.button &&
           interactable == kept.interactable && x.kind == y.kind && x.ui == y.ui &&
           x.picture == y.picture && x.centre == y.centre && x.size == y.size &&
           x.angle == y.angle && x.flipX == y.flipX && x.flipY == y.flipY && x.tint == y.tint &&
           x.fill == y.fill && x.horizontalFill == y.horizontalFill && x.text == y.text && x.script == y.script &&
           x.textSize == y.textSize && x.wrap == y.wrap && x.variant == y.variant;
}

bool LastFrame::unchanged(const DrawList& list, const ScreenExtras& extras) {
    // The sizes must agree before the loop, which indexes both lists by the same i.
    bool same_ = known_ && list.background == background_ && extras == extras_ &&
                 list.items.size() == looks_.size();
    for (std::size_t i = 0; same_ && i < looks_.size(); ++i) same_ = same(list.items[i], looks_[i]);
    if (same_) return true;
    known_ = true;
    background_ = list.background;
    extras_ = extras;
    looks_.clear();
    looks_.reserve(list.items.size());
    for (const DrawItem& d : list.items) looks_.push_back(lookOf(d));
    return false;
}

}  // namespace sp::front
