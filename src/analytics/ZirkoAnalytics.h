#pragma once
// The view-fact recorder: tells the content service which renders of which
// experience the device shows. Each render that starts loading posts a
// "view" fact; leaving the experience (for another one or the lobby) first
// posts an "end" fact. All facts of one visit share a 40-character session
// id, which the gaze heatmap stamps on its samples too. Facts whose post
// fails wait in "/za_view_cache.idx" and go out together every 60 s.
//
// The device record and the collaboration state come through hooks the
// subsystems above fill in (the app wires them).
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "analytics/ZAFprFact.h"
#include "engine/Component.h"
#include "engine/Routine.h"

namespace analytics {

class ZirkoAnalytics : public engine::Component {
public:
    static constexpr const char* ZA_VIEW_SAVE_PATH = "/za_view_cache.idx";
    static constexpr std::size_t kSlugLimit = 11;
    static constexpr std::size_t kSessionIdLength = 40;

    struct DeviceIdentity {
        std::string slug;
        std::string longCode;
    };
    struct Hooks {
        // The device record of the scene's master (the lobby's state machine or
        // the standalone viewer master); none when neither is in the scene.
        std::function<std::optional<DeviceIdentity>()> findDevice;
        // The realtime client is in a collaboration room.
        std::function<bool()> inCollabRoom;
    };
    static Hooks& hooks();

    // The registered recorder, made with its kept object "ZirkoAnalytics" when
    // there is none. Main thread.
    static ZirkoAnalytics& instance();
    static bool HasInstance();

    void LogAnalyticVREView(const std::string& vreSlug, const std::string& fprSlug);
    // The open visit's session id, empty when none; readable from any thread.
    std::string PrevSessionId() const;
    // The same, assigned into `out` (no allocation once it has the room).
    void CopyPrevSessionId(std::string& out) const;
    void SaveCache();
    void StartDispatchAppFprViews();

    // The batch body: one object per fact, one blank after each colon.
    static std::string BatchBody(const std::vector<ZAFprFact>& facts, const std::string& deviceSlug);

    ZAViewCache viewCache;
    ZAFprFact prevFprView;
    bool dispatchQueued = false;
    float batchDispatchInterval = 60.0f;
    std::int32_t cacheSizeLimit = 250;

protected:
    void Awake() override;
    void Start() override;

private:
    ZAFprFact NewFact() const;
    void SetPrevFprView(const ZAFprFact& fact);
    void Post(const ZAFprFact& fact);
    engine::Routine PostFact(ZAFprFact fact);
    engine::Routine DispatchAppFprViews();
    std::string FactAddress(const std::optional<DeviceIdentity>& device) const;
    std::string CachePath() const;

    mutable std::mutex sessionLock_;
    std::string sessionId_;
};

}  // namespace analytics
