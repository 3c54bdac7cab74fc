#include "ui/VRE_Button.h"

#include <algorithm>
#include <filesystem>

#include "content/ContentServices.h"
#include "content/DruxUtils.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/RawImage.h"
#include "engine/Transform.h"
#include "ui/CircularSpinner.h"
#include "viewer/VREMaster.h"

namespace ui {

void VRE_Button::InitiaizeVREButton() { initialScale = transform().localScale(); }

void VRE_Button::Deactivate() {
    isActive = false;
    transform().SetLocalScale(initialScale);
    for (auto* button : {btnView.get(), btnRetry.get(), btnDetails.get()}) {
        if (button) button->SetActive(false);
    }
    if (auto* s = spinner.get()) s->FadeOut();
    hoverView = hoverRetry = hoverDetails = false;
    StopCoroutine("FadeOutGroups");
    StartCoroutine(FadeOutGroups(), "FadeOutGroups");
}

engine::Routine VRE_Button::FadeOutGroups() {
    engine::Handle<engine::CanvasGroup> groups[] = {cgInfo, cgLoading, cgGlow};
    float start[3];
    for (int i = 0; i < 3; ++i) start[i] = groups[i] ? groups[i]->alpha() : 0.0f;
    float elapsed = 0.0f;
    while (elapsed < kFadeSeconds) {
        co_await engine::NextFrame{};
        elapsed += engine().frameTime().deltaTime;
        const float k = std::clamp(elapsed / kFadeSeconds, 0.0f, 1.0f);
        for (int i = 0; i < 3; ++i) {
            if (auto* g = groups[i].get()) g->SetAlpha(start[i] * (1.0f - k));
        }
    }
}

engine::Routine VRE_Button::PopulateVREButtonThumbnail() {
    viewer::VREMaster* catalogue = viewer::VREMaster::instance();
    auto vre = catalogue ? catalogue->CurrentVREAt(MyIndex) : nullptr;
    auto* image = imgThumbnail.get();
    if (!vre || !image) co_return;
    const std::string path =
        content::ContentServices::Current().persistentDataPath + "/" + vre->GetThumbnailSlug() + ".thumb";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) co_return;
    image->texture = content::DruxUtils::LoadThumbnail(path, content::DruxUtils::FORMAT_ARGB32);
    vre->thumbLoaded = image->texture != nullptr;
}

}  // namespace ui
