#pragma once
// An HTTP server on 127.0.0.1 (ephemeral port) with its own thread, scripted
// per route, recording every request. All accessors are thread-safe. Stops on
// destruction, releasing any reply that is still delayed or stalled.
// With Scheme::HttpsSelfSigned it speaks TLS with a certificate made at start
// that no client trusts, to show that certificates are checked.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

class LocalHttpServer {
public:
    using HeaderList = std::vector<std::pair<std::string, std::string>>;

    struct Reply {
        int status = 200;
        HeaderList headers{};                    // sent as given; a name may repeat
        std::string body{};
        std::string contentType = "text/plain";  // not sent when `headers` has a Content-Type
        std::chrono::milliseconds delay{0};      // before anything is answered
        // Instead of `body`: this many bytes of GeneratedByte(0..n-1), streamed in chunks.
        std::optional<std::uint64_t> generatedBodyBytes{};
        bool chunked = false;  // no Content-Length: chunked transfer coding
        // After this many body bytes, hold until the server stops or ReleaseStalls()
        // is called (at the stall or at any time after the reply began).
        std::optional<std::uint64_t> stallAfterBytes{};
        // A trickle: after every this many body bytes, hold until the next
        // ReleaseStalls() (one release lets one more piece go).
        std::optional<std::uint64_t> holdEveryBytes{};
        // After this many body bytes, drop the connection.
        std::optional<std::uint64_t> closeAfterBytes{};
    };

    struct RecordedRequest {
        std::string method;
        std::string path;   // without the query
        std::string query;  // raw, after "?", empty when none
        HeaderList headers;
        std::string body;
        // Case-insensitive; the first value when repeated.
        std::optional<std::string> header(std::string_view name) const;
    };

    using Handler = std::function<Reply(const RecordedRequest&)>;

    enum class Scheme { Http, HttpsSelfSigned };

    explicit LocalHttpServer(Scheme scheme = Scheme::Http);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const;
    // "http://127.0.0.1:PORT" + pathAndQuery ("https://" with TLS).
    std::string url(std::string_view pathAndQuery = "") const;

    // The same reply to every `method` request of `path` (exact match, query
    // ignored). A later call for the same route replaces the earlier one.
    // Unscripted routes answer 404 "no route".
    void Route(const std::string& method, const std::string& path, Reply reply);
    // A reply chosen per request (sequences, echoes). Runs on a server thread.
    void Route(const std::string& method, const std::string& path, Handler handler);

    // Lets every reply that is holding at its stall point send the rest.
    void ReleaseStalls();

    // Body bytes handed to the socket so far, over every reply.
    std::uint64_t bodyBytesSent() const;

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    std::size_t requestCount(std::string_view path) const;

    // The byte at `index` of a generated body.
    static char GeneratedByte(std::uint64_t index) { return static_cast<char>('a' + index % 26); }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
