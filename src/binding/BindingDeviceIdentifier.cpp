/*
 * Turns the service's device document into this object's fields. A full or a live-session parse
 * runs on a background thread and posts its result back, where ApplyParsed writes the fields; the
 * short-code parse does both on the spot. Serial numbers and the list of undelivered operations
 * decide which results still count: a full parse replaces everything started before it, a
 * live-session parse replaces nothing. The caller follows a parse through the operation it gets
 * back, which ends as applied, failed or superseded.
 */
#include "binding/BindingDeviceIdentifier.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <utility>

#include "binding/DeviceJson.h"
#include "binding/ExperienceListMerge.h"
#include "engine/Debug.h"

namespace binding {

namespace {

using engine::Debug;
using namespace devicejson;

// Face keys of "lobby_info", crossed as the render format crosses them.
struct LobbyFace {
    const char* key;
    // A pointer to member lets one loop fill all twelve faces from the table.
    std::string content::FPRV2::*field;
};
const std::array<LobbyFace, 12> kLobbyFaces = {{
    {"right_left_eye", &content::FPRV2::ll_signed_url},
    {"right_right_eye", &content::FPRV2::rl_signed_url},
    {"left_left_eye", &content::FPRV2::lr_signed_url},
    {"left_right_eye", &content::FPRV2::rr_signed_url},
    {"top_left_eye", &content::FPRV2::lu_signed_url},
    {"top_right_eye", &content::FPRV2::ru_signed_url},
    {"bottom_left_eye", &content::FPRV2::ld_signed_url},
    {"bottom_right_eye", &content::FPRV2::rd_signed_url},
    {"front_left_eye", &content::FPRV2::lb_signed_url},
    {"front_right_eye", &content::FPRV2::rb_signed_url},
    {"back_left_eye", &content::FPRV2::lf_signed_url},
    {"back_right_eye", &content::FPRV2::rf_signed_url},
}};

// Gives a record in every case: without "lobby_info" it is an empty one, not null. A slug "villa"
// becomes "villa_lob", which keeps the lobby apart from an experience with the slug "villa".
std::shared_ptr<content::FPRV2> LobbyFrom(const Json& document) {
    auto lobby = std::make_shared<content::FPRV2>();
    const Json* info = Find(document, "lobby_info");
    if (!info) return lobby;
    if (const Json* slug = Find(*info, "slug")) lobby->slug = Text(*slug) + "_lob";
    ReadText(*info, "modified", lobby->modified);
    if (const Json* yaw = Find(*info, "starting_direction_yaw")) lobby->startingDir = Number(*yaw);
    for (const auto& face : kLobbyFaces) ReadText(*info, face.key, (*lobby).*face.field);
    return lobby;
}

// Ends its operation as superseded unless the apply step finished it first:
// the action that holds it may be dropped by a dispatcher that went away.
class DeliveryGuard {
public:
    explicit DeliveryGuard(std::shared_ptr<ParseOperation> operation) : operation_(std::move(operation)) {}
    ~DeliveryGuard() { operation_->Finish(ParseOperation::Outcome::Superseded); }
    DeliveryGuard(const DeliveryGuard&) = delete;
    DeliveryGuard& operator=(const DeliveryGuard&) = delete;

private:
    std::shared_ptr<ParseOperation> operation_;
};

}  // namespace

std::optional<Json> BindingDeviceIdentifier::ParseDocument(const std::string& rawData) {
    return platform::JsonText::Parse(rawData, platform::JsonDuplicateKeys::KeepLast);
}

std::shared_ptr<ParseOperation> BindingDeviceIdentifier::ParseRawJSON(std::string rawData,
                                                                      const ApplyContext& context) {
    return StartParse(Kind::Full, std::move(rawData), context);
}

std::shared_ptr<ParseOperation> BindingDeviceIdentifier::ParseRawJSON_CollabOnly(std::string rawData,
                                                                                 const ApplyContext& context) {
    return StartParse(Kind::Collab, std::move(rawData), context);
}

// Starts the background parse and returns at once with the operation to watch. The object has to
// be owned by a shared_ptr, because the result finds its way back through weak_from_this.
std::shared_ptr<ParseOperation> BindingDeviceIdentifier::StartParse(Kind kind, std::string rawData,
                                                                    const ApplyContext& context) {
    auto operation = std::make_shared<ParseOperation>();
    const std::uint64_t serial = ++parseSerial_;
    if (kind == Kind::Full) {
        // With a full parse 1, a live-session parse 2 and a full parse 3, the bound becomes 3:
        // results 1 and 2 are dropped whenever they arrive, and a later live-session parse 4 still
        // applies.
        supersededBelow_ = serial;
        for (auto& weak : undelivered_) {
            // Earlier operations end here, so whoever waits on them need not wait for their
            // threads.
            if (auto earlier = weak.lock()) earlier->Finish(ParseOperation::Outcome::Superseded);
        }
        undelivered_.clear();
    }
    // Entries whose operation is finished or gone are dropped at each start, which keeps the list
    // from growing.
    std::erase_if(undelivered_, [](const auto& weak) {
        auto op = weak.lock();
        return !op || op->isDone();
    });
    undelivered_.push_back(operation);
    // From here until a result is applied there is no current document, so readers have to expect
    // null.
    jsonObj.reset();

    // The thread holds a weak pointer, so a running parse does not keep this object alive.
    std::weak_ptr<BindingDeviceIdentifier> weak = weak_from_this();
    threads_.Start(kind == Kind::Full ? "parse_json" : "parse_json_collab",
                   [kind, serial, weak, operation, context, text = std::move(rawData)] {
                       // Stays null when the text cannot be parsed. The result is posted all the
                       // same, so that the apply step can report the failure.
                       std::shared_ptr<const Json> document;
                       if (auto parsed = ParseDocument(text)) document = std::make_shared<const Json>(std::move(*parsed));
                       // The experience records too, so the main thread only merges.
                       std::shared_ptr<const ReceivedExperiences> received;
                       if (kind == Kind::Full && document) {
                           if (const Json* list = Find(*document, "vres")) {
                               received = std::make_shared<const ReceivedExperiences>(ReceivedExperiences::From(*list));
                           }
                       }
                       // The posted action shares the guard. If it is dropped without running, or
                       // runs after this object is gone, the last copy of the guard ends the
                       // operation.
                       auto guard = std::make_shared<DeliveryGuard>(operation);
                       context.post.Invoke([kind, serial, weak, operation, context, document, received, guard] {
                           if (auto self = weak.lock()) {
                               self->ApplyParsed(kind, serial, operation, document, received, context);
                           }
                       });
                   });
    return operation;
}

void BindingDeviceIdentifier::ApplyParsed(Kind kind, std::uint64_t serial,
                                          const std::shared_ptr<ParseOperation>& operation,
                                          std::shared_ptr<const Json> document,
                                          std::shared_ptr<const ReceivedExperiences> received,
                                          const ApplyContext& context) {
    // The comparison is strict because a full parse sets the bound to its own serial and must pass
    // its own test.
    if (serial < supersededBelow_ || operation->isDone()) {
        operation->Finish(ParseOperation::Outcome::Superseded);
        return;
    }
    // Taken off the list before the fields are written, so a full parse started from inside that
    // work does not mark this operation superseded.
    std::erase_if(undelivered_, [&](const auto& weak) { return weak.lock() == operation; });
    jsonObj = document;
    bool applied = false;
    // An exception leaves the flag false and the operation ends as failed, but fields written
    // before the throw keep their new values.
    try {
        if (kind == Kind::Full) {
            applied = ParseRawJSONCallback(document.get(), received.get(), context);
        } else {
            ParseRawJSON_CollabOnlyCallback(document.get());
            applied = document != nullptr;
        }
    } catch (const std::exception& e) {
        Debug::LogError(std::string("BindingDeviceIdentifier:ParseRawJSONCallback: ") + e.what());
    }
    operation->Finish(applied ? ParseOperation::Outcome::Applied : ParseOperation::Outcome::Failed);
}

// Tells three cases apart: a missing key keeps the old expiry, null clears it, and text that is no
// date clears it with a warning.
void BindingDeviceIdentifier::ApplyExpiry(const Json& document) {
    const Json* value = Find(document, "expiry");
    if (!value) return;
    expiry.reset();
    if (value->is_null()) return;  // the service's way of saying there is none
    std::string text = Text(*value);
    if (auto parsed = content::ParseDateTime(text)) {
        expiry = *parsed;
    } else {
        Debug::LogWarning("BindingDeviceIdentifier:ParseRawJSON: Error parsing expiry date: " + text);
    }
}

// For callers that have no experience records built beforehand: builds them here from the
// document, then takes the same path as the threaded parse.
bool BindingDeviceIdentifier::ParseRawJSONCallback(const Json* document, const ApplyContext& context) {
    std::optional<ReceivedExperiences> received;
    if (document) {
        if (const Json* list = Find(*document, "vres")) received = ReceivedExperiences::From(*list);
    }
    return ParseRawJSONCallback(document, received ? &*received : nullptr, context);
}

// Writes the document into the fields in a fixed order and returns false when it is missing, is no
// object or its experience list is refused. Nothing is rolled back on failure.
bool BindingDeviceIdentifier::ParseRawJSONCallback(const Json* document, const ReceivedExperiences* received,
                                                   const ApplyContext& context) {
    if (!document || !document->is_object()) {
        Debug::LogWarning("BindingDeviceIdentifier:ParseRawJSONCallback: the device document is missing");
        return false;
    }
    const Json& doc = *document;

    // 1. Scalars.
    ReadText(doc, "slug", slug);
    ReadText(doc, "short_code", shortCode);
    ReadText(doc, "code", longCode);
    ReadText(doc, "name", name);
    ReadText(doc, "model", model);
    ReadText(doc, "friendly_model", friendly_model);
    ReadText(doc, "owner", owner);
    ReadText(doc, "auth_token", auth_token);
    ReadText(doc, "viewer_type", viewer_type);
    ReadText(doc, "app_build_version", app_build_version);
    if (const Json* key = Find(doc, "ziview_api_key")) {
        std::string text = Text(*key);
        // "unset" stands for no key in the document, and the key already held is kept.
        if (text != "unset") ziview_api_key = std::move(text);
    }
    ApplyExpiry(doc);

    // 2. The experience list.
    if (Has(doc, "vres")) {
        // Records built on the parse thread are used as they are; the conversion here runs only
        // when none were passed in.
        const ReceivedExperiences built = received ? ReceivedExperiences{} : ReceivedExperiences::From(*Find(doc, "vres"));
        // A refused merge ends the work here: the scalars and expiry are already new, while the
        // session, battery threshold and lobby keep their old values.
        if (!ExperienceListMerge::Merge(*this, received ? *received : built, context)) return false;
    }

    // 3. Live session.
    if (const Json* live = Find(doc, "livestream_session")) {
        if (live->is_null()) {
            ziview.clear();
            session_code.clear();
            session_mode = kCollaborateMode;
        } else {
            ReadText(*live, "session_room_id", ziview);
            ReadText(*live, "session_code", session_code);
            if (!ReadText(*live, "mode", session_mode)) session_mode = kCollaborateMode;
        }
    }

    // 4 to 7.
    const Json* threshold = Find(doc, "low_battery_threshold");
    // The threshold and the display name do not survive a document without them: they fall back to
    // 0 and to empty text.
    lowBatteryThres = threshold ? Number(*threshold) : 0.0f;
    const Json* display = Find(doc, "livestream_session_display_name");
    ls_display_name = display ? Text(*display) : std::string();
    ReadText(doc, "owner_full_name", owner_full_name);
    ReadText(doc, "upgrade_available", updateNotifOpt);
    ReadText(doc, "upgrade_required", updateNotifForce);

    // 8. Branded lobby.
    ExperienceListMerge::ApplyBrandedLobby(*this, LobbyFrom(doc), context);
    return true;
}

// The light counterpart of the full apply: it updates the key, the session, the display name, the
// battery threshold and the owner's full name, and leaves the experience list, expiry and lobby as
// they are.
void BindingDeviceIdentifier::ParseRawJSON_CollabOnlyCallback(const Json* document) {
    if (!document || !document->is_object()) {
        Debug::LogWarning("BindingDeviceIdentifier:ParseRawJSON_CollabOnlyCallback: the device document is missing");
        return;
    }
    const Json& doc = *document;
    if (const Json* key = Find(doc, "ziview_api_key")) {
        std::string text = Text(*key);
        if (text != "unset") ziview_api_key = std::move(text);
    }
    const Json* live = Find(doc, "livestream_session");
    // Missing and null both end the session here. The mode keeps its last value.
    if (!live || live->is_null()) {
        ziview.clear();
        session_code.clear();
    } else {
        ReadText(*live, "session_room_id", ziview);
        ReadText(*live, "session_code", session_code);
        ReadText(*live, "mode", session_mode);
    }
    const Json* display = Find(doc, "livestream_session_display_name");
    ls_display_name = display ? Text(*display) : std::string();
    const Json* threshold = Find(doc, "low_battery_threshold");
    lowBatteryThres = threshold ? Number(*threshold) : 0.0f;
    ReadText(doc, "owner_full_name", owner_full_name);
}

// Parses and applies in the calling thread, without a serial or an operation, so it supersedes no
// parse that is still under way. The short code and expiry are the fields taken from the document.
void BindingDeviceIdentifier::ParseRawJSON_BindingCodeOnly(const std::string& rawData) {
    auto parsed = ParseDocument(rawData);
    jsonObj = parsed ? std::make_shared<const Json>(std::move(*parsed)) : nullptr;
    if (!jsonObj || !jsonObj->is_object()) return;
    ReadText(*jsonObj, "short_code", shortCode);
    ApplyExpiry(*jsonObj);
}

void BindingDeviceIdentifier::ClearCache(ICacheIndex* cache) {
    Debug::Log("Clearing Cache...");
    // Hands the whole experience list to the cache index for deletion; without an index or a list
    // nothing is queued. The list itself stays in place.
    if (cache && vres) cache->EnqueueVRES2Delete(*vres);
    Debug::Log("Cache cleared");
}

// Marks an experience as loaded when every one of its groups has an entry on disk at the data path
// plus the group's slug. With groups "a" and "b" and just "a" on disk the result is false; with no
// groups at all it is true.
void BindingDeviceIdentifier::CheckLoadedCache(const std::string& persistentDataPath) {
    if (!vres) return;
    for (const auto& vre : *vres) {
        if (!vre) continue;
        bool loaded = true;
        if (vre->sgs) {
            for (const auto& group : *vre->sgs) {
                std::error_code ec;
                // The name is checked before the path is built, so a refused slug never reaches
                // the disk and counts as missing. The error code form of exists does not throw for
                // a path that cannot be queried; it answers false.
                if (!group || !ExperienceListMerge::IsSafeName(group->slug) ||
                    !std::filesystem::exists(persistentDataPath + "/" + group->slug, ec)) {
                    loaded = false;
                    break;
                }
            }
        }
        vre->isLoaded = loaded;
    }
}

}  // namespace binding
