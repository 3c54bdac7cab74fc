/*
 * Forwards layout switches to the layout master, found in Awake unless already assigned; without
 * one they do nothing.
 */
#include "ui/LayoutSentinelCollab.h"

#include "ui/LayoutSentinel.h"

namespace ui {

void LayoutSentinelCollab::Awake() {
    if (!master) master = gameObject().GetComponent<LayoutSentinelMaster>();
}

void LayoutSentinelCollab::LayoutSetActive(const std::string& layout, bool active) {
    if (auto* m = master.get()) m->LayoutSetActive(layout, active);
}

}  // namespace ui
