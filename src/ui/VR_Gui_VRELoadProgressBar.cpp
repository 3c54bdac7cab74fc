/*
 * Start empties the bar and looks up its partners; each FixedUpdate then moves one level and one
 * done flag, and derives fill and visibility from them.
 */
#include "ui/VR_Gui_VRELoadProgressBar.h"

#include "content/VRE.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "viewer/VREMaster.h"

namespace ui {

void VR_Gui_VRELoadProgressBar::Start() {
    level_ = 0.0f;
    if (auto* s = imgSlider.get()) s->SetFillAmount(level_);
    if (!vreMaster) vreMaster = engine().FindObjectOfType<viewer::VREMaster>();
    cg = GetComponent<engine::CanvasGroup>();
}

void VR_Gui_VRELoadProgressBar::FixedUpdate() {
    viewer::VREMaster* vm = vreMaster.get();
    const std::int64_t n = vm && vm->vres ? static_cast<std::int64_t>(vm->vres->size()) : 0;
    const bool within = vreIdx >= 0 && vreIdx < n;
    const content::VRE* entry = within ? (*vm->vres)[static_cast<std::size_t>(vreIdx)].get() : nullptr;
    if (!dlComplete) {
        if (entry) {
            // The test comes before the step, so the level climbs by at most 0.01 a call, however
            // far the download has jumped ahead.
            if (level_ < entry->DownloadProgress()) level_ += 0.01f;
        } else if (!within) {
            // Only an index outside the list, or no list, empties the bar; a null entry keeps the
            // level.
            level_ = 0.0f;
        }
        if (level_ >= 0.99f) dlComplete = true;
    } else if (entry && entry->DownloadProgress() == 0.0f) {
        level_ = 0.0f;
        dlComplete = false;
    }
    if (auto* s = imgSlider.get()) s->SetFillAmount(level_);
    if (auto* group = cg.get()) group->SetAlpha(!showProgess ? 0.0f : (dlComplete ? 0.0f : 1.0f));
}

}  // namespace ui
