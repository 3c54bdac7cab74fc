#pragma once
// The device record: what the device knows about itself on the content
// service, its live-session fields, the update notices, the branded lobby and
// the experience list. It takes in the service's device document three ways:
// the full apply (every key, the list merge and the branded lobby), the
// live-session apply and the pairing-code apply. The first two parse on a
// worker thread and apply on the main thread; every change of the record
// happens on the main thread.
//
// The record is held by shared_ptr: its binding client replaces it whole, the
// catalogue shares its list object, and each apply step reaches it weakly.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "binding/ICacheIndex.h"
#include "binding/ParseOperation.h"
#include "binding/ParseThreads.h"
#include "binding/ReceivedExperiences.h"
#include "content/InvokePump.h"
#include "content/DateTime.h"
#include "content/FPRV2.h"
#include "content/VRE.h"
#include "platform/JsonText.h"

namespace platform {
class Preferences;
}

namespace binding {

using Json = platform::Json;
using DateTime = content::DateTime;

// What an apply step reaches besides the record, all on the main thread.
struct ApplyContext {
    platform::Preferences* preferences = nullptr;  // the merge's dirty seed
    std::shared_ptr<ICacheIndex> cache;           // deletions and the deletion queue; none: skipped
    content::InvokePump::Poster post;             // how the worker hands the apply step back
};

class BindingDeviceIdentifier : public std::enable_shared_from_this<BindingDeviceIdentifier> {
public:
    // ---- stored fields (both record files) and memory fields, in order ----
    std::string slug;
    std::string shortCode;
    std::string longCode;
    std::string name;
    std::string model;
    std::string friendly_model;
    std::string owner;
    std::string auth_token;  // a credential: never logged, kept only in protected form
    std::string viewer_type;
    std::string app_build_version;  // memory
    std::string ziview_api_key;     // memory
    float lowBatteryThres = 0;
    VreListPtr vres = std::make_shared<VreList>();
    std::shared_ptr<content::FPRV2> brandedLobby;  // none in a new record
    bool lobbyIsDirty = false;                     // memory
    std::optional<DateTime> expiry;                // none: no expiry
    bool hasBeenBound = false;
    bool isDirty = true;          // memory
    std::string ziview;           // memory
    std::string session_code;     // memory
    std::string session_mode;     // memory
    std::string ls_display_name;
    std::string owner_full_name;
    std::string updateNotifOpt;    // memory
    std::string updateNotifForce;  // memory
    bool autojoinLS = true;
    std::shared_ptr<const Json> jsonObj;  // memory: the document of the latest parse

    static constexpr const char* kFirstLaunchKey = "firstLanuch_v2_0_8_";
    static constexpr const char* kCollaborateMode = "collaborate";

    BindingDeviceIdentifier() = default;
    BindingDeviceIdentifier(const BindingDeviceIdentifier&) = delete;
    BindingDeviceIdentifier& operator=(const BindingDeviceIdentifier&) = delete;
    BindingDeviceIdentifier(BindingDeviceIdentifier&&) = default;
    BindingDeviceIdentifier& operator=(BindingDeviceIdentifier&&) = default;

    bool LobbyIsDirty() const { return lobbyIsDirty; }
    void SetLobbyIsDirty(bool dirty) { lobbyIsDirty = dirty; }

    // Full apply, asynchronous: parses on the worker "parse_json" and applies
    // in a later frame. Supersedes any parse of either kind that has not yet
    // delivered. The record must be held by a shared_ptr.
    std::shared_ptr<ParseOperation> ParseRawJSON(std::string rawData, const ApplyContext& context);
    // Live-session apply, on the worker "parse_json_collab"; supersedes nothing.
    std::shared_ptr<ParseOperation> ParseRawJSON_CollabOnly(std::string rawData, const ApplyContext& context);
    // Pairing-code apply, at once on the calling thread.
    void ParseRawJSON_BindingCodeOnly(const std::string& rawData);

    // The apply steps themselves, on the main thread. `document` null stands
    // for a text that did not parse. The full apply returns false when it
    // ended early (no document, or an experience that failed to parse). The
    // first form builds the experience records itself; the worker path hands
    // them over built (`received`, present when the document has "vres").
    bool ParseRawJSONCallback(const Json* document, const ApplyContext& context);
    bool ParseRawJSONCallback(const Json* document, const ReceivedExperiences* received, const ApplyContext& context);
    void ParseRawJSON_CollabOnlyCallback(const Json* document);

    bool NeedUpdate() const { return !updateNotifOpt.empty() || !updateNotifForce.empty(); }
    // Queues every cached file of every experience of the list for deletion.
    void ClearCache(ICacheIndex* cache);
    // Marks each experience loaded when every group's file is in the folder.
    void CheckLoadedCache(const std::string& persistentDataPath);

    // The text of a device document, as the worker parses it; empty when it is no JSON.
    static std::optional<Json> ParseDocument(const std::string& rawData);
    // Parses still running on workers (tests and benchmarks wait with JoinParses).
    std::size_t runningParses() const { return threads_.running(); }
    void JoinParses() { threads_.JoinAll(); }

private:
    enum class Kind { Full, Collab };
    std::shared_ptr<ParseOperation> StartParse(Kind kind, std::string rawData, const ApplyContext& context);
    void ApplyParsed(Kind kind, std::uint64_t serial, const std::shared_ptr<ParseOperation>& operation,
                     std::shared_ptr<const Json> document, std::shared_ptr<const ReceivedExperiences> received,
                     const ApplyContext& context);
    void ApplyExpiry(const Json& document);

    // Parses not yet delivered; a full parse supersedes every one of them.
    std::uint64_t parseSerial_ = 0;
    std::uint64_t supersededBelow_ = 0;
    std::vector<std::weak_ptr<ParseOperation>> undelivered_;
    ParseThreads threads_;  // memory: the parse threads
};

}  // namespace binding
