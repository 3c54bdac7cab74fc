/*
 * Recomputes on every update whether the active button layouts take part in their parent's layout,
 * and switches layouts by object name.
 */
#include "ui/LayoutSentinel.h"

#include "engine/LayoutElement.h"
#include "engine/SceneObject.h"

namespace ui {

void LayoutSentinel::Refresh() {
    bool any = false;
    for (const auto& child : children) {
        // Looks at the child's own flag, so hiding a parent does not count; an empty list ends up
        // ignored.
        if (auto* c = child.get(); c && c->activeSelf()) {
            any = true;
            break;
        }
    }
    if (auto* element = layoutEle.get()) element->ignoreLayout = !any;
}

void LayoutSentinelMaster::Update() {
    // A refresh reads and writes plain fields only, so the list cannot change under it.
    for (const auto& sentinel : layoutSentinels) {
        // A switched-off sentinel is skipped and keeps its last ignoreLayout.
        if (auto* s = sentinel.get(); s && s->gameObject().activeInHierarchy()) s->Refresh();
    }
}

void LayoutSentinelMaster::LayoutSetActive(const std::string& layoutName, bool state) {
    for (const auto& sentinel : layoutSentinels) {
        LayoutSentinel* s = sentinel.get();
        if (!s || s->gameObject().name() != layoutName) continue;
        s->gameObject().SetActive(state);
        return;
    }
}

}  // namespace ui
