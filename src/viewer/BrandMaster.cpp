/*
 * Watches the catalogue's loaded flag and, when a render of another experience appears, runs two
 * coroutines side by side: one loads the logo picture, the other plays the timed fade. They meet
 * only in the quad's material, which receives the texture from the loader and the tint from the
 * fade. CustomUpdate must be stepped from outside, and Start has to take the first reading of the
 * flag before changes can be told.
 */
#include "viewer/BrandMaster.h"

#include <algorithm>

#include "content/CacheFileNames.h"
#include "content/ContentServices.h"
#include "content/DruxUtils.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/MeshRenderer.h"
#include "engine/Transform.h"
#include "ui/VR_Gui_Background.h"
#include "ui/VR_Gui_ProjectedPanel.h"
#include "viewer/VREMaster.h"

namespace viewer {

// Keeps the picture's proportions, with x as width and z as height. A 100 x 200 picture gives x =
// 0.99 / 2 * 0.4 * 0.525 = 0.104 and z = 0.21; 400 x 200 gives 0.3 and 0.15; 210 x 200, within the
// 1.1 limit, gives 0.125 and 0.119. Sizes of zero or less get the square's scale, which also
// avoids dividing by zero.
engine::Vector3 BrandMaster::LogoScale(int width, int height) {
    if (width <= 0 || height <= 0) return {0.125f, 1.0f, 0.125f};
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    if (w < h) return {(0.99f / (h / w)) * 0.4f * 0.525f, 1.0f, 0.21f};
    if (w / h > 1.1f) return {0.3f, 1.0f, 0.3f * h / w};
    return {0.125f, 1.0f, 0.125f * h / w};
}

void BrandMaster::Awake() {
    if (!vreMaster) vreMaster = engine().FindObjectOfType<VREMaster>();
    if (!guiBackground) guiBackground = ui::VR_Gui_Background::Instance();
    if (!panel) panel = GetComponent<ui::VR_Gui_ProjectedPanel>();
    debugMatBrandLogo = QuadMaterial();
}

void BrandMaster::Start() {
    // A render already loaded at this point counts as seen, so it does not trigger an intro by
    // itself.
    if (auto* vm = vreMaster.get()) vmStateLoaded = vm->HasLoaded();
}

engine::MaterialPtr BrandMaster::QuadMaterial() const {
    auto* quad = debugMRBrandLogo.get();
    return quad ? quad->sharedMaterial() : nullptr;
}

void BrandMaster::CustomUpdate() {
    VREMaster* vm = vreMaster.get();
    // Only a change of the loaded flag gets past here; in all other frames the step costs one
    // comparison.
    if (!vm || vm->HasLoaded() == vmStateLoaded) return;
    if (vm->HasLoaded() && !vm->IsLobby() && prevVreSlug != vm->CurVRESlug()) {
        if (auto* p = panel.get()) p->UpdateProjection(true);
        auto vre = vm->CurrentVRE();
        if (vre && !vre->logoSlug.empty()) {
            debugMatBrandLogo = QuadMaterial();
            const content::ContentServices& services = content::ContentServices::Current();
            // Names from slugs must stay single file names.
            const std::string name = vre->isBundled ? vre->logoSlug : vre->slug + ".logo";
            if (content::CacheFileNames::IsSafe(name)) {
                const std::string path = vre->isBundled ? services.appDataPath + "/logos/" + name
                                                        : services.persistentDataPath + "/" + name;
                // The callbacks hold a handle instead of this, because the load can outlive the
                // component; each one checks the handle before touching the material.
                engine::Handle<BrandMaster> self(this);
                auto cleanup = [self] {
                    if (auto* m = self.get(); m && m->debugMatBrandLogo) m->debugMatBrandLogo->SetMainTexture(nullptr);
                };
                auto setter = [self](engine::TexturePtr texture) {
                    if (auto* m = self.get(); m && m->debugMatBrandLogo) m->debugMatBrandLogo->SetMainTexture(texture);
                };
                auto fit = [self] {
                    auto* m = self.get();
                    if (!m || !m->debugMatBrandLogo) return;
                    engine::TexturePtr texture = m->debugMatBrandLogo->mainTexture();
                    auto* quad = m->debugMRBrandLogo.get();
                    // The scale depends on the picture's pixel size, so it can only be set once a
                    // texture is on the material.
                    if (texture && quad) quad->transform().SetLocalScale(LogoScale(texture->width(), texture->height()));
                };
                StartCoroutine(content::DruxUtils::LoadWWWLogo(path, content::DruxUtils::FORMAT_ARGB32, setter,
                                                               cleanup, fit, false, vre->isBundled, 0));
            }
            ++introsStarted_;
            StartCoroutine(BrandingTransition(), "BrandingTransition");
        }
    }
    vmStateLoaded = vm->HasLoaded();
    // The slug is kept while a render unloads, so another render of the same experience plays no
    // intro. Loading the lobby clears it, so entering that experience again from there does.
    if (vm->HasLoaded()) prevVreSlug = vm->IsLobby() ? std::string() : vm->CurVRESlug();
}

void BrandMaster::ApplyLogoColor(const engine::Color& color) {
    if (debugMatBrandLogo) debugMatBrandLogo->SetColor(color);
    if (auto* image = debugImgBrandLogo.get()) image->color = color;
}

// Each half can be left alone: a negative groupAlpha keeps the group's alpha, and an empty colour
// keeps the backdrop's colour.
void BrandMaster::SetBackdrop(float groupAlpha, std::optional<engine::Color> color) {
    ui::VR_Gui_Background* bg = guiBackground.get();
    if (!bg) return;
    if (color) bg->SetBackgroundColor(*color);
    if (groupAlpha >= 0.0f) {
        if (auto* group = bg->MyCanvasGroup()) group->SetAlpha(groupAlpha);
    }
}

// Runs for about 0.25 + 0.5 + 1.125 + 0.5 = 2.375 s, plus frame rounding.
engine::Routine BrandMaster::BrandingTransition() {
    engine::Color logo{1.0f, 1.0f, 1.0f, 0.0f};
    SetBackdrop(1.0f, engine::Color{0.0f, 0.0f, 0.0f, 0.7f});
    debugMatBrandLogo = QuadMaterial();
    // The tint goes fully transparent before the quad is activated, so the logo cannot flash up
    // ahead of its fade.
    ApplyLogoColor(logo);
    if (auto* quad = debugMRBrandLogo.get()) quad->gameObject().SetActive(true);
    co_await engine::WaitForSeconds(kDelay);

    float elapsed = 0.0f;
    do {
        elapsed += engine().frameTime().deltaTime;
        // The clamp makes the last step land on exactly 1. With frames of 0.2 s the alphas are
        // 0.4, 0.8 and 1, where 0.6 / 0.5 would overshoot.
        logo.a = std::clamp(elapsed / kFadeTime, 0.0f, 1.0f);
        ApplyLogoColor(logo);
        co_await engine::WaitForEndOfFrame{};
    } while (elapsed < kFadeTime);

    co_await engine::WaitForSeconds(kHold);

    elapsed = 0.0f;
    do {
        elapsed += engine().frameTime().deltaTime;
        const float a = 1.0f - std::clamp(elapsed / kFadeTime, 0.0f, 1.0f);
        // Backdrop group and logo share one alpha on the way out, so they vanish together.
        SetBackdrop(a, std::nullopt);
        logo.a = a;
        ApplyLogoColor(logo);
        co_await engine::WaitForEndOfFrame{};
    } while (elapsed < kFadeTime);

    if (auto* quad = debugMRBrandLogo.get()) quad->gameObject().SetActive(false);
    // Only the colour changes here; the group's alpha stays at the 0 the fade ended on.
    SetBackdrop(-1.0f, engine::Color{0.0f, 0.0f, 0.0f, 0.4f});
}

}  // namespace viewer
