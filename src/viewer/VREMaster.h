#pragma once
// The experience catalogue at the heart of the viewer, one per scene. It
// holds the experience list in use (shared with the device record, or the
// standalone viewer's own list), knows the current experience, scene group and
// render, offers the lookups and the previous/next/home navigation, orders the
// downloads of the list (thumbnails and logos, the branded lobby, then every
// file of each experience), presents renders on the two eye sky meshes and the
// lobby panorama when a render is left, and fetches the showcase list for a
// device without experiences.
//
// A render request only records what is wanted and fades the screen out; the
// load starts in the next frame's update. A load that fails (faces that never
// come, no video player, an error starting it) fades the screen back in and
// raises LoadFailed, so that the viewer can be left.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "content/FPRV2.h"
#include "content/VRE.h"
#include "device/Neighbours.h"
#include "engine/Handle.h"
#include "engine/Material.h"
#include "engine/Routine.h"
#include "engine/Texture.h"
#include "viewer/CameraRig.h"
#include "viewer/DownloadQueue.h"
#include "viewer/FrameSteps.h"
#include "viewer/Link.h"
#include "viewer/ViewFactRecorder.h"
#include "viewer/ViewType.h"

namespace engine {
class MeshRenderer;
}
namespace analytics {
class SegmentIOMaster;
}
namespace collab {
class VRCollabNetworkManager;
}
namespace poi {
class VR_HotspotManager;
class MarkupEvaluator;
}
namespace ui {
class VR_Gui_VRESlideshow;
}

namespace viewer {

class BrandMaster;

using VreList = std::vector<std::shared_ptr<content::VRE>>;
using VreListPtr = std::shared_ptr<VreList>;

class VREMaster : public device::ICatalogue {
public:
    using ViewType = viewer::ViewType;

    static constexpr const char* kSkyShader = "Skybox/UndistortSkyMesh";
    static constexpr float kFaceWeight = 0.0834f;
    static constexpr double kShowcaseRetrySeconds = 4.0;

    std::string TypeName() const override { return "VREMaster"; }

    // ---- set on the scene object ----
    Link<CameraRig> VR_CameraRig;
    float fadeOutTime = 0.2f;
    float fadeInTime = 0.2f;
    // ---- the list in use and the branded lobby, written from outside ----
    VreListPtr vres;
    std::shared_ptr<content::FPRV2> brandedLobby;
    // Destroyed with the component.
    std::vector<engine::TexturePtr> texArr;
    engine::Handle<engine::MeshRenderer> LSkyMesh;
    engine::Handle<engine::MeshRenderer> RSkyMesh;
    Link<VideoRenderPlayer> vidPlayerFwk;

    std::int32_t vreIdx = 0;
    bool isLoading = false;
    bool isUnloading = false;
    bool hasLoaded = false;
    bool isDownloading = false;

    // The queue the downloads go to; the process-wide one when not set before Start.
    std::shared_ptr<DownloadQueue> downloadManager;
    std::int32_t downloadQueueIdx = 0;
    std::string downloadQueueSlug;
    bool isSingleQueuedVRE = false;
    bool isQueueFlushed = false;
    engine::Handle<ui::VR_Gui_VRESlideshow> slideshow;
    engine::Handle<analytics::SegmentIOMaster> segmentAnalytics;
    Link<ViewFactRecorder> zirkoAnalytics;
    engine::Handle<collab::VRCollabNetworkManager> vrCollabNetMan;
    std::string curVRESlug;
    std::string curFPRSlug;
    std::string curVREName;
    std::string curFPRName;
    bool isLobby = true;
    float lobbyLoadProgress = 0;
    std::string prevVRESlug;
    std::string prevFPRSlug;
    ViewType curViewType = ViewType::DEFAULT;
    engine::Handle<BrandMaster> brandMaster;
    engine::Handle<poi::VR_HotspotManager> hotspotMgr;
    engine::Handle<poi::MarkupEvaluator> markupEvalr;
    Link<AmbientAudioStep> ambAudMaster;
    engine::RoutineHandle enumerator;
    bool isUpsideDown = false;
    bool isRetrievingShowcase = false;

    // The catalogue of the current scene; empty once it is destroyed.
    static VREMaster* instance();

    // ---- properties ----
    std::int32_t VreIdx() const { return vreIdx; }
    bool IsLoading() const { return isLoading || isUnloading; }
    bool HasLoaded() const override { return hasLoaded; }
    bool IsDownloading() const { return isDownloading; }
    std::int32_t DownloadQueueIdx() const { return downloadQueueIdx; }
    const std::string& DownloadQueueSlug() const { return downloadQueueSlug; }
    const std::string& CurVRESlug() const { return curVRESlug; }
    const std::string& CurFPRSlug() const { return curFPRSlug; }
    const std::string& CurVREName() const { return curVREName; }
    const std::string& CurFPRName() const { return curFPRName; }
    bool IsLobby() const override { return isLobby; }
    void SetIsLobby(bool lobby) { isLobby = lobby; }
    // The last render load ended without its faces or video; cleared by the next request.
    bool LoadFailed() const { return loadFailed_; }

    // The current experience, or none when the index does not fit the list.
    std::shared_ptr<content::VRE> CurrentVRE() const { return CurrentVREAt(vreIdx); }
    // The experience at an index of the list in use, or none.
    std::shared_ptr<content::VRE> CurrentVREAt(std::int32_t index) const;

    // ---- catalogue ----
    void SetVREIdx(std::int32_t idx);
    std::shared_ptr<content::VRE> FindAndQueueCubemap(const std::string& vreSlug, const std::string& fprSlug,
                                                      bool setlocal);
    std::shared_ptr<content::VRE> FindAndQueueSceneGroup(const std::string& vreSlug, const std::string& sgSlug);
    std::shared_ptr<content::FPRV2> FindCubemap(const std::string& vreSlug, const std::string& fprSlug) const;
    void FindCubemapIdx(const std::string& vreSlug, const std::string& fprSlug, std::int32_t& sgIdx,
                        std::int32_t& fprIdx) const;
    std::int32_t GetNumValidFPR() const;
    bool LoadPrevCubemap(bool screenFade) override;
    bool LoadNextCubemap(bool screenFade) override;
    bool LoadCubemapAt(std::int32_t i, bool screenFade);

    // ---- download order ----
    void QueueFPRThumbDownload();
    void QueueBrandedLobbyDownload();
    void QueueBackgroundFPRDownload();
    void QueueSingleBackgroundFPRDownload(std::int32_t idx);
    void AllDownloadComplete();
    void OnDownloadError(const std::string& msg);
    void LoadFprThumbsToPreview();
    void ResetVREs();

    // ---- presentation ----
    void LoadFPRCubemap(bool screenFade, ViewType viewType);
    void UnloadFPRCubemap(bool screenFade, bool isFirstLoad);
    void SwapTextures(float rotOffset);
    void UnloadVAB();
    void ReOrient();
    void VideoPlaybackTransition();

    // ---- showcase ----
    void RetrieveShowcaseVREs();
    engine::Routine GetShowcaseVREs();

    static void DestroyTexture(engine::TexturePtr& texture);

    // The decoded faces as the sky meshes take them: slot i of an eye shows
    // face index kSlotFace[i] of that eye, under the material name kSlotName[i].
    static constexpr int kSlotFace[6] = {4, 1, 5, 0, 2, 3};
    static constexpr const char* kSlotName[6] = {"F_", "L_", "B_", "R_", "U_", "D_"};

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    using Value = std::variant<std::int64_t, double>;
    void Track(const std::string& eventName, const std::string& category, const std::string& label, Value value);
    void DestroyTexturesArr();

    // The pending load of the current render (the per-frame step starts it).
    void StartPendingLoad();
    void FailLoad(const std::string& why);
    void SetSkyMeshesEnabled(bool enabled);
    void SetEyeMasks(std::uint32_t left, std::uint32_t right);
    void TurnRig(float yaw);
    void SwapEyeMaterials();
    void FaceCompleted(std::int32_t vreIndex, float weight, bool isFace);

    bool loadFailed_ = false;
};

}  // namespace viewer
