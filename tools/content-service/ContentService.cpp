/*
 * Runs an HTTP server on a listener thread and gives in-process callers the same state that
 * requests see. A request goes through Dispatch, which parses its target, hands admin calls to
 * AdminRoutes, and otherwise matches a route, records the request and answers from a scripted
 * fault, a device mode or ApiRoutes, in that order of preference. One mutex covers devices,
 * catalogue, faults, live sessions, log and stall count, so handlers and callers take turns on
 * them. Start must bind before the listener thread runs, and Stop must free stalled handlers
 * before it joins that thread.
 */
#include "content-service/ContentService.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "content-service/AdminRoutes.h"
#include "content-service/ApiRoutes.h"
#include "content-service/Catalogue.h"
#include "content-service/DemoCatalogue.h"
#include "content-service/DeviceDocument.h"
#include "content-service/DeviceRegistry.h"

namespace contentservice {

namespace {

// httplib adds these to the request's headers; the client never sent them.
bool IsServerAddedHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Content is set when there is a body or a type, so an empty body can still carry a Content-Type,
// while a reply with neither gets none from here.
void Write(const Reply& reply, httplib::Response& res) {
    res.status = reply.status;
    for (const auto& [k, v] : reply.headers) res.set_header(k, v);
    if (!reply.body.empty() || !reply.contentType.empty()) res.set_content(reply.body, reply.contentType);
}

}  // namespace

// Members are built in the order they are declared. `api` is given the devices, the catalogue and
// the clock, so it has to stay below all three.
struct ContentService::Impl {
    // The later initialisers read the member `options`, since the parameter `o` has already been
    // moved from.
    explicit Impl(Options o)
        : options(std::move(o)),
          clock(options.clock ? options.clock : std::make_shared<engine::SystemClock>()),
          catalogue(options.dataDir),
          api(devices, catalogue, *clock, options.pairingCodeSeconds) {}

    void Dispatch(ContentService& self, const httplib::Request& req, httplib::Response& res);
    Reply Stall(std::unique_lock<std::mutex>& lock);

    Options options;
    std::shared_ptr<const engine::Clock> clock;
    std::string error;
    int port = 0;

    // Not recursive: a method that holds it must not call another public method that locks it.
    mutable std::mutex mutex;
    // Serves two kinds of waiter, stalled handlers watching `stopping` and WaitForStalled watching
    // `stalled`, so signals go to all of them and each checks its own condition.
    mutable std::condition_variable changed;
    bool stopping = false;
    std::size_t stalled = 0;

    DeviceRegistry devices;
    Catalogue catalogue;
    ApiRoutes api;
    FaultPlan faults;
    RequestLog log;

    httplib::Server server;
    // Declared last, hence destroyed first: the thread is joined before the server it runs goes
    // away.
    std::jthread listener;
};

ContentService::ContentService(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

// Handlers hold a pointer to this object, so they have to finish before its members are destroyed.
ContentService::~ContentService() { Stop(); }

// A call while the listener runs returns true at once and ignores `port`. The demo catalogue is
// built before the bind, so a client that can connect already finds it.
bool ContentService::Start(int port) {
    Impl& m = *impl_;
    if (m.listener.joinable()) return true;
    std::error_code ec;
    std::filesystem::create_directories(m.options.dataDir, ec);
    std::filesystem::create_directories(m.catalogue.filesDir(), ec);
    if (m.options.generate && !GenerateDemoCatalogue(m.options.faceSize, m.error)) return false;

    auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->Dispatch(*this, req, res); };
    // Matches line breaks too, which "." would not, so that odd paths also reach Dispatch and are
    // recorded there instead of being turned away by httplib.
    const std::string any = R"([\s\S]*)";
    m.server.Get(any, handler);
    m.server.Post(any, handler);
    m.server.Put(any, handler);
    m.server.Patch(any, handler);
    m.server.Delete(any, handler);
    // Short, so that Stop is quick even while a client keeps its connection open.
    m.server.set_keep_alive_timeout(1);

    if (port == 0) {
        m.port = m.server.bind_to_any_port("127.0.0.1");
        if (m.port <= 0) m.error = "cannot bind a port on 127.0.0.1";
    } else if (m.server.bind_to_port("127.0.0.1", port)) {
        m.port = port;
    } else {
        m.error = "cannot bind 127.0.0.1:" + std::to_string(port);
    }
    if (m.port <= 0) return false;
    {
        std::lock_guard lock(m.mutex);
        m.stopping = false;
    }
    // The port is bound by now, so a bind failure could still be returned to the caller and
    // BaseUrl is usable as soon as Start returns.
    m.listener = std::jthread([&m] { m.server.listen_after_bind(); });
    return true;
}

void ContentService::Stop() {
    Impl& m = *impl_;
    if (!m.listener.joinable()) return;
    {
        // Set under the mutex so that a handler between testing `stopping` and going to sleep
        // cannot miss the signal that follows.
        std::lock_guard lock(m.mutex);
        m.stopping = true;
    }
    m.changed.notify_all();
    m.server.stop();
    // Joining waits for the running handlers. The mutex must be free here because they need it to
    // finish, and a handler still stalled would block this forever.
    m.listener.join();
}

int ContentService::port() const { return impl_->port; }

std::string ContentService::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

const std::string& ContentService::error() const { return impl_->error; }

const std::filesystem::path& ContentService::dataDir() const { return impl_->options.dataDir; }

// Called with `lock` held. The wait gives the mutex up, so other requests and the methods of the
// service go on while this one hangs; it is held again on return. The first signal wakes
// WaitForStalled. If the service is already stopping, the wait ends at once.
Reply ContentService::Impl::Stall(std::unique_lock<std::mutex>& lock) {
    ++stalled;
    changed.notify_all();
    changed.wait(lock, [this] { return stopping; });
    --stalled;
    changed.notify_all();
    // Only reached when the service stops; the client gave up long ago.
    Reply reply = FailureReply(503);
    reply.headers.emplace_back("Connection", "close");
    return reply;
}

void ContentService::Impl::Dispatch(ContentService& self, const httplib::Request& req, httplib::Response& res) {
    RecordedRequest sent;
    sent.method = req.method;
    for (const auto& [k, v] : req.headers)
        if (!IsServerAddedHeader(k)) sent.headers.emplace_back(k, v);
    sent.body = req.body;
    const auto target = ParseTarget(req.target);
    if (target) {
        sent.path = target->path;
        sent.query = target->query;
    } else {
        // A target that cannot be parsed is still recorded, with its raw text as the path.
        sent.path = req.target;
    }

    // Handled before the lock is taken, because the service methods behind the admin calls lock
    // the same mutex themselves.
    if (target && !target->segments.empty() && target->segments[0] == "admin") {
        Write(AdminRoutes(self).Handle(sent, *target), res);
        return;
    }

    std::unique_lock lock(mutex);
    if (!target) {
        log.Add(sent);
        Write(DetailReply(400, "Bad request."), res);
        return;
    }
    // A query that cannot be decoded counts as having no parameters; the call is not refused for
    // it.
    ApiCall call{sent, *target, ParseUrlEncoded(target->query).value_or(Params{})};
    const auto match = api.Match(call);
    if (match) sent.route = match->route;
    // Recorded before any fault or stall takes effect, so a test can see a request that is still
    // being held. A request without a match is recorded too, with no route filled in.
    log.Add(sent);
    if (!match) {
        Write(DetailReply(404, "Not found."), res);
        return;
    }

    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    Reply reply;
    // A fault outranks the device's mode: a device in Stall mode still gets the scripted answer
    // while a fault applies. Within a fault, `stall` wins over `keepBody`, which wins over `body`;
    // with none of them the client gets a plain failure of that status.
    if (auto fault = faults.Take(match->route, match->device)) {
        if (fault->stall) {
            reply = Stall(lock);
        } else if (fault->keepBody) {
            // The real call is carried out and just its status is replaced, so whatever it changes
            // in the service stays changed.
            reply = api.Answer(*match, call, base);
            reply.status = fault->status;
        } else if (fault->body) {
            reply = Reply{fault->status, *fault->body,
                          fault->contentType.empty() ? "application/json" : fault->contentType, {}};
        } else {
            reply = FailureReply(fault->status);
        }
    } else if (const DeviceMode mode = match->device.empty() ? DeviceMode::Normal : faults.Mode(match->device);
               mode == DeviceMode::Stall) {
        reply = Stall(lock);
    } else if (mode != DeviceMode::Normal) {
        reply = ModeReply(mode);
    } else {
        try {
            reply = api.Answer(*match, call, base);
        } catch (const std::exception&) {
            reply = FailureReply(500);
        }
    }
    Write(reply, res);
}

void ContentService::SetLiveSession(const std::string& code, const std::string& roomId, double host) {
    std::lock_guard lock(impl_->mutex);
    impl_->api.SetLiveSession(code, JoinableSession{roomId, host});
}

bool ContentService::EndLiveSession(const std::string& code) {
    std::lock_guard lock(impl_->mutex);
    return impl_->api.EndLiveSession(code);
}

// The registry's pointers are used under the lock only; callers get JSON built from them.
Json ContentService::Devices() const {
    std::lock_guard lock(impl_->mutex);
    Json list = Json::array();
    for (const auto* d : impl_->devices.All()) list.push_back(AdminView(*d));
    return list;
}

std::optional<Json> ContentService::Device(const std::string& code) const {
    std::lock_guard lock(impl_->mutex);
    const auto* d = impl_->devices.Find(code);
    if (!d) return std::nullopt;
    return AdminView(*d);
}

bool ContentService::BindDevice(const std::string& code, const std::optional<std::string>& owner,
                                const std::string& ownerFullName) {
    std::lock_guard lock(impl_->mutex);
    auto* d = impl_->devices.Find(code);
    if (!d) return false;
    d->bound = true;
    d->owner = owner;
    d->ownerFullName = ownerFullName;
    return true;
}

std::optional<std::string> ContentService::BindByShortCode(const std::string& shortCode,
                                                           const std::optional<std::string>& owner,
                                                           const std::string& ownerFullName) {
    std::string code;
    {
        // The lock ends with this block because BindDevice takes it again. The code is copied out
        // since the device pointer must not be used once the lock is gone.
        std::lock_guard lock(impl_->mutex);
        const auto* d = impl_->devices.FindByShortCode(shortCode, impl_->clock->UtcMilliseconds());
        if (!d) return std::nullopt;
        code = d->code;
    }
    // The device may have been dropped between the two locks; that case ends as if the short code
    // had not been found.
    if (!BindDevice(code, owner, ownerFullName)) return std::nullopt;
    return code;
}

// `bound` stays true, which is what keeps the device answering without an owner.
bool ContentService::UnbindDevice(const std::string& code) {
    std::lock_guard lock(impl_->mutex);
    auto* d = impl_->devices.Find(code);
    if (!d) return false;
    d->owner.reset();
    d->ownerFullName.clear();
    return true;
}

bool ContentService::DropDevice(const std::string& code) {
    std::lock_guard lock(impl_->mutex);
    return impl_->devices.Drop(code);
}

bool ContentService::SetDeviceVres(const std::string& code, const std::vector<std::string>& slugs, std::string& error) {
    std::lock_guard lock(impl_->mutex);
    auto* d = impl_->devices.Find(code);
    if (!d) {
        error = "unknown device";
        return false;
    }
    // All slugs are checked before the list is assigned, so one unknown slug leaves the device's
    // old list as it was. An empty list passes and clears it.
    for (const auto& slug : slugs) {
        if (!impl_->catalogue.Experience(slug)) {
            error = "unknown experience \"" + slug + "\"";
            return false;
        }
    }
    d->vres = slugs;
    return true;
}

bool ContentService::SetDeviceFields(const std::string& code, const Json& set, const std::vector<std::string>& omit,
                                     const std::vector<std::string>& reset) {
    std::lock_guard lock(impl_->mutex);
    auto* d = impl_->devices.Find(code);
    if (!d || !(set.is_object() || set.is_null())) return false;
    // Removes the key from both places, so that a key is never overridden and omitted at once, and
    // a repeated `omit` entry is listed once.
    auto forget = [d](const std::string& key) {
        d->fields.erase(key);
        std::erase(d->omitted, key);
    };
    if (set.is_object()) {
        for (const auto& [key, value] : set.items()) {
            forget(key);
            d->fields[key] = value;
        }
    }
    // The steps run in the order set, omit, reset, and the last one wins: a key given in both
    // `set` and `omit` ends up omitted, and one also in `reset` ends up in neither place.
    for (const auto& key : omit) {
        forget(key);
        d->omitted.push_back(key);
    }
    for (const auto& key : reset) forget(key);
    return true;
}

void ContentService::SetDeviceMode(const std::string& code, DeviceMode mode) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.SetMode(code, mode);
}

void ContentService::AddFault(Fault fault) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.Add(std::move(fault));
}

Json ContentService::Faults() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->faults.ToJson();
}

std::vector<std::string> ContentService::Experiences() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->catalogue.ExperienceSlugs();
}

bool ContentService::PutExperience(const Json& doc, std::string& error) {
    std::lock_guard lock(impl_->mutex);
    return impl_->catalogue.PutExperience(doc, error);
}

bool ContentService::RemoveExperience(const std::string& slug) {
    std::lock_guard lock(impl_->mutex);
    return impl_->catalogue.RemoveExperience(slug);
}

std::vector<std::string> ContentService::Showcase() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->catalogue.Showcase();
}

bool ContentService::SetShowcase(const std::vector<std::string>& slugs, std::string& error) {
    std::lock_guard lock(impl_->mutex);
    return impl_->catalogue.SetShowcase(slugs, error);
}

// The lock is held for the whole build, so device requests wait until the pictures are drawn. A
// size of zero or less falls back to the options.
bool ContentService::GenerateDemoCatalogue(int faceSize, std::string& error) {
    std::lock_guard lock(impl_->mutex);
    return DemoCatalogue::Build(impl_->catalogue, faceSize > 0 ? faceSize : impl_->options.faceSize, impl_->options.facesDir,
                                error);
}

std::vector<RecordedRequest> ContentService::Requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->log.All();
}

void ContentService::ClearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->log.Clear();
}

// Requests already held by a stall stay held, since only stopping the service releases them.
void ContentService::Reset() {
    std::lock_guard lock(impl_->mutex);
    impl_->devices.Clear();
    impl_->faults.Clear();
    impl_->log.Clear();
    impl_->api.ClearLiveSessions();
}

std::size_t ContentService::StalledRequests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->stalled;
}

// Compares with the number held at this moment, not a running total. Waiting gives up the mutex so
// that handlers can enter Stall; a count of 0 succeeds at once.
bool ContentService::WaitForStalled(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, limit, [&] { return impl_->stalled >= count; });
}

}  // namespace contentservice
