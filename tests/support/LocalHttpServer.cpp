/*
 * Runs an HTTP or HTTPS server on the loopback address in its own thread, answers from a table of
 * routes and records the requests it receives. Serve records a request, finds its handler and
 * either sets the whole body or passes the reply to Stream, whose callback sends it in pieces and
 * can pause or cut it. One mutex guards the routes, the record, the counters and the stop flag,
 * and one condition variable wakes paused replies. On shutdown the paused replies must be woken
 * before the server is stopped and its thread joined.
 */
#include "support/LocalHttpServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <pthread.h>

#include <csignal>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {

// Upper limit for one piece of a streamed body. A plain body of 150,000 bytes goes out in three
// pieces, ending at 65,536, 131,072 and 150,000.
constexpr std::uint64_t kChunkBytes = 64 * 1024;

// The sizes are compared first, so std::equal cannot run past the end of b. The casts are needed
// because tolower is undefined for negative char values.
bool NamesEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Headers the library adds to a request for the handler, not sent by the client.
bool IsPseudoHeader(std::string_view name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// A fresh key and a self-signed certificate for 127.0.0.1, valid for a day.
struct SelfSigned {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, &EVP_PKEY_free};
    std::unique_ptr<X509, decltype(&X509_free)> cert{nullptr, &X509_free};

    SelfSigned() {
        key.reset(EVP_EC_gen("P-256"));
        cert.reset(X509_new());
        if (!key || !cert) throw std::runtime_error("LocalHttpServer: cannot make a TLS key");
        X509* c = cert.get();
        // X.509 counts versions from zero, so 2 stands for version 3.
        X509_set_version(c, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(c), 1);
        // Starting a minute in the past keeps the certificate valid at the first handshake even if
        // the clock is set back slightly.
        X509_gmtime_adj(X509_getm_notBefore(c), -60);
        X509_gmtime_adj(X509_getm_notAfter(c), 24 * 3600);
        X509_set_pubkey(c, key.get());
        X509_NAME* name = X509_get_subject_name(c);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // Issuer and subject are the same name, and the key signs its own certificate. Signing
        // comes last because the signature covers the fields set above.
        X509_set_issuer_name(c, name);
        if (X509_sign(c, key.get(), EVP_sha256()) <= 0) throw std::runtime_error("LocalHttpServer: cannot sign");
    }
};

// Both kinds come back as the base class, so the rest of the code treats them alike. The TLS
// server reports a failed setup through is_valid(), which is turned into an exception here.
std::unique_ptr<httplib::Server> MakeServer(LocalHttpServer::Scheme scheme) {
    if (scheme == LocalHttpServer::Scheme::Http) return std::make_unique<httplib::Server>();
    SelfSigned made;  // the server's context keeps its own references
    auto server = std::make_unique<httplib::SSLServer>(made.cert.get(), made.key.get());
    if (!server->is_valid()) throw std::runtime_error("LocalHttpServer: cannot set up TLS");
    return server;
}

}  // namespace

// Returns the first match, ignoring case. An empty optional means the header was not sent, while
// an empty string means it was sent without a value.
std::optional<std::string> LocalHttpServer::RecordedRequest::header(std::string_view name) const {
    for (const auto& [k, v] : headers) {
        if (NamesEqual(k, name)) return v;
    }
    return std::nullopt;
}

struct LocalHttpServer::Impl {
    // server refers to the object owned by serverPtr, so serverPtr must stay declared before it:
    // members are initialised in the order of declaration.
    explicit Impl(Scheme s) : scheme(s), serverPtr(MakeServer(s)), server(*serverPtr) {}
    Scheme scheme;
    std::unique_ptr<httplib::Server> serverPtr;
    httplib::Server& server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    // A count and not a flag: each waiter compares it with the value it saw earlier, so one
    // release frees all of them and need not be reset.
    std::uint64_t releases = 0;
    std::uint64_t bodyBytesSent = 0;
    std::map<std::pair<std::string, std::string>, Handler> routes;
    std::vector<RecordedRequest> recorded;

    // Waits for `duration` (or for ever when absent) unless the server stops or,
    // with `releaseSeen`, a release comes. False when stopping.
    bool Hold(std::optional<std::chrono::milliseconds> duration, std::optional<std::uint64_t> releaseSeen) {
        std::unique_lock lock(mutex);
        // The predicate is tested before sleeping and after each wake-up, so an earlier release is
        // noticed and a spurious wake-up is not taken for one. Without releaseSeen, releases are
        // ignored and only time or shutdown ends the wait.
        auto done = [&] { return stopping || (releaseSeen && releases != *releaseSeen); };
        if (duration) {
            wake.wait_for(lock, *duration, done);
        } else {
            wake.wait(lock, done);
        }
        return !stopping;
    }

    // Waits for a release after the one last seen; false when stopping.
    bool HoldForNextRelease(std::uint64_t& seen) {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stopping || releases != seen; });
        // Takes over the current count, so releases that pile up merge into one: with seen at 2
        // and releases at 4, this returns at once and the next call waits for the fifth.
        seen = releases;
        return !stopping;
    }

    void Serve(const httplib::Request& req, httplib::Response& res);
    void Stream(httplib::Response& res, const Reply& reply);
};

void LocalHttpServer::Impl::Serve(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec;
    rec.method = req.method;
    rec.path = req.path;
    // The query is kept as sent, without decoding: "/a?x=1&y=2" gives "x=1&y=2". Without a "?" it
    // stays empty.
    if (const auto q = req.target.find('?'); q != std::string::npos) rec.query = req.target.substr(q + 1);
    for (const auto& [k, v] : req.headers) {
        if (!IsPseudoHeader(k)) rec.headers.emplace_back(k, v);
    }
    rec.body = req.body;

    Handler handler;
    {
        // The request is recorded before its reply starts, so a test can see one that is still
        // being held. The handler is copied out and runs after the lock is released, so it may
        // call the server's own methods without a deadlock.
        std::lock_guard lock(mutex);
        recorded.push_back(rec);
        if (auto it = routes.find({rec.method, rec.path}); it != routes.end()) handler = it->second;
    }
    Reply reply;
    if (handler) {
        reply = handler(rec);
    } else {
        reply.status = 404;
        reply.body = "no route";
    }

    // The delay comes after the handler has run and before anything is sent. Releases do not
    // shorten it; shutdown does, and then the reply is a 503.
    if (reply.delay.count() > 0 && !Hold(reply.delay, std::nullopt)) {
        res.status = 503;
        return;
    }
    res.status = reply.status;
    bool typeGiven = false;
    for (const auto& [k, v] : reply.headers) {
        typeGiven = typeGiven || NamesEqual(k, "Content-Type");
        // emplace keeps repeated names, so a reply can carry the same header twice. For that
        // reason the default content type is added only when the reply gave none.
        res.headers.emplace(k, v);
    }
    if (!typeGiven) res.set_header("Content-Type", reply.contentType);

    // The optional values count as soon as they are set, even to 0: stallAfterBytes = 0 selects
    // streaming and pauses before the first byte.
    const bool streamed = reply.generatedBodyBytes || reply.chunked || reply.stallAfterBytes || reply.closeAfterBytes ||
                          reply.holdEveryBytes;
    if (streamed) {
        Stream(res, reply);
    } else {
        res.body = reply.body;
    }
}

void LocalHttpServer::Impl::Stream(httplib::Response& res, const Reply& reply) {
    struct State {
        std::string body;
        std::optional<std::uint64_t> generated;
        std::optional<std::uint64_t> stallAt;
        std::optional<std::uint64_t> closeAt;
        std::optional<std::uint64_t> holdEvery;
        std::uint64_t heldAt = 0;
        std::uint64_t releasesSeen = 0;
        bool stalled = false;
        // A release counts from the moment the reply began, so one that comes
        // before the stall point is reached is not lost.
        std::uint64_t releasesAtStart = 0;
        std::uint64_t total() const { return generated ? *generated : body.size(); }
    };
    // The library calls the provider after Serve has returned, when reply no longer exists. The
    // state therefore owns a copy of the body and is shared by all copies of the callback.
    auto state = std::make_shared<State>();
    state->body = reply.body;
    state->generated = reply.generatedBodyBytes;
    state->stallAt = reply.stallAfterBytes;
    state->closeAt = reply.closeAfterBytes;
    {
        std::lock_guard lock(mutex);
        state->releasesAtStart = releases;
        state->releasesSeen = releases;
    }
    // A step of 0 is ignored, since it would be a division by zero in the checks below.
    if (reply.holdEveryBytes && *reply.holdEveryBytes > 0) state->holdEvery = reply.holdEveryBytes;

    // Sends the next piece from `offset`; false drops the connection.
    auto sendFrom = [this, state](std::uint64_t offset, httplib::DataSink& sink) {
        State& s = *state;
        // Tested before the stall, so a close and a stall at the same offset end the connection
        // without waiting.
        if (s.closeAt && offset >= *s.closeAt) return false;
        // Later offsets also lie past the stall point; the stalled flag makes the pause happen
        // once. After the release, sending goes on from the same offset within this call.
        if (s.stallAt && offset >= *s.stallAt && !s.stalled) {
            s.stalled = true;
            if (!Hold(std::nullopt, s.releasesAtStart)) return false;
        }
        // Offset 0 is left out, so the first piece goes without a release. heldAt prevents a
        // second wait at an offset already released.
        if (s.holdEvery && offset > 0 && offset % *s.holdEvery == 0 && offset != s.heldAt) {
            s.heldAt = offset;
            if (!HoldForNextRelease(s.releasesSeen)) return false;
        }
        const std::uint64_t total = s.total();
        if (offset >= total) {
            sink.done();
            return true;
        }
        // Pieces are cut to end exactly on the next stall, close or hold point, because the checks
        // above see only the offset where a piece starts. With 200,000 bytes and a stall at
        // 100,000, the pieces end at 65,536 and 100,000, and the next call stalls.
        std::uint64_t end = std::min(total, offset + kChunkBytes);
        // The limit applies only before the stall point. Past it, end would fall below offset and
        // the unsigned subtraction for the piece size would wrap.
        if (s.stallAt && offset < *s.stallAt) end = std::min(end, *s.stallAt);
        if (s.closeAt && offset < *s.closeAt) end = std::min(end, *s.closeAt);
        // Gives the next multiple above the offset: with a step of 1000, offset 1000 gives 2000,
        // and offset 1500 also gives 2000.
        if (s.holdEvery) end = std::min(end, (offset / *s.holdEvery + 1) * *s.holdEvery);
        std::string piece;
        if (s.generated) {
            piece.resize(end - offset);
            // Each byte depends only on its position in the body, so the content is the same
            // however it is cut, and a huge body needs memory for one piece only.
            for (std::uint64_t i = offset; i < end; ++i) piece[i - offset] = GeneratedByte(i);
        } else {
            piece = s.body.substr(offset, end - offset);
        }
        if (!sink.write(piece.data(), piece.size())) return false;
        // The lock is taken after the write, so a slow client does not block other requests. A
        // failed write is not counted.
        std::lock_guard lock(mutex);
        bodyBytesSent += piece.size();
        return true;
    };

    const std::string type = res.get_header_value("Content-Type");
    if (reply.chunked) {
        res.set_chunked_content_provider(type, [sendFrom](std::size_t offset, httplib::DataSink& sink) {
            return sendFrom(offset, sink);
        });
    } else {
        // The full length is announced even when closeAfterBytes is smaller, so the client can
        // tell that the body was cut short.
        res.set_content_provider(static_cast<std::size_t>(state->total()), type,
                                 [sendFrom](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     return sendFrom(offset, sink);
                                 });
    }
}

LocalHttpServer::LocalHttpServer(Scheme scheme) : impl_(std::make_unique<Impl>(scheme)) {
    Impl& impl = *impl_;
    // The callbacks and the thread refer to the Impl object on the heap, which must outlive them;
    // the destructor joins the thread before it is freed.
    const httplib::Server::Handler serve = [&impl](const httplib::Request& req, httplib::Response& res) {
        impl.Serve(req, res);
    };
    // Matching every path here leaves the choice to Serve, so a request without a route is
    // recorded too and answered with its 404.
    impl.server.Get(".*", serve);
    impl.server.Post(".*", serve);
    impl.server.Put(".*", serve);
    impl.server.Patch(".*", serve);
    impl.server.Delete(".*", serve);
    impl.server.Options(".*", serve);

    // Headers and body go out in separate writes; without this, delayed ACKs add 40 ms.
    impl.server.set_tcp_nodelay(true);
    // The system picks a free port, so several servers can run side by side. Binding before the
    // thread starts makes the port known to the constructor and lets a failure be thrown from it.
    impl.port = impl.server.bind_to_any_port("127.0.0.1");
    if (impl.port <= 0) throw std::runtime_error("LocalHttpServer: cannot bind to 127.0.0.1");
    impl.thread = std::thread([&impl] {
        // The library writes with plain send(): a client that hung up would raise
        // SIGPIPE and end the test process. Blocked here, it is blocked in the
        // worker threads too, which start from this one.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        impl.server.listen_after_bind();
    });
    // stop() before the accept loop runs would be lost; wait until it runs.
    while (!impl.server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalHttpServer::~LocalHttpServer() {
    {
        // The flag is set under the mutex, so a reply cannot test it, find it false and then go to
        // sleep after the notification has passed.
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

int LocalHttpServer::port() const { return impl_->port; }

// The text is appended unchanged, so it should begin with "/" and already be encoded.
std::string LocalHttpServer::url(std::string_view pathAndQuery) const {
    const char* scheme = impl_->scheme == Scheme::Http ? "http" : "https";
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(impl_->port) + std::string(pathAndQuery);
}

void LocalHttpServer::Route(const std::string& method, const std::string& path, Reply reply) {
    // The reply is stored in a handler that returns a fresh copy for each request, so the same
    // route can be asked for repeatedly.
    Route(method, path, [reply = std::move(reply)](const RecordedRequest&) { return reply; });
}

void LocalHttpServer::Route(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    // Replaces an earlier route for the same method and path; a request already being served keeps
    // the handler it copied. The path must match exactly and without a query, because Serve looks
    // it up by the path alone.
    impl_->routes[{method, path}] = std::move(handler);
}

std::uint64_t LocalHttpServer::bodyBytesSent() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->bodyBytesSent;
}

void LocalHttpServer::ReleaseStalls() {
    {
        std::lock_guard lock(impl_->mutex);
        // Counted under the mutex for the same reason as the stop flag. One call frees the stalled
        // replies and those waiting at a hold point; a reply whose hold comes later sees this
        // release too if it has not used it yet.
        ++impl_->releases;
    }
    impl_->wake.notify_all();
}

std::vector<LocalHttpServer::RecordedRequest> LocalHttpServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    // Returns a copy made under the lock, since server threads may add to the record while the
    // test reads it.
    return impl_->recorded;
}

std::size_t LocalHttpServer::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded.size();
}

std::size_t LocalHttpServer::requestCount(std::string_view path) const {
    std::lock_guard lock(impl_->mutex);
    // Compares the path without its query and counts requests of any method.
    return static_cast<std::size_t>(std::count_if(impl_->recorded.begin(), impl_->recorded.end(),
                                                  [&](const RecordedRequest& r) { return r.path == path; }));
}

}  // namespace testsupport
