/*
 * Posts one fact for each render shown and each visit ended, and keeps the facts whose post failed
 * in a queue that is saved to disk and sent again as one JSON array. LogAnalyticVREView compares
 * the new slugs with prevFprView to tell whether a visit opens, goes on or ends, and hands each
 * fact to the PostFact coroutine. PostFact and the timed DispatchAppFprViews share viewCache
 * without a lock, so both belong on the main thread. Only the session id is read from other
 * threads, through a copy guarded by sessionLock_.
 */
#include "analytics/ZirkoAnalytics.h"

#include <stdexcept>

#include "analytics/SegmentIOMaster.h"
#include "analytics/TextFormat.h"
#include "content/Configuration.h"
#include "content/DruxUtils.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/MethodRegistry.h"
#include "platform/AtomicFile.h"
#include "platform/HttpClient.h"
#include "platform/HttpRequest.h"
#include "platform/Services.h"
#include "platform/UrlEncode.h"

namespace analytics {

// Start names this method by string in InvokeRepeating, so a rename has to change both places.
ZIRKO_METHOD(ZirkoAnalytics, StartDispatchAppFprViews);

namespace {

// Only the outcome of a fact post is read: a hung post or an endless answer
// fails like a refused one, and its facts wait in the cache.
constexpr platform::HttpRequest::Limits kFactPostLimits{30.0, 60.0, 64u << 10};

engine::Handle<ZirkoAnalytics>& InstanceSlot() {
    static engine::Handle<ZirkoAnalytics> instance;
    return instance;
}

// A recorder counts only while it exists, is not being destroyed and belongs to the current
// engine; one left from an earlier engine is therefore replaced, not reused.
bool Alive(const engine::Handle<ZirkoAnalytics>& h) {
    const ZirkoAnalytics* r = h.get();
    return r && !r->destroying() && &r->engine() == engine::Engine::Current();
}

// The value is escaped but the name is written as it is, so pass only names that need no escaping.
void Member(std::string& out, const char* name, const std::string& value, bool first = false) {
    if (!first) out.push_back(',');
    out.push_back('"');
    out += name;
    out += "\": ";
    TextFormat::AppendJsonString(out, value);
}

}  // namespace

ZirkoAnalytics::Hooks& ZirkoAnalytics::hooks() {
    static Hooks h;
    return h;
}

// The slot is not filled here: Awake registers the new component.
ZirkoAnalytics& ZirkoAnalytics::instance() {
    if (Alive(InstanceSlot())) return *InstanceSlot().get();
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) throw std::logic_error("ZirkoAnalytics:instance: no engine");
    engine::SceneObject& object = engine->CreateObject("ZirkoAnalytics");
    engine->DontDestroyOnLoad(object);
    return object.AddComponent<ZirkoAnalytics>();
}

bool ZirkoAnalytics::HasInstance() { return Alive(InstanceSlot()); }

// Empty when there is no data folder; Awake and SaveCache then skip the disk and the queue lives
// in memory alone.
std::string ZirkoAnalytics::CachePath() const {
    const std::string& folder = platform::Services::Current().persistentDataPath;
    return folder.empty() ? std::string() : folder + ZA_VIEW_SAVE_PATH;
}

void ZirkoAnalytics::Awake() {
    // The first live recorder keeps the slot; a second one does not push it out.
    if (!Alive(InstanceSlot())) InstanceSlot() = this;
    engine().DontDestroyOnLoad(gameObject());
    prevFprView = {};
    const std::string path = CachePath();
    if (path.empty()) return;
    const platform::FileRead read = platform::AtomicFile::Read(path);
    if (!read) return;
    if (auto cache = ZAViewCache::FromJson(read.bytes)) {
        viewCache = std::move(*cache);
        // Counterpart of the Queue2Array call in SaveCache: the file's facts have to reach
        // viewCacheList, the only form the other methods here work on.
        viewCache.Array2Queue();
    }
}

void ZirkoAnalytics::Start() {
    if (!dispatchQueued) {
        // The interval is read once, here, so setting batchDispatchInterval after Start does not
        // move the timer.
        InvokeRepeating("StartDispatchAppFprViews", 10.0, static_cast<double>(batchDispatchInterval));
    }
}

std::string ZirkoAnalytics::PrevSessionId() const {
    std::lock_guard lock(sessionLock_);
    return sessionId_;
}

void ZirkoAnalytics::CopyPrevSessionId(std::string& out) const {
    std::lock_guard lock(sessionLock_);
    out.assign(sessionId_);
}

// Keeps sessionId_ in step with prevFprView. The lock covers just the string other threads read;
// prevFprView itself stays with the main thread, so change the visit through this method.
void ZirkoAnalytics::SetPrevFprView(const ZAFprFact& fact) {
    prevFprView.CopyFrom(fact);
    std::lock_guard lock(sessionLock_);
    sessionId_ = prevFprView.vre_session_id;
}

ZAFprFact ZirkoAnalytics::NewFact() const {
    ZAFprFact fact;
    fact.mode = hooks().inCollabRoom && hooks().inCollabRoom() ? "collaborate" : "single";
    fact.viewer_type = "AC";
    return fact;
}

// For example, A/r1 opens session S1 and posts a view; A/r2 posts a view, still in S1; B/r3 posts
// an end for A/r2 in S1, then a view in a new S2; an empty slug posts an end for B/r3 in S2 and
// closes the visit.
void ZirkoAnalytics::LogAnalyticVREView(const std::string& vreSlug, const std::string& fprSlug) {
    ZAFprFact fact = NewFact();
    if (!vreSlug.empty()) {
        fact.vre_slug = vreSlug;
        fact.fpr_slug = fprSlug;
        fact.action = "view";
        fact.vre_session_id = prevFprView.vre_session_id;
        if (prevFprView.vre_slug.empty()) {
            fact.vre_session_id = content::DruxUtils::GetUniqueKey(static_cast<int>(kSessionIdLength));
        } else if (prevFprView.vre_slug != vreSlug) {
            // The end fact must be built before SetPrevFprView below overwrites the slugs and
            // session id it takes from the old visit.
            ZAFprFact end = fact;
            end.action = "end";
            end.vre_slug = prevFprView.vre_slug;
            end.fpr_slug = prevFprView.fpr_slug;
            end.vre_session_id = prevFprView.vre_session_id;
            Post(end);
            fact.vre_session_id = content::DruxUtils::GetUniqueKey(static_cast<int>(kSessionIdLength));
        }
        SetPrevFprView(fact);
        Post(fact);
        return;
    }
    // An empty vre_slug in prevFprView means no visit is open, so a repeated return to the lobby
    // posts no second end.
    if (prevFprView.vre_slug.empty()) return;
    ZAFprFact end = fact;
    end.action = "end";
    end.vre_slug = prevFprView.vre_slug;
    end.fpr_slug = prevFprView.fpr_slug;
    end.vre_session_id = prevFprView.vre_session_id;
    Post(end);
    ZAFprFact closed = prevFprView;
    closed.vre_slug.clear();
    closed.fpr_slug.clear();
    closed.vre_session_id.clear();
    // Going through SetPrevFprView empties the shared session id too, so other threads see that
    // the visit is over.
    SetPrevFprView(closed);
}

std::string ZirkoAnalytics::FactAddress(const std::optional<DeviceIdentity>& device) const {
    return content::Configuration::ContentHost() + "/api/v3/fpr-fact/?device_code=" +
           platform::UrlEncode(device ? device->longCode : std::string());
}

void ZirkoAnalytics::Post(const ZAFprFact& fact) { StartCoroutine(PostFact(fact), "PostFact"); }

// The fact is taken by value because the coroutine outlives the caller's local fact while it waits
// for the answer.
engine::Routine ZirkoAnalytics::PostFact(ZAFprFact fact) {
    const std::optional<DeviceIdentity> device = hooks().findDevice ? hooks().findDevice() : std::nullopt;
    std::vector<platform::HttpFormField> fields = {
        {"vre_slug", TextFormat::FirstCodePoints(fact.vre_slug, kSlugLimit)},
        {"fpr_slug", TextFormat::FirstCodePoints(fact.fpr_slug, kSlugLimit)},
        {"vre_session_id", fact.vre_session_id},
        {"viewer_type", fact.viewer_type},
        {"action", fact.action},
        {"mode", fact.mode},
        {"company_slug", "0"},
    };
    // Without a device record the field is left out, whereas BatchBody writes an empty slug.
    if (device) fields.push_back({"device_slug", device->slug});
    platform::HttpClient* http = platform::Services::Current().http;
    // Starts as true so that a missing HTTP client queues the fact just as a refused post does.
    bool failed = true;
    if (http) {
        auto request = platform::HttpRequest::PostForm(FactAddress(device), std::move(fields));
        request->SetLimits(kFactPostLimits);
        http->Send(request);
        co_await request;
        failed = request->error().has_value();
    }
    if (failed) {
        viewCache.viewCacheList.push_back(fact);
        SaveCache();
    }
}

// Drops the oldest facts first: with a limit of 250, a queue of 253 loses its front three. A
// negative limit counts as 0 and empties the queue. A failed write only warns; the facts stay in
// memory.
void ZirkoAnalytics::SaveCache() {
    const std::size_t limit = cacheSizeLimit < 0 ? 0 : static_cast<std::size_t>(cacheSizeLimit);
    while (viewCache.viewCacheList.size() > limit) viewCache.viewCacheList.pop_front();
    viewCache.Queue2Array();
    const std::string path = CachePath();
    if (path.empty()) return;
    const platform::FileResult result = platform::AtomicFile::Write(path, viewCache.ToJson());
    if (result) return;
    const std::string message = "ZirkoAnalytics:SaveCache: " + result.error;
    engine::Debug::LogWarning(message);
    if (SegmentIOMaster::HasInstance()) {
        SegmentIOMaster::getInstance().track(
            message, Segmentio::Model::Properties().Put("category", "Exception").Put("label", "Debug").Put("value", 0),
            true);
    }
}

void ZirkoAnalytics::StartDispatchAppFprViews() {
    if (!dispatchQueued) StartCoroutine(DispatchAppFprViews(), "DispatchAppFprViews");
}

// The slug applies to the whole batch, since it is looked up at sending time and not stored per
// fact. No facts give "[]".
std::string ZirkoAnalytics::BatchBody(const std::vector<ZAFprFact>& facts, const std::string& deviceSlug) {
    std::string out = "[";
    for (std::size_t i = 0; i < facts.size(); ++i) {
        const ZAFprFact& f = facts[i];
        if (i > 0) out.push_back(',');
        out.push_back('{');
        Member(out, "action", f.action, true);
        Member(out, "mode", f.mode);
        Member(out, "viewer_type", f.viewer_type);
        Member(out, "vre_session_id", f.vre_session_id);
        Member(out, "company_slug", "0");
        Member(out, "device_slug", deviceSlug);
        Member(out, "vre_slug", f.vre_slug);
        Member(out, "fpr_slug", f.fpr_slug);
        out.push_back('}');
    }
    out.push_back(']');
    return out;
}

engine::Routine ZirkoAnalytics::DispatchAppFprViews() {
    if (viewCache.viewCacheList.empty()) co_return;
    dispatchQueued = true;
    // This copy outlives the wait below and is what a failed request puts back.
    const std::vector<ZAFprFact> batch(viewCache.viewCacheList.begin(), viewCache.viewCacheList.end());
    const std::optional<DeviceIdentity> device = hooks().findDevice ? hooks().findDevice() : std::nullopt;
    platform::HttpClient* http = platform::Services::Current().http;
    std::shared_ptr<platform::HttpRequest> request;
    if (http) {
        request = platform::HttpRequest::PostRaw(FactAddress(device), BatchBody(batch, device ? device->slug : ""),
                                                 "application/json");
        request->SetLimits(kFactPostLimits);
        http->Send(request);
    }
    // Emptied before the wait, so facts that PostFact queues meanwhile stay apart from the batch
    // and a success has nothing to remove.
    viewCache.viewCacheList.clear();
    SaveCache();
    bool failed = true;
    if (request) {
        co_await request;
        failed = request->error().has_value();
    }
    if (failed) {
        // The batch goes back in front of newer facts to keep the queue oldest first, which the
        // trimming in SaveCache relies on: 250 returned plus 3 new ones lose the three oldest of
        // the batch.
        viewCache.viewCacheList.insert(viewCache.viewCacheList.begin(), batch.begin(), batch.end());
        SaveCache();
    }
    // Reached after success and failure alike; while it is true, StartDispatchAppFprViews ignores
    // the timer.
    dispatchQueued = false;
}

}  // namespace analytics
