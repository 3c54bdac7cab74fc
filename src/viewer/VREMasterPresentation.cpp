// The presentation side of the catalogue: a render request, the pending load
// on the next frame, the faces put on the two eye sky meshes, the lobby
// panorama, the rig's new heading and the per-frame fan-out.
#include <exception>
#include <stdexcept>

#include "collab/VRCollabNetworkManager.h"
#include "content/CacheFileNames.h"
#include "content/DruxUtils.h"
#include "content/TexUtils.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Layers.h"
#include "engine/MeshRenderer.h"
#include "engine/Transform.h"
#include "poi/MarkupEvaluator.h"
#include "poi/VR_HotspotManager.h"
#include "standalone/StandaloneViewGuiMaster.h"
#include "standalone/StandaloneViewUtils.h"
#include "ui/VR_GuiMaster.h"
#include "viewer/BrandMaster.h"
#include "viewer/VREMaster.h"

namespace viewer {

namespace {

// Folds the bit of each named layer into one culling mask; an empty list gives 0, a mask that
// draws nothing.
std::uint32_t Mask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (std::string_view name : names) mask |= engine::Layers::MaskOf(engine::Layers::NameToLayer(name));
    return mask;
}

std::vector<std::string> FileNames(const content::FPRV2& fpr) {
    const auto names = fpr.GetFileNames();
    return {names.begin(), names.end()};
}

// One unacceptable name refuses the whole set, so a load never starts with part of its faces. An
// empty list passes.
bool AllSafe(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        if (!content::CacheFileNames::IsSafe(name)) return false;
    }
    return true;
}

// There is no default case; the return after the switch answers for a value outside the
// enumerators.
const char* BundleTypeName(content::FPRV2::BUNDLE_TYPE type) {
    switch (type) {
        case content::FPRV2::BUNDLE_TYPE::NA: return "NA";
        case content::FPRV2::BUNDLE_TYPE::GEO_3D: return "GEO_3D";
        case content::FPRV2::BUNDLE_TYPE::VID_MONO360: return "VID_MONO360";
        case content::FPRV2::BUNDLE_TYPE::VID_180x180_3DH: return "VID_180x180_3DH";
        case content::FPRV2::BUNDLE_TYPE::VID_3DV: return "VID_3DV";
    }
    return "NA";
}

engine::Camera* CameraOn(engine::Transform* anchor) {
    return anchor ? anchor->gameObject().GetComponent<engine::Camera>() : nullptr;
}

}  // namespace

// Starts no loader itself. It checks the request, records the new state and leaves isLoading set,
// which Update picks up by calling StartPendingLoad. A second request that arrives before that
// Update is dropped by the first line, and a refused request changes no state.
void VREMaster::LoadFPRCubemap(bool screenFade, ViewType viewType) {
    if (isLoading || !vres || vres->empty()) return;
    // A stale index into a replaced list, or an experience without a render at
    // its cursor, is refused before anything fades.
    auto vre = CurrentVRE();
    auto fpr = vre ? vre->GetCurFPR() : nullptr;
    if (!fpr) {
        engine::Debug::LogWarning("VREMaster:LoadFPRCubemap: no render at index " + std::to_string(vreIdx));
        return;
    }
    // Once this fade-out has begun, something has to bring the picture back: the fade callback
    // built in StartPendingLoad, or FailLoad.
    if (screenFade) {
        if (auto* rig = VR_CameraRig.get()) rig->ScreenFade(fadeOutTime, ScreenFadeMode::FadeOut, false);
    }
    isLoading = true;
    hasLoaded = false;
    isLobby = false;
    loadFailed_ = false;
    vre->hasViewed = true;
    curViewType = viewType;
    // Scene group views are left out of this event, but the recorder and the collaboration message
    // below still get them.
    if (viewType != ViewType::SCENE_GROUP) {
        Track(vre->slug, std::string(ViewTypeCategory(viewType)), fpr->slug, std::int64_t{vre->sgIdx});
    }
    if (auto* recorder = zirkoAnalytics.get()) recorder->LogAnalyticVREView(vre->slug, fpr->slug);
    // The previous slugs have to be taken before the current ones are overwritten, because
    // ReOrient compares the two pairs. Going from render A to render B leaves prevFPRSlug at A and
    // curFPRSlug at B; a reload of B makes both B.
    prevVRESlug = curVRESlug;
    prevFPRSlug = curFPRSlug;
    curVRESlug = vre->slug;
    curVREName = vre->name;
    curFPRSlug = fpr->slug;
    curFPRName = fpr->name;
    if (auto* net = vrCollabNetMan.get()) net->SendFPRViewMessage(vre->slug, fpr->slug, viewType);
}

void VREMaster::Update() {
    if (auto* brand = brandMaster.get()) brand->CustomUpdate();
    if (auto* hotspots = hotspotMgr.get()) hotspots->CustomUpdate();
    if (auto* markups = markupEvalr.get()) markups->CustomUpdate();
    if (auto* ambient = ambAudMaster.get()) ambient->CustomUpdate();

    if (auto* rig = VR_CameraRig.get()) {
        const DeviceOrientation orientation = rig->deviceOrientation();
        // isUpsideDown makes this act on a change, not on each frame: turning from LandscapeLeft
        // to LandscapeRight swaps once, and staying there does nothing. Other orientations keep
        // the last state.
        if (orientation == DeviceOrientation::LandscapeLeft && isUpsideDown) {
            SwapEyeMaterials();
            isUpsideDown = false;
        } else if (orientation == DeviceOrientation::LandscapeRight && !isUpsideDown) {
            SwapEyeMaterials();
            isUpsideDown = true;
        }
    }

    // The flag is cleared after the call, so a LoadFPRCubemap made from inside StartPendingLoad is
    // still refused. A load that is already running does not block a new request, since isLoading
    // covers just the wait for this frame.
    if (isLoading) {
        StartPendingLoad();
        isLoading = false;
    }
}

// Exchanges the material lists of the two eyes, so no face has to be loaded again. With one mesh
// missing nothing moves, which keeps the remaining eye's materials in place.
void VREMaster::SwapEyeMaterials() {
    auto* left = LSkyMesh.get();
    auto* right = RSkyMesh.get();
    if (left && right) std::swap(left->sharedMaterials, right->sharedMaterials);
}

void VREMaster::SetSkyMeshesEnabled(bool enabled) {
    if (auto* left = LSkyMesh.get()) left->SetEnabled(enabled);
    if (auto* right = RSkyMesh.get()) right->SetEnabled(enabled);
}

// The masks replace the old ones outright, so a layer that is not named is no longer drawn by that
// eye. An eye without an anchor or camera is skipped and the other one is still set.
void VREMaster::SetEyeMasks(std::uint32_t left, std::uint32_t right) {
    auto* rig = VR_CameraRig.get();
    if (!rig) return;
    if (auto* camera = CameraOn(rig->leftEyeAnchor())) camera->cullingMask = left;
    if (auto* camera = CameraOn(rig->rightEyeAnchor())) camera->cullingMask = right;
}

// Sets an absolute yaw in degrees with no pitch or roll; it does not add to the current heading,
// so calling it twice with the same value changes nothing more.
void VREMaster::TurnRig(float yaw) {
    auto* rig = VR_CameraRig.get();
    if (engine::Transform* root = rig ? rig->prefabTransform() : nullptr) {
        root->SetRotation(engine::Quat::Euler(0.0f, yaw, 0.0f));
    }
}

// The common end of a failed load, reached from the complete callbacks and from the catch blocks.
// loadFailed_ stays set until the next load or unload request resets it.
void VREMaster::FailLoad(const std::string& why) {
    engine::Debug::LogWarning("VREMaster: the load of " + curFPRSlug + " failed: " + why);
    hasLoaded = false;
    loadFailed_ = true;
    // Never leave the screen dark: show what the sky meshes hold.
    if (auto* rig = VR_CameraRig.get()) rig->ScreenFade(fadeInTime, ScreenFadeMode::FadeIn, true);
}

// Picks one of three loaders: bundled faces, faces by file name when ab_url is empty, or a video
// bundle. All three get callbacks to fade in and to complete. Problems found during setup are
// thrown to the catch below, while a loader's own failure comes back later as complete(false);
// both end in FailLoad.
void VREMaster::StartPendingLoad() {
    try {
        if (!vres || vres->empty()) {
            engine::Debug::LogWarning("FPRS have not finished loading");
            return;
        }
        // The cursor is resolved again because the list may have been replaced between the request
        // and this frame.
        auto vre = CurrentVRE();
        auto fpr = vre ? vre->GetCurFPR() : nullptr;
        if (!fpr) throw std::runtime_error("no render at the current index");
        // The callbacks can run many frames later, so they capture a handle and test it each time;
        // a captured this would dangle once the component is gone.
        engine::Handle<VREMaster> self(this);
        // Any video of the render before is torn down first, then the new faces go up. The offset
        // is 0 because the heading of a render is applied by turning the rig, not the sky.
        auto swap = [self] {
            if (auto* m = self.get()) {
                m->UnloadVAB();
                m->SwapTextures(0.0f);
            }
        };
        // hasLoaded turns true here and not at the swap, so code that watches the flag reacts when
        // the loader reports its end.
        auto complete = [self](bool loaded) {
            auto* m = self.get();
            if (!m) return;
            if (loaded) {
                m->hasLoaded = true;
            } else {
                m->FailLoad("the faces did not arrive");
            }
        };
        // The loader of an earlier request is stopped before a new one starts, so that its
        // callbacks do not act on the new render's state. Clearing the handle leaves no stale one
        // behind if the setup below throws.
        StopCoroutine(enumerator);
        enumerator = {};
        if (vre->isBundled) {
            SetSkyMeshesEnabled(true);
            content::DruxUtils::ResetDebugLogTime();
            const std::vector<std::string> names = FileNames(*fpr);
            if (!AllSafe(names)) throw std::runtime_error("a face file name is not a plain name");
            // Copied by value so that the callback does not depend on the render object or on
            // where the cursor points by then.
            const float startingDir = fpr->startingDir;
            // A bundled render takes its own starting direction every time; the hotspot continuity
            // of ReOrient does not apply to it. The rig is turned before the recentre.
            auto fade = [self, startingDir] {
                auto* m = self.get();
                if (!m) return;
                if (auto* rig = m->VR_CameraRig.get()) {
                    rig->ScreenFade(m->fadeInTime, ScreenFadeMode::FadeIn, true);
                    m->TurnRig(startingDir);
                    rig->Recenter();
                }
            };
            enumerator = StartCoroutine(content::TexUtils::LoadBundledCubemapViaNativeOSThread(
                names, swap, fade, fadeInTime, complete));
        } else if (fpr->ab_url.empty()) {
            // The fade of a video load switches the sky meshes off, so a face load has to switch
            // them on again.
            SetSkyMeshesEnabled(true);
            content::DruxUtils::ResetDebugLogTime();
            const std::vector<std::string> names = FileNames(*fpr);
            if (!AllSafe(names)) throw std::runtime_error("a face file name is not a plain name");
            // ReOrient does the fade-in as well as the heading, so no separate ScreenFade is
            // needed here.
            auto fade = [self] {
                if (auto* m = self.get()) m->ReOrient();
            };
            enumerator =
                StartCoroutine(content::TexUtils::InitLoadCubemap(names, swap, fade, fadeInTime, complete, fpr->slug));
        } else {
            content::DruxUtils::ResetDebugLogTime();
            engine::Debug::Log(std::string("BUNDLE TYPE: ") + BundleTypeName(fpr->bundleType));
            VideoRenderPlayer* player = vidPlayerFwk.get();
            if (!player) throw std::runtime_error("no player for video renders in this scene");
            // The suffix is added before the check, so the name tested is exactly the one handed
            // to the player.
            const std::string file = fpr->GetSlugWithVer() + ".vab";
            if (!content::CacheFileNames::IsSafe(file)) throw std::runtime_error("the bundle name is not a plain name");
            // The sky meshes stay visible until the video is ready to replace them. Each eye then
            // draws the UI and its own sky layer, which keeps the left and right pictures apart,
            // and playback starts last.
            auto fade = [self] {
                auto* m = self.get();
                if (!m) return;
                m->SetSkyMeshesEnabled(false);
                m->ReOrient();
                m->SetEyeMasks(Mask({"UI", "LSky"}), Mask({"UI", "RSky"}));
                if (auto* p = m->vidPlayerFwk.get()) p->PlayVideo();
            };
            enumerator = StartCoroutine(
                player->InitLoadVideo(file, fpr->bundleType, fpr->playbackMode, fadeInTime, fade, complete));
        }
    } catch (const std::exception& e) {
        // Nothing is rethrown, so Update goes on to clear isLoading and the same request is not
        // started again on the next frame.
        engine::Debug::LogWarning(std::string("Error loading fpr: ") + e.what());
        Track(std::string("VREMaster: Error loading fpr ") + e.what(), "DEBUG_EXCEPTION", "EXCEPTION",
              std::int64_t{0});
        FailLoad(e.what());
    }
}

// Returns to the lobby. Unlike LoadFPRCubemap it starts its loader at once instead of waiting for
// Update.
void VREMaster::UnloadFPRCubemap(bool screenFade, bool /*isFirstLoad*/) {
    engine::Debug::Log("VREMaster: UnloadFPRCubemap");
    if (screenFade) {
        if (auto* rig = VR_CameraRig.get()) rig->ScreenFade(fadeOutTime, ScreenFadeMode::FadeOut, false);
    }
    // Cancels a request that Update has not picked up yet; otherwise it would start over the lobby
    // on the next frame.
    isLoading = false;
    isUnloading = true;
    hasLoaded = false;
    // Set before the lobby faces are there, so a reader that wants the lobby on screen has to test
    // hasLoaded too.
    isLobby = true;
    loadFailed_ = false;
    try {
        SetSkyMeshesEnabled(true);
        if (auto* recorder = zirkoAnalytics.get()) recorder->LogAnalyticVREView("", "");
        engine::Handle<VREMaster> self(this);
        // The rig goes back to zero rotation for both lobbies. A branded lobby gets its direction
        // from the sky materials instead, through the swap callback below.
        auto fade = [self] {
            auto* m = self.get();
            if (!m) return;
            if (auto* rig = m->VR_CameraRig.get()) {
                rig->ScreenFade(m->fadeInTime, ScreenFadeMode::FadeIn, true);
                if (engine::Transform* root = rig->prefabTransform()) root->SetRotation(engine::Quat::Identity());
            }
        };
        auto complete = [self](bool loaded) {
            auto* m = self.get();
            if (!m) return;
            if (loaded) {
                m->hasLoaded = true;
            } else {
                m->FailLoad("the lobby faces did not arrive");
            }
        };
        // A branded lobby whose own data has not loaded yet is passed over for the bundled one.
        if (brandedLobby && brandedLobby->hasLoaded) {
            engine::Debug::Log("<color=green>LOADING BRANDED LOBBY " + brandedLobby->slug + "</color>");
            const std::vector<std::string> names = FileNames(*brandedLobby);
            if (!AllSafe(names)) throw std::runtime_error("a face file name is not a plain name");
            const float startingDir = brandedLobby->startingDir;
            // The direction goes into the material rotation here: a startingDir of 90 gives
            // _Rotation 270, while the bundled lobby passes 0 and gets 180.
            auto swap = [self, startingDir] {
                if (auto* m = self.get()) {
                    m->UnloadVAB();
                    m->SwapTextures(startingDir);
                }
            };
            StartCoroutine(content::TexUtils::InitLoadCubemap(names, swap, fade, fadeInTime, complete,
                                                              brandedLobby->slug));
        } else {
            engine::Debug::Log("<color=green>LOADING BUNDLED LOBBY</color>");
            // A temporary record that serves to build the file names; FileNames copies them into
            // strings, so the loader does not need it afterwards.
            content::FPRV2 lobby;
            lobby.slug = "lobby";
            lobby.name = "Lobby";
            auto swap = [self] {
                if (auto* m = self.get()) {
                    m->UnloadVAB();
                    m->SwapTextures(0.0f);
                }
            };
            StartCoroutine(content::TexUtils::LoadBundledCubemapViaNativeOSThread(FileNames(lobby), swap, fade,
                                                                                  fadeInTime, complete));
        }
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string("VREMaster: Failed to load lobby FPR: ") + e.what());
        Track(std::string("VREMaster: Failed to load lobby FPR: ") + e.what(), "DEBUG_EXCEPTION", "EXCEPTION",
              std::int64_t{0});
        FailLoad(e.what());
    }
}

// Builds six new materials per eye from the faces held by TexUtils and hands them to the sky
// meshes.
void VREMaster::SwapTextures(float rotOffset) {
    if (content::TexUtils::processing || !content::TexUtils::hasLoaded) return;
    // The loaded mark is consumed, so a second call does nothing until the loader has finished
    // another set. While it is still processing, the old sky stays.
    content::TexUtils::hasLoaded = false;
    std::vector<engine::MaterialPtr> left;
    std::vector<engine::MaterialPtr> right;
    left.reserve(6);
    right.reserve(6);
    for (int slot = 0; slot < 6; ++slot) {
        // Material slots and loaded faces are ordered differently; kSlotFace translates, and both
        // eyes use the same mapping.
        const auto face = static_cast<std::size_t>(kSlotFace[slot]);
        auto l = std::make_shared<engine::Material>(kSkyShader);
        l->name = kSlotName[slot] + curVRESlug;
        l->SetMainTexture(content::TexUtils::texsL[face]);
        l->SetFloat("_Rotation", rotOffset + 180.0f);
        auto r = std::make_shared<engine::Material>(kSkyShader);
        r->name = kSlotName[slot] + curVRESlug;
        r->SetMainTexture(content::TexUtils::texsR[face]);
        r->SetFloat("_Rotation", rotOffset + 180.0f);
        left.push_back(std::move(l));
        right.push_back(std::move(r));
    }
    // The old materials go with the assignment, and with them the old faces.
    auto* leftMesh = LSkyMesh.get();
    auto* rightMesh = RSkyMesh.get();
    // Faces that arrive while the device is upside down have to go up already swapped. Without
    // this, the next SwapEyeMaterials on turning back would put each picture on the wrong eye.
    if (isUpsideDown) std::swap(left, right);
    if (leftMesh) leftMesh->sharedMaterials = std::move(left);
    if (rightMesh) rightMesh->sharedMaterials = std::move(right);
    content::DruxUtils::DebugLogTimeToGA("Native texture load", "VRESlug", curVRESlug);
}

// Also runs before plain face swaps, so that leaving a video render frees its bundle. Without a
// player there is nothing to release.
void VREMaster::UnloadVAB() {
    if (auto* player = vidPlayerFwk.get()) {
        player->CleanupVideo();
        player->StartUnloadVAB();
    }
}

// Fades in and chooses the heading. A hotspot jump inside one experience keeps the direction the
// viewer was looking in; everything else falls back to the render's startingDir, or 0 without a
// render.
void VREMaster::ReOrient() {
    auto* rig = VR_CameraRig.get();
    if (!rig) return;
    rig->ScreenFade(fadeInTime, ScreenFadeMode::FadeIn, true);
    auto vre = CurrentVRE();
    auto fpr = vre ? vre->GetCurFPR() : nullptr;
    const float startingDir = fpr ? fpr->startingDir : 0.0f;

    const bool hotspot = curViewType == ViewType::HOTSPOT || curViewType == ViewType::COLLAB_HOTSPOT;
    // The offsets are comparable just within one experience's floorplan, hence the test that the
    // slug did not change.
    if (vre && hotspot && prevVRESlug == curVRESlug && vre->enableHSTrans) {
        // Optionals tell a missing entry from an offset of 0. The loop does not stop at a match,
        // so the last entry for a slug wins.
        std::optional<float> prevOffset;
        std::optional<float> curOffset;
        if (vre->floorplans_hs) {
            for (const content::Floorplan_HS& hs : *vre->floorplans_hs) {
                if (hs.dataTarget == prevFPRSlug) prevOffset = hs.yRotOffset;
                if (hs.dataTarget == curFPRSlug) curOffset = hs.yRotOffset;
            }
        }
        if (prevOffset && curOffset) {
            // A local jump uses this viewer's head yaw; a collaborative one uses the host's stored
            // yaw, so that followers face the same way.
            float base = curViewType == ViewType::HOTSPOT
                             ? engine::YawOf(rig->headPoseOrientation() * engine::Vec3::Forward)
                             : standalone::StandaloneViewUtils::collabNavHostY;
            // Brings the upper half of the circle below zero: 350 becomes -10, while 180 stays
            // 180.
            if (base > 180.0f) base -= 360.0f;
            // With a previous offset of 30, a base of -10 and a current offset of 50 the rig turns
            // to -30.
            TurnRig(*prevOffset + base - *curOffset);
            rig->Recenter();
            return;
        }
    }
    TurnRig(startingDir);
    // A scene group change keeps the viewer's present centre; other views start from a fresh one.
    if (curViewType != ViewType::SCENE_GROUP) rig->Recenter();
}

// Follows a video render to its destination. It does nothing unless the playback mode is JUMP and
// a destination slug is set.
void VREMaster::VideoPlaybackTransition() {
    auto vre = CurrentVRE();
    auto fpr = vre ? vre->GetCurFPR() : nullptr;
    if (!fpr || fpr->playbackMode != content::FPRV2::PLAYBACK_MODE::JUMP || fpr->transitionDestFprSlug.empty()) return;
    // The destination has to be queued first, because LoadFPRCubemap takes whatever render the
    // cursor points at.
    FindAndQueueCubemap(curVRESlug, fpr->transitionDestFprSlug, true);
    LoadFPRCubemap(true, ViewType::DEFAULT);
    if (auto* gui = engine().FindObjectOfType<ui::VR_GuiMaster>()) gui->UpdateHomeBtnState();
    if (auto* gui = engine().FindObjectOfType<standalone::StandaloneViewGuiMaster>()) gui->UpdateHomeBtnState();
}

}  // namespace viewer
