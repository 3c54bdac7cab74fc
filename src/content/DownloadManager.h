#pragma once
// The process-wide queue through which every cached file is fetched: one
// HTTP GET at a time, streamed into data folder + "/" + filename + ".temp"
// and moved to its name when the transfer succeeded. A file that exists is
// not fetched again. Per-request callbacks report stored files; OnError and
// OnFinish report failures and the end of the queue; a watchdog on the fixed
// step gives up a queue whose progress has not moved for TIME_OUT seconds.
//
// Transfers go through ContentServices::http, the app's HTTP client, which
// the app registers with the engine as a frame service. Everything runs on
// the main thread. Subscribe with the subscriber's lifetime
// (OnFinish.Subscribe(component.lifetime(), ...)) so that a subscriber that
// dies without unsubscribing is never called.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Routine.h"

namespace platform {
class HttpRequest;
}

namespace content {

class DownloadManager : public engine::Component {
public:
    static constexpr float TIME_OUT = 1000.0f;

    // Called once the file is in place, with the transfer the queue last ran
    // (on a cache hit the previous one, or null when none ran yet).
    using DownloadDelegate = std::function<void(platform::HttpRequest*)>;

    struct Request {
        // Fetched into the data folder under `filename` unless that file exists.
        Request(std::string url, std::string filename, DownloadDelegate del);
        // Always fetched, into memory, never stored.
        Request(std::string url, DownloadDelegate del);

        std::string url;
        std::string filename;
        DownloadDelegate del;
        std::vector<std::uint8_t> bytes;
        std::map<std::string, std::string> header;
        bool toBeCached = false;
    };

    // The watchdog's memory.
    struct TimeOut {
        float beforProgress = 0;
        double beforTime = 0;
        void ResetTimeout(double now) { beforTime = now; }
    };

    engine::Event<std::string> OnError;
    engine::Event<> OnFinish;

    // The queue of the process, made with its kept scene object
    // "DownloadManager" on first use or after it was destroyed. Main thread.
    static DownloadManager& instance();

    void Push(Request req);
    // Starts working the queue unless a run is going; requests pushed during
    // a run are taken by the same run.
    void Excute();
    // Drops the queued requests; the transfer in progress goes on.
    void FlushRequests();
    // Stops the run and its transfer (its partial file goes with it) and
    // drops the queue; raises nothing, subscribers stay.
    void Abort();
    // As Abort, and drops every subscriber.
    void Dispose();

    // 0..1 of the current transfer; 0 when none.
    float CurrentProgress() const;
    std::size_t QueuedCount() const { return requests.size(); }

    bool isDownloading = false;
    TimeOut timeout;

protected:
    void OnEnable() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    engine::Routine Download();
    double Now() const;
    void RaiseFailure(const Request& req, const std::string& what);
    // OnError with a throwing subscriber warned about (prefixed `where`), not passed on.
    void RaiseError(const std::string& text, const char* where);
    void StopRun();

    std::deque<Request> requests;
    std::shared_ptr<platform::HttpRequest> _www;
    // Bumped by every run and every stop: a routine whose run is no longer the
    // current one ends at its next check, raising nothing.
    std::uint64_t run_ = 0;
};

}  // namespace content
