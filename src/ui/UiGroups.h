#pragma once
// Showing and hiding a panel through its UI group, the way every panel of the
// lobby does it: shown is alpha 1, interactive and taking pointer rays;
// hidden is alpha 0, neither.
#include "engine/CanvasGroup.h"

namespace ui {

inline void ShowGroup(engine::CanvasGroup* group, bool shown) {
    if (!group) return;
    group->SetAlpha(shown ? 1.0f : 0.0f);
    group->interactable = shown;
    group->blocksRaycasts = shown;
}

}  // namespace ui
