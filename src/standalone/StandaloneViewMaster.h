#pragma once
// The master of the standalone viewer scene. On its first frame it reads the
// request the lobby recorded in StandaloneViewUtils: it fetches one
// experience from the content service (view-vre, and the render details when
// the record came without them), joins a live session by code, or follows
// the collaboration room's presenter; it hands the experience to the scene's
// catalogue, which downloads and shows it; it keeps the collaboration room in
// step with the device record as the lobby does; it records the experience
// shown in "/stdl_view.temp" so that its files can be deleted later; and it
// leaves for the lobby. Its presence marks the standalone viewer scene.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "content/VRE.h"
#include "content/VreListHolder.h"
#include "device/Neighbours.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "viewer/CameraRig.h"
#include "viewer/Link.h"

namespace analytics {
class SegmentIOMaster;
}
namespace binding {
class BindingDeviceIdentifier;
class BindingServiceClientV2;
}
namespace platform {
class HttpRequest;
}
namespace viewer {
class VREMaster;
}

namespace standalone {

class StandaloneViewGuiMaster;

class StandaloneViewMaster : public device::IStandaloneViewMaster, public content::VreListHolder {
public:
    enum class StdlViewState : std::int32_t {
        STARTUP = 0,
        VRE_PARSING = 1,
        VRE_DOWNLOADING = 2,
        VRE_DOWNLOADED = 3,
        VRE_VIEWING = 4,
        LS_WAITING = 5,
    };
    using VreList = std::vector<std::shared_ptr<content::VRE>>;
    using VreListPtr = std::shared_ptr<VreList>;

    // Under the persistent data folder: the stored JSON form of the experience shown.
    static inline const std::string STDL_CACHE_PATH = "/stdl_view.temp";
    static constexpr double kBoundCheckWaitSeconds = 5.0;
    static constexpr float kFadeSeconds = 1.0f;
    static constexpr const char* kLobbyScene = "MainLobby";
    static constexpr const char* kKioskMode = "kiosk";
    static constexpr const char* kLayoutVRENav = "LayoutVRENav";

    std::string TypeName() const override { return "StandaloneViewMaster"; }

    // ---- set on the scene object ----
    engine::Handle<viewer::VREMaster> vreMaster;
    engine::Handle<StandaloneViewGuiMaster> guiMaster;
    viewer::Link<viewer::CameraRig> VR_CameraRig;
    // Seconds between the live-session checks; none when 0.
    float collabCheckPeriod = 0.0f;

    VreListPtr vres;
    // The device record's experience list (the same list object).
    VreListPtr boundVREs;
    content::VRE cachedVre;
    engine::Handle<analytics::SegmentIOMaster> segmentAnalytics;
    engine::Handle<binding::BindingServiceClientV2> bsc;
    float collabTimeout = 5.0f;
    float collabCurTimeout = 5.0f;

    // The menu layout switch ("LayoutVRENav", on) through the collaboration
    // client's layout master, and the request to close an open floorplan;
    // the scene wires them to those parts.
    engine::Event<std::string, bool> layoutSetActive;
    engine::Event<> closeFloorplan;

    bool IsTransitioning() const override { return isTransitioning_; }
    StdlViewState ViewState() const { return viewState_; }
    void SetViewState(StdlViewState state) { viewState_ = state; }
    // The device record of the viewer's binding client; none before one is loaded.
    std::shared_ptr<binding::BindingDeviceIdentifier> GetDeviceIdentifier() const;

    // ---- entry points ----
    void OnHttpIntentReceive_VreSlug(std::string slug);
    void OnSchemeIntentReceive_VreSlug(std::string slug);
    void OnHttpIntentReceive_LSCode(std::string code);
    void OnSchemeIntentReceive_LSCode(std::string code);
    void OnIntentReceive_VreSlug(std::string slug);
    void OnCollabIntentReceive(const std::string& vreSlug, const std::string& fprSlug);
    void CheckIsCollabMode();
    // Leaves for the lobby once, however often it is started.
    engine::Routine Exit(float delay);

    // ---- internal steps, public for the panels and tests ----
    void StartGetVRE(const std::string& slug, bool isDeeplinked);
    void OnIntentReceive_LS(const std::string& code, bool deeplinked);
    void QueueDownloads();
    void SetViewingMode();
    void QueueCacheDelete();
    engine::Routine GetVREV2(std::string slug, bool isDeeplinked);
    engine::Routine JoinLivestream(std::string code);

    // content::VreListHolder
    SceneKind VreListScene() const override { return SceneKind::Standalone; }
    std::span<const std::shared_ptr<content::VRE>> VresInUse() const override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    bool isTransitioning_ = false;
    StdlViewState viewState_ = StdlViewState::STARTUP;

private:
    void VreEntry(const std::string& slug, const char* label);
    void LsEntry(const std::string& text, const char* label);
    void Track(const std::string& name, const char* label);
    // Waits for the bound check once when the record has no server slug yet.
    engine::Routine EnsureServerSlug();
    bool SendTracked(const std::shared_ptr<platform::HttpRequest>& request);
    void FetchRenderDetails(content::VRE& vre);
    engine::Routine FetchDetails(std::shared_ptr<content::VRE> vre);
    void RoomUpkeep();
    void LayoutUpkeep();
    engine::Routine ClearTransitionFlag();
    std::string CachePath() const;
    // The transfers in flight, aborted when the scene ends.
    std::vector<std::shared_ptr<platform::HttpRequest>> requests_;
};

}  // namespace standalone
