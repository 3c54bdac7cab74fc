/*
 * Watches two static flags of TexUtils: processing while a load runs and hasLoaded once a result
 * waits. When a result is there, Update wraps the six textures in new materials and gives the same
 * list to both sky meshes.
 */
#include "devtools/debugLoadTexPtr.h"

#include "content/DruxUtils.h"
#include "content/TexUtils.h"
#include "devtools/DevInput.h"
#include "engine/MeshRenderer.h"

namespace devtools {

namespace {

struct FaceSlot {
    int face;
    const char* prefix;
};
// Sky slot → left-eye face and material name.
constexpr FaceSlot kSlots[6] = {{0, "F_"}, {3, "L_"}, {2, "B_"}, {4, "R_"}, {5, "U_"}, {1, "D_"}};

}  // namespace

void debugLoadTexPtr::Start() {
    for (std::size_t i = 0; i < mrs.size(); ++i) {
        // A handle that resolves to nothing leaves its slot in testMaterials null.
        if (auto* r = mrs[i].get()) testMaterials[i] = r->sharedMaterial();
    }
    content::TexUtils::Init();
}

void debugLoadTexPtr::Update() {
    using content::TexUtils;
    // A click during a load does not reset the clock, so the running measurement keeps its
    // starting point.
    if (PrimaryMousePressed() && !TexUtils::processing) content::DruxUtils::ResetDebugLogTime();
    if (TexUtils::processing || !TexUtils::hasLoaded) return;
    // Cleared first so that each finished load is applied once and not again every frame.
    TexUtils::hasLoaded = false;
    std::vector<engine::MaterialPtr> materials;
    for (const FaceSlot& slot : kSlots) {
        auto m = std::make_shared<engine::Material>("Skybox/UndistortSkyMesh");
        // The slot order differs from the face numbering: the second slot takes texsL[3] and is
        // named "L_ws".
        m->SetTexture("_MainTex", TexUtils::texsL[static_cast<std::size_t>(slot.face)]);
        m->name = std::string(slot.prefix) + "ws";
        materials.push_back(std::move(m));
    }
    // The right eye shows the left eye's faces too.
    if (auto* l = LSkyMesh.get()) l->sharedMaterials = materials;
    if (auto* r = RSkyMesh.get()) r->sharedMaterials = materials;
    content::DruxUtils::DebugLogTime("Native tex loaded");
}

}  // namespace devtools
