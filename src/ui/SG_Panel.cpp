/*
 * Holds the browser's tiles and their buttons. SG_GUIMaster calls Setup() on a tile to give it a
 * render or blank it, and the tile passes the render's slug to its open button. Pointing at a tile
 * enlarges it and brings up that open button, whose click hands the slug back to SG_GUIMaster to
 * load. Hover state is shared between tile and open button, so that moving from one onto the other
 * does not collapse the tile. The last class is the button that opens the browser.
 */
#include "ui/SG_Panel.h"

#include <algorithm>

#include "content/ContentServices.h"
#include "content/DruxUtils.h"
#include "content/FPRV2.h"
#include "engine/Camera.h"
#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/MeshRenderer.h"
#include "engine/MethodRegistry.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "ui/SG_GUIMaster.h"
#include "ui/TextCut.h"
#include "ui/TileTextures.h"

namespace ui {

// OnPointerExit() invokes this method by its name as a string, so a rename has to be made in both
// places.
ZIRKO_METHOD(SG_ButtonPanel, DeactivateButton);

namespace {

void SetImageAlpha(engine::Image* image, float alpha) {
    if (image) image->color.a = alpha;
}

}  // namespace

// ---- tile ----

void SG_Panel::Awake() {
    cgPanel = GetComponent<engine::CanvasGroup>();
    if (auto* r = mr_Thumbnail.get()) mat_Thumbnail = r->material();
    if (auto* t = txtFprName.get()) t->SetSupportRichText(false);
}

void SG_Panel::Setup(std::shared_ptr<content::FPRV2> fpr) {
    if (engine::Camera* cam = engine::Camera::main(engine())) {
        const engine::Vector3 to = cam->transform().position() - transform().position();
        // Height is left out so that the tile turns about the vertical only. With the camera
        // straight above or below there is no direction to turn to, and the old rotation stays.
        if (glm::length(engine::Vector3(to.x, 0.0f, to.z)) > 1e-6f) {
            transform().SetEulerAngles({0.0f, engine::YawOf(to) + 180.0f, 0.0f});
        }
    }
    _fpr = std::move(fpr);
    // Covers a tile that is filled before Awake() has stored the material.
    if (!mat_Thumbnail && mr_Thumbnail) mat_Thumbnail = mr_Thumbnail->material();
    engine::CanvasGroup* group = cgPanel.get();
    engine::MeshRenderer* renderer = mr_Thumbnail.get();
    // A tile without a render stays active but transparent, and lets pointer rays through.
    if (!_fpr) {
        if (auto* t = txtFprName.get()) t->SetText("");
        if (mat_Thumbnail) mat_Thumbnail->SetMainTexture(PlaceholderTexture());
        if (renderer) renderer->SetEnabled(false);
        if (group) {
            group->SetAlpha(0.0f);
            group->blocksRaycasts = false;
        }
        return;
    }
    if (group) {
        group->SetAlpha(1.0f);
        group->blocksRaycasts = true;
    }
    if (auto* t = txtFprName.get()) {
        t->SetText(_fpr->name.empty() ? std::string() : EllipsizeFrom(_fpr->name, SG_GUIMaster::kRenderNameLimit));
    }
    if (renderer) renderer->SetEnabled(true);
    if (mat_Thumbnail) {
        // Clearing first means that the old picture need not stay in memory while the new one is
        // loaded.
        mat_Thumbnail->SetMainTexture(nullptr);  // the previous picture is released unless it is the shared placeholder
        const auto path = FileIn(content::ContentServices::Current().persistentDataPath, _fpr->GetSlugWithVer(false),
                                 ".sgthumb", "SG_Panel:Setup");
        // Without a usable path the texture is null and goes through the same check as a failed
        // load.
        engine::TexturePtr texture =
            path ? content::DruxUtils::LoadThumbnail(*path, content::DruxUtils::FORMAT_ARGB32) : nullptr;
        if (FailedTexture(texture, true)) {
            engine::Debug::Log("SG_Panel:Setup: Error loading thumbnail for fpr: " + _fpr->slug);
            texture = PlaceholderTexture();
        }
        mat_Thumbnail->SetMainTexture(std::move(texture));
    }
    if (auto* open = btnOpen.get()) open->fprSlug = _fpr->slug;
}

void SG_Panel::ActivateSelection() {
    if (auto* b = btnPnl.get()) b->ActivateSelected();
}

void SG_Panel::DeactivateSelection() {
    if (auto* b = btnPnl.get()) b->DeactivateSelected();
}

// ---- tile hover ----

void SG_ButtonPanel::Awake() {
    rectTransform = &engine::RectTransform::Ensure(gameObject());
}

void SG_ButtonPanel::Start() {
    fade_.Bind({txtFprName.get(), imgGlow.get()});
    // The resting size is recorded once, before the tile is ever enlarged; reading it later could
    // take the enlarged size for the resting one.
    if (!sized_) {
        initRTSizeDelta = rectTransform->sizeDelta;
        sized_ = true;
    }
    Deactivate();
}

void SG_ButtonPanel::OnEnable() { fade_.Set(0.0f); }

void SG_ButtonPanel::OnDisable() {
    // A tile switched off while enlarged may get no pointer exit, so it is shrunk here and does
    // not come back enlarged.
    if (isActive) {
        engine::Debug::Log("SG_ButtonPanel: switched off while enlarged");
        Deactivate();
    }
}

void SG_ButtonPanel::Update() {
    fade_.Step(engine().frameTime().deltaTime);
    if (!(isHovering || isActive)) return;
    if (auto* open = btnSGButtonOpen.get()) {
        open->gameObject().SetActive(true);
        if (auto* cg = open->cg.get()) cg->blocksRaycasts = true;
    }
}

void SG_ButtonPanel::OnPointerEnter(engine::PointerEventData&) {
    if (isActive) return;
    isHovering = true;
    isActive = true;
    ActivateButton();
}

void SG_ButtonPanel::OnPointerExit(engine::PointerEventData&) {
    isHovering = false;
    // The short delay gives the open button time to receive the pointer and set its isHovering,
    // which DeactivateButton() checks before shrinking the tile.
    Invoke("DeactivateButton", 0.01);
}

void SG_ButtonPanel::ActivateButton() {
    if (auto* rt = rectTransform.get()) rt->sizeDelta = {kActiveWidth, kActiveHeight};
    fade_.To(1.0f, 1.0f);
}

void SG_ButtonPanel::DeactivateButton() {
    SG_ButtonOpen* open = btnSGButtonOpen.get();
    if (open && open->isHovering) return;  // the gaze moved onto this tile's own open button
    Deactivate();
}

void SG_ButtonPanel::Deactivate() {
    isActive = false;
    // Before Start() has recorded a resting size there is nothing to restore, so the rectangle is
    // left alone.
    if (auto* rt = rectTransform.get(); rt && sized_) rt->sizeDelta = initRTSizeDelta;
    fade_.To(0.0f, 0.5f);
    if (auto* open = btnSGButtonOpen.get()) {
        open->isHovering = false;
        open->gameObject().SetActive(false);
    }
}

// The mark of the viewed render uses an image of its own and is independent of hovering, so a tile
// can be marked and enlarged at once.
void SG_ButtonPanel::ActivateSelected() { SetImageAlpha(imgHighlight.get(), 1.0f); }
void SG_ButtonPanel::DeactivateSelected() { SetImageAlpha(imgHighlight.get(), 0.0f); }

// ---- open button ----

void SG_ButtonOpen::Awake() {
    sgGuiMaster = engine().FindObjectOfType<SG_GUIMaster>(true);
    rectTran = &engine::RectTransform::Ensure(gameObject());
    // The resting place is read once here; Update() and OnDisable() both return to it.
    startPos = transform().localPosition();
    targetPos = startPos + engine::Vector3(0.0f, 0.0f, -200.0f);
    cg = GetComponent<engine::CanvasGroup>();
}

void SG_ButtonOpen::Update() {
    // The button covers a share of the remaining way each frame. At 0.02 s that is 0.2 when
    // hovered, so 40 of 200 units, and 0.04 otherwise. The clamp makes a long frame land on the
    // goal instead of passing it.
    const float k = std::clamp(engine().frameTime().deltaTime * (isHovering ? 10.0f : 2.0f), 0.0f, 1.0f);
    const engine::Vector3 goal = isHovering ? targetPos : startPos;
    const engine::Vector3 at = transform().localPosition();
    transform().SetLocalPosition(at + (goal - at) * k);
    if (auto* group = cg.get()) group->SetAlpha(isHovering ? 0.8f : 0.5f);
}

void SG_ButtonOpen::OnDisable() {
    // Update() no longer runs once the object is off, so the way back is made in one step and the
    // next showing starts from rest.
    transform().SetLocalPosition(startPos);
    if (auto* group = cg.get()) group->SetAlpha(0.5f);
}

void SG_ButtonOpen::OnPointerClick(engine::PointerEventData&) {
    engine::Debug::Log("SG_ButtonOpen:OnPointerClick: " + fprSlug);
    if (auto* master = sgGuiMaster.get()) master->LoadFPR(fprSlug);
    // Clearing the flag lets the tile's DeactivateButton() shrink it again.
    isHovering = false;
}

// ---- the button in place of the label ----

void SG_ButtonMenu::Awake() {
    sgGuiMaster = engine().FindObjectOfType<SG_GUIMaster>(true);
    if (auto* t = txtSG.get()) t->SetSupportRichText(false);
}

void SG_ButtonMenu::Update() {
    if (auto* sgText = txtSG.get()) {
        // The text is set only when it differs from the label's, which spares a new layout each
        // frame.
        if (auto* label = txtFpr.get(); label && sgText->text() != label->text()) sgText->SetText(label->text());
    }
    if (auto* bg = cgBackground.get()) {
        const float dt = engine().frameTime().deltaTime;
        // Eases like the open button, quickly in and slowly out: at 0.02 s a fifth of the
        // remaining difference when hovered, a twenty-fifth otherwise.
        const float k = std::clamp(dt * (isHovering ? 10.0f : 2.0f), 0.0f, 1.0f);
        const float goal = isHovering ? alphaHover : alphaDefault;
        bg->SetAlpha(bg->alpha() + (goal - bg->alpha()) * k);
    }
}

void SG_ButtonMenu::OnPointerClick(engine::PointerEventData&) {
    engine::Debug::Log("SG_ButtonMenu CLICK");
    if (auto* master = sgGuiMaster.get()) master->SetupPanels();
}

}  // namespace ui
