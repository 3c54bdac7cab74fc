/*
 * Works through a queue of downloads in one coroutine: take a request, look for its file, transfer
 * it to a temporary name if needed, rename it, call back. Subscribers and callbacks run in the
 * middle of that loop and may stop it or start another, so the routine compares its own run number
 * with run_ after each such call and after the wait. The component is enabled for the length of a
 * run, which lets FixedUpdate() watch for stalled progress.
 */
#include "content/DownloadManager.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "content/CacheFileNames.h"
#include "content/ContentServices.h"
#include "content/DruxUtils.h"
#include "content/FPRCacheManager.h"
#include "content/FloatText.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Handle.h"
#include "platform/HttpClient.h"
#include "platform/HttpRequest.h"

namespace content {

namespace fs = std::filesystem;

namespace {

engine::Handle<DownloadManager>& InstanceSlot() {
    static engine::Handle<DownloadManager> instance;
    return instance;
}

}  // namespace

DownloadManager::Request::Request(std::string urlIn, std::string filenameIn, DownloadDelegate delIn)
    : url(std::move(urlIn)), filename(std::move(filenameIn)), del(std::move(delIn)), toBeCached(true) {}

DownloadManager::Request::Request(std::string urlIn, DownloadDelegate delIn)
    : url(std::move(urlIn)), del(std::move(delIn)), toBeCached(false) {}

// The kept object is reused only while it is alive, not being destroyed and part of the current
// engine; otherwise a new one takes the slot. Without an engine this throws.
DownloadManager& DownloadManager::instance() {
    engine::Handle<DownloadManager>& slot = InstanceSlot();
    if (DownloadManager* dm = slot.get(); dm && !dm->destroying() && &dm->engine() == engine::Engine::Current()) {
        return *dm;
    }
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) throw std::logic_error("DownloadManager:instance: no engine");
    engine::SceneObject& object = engine->CreateObject("DownloadManager");
    DownloadManager& dm = object.AddComponent<DownloadManager>();
    engine->DontDestroyOnLoad(object);
    slot = &dm;
    return dm;
}

double DownloadManager::Now() const { return engine().frameTime().time; }

void DownloadManager::Push(Request req) { requests.push_back(std::move(req)); }

void DownloadManager::Excute() {
    if (isDownloading) return;
    StartCoroutine(Download(), "Download");
}

void DownloadManager::FlushRequests() { requests.clear(); }

void DownloadManager::StopRun() {
    // Moving the run number on makes a Download() further up the call stack, for instance one
    // whose callback called Abort(), leave at its next check.
    ++run_;
    isDownloading = false;
    StopAllCoroutines();
    if (_www) {
        _www->Dispose();
        _www.reset();
    }
    requests.clear();
}

void DownloadManager::Abort() { StopRun(); }

void DownloadManager::Dispose() {
    StopRun();
    OnError.Clear();
    OnFinish.Clear();
}

float DownloadManager::CurrentProgress() const { return _www ? _www->progress() : 0.0f; }

// Enabling restarts the stall clock, so time spent disabled does not count towards TIME_OUT.
void DownloadManager::OnEnable() { timeout.beforTime = Now(); }

// A transfer must not outlive the queue: it would leave its ".temp" behind.
void DownloadManager::OnDestroy() { StopRun(); }

void DownloadManager::RaiseFailure(const Request& req, const std::string& what) {
    // The address is cut before its query: signed addresses carry their signature there.
    RaiseError("DownloadManager: Error: " + req.filename + " | " + what + CacheFileNames::AddressForLog(req.url),
               "DownloadManager:Download: ");
}

void DownloadManager::RaiseError(const std::string& text, const char* where) {
    // A subscriber that throws must not end the run or the watchdog's stop:
    // the queue would sit with isDownloading set and never finish.
    try {
        OnError.Raise(text);
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(where + std::string(e.what()));
    }
}

engine::Routine DownloadManager::Download() {
    // An empty queue still raises OnFinish, so whoever waits for the end is answered, but no run
    // is started.
    if (requests.empty()) {
        OnFinish.Raise();
        co_return;
    }
    // This copy stays in the coroutine; once run_ differs from it, the shared state belongs to
    // someone else.
    const std::uint64_t run = ++run_;
    DruxUtils::ResetDebugLogTime();
    isDownloading = true;
    timeout.ResetTimeout(Now());
    SetEnabled(true);
    const std::string dataPath = ContentServices::Current().persistentDataPath;

    while (!requests.empty()) {
        // The request leaves the queue before any callback runs, so a callback may clear the queue
        // or push to it without touching the request in hand.
        Request req = std::move(requests.front());
        requests.pop_front();
        const bool toFile = req.toBeCached;
        if (toFile && (!CacheFileNames::IsSafe(req.filename) || dataPath.empty())) {
            // A name from the service that is not one plain file name: nothing is written.
            RaiseFailure(req, dataPath.empty() ? "no data folder" : "not a safe file name");
            // An OnError subscriber may have aborted or begun a new run; going on would take
            // requests from that run.
            if (run_ != run) co_return;
            continue;
        }
        const std::string filepath = dataPath + "/" + req.filename;
        const std::string filepathTemp = filepath + ".temp";
        std::error_code ec;
        // An eviction still running on the cache's thread must not take the file this request answers with.
        if (toFile) FPRCacheManager::KeepCachedFile(req.filename);
        // With an error code passed, a path that cannot be checked counts as absent instead of
        // throwing.
        const bool fileExists = toFile && fs::exists(filepath, ec);
        bool failed = false;

        if (!(req.toBeCached && fileExists)) {
            platform::HttpClient* http = ContentServices::Current().http;
            if (!http) {
                RaiseFailure(req, "no HTTP client");
                if (run_ != run) co_return;
                continue;
            }
            // Clears a partial file left under this name; a missing one is no error.
            if (toFile) fs::remove(filepathTemp, ec);
            if (_www && _www->isDone()) _www->Dispose();
            auto www = platform::HttpRequest::Get(req.url);
            if (toFile) www->SetDownloadFile(filepathTemp);
            // The member serves CurrentProgress(), the watchdog and StopRun(); the local pointer
            // keeps the transfer alive across the wait even if StopRun() resets the member.
            _www = www;
            http->Send(www);
            co_await www;
            if (run_ != run) co_return;
            if (const auto& error = www->error(); error && !error->empty()) {
                // A failed transfer skips both the rename and the request's callback, and the loop
                // moves on to the next request.
                failed = true;
                RaiseFailure(req, *error);
                if (run_ != run) co_return;
            }
        }

        // One failing move or callback must not stall the rest of the queue.
        try {
            if (req.toBeCached && _www && !_www->error() && !fileExists) {
                FPRCacheManager::KeepCachedFile(req.filename);  // also from evictions queued during the transfer
                // The final name appears only after the transfer has ended, which is why the
                // existence check above can treat a file found there as complete.
                fs::rename(filepathTemp, filepath);
            }
            if (!failed && req.del) req.del(_www.get());
        } catch (const std::exception& e) {
            engine::Debug::LogWarning(std::string("DownloadManager:Download: ") + e.what());
            // If the callback stopped the run and then threw, the warning is logged but OnError
            // stays silent.
            if (run_ == run) RaiseFailure(req, e.what());
        }
        if (run_ != run) co_return;
    }

    // Cleared before OnFinish, so that a subscriber can push requests and call Excute() at once;
    // with the flag still set that call would do nothing.
    isDownloading = false;
    SetEnabled(false);
    OnFinish.Raise();
}

void DownloadManager::FixedUpdate() {
    if (!isDownloading) {
        SetEnabled(false);
        return;
    }
    try {
        const float progress = _www ? _www->progress() : 0.0f;
        const double time = Now();
        // The limit applies to the time since progress last changed, not to a whole transfer: a
        // last change at 50 s trips the first step after 1050 s.
        if (time - timeout.beforTime > static_cast<double>(TIME_OUT)) {
            RaiseError("Timeout " + FloatToText(progress), "DownloadManager:FixedUpdate: ");
            // Stopping comes before OnFinish because a subscriber may start a new run there, which
            // a later Abort() would end. Requests still queued are dropped.
            Abort();
            OnFinish.Raise();
        } else if (progress != timeout.beforProgress) {
            // Any change counts, including the fall back when the next transfer begins, so each
            // new transfer normally gets a fresh span.
            timeout.beforProgress = progress;
            timeout.beforTime = time;
        }
    } catch (const std::exception& e) {
        RaiseError(e.what(), "DownloadManager:FixedUpdate: ");
        Abort();
        OnFinish.Raise();
    }
}

}  // namespace content
