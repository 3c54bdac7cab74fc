/*
 * Start lays out the four quads and hides them; Update then compares vmStateLoaded with the
 * catalogue's flag and calls SetShown when a load completes. When the flag falls, just the stored
 * copy changes, so the watermark keeps its state while the next load runs.
 */
#include "viewer/VR_Gui_Watermark.h"

#include "engine/Engine.h"
#include "engine/Transform.h"
#include "viewer/VREMaster.h"

namespace viewer {

void VR_Gui_Watermark::Start() {
    if (!vreMaster) vreMaster = engine().FindObjectOfType<VREMaster>();
    // The left quad's scale serves as the base for all four.
    if (auto* l = wmL.get()) initScale = l->transform().localScale();
    const struct {
        engine::SceneObject* quad;
        engine::Vector3 at;
    } places[] = {{wmL.get(), {0, 0, distance}},
                  {wmR.get(), {0, 0, -distance}},
                  {wmF.get(), {distance, 0, 0}},
                  {wmB.get(), {-distance, 0, 0}}};
    for (const auto& p : places) {
        if (!p.quad) continue;
        p.quad->transform().SetLocalPosition(p.at);
        p.quad->transform().SetLocalScale(initScale * scale);
    }
    SetShown(false);
}

void VR_Gui_Watermark::SetShown(bool shown) {
    shown_ = shown;
    for (auto* quad : {wmL.get(), wmR.get(), wmF.get(), wmB.get()}) {
        if (quad) quad->SetActive(shown);
    }
    if (matWm) matWm->SetColor(engine::Color{1.0f, 1.0f, 1.0f, shown ? 1.0f : 0.0f});
}

void VR_Gui_Watermark::Update() {
    VREMaster* vm = vreMaster.get();
    if (!vm || vm->HasLoaded() == vmStateLoaded) return;
    // Another render of the same experience skips this decision and keeps the current state.
    if (vm->HasLoaded() && !vm->IsLobby() && prevVreSlug != vm->CurVRESlug()) {
        auto vre = vm->CurrentVRE();
        SetShown(vre && vre->watermarkState > 0.0f);
    } else if (vm->HasLoaded() && vm->IsLobby()) {
        SetShown(false);
    }
    vmStateLoaded = vm->HasLoaded();
    // The lobby clears the slug, so entering the same experience again decides anew.
    if (vm->HasLoaded()) prevVreSlug = vm->IsLobby() ? std::string() : vm->CurVRESlug();
}

}  // namespace viewer
