/*
 * Runs the client against a server in the same process and checks what each request reports: error
 * text, status, headers, body, progress and files. A request is configured first, then handed to
 * Send, and its outcome is delivered while the test pumps or polls the client. Time-outs follow a
 * clock that the tests move by hand, so long waits cost no real time. Downloads are written to a
 * temporary beside the target, and the tests check that the target changes only on success and
 * that failed or aborted transfers leave no temporary behind.
 */
#include "platform/HttpClient.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "engine/Clock.h"
#include "engine/Debug.h"
#include "platform/AtomicFile.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

using platform::HttpClient;
using platform::HttpRequest;
using testsupport::LocalHttpServer;
namespace fs = std::filesystem;

namespace {

// Upper bound on waiting for I/O; outcomes never depend on it.
constexpr int kWaitMillis = 5000;

// A file that cannot be opened reads as an empty string, so callers compare with known content or
// check separately that the file exists.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Rebuilds the body the server sends for generatedBodyBytes, so a transfer can be compared byte by
// byte and not just by length.
std::string Generated(std::uint64_t n) {
    std::string s(n, '\0');
    for (std::uint64_t i = 0; i < n; ++i) s[i] = LocalHttpServer::GeneratedByte(i);
    return s;
}

// The temporaries a download into `file` writes through, in its folder.
std::vector<fs::path> TemporariesOf(const std::string& file) {
    // The folder must exist, since the directory iterator throws otherwise. The target itself need
    // not, and it is not counted unless its name matches that of a temporary.
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(fs::path(file).parent_path())) {
        if (platform::AtomicFile::IsTempOf(file, entry.path().filename().string())) found.push_back(entry.path());
    }
    return found;
}

class HttpClientTest : public ::testing::Test {
protected:
    // Declared before the client so that it outlives the client's connections.
    LocalHttpServer server;
    // The client holds the same clock, so advancing it here is what makes a request's time-outs
    // run.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    HttpClient client{clock};
    testsupport::TempDir tmp;

    // Sends and waits until done; counts completions.
    std::shared_ptr<HttpRequest> Run(std::shared_ptr<HttpRequest> request) {
        // Tests that need a completion of their own, or want to look at a running transfer, call
        // Send directly instead of using this helper.
        request->SetCompletion([this](HttpRequest&) { ++completions; });
        client.Send(request);
        EXPECT_TRUE(client.PumpUntil([&] { return request->isDone(); }, kWaitMillis)) << request->url();
        return request;
    }

    // Adds up over all requests of a test. Loops that check single cases set it back to 0, the
    // others compare with the number of cases at the end.
    int completions = 0;
};

TEST_F(HttpClientTest, GetReadsBodyHeadersAndStatus) {
    LocalHttpServer::Reply reply;
    reply.body = "hello there";
    reply.headers = {{"ETag", "\"v1\""}, {"X-Multi", "a"}, {"X-Multi", "b"}};
    server.Route("GET", "/hello", reply);

    auto request = HttpRequest::Get(server.url("/hello?code=" + platform::UrlEncode("ab 12/&")));
    request->SetRequestHeader("X-Device", "first");
    request->SetRequestHeader("x-device", "dev-1");  // same name: replaces
    Run(request);

    EXPECT_TRUE(request->ok());
    EXPECT_FALSE(request->error());
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->text(), "hello there");
    EXPECT_EQ(request->bytes().size(), 11u);
    EXPECT_EQ(request->GetResponseHeader("etag"), "\"v1\"");
    // Repeated headers are joined with a comma and a space in the order received, and names are
    // matched without regard to case.
    EXPECT_EQ(request->GetResponseHeader("X-MULTI"), "a, b");
    // The server sent no header of this name; the client fills the entry from the status line.
    EXPECT_EQ(request->GetResponseHeader("STATUS"), "HTTP/1.1 200 OK");
    EXPECT_EQ(request->GetResponseHeader("Content-Length"), "11");
    EXPECT_FLOAT_EQ(request->progress(), 1.0f);
    EXPECT_EQ(completions, 1);

    const auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "GET");
    EXPECT_EQ(recorded[0].path, "/hello");
    // The encoded value keeps its own separators out of the query: in "ab 12/&" the space becomes
    // %20, the slash %2F and the ampersand %26.
    EXPECT_EQ(recorded[0].query, "code=ab%2012%2F%26");
    EXPECT_EQ(recorded[0].header("X-Device"), "dev-1");
}

TEST_F(HttpClientTest, StatusDecidesError) {
    struct Case {
        int status;
        std::optional<std::string> error;
    };
    // The border lies between 399 and 400: everything below counts as success for a request kept
    // in memory, everything from 400 on as an error.
    const Case cases[] = {
        {200, std::nullopt},
        {201, std::nullopt},
        {204, std::nullopt},
        {302, std::nullopt},  // not followed, but not an error either
        {399, std::nullopt},
        {400, "400 Bad Request"},
        {403, "403 Forbidden"},
        {404, "404 Not Found"},
        {500, "500 Internal Server Error"},
        {503, "503 Service Unavailable"},
    };
    for (const Case& c : cases) {
        const std::string path = "/s" + std::to_string(c.status);
        LocalHttpServer::Reply reply;
        reply.status = c.status;
        // HTTP allows no body with a 204 answer, so that case has to go without one.
        reply.body = c.status == 204 ? "" : "{\"detail\":\"Not found.\"}";
        server.Route("GET", path, reply);
        auto request = Run(HttpRequest::Get(server.url(path)));
        SCOPED_TRACE(c.status);
        EXPECT_EQ(request->error(), c.error);
        EXPECT_EQ(request->responseCode(), c.status);
        // The body of an error answer stays readable.
        EXPECT_EQ(request->text(), reply.body);
        const auto statusLine = request->GetResponseHeader("STATUS");
        ASSERT_TRUE(statusLine);
        EXPECT_EQ(statusLine->rfind("HTTP/1.1 " + std::to_string(c.status), 0), 0u) << *statusLine;
        // The error text is the status line without its version: "HTTP/1.1 404 Not Found" gives
        // "404 Not Found".
        if (c.error) {
            EXPECT_EQ(*statusLine, "HTTP/1.1 " + *c.error);
        }
    }
    EXPECT_EQ(completions, static_cast<int>(std::size(cases)));
}

TEST_F(HttpClientTest, StatusHeaderFromServerWins) {
    struct Case {
        LocalHttpServer::HeaderList headers;
        int status;
        std::string expected;
    };
    // Without such a header the client supplies the status line; a header sent by the server, in
    // whatever case, takes its place. Only the header text changes: the third row reads "201
    // Created" while the response code stays 200.
    const Case cases[] = {
        {{}, 200, "HTTP/1.1 200 OK"},
        {{}, 404, "HTTP/1.1 404 Not Found"},
        {{{"Status", "201 Created"}}, 200, "201 Created"},
        {{{"status", "bound"}}, 404, "bound"},
        {{{"STATUS", "x"}}, 200, "x"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = "/h" + std::to_string(n++);
        LocalHttpServer::Reply reply;
        reply.status = c.status;
        reply.headers = c.headers;
        server.Route("GET", path, reply);
        auto request = Run(HttpRequest::Get(server.url(path)));
        SCOPED_TRACE(path);
        EXPECT_EQ(request->GetResponseHeader("STATUS"), c.expected);
        EXPECT_EQ(request->GetResponseHeader("status"), c.expected);
        const auto& entries = request->responseHeaders().entries();
        // There must be exactly one entry under the name. Adding the client's own line beside the
        // server's would make it 2, and a lookup could then join the two.
        EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                                [](const auto& e) { return platform::HttpHeaders::NamesEqual(e.first, "status"); }),
                  1);
        EXPECT_EQ(request->responseCode(), c.status);
    }
}

TEST_F(HttpClientTest, RedirectIsNotFollowed) {
    LocalHttpServer::Reply moved;
    moved.status = 302;
    moved.headers = {{"Location", server.url("/new")}};
    moved.body = "moved";
    server.Route("GET", "/old", moved);
    // The target exists and would answer, so a count of zero below proves that the client did not
    // ask for it.
    server.Route("GET", "/new", LocalHttpServer::Reply{});

    auto request = Run(HttpRequest::Get(server.url("/old")));
    EXPECT_FALSE(request->error());
    EXPECT_EQ(request->responseCode(), 302);
    EXPECT_EQ(request->GetResponseHeader("location"), server.url("/new"));
    EXPECT_EQ(request->text(), "moved");
    EXPECT_EQ(server.requestCount("/new"), 0u);
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreFetched) {
    // A local file a file:// address would read.
    const std::string target = tmp.file("secret");
    { std::ofstream(target) << "keep"; }
    // The addresses point at the running server, so a connection that got through with an HTTP
    // request would show in its count.
    const std::string hostPort = "127.0.0.1:" + std::to_string(server.port());
    // The last three rows are not foreign schemes but malformed addresses: no scheme at all, a
    // single slash, and nothing. They must be refused, not completed by guesswork.
    const std::string urls[] = {
        "file://" + target,
        "ftp://" + hostPort + "/x",
        "gopher://" + hostPort + "/x",
        "dict://" + hostPort + "/x",
        "telnet://" + hostPort,
        "ws://" + hostPort + "/x",
        hostPort + "/x",
        "http:/" + hostPort,
        "",
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        auto request = HttpRequest::Get(url);
        const std::string file = tmp.file("out");
        request->SetDownloadFile(file);
        request->SetCompletion([this](HttpRequest&) { ++completions; });
        client.Send(request);
        // Refusals are reported from the loop, like any other outcome.
        EXPECT_FALSE(request->isDone());
        ASSERT_TRUE(client.PumpUntil([&] { return request->isDone(); }, kWaitMillis));
        ASSERT_TRUE(request->error());
        EXPECT_FALSE(request->error()->empty());
        // Code 0 stands for no HTTP answer at all, so there is no status entry either.
        EXPECT_EQ(request->responseCode(), 0);
        EXPECT_FALSE(request->GetResponseHeader("STATUS"));
        EXPECT_TRUE(request->text().empty());
        EXPECT_FALSE(fs::exists(file));
    }
    EXPECT_EQ(completions, static_cast<int>(std::size(urls)));
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(ReadFile(target), "keep");
}

TEST_F(HttpClientTest, SchemeIsCaseInsensitive) {
    server.Route("GET", "/x", LocalHttpServer::Reply{});
    auto request = Run(HttpRequest::Get("HTTP://127.0.0.1:" + std::to_string(server.port()) + "/x"));
    EXPECT_TRUE(request->ok()) << request->error().value_or("");
}

TEST_F(HttpClientTest, HeaderWithLineBreakIsNeverSent) {
    // Each pair would break the header block if it were written out as given. A line break ends
    // the header early, so the first value would reach the server as two headers, and a colon
    // inside a name moves the border between name and value. The last value states its length of 3
    // because the string would otherwise end at its zero byte.
    const std::pair<std::string, std::string> headers[] = {
        {"X-Code", "a\r\nX-Injected: 1"},
        {"X-Code", "a\nb"},
        {"X-Bad\r\nName", "a"},
        {"Bad:Name", "a"},
        {"", "a"},
        {"X-Code", std::string("a\0b", 3)},
    };
    server.Route("GET", "/h", LocalHttpServer::Reply{});
    for (const auto& [name, value] : headers) {
        auto request = HttpRequest::Get(server.url("/h"));
        request->SetRequestHeader(name, value);
        // The refusal is not thrown by the setter; it arrives as the outcome of the request,
        // through the usual completion.
        Run(request);
        EXPECT_EQ(request->error(), "Invalid request header");
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpClientTest, TransportFailureHasNoStatus) {
    // A bound socket that does not listen: connections to it are refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // The port is left at zero, which lets the system pick a free one at bind; getsockname then
    // tells which it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x";

    // The socket stays open until the request has failed. Closing it earlier would free the port
    // for another process, which might then answer.
    auto request = Run(HttpRequest::Get(url));
    ::close(fd);
    ASSERT_TRUE(request->error());
    EXPECT_FALSE(request->error()->empty());
    EXPECT_EQ(request->responseCode(), 0);
    EXPECT_FALSE(request->GetResponseHeader("STATUS"));
    EXPECT_TRUE(request->responseHeaders().empty());
    EXPECT_EQ(completions, 1);
}

TEST_F(HttpClientTest, DotSlugsStayInTheirPathSegment) {
    // Dots are legal in a URL and need no escaping, yet a segment of two dots is special:
    // normalising /api/vres/../ gives /api/, a different resource. No route is set up, as only the
    // path that reached the server matters here.
    for (const std::string slug : {".", ".."}) {
        Run(HttpRequest::Get(server.url("/api/vres/" + platform::UrlEncode(slug) + "/")));
    }
    const auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 2u);
    for (const auto& r : recorded) EXPECT_EQ(r.path.rfind("/api/vres/", 0), 0u) << r.path;
}

TEST_F(HttpClientTest, FormFieldsAreEncodedInOrder) {
    server.Route("POST", "/form", LocalHttpServer::Reply{});
    auto request = Run(HttpRequest::PostForm(server.url("/form"), {{"z", "1"},
                                                                   {"a", "2 &="},
                                                                   {"m", "\xC3\xBC"},
                                                                   {"empty", ""},
                                                                   {"a", "again"}}));
    EXPECT_TRUE(request->ok());
    const auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "POST");
    // The fields keep their order, a repeated name stays twice, and an empty value still sends its
    // name with an equals sign. The two bytes of the UTF-8 letter are escaped one by one.
    EXPECT_EQ(recorded[0].body, "z=1&a=2%20%26%3D&m=%C3%BC&empty=&a=again");
    EXPECT_EQ(recorded[0].header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(HttpClientTest, RawBodyArrivesByteForByte) {
    std::string body;
    // All byte values occur, zero included, so a body handled as a C string would be cut at its
    // first byte. The text added after them holds a blank line, which must not be taken for the
    // end of the headers.
    for (int i = 0; i < 256; ++i) body.push_back(static_cast<char>(i));
    body += "\r\n\r\n{\"k\":\"\xE2\x82\xAC\"}";
    struct Case {
        std::string contentType;
        std::optional<std::string> userContentType;
        std::string expectedType;
    };
    // A Content-Type set on the request wins over the one passed to PostRaw, as the second row
    // shows.
    const Case cases[] = {
        {"application/octet-stream", std::nullopt, "application/octet-stream"},
        {"application/json", "application/x-amz-json-1.1", "application/x-amz-json-1.1"},
    };
    server.Route("POST", "/raw", LocalHttpServer::Reply{});
    for (const Case& c : cases) {
        auto request = HttpRequest::PostRaw(server.url("/raw"), body, c.contentType);
        if (c.userContentType) request->SetRequestHeader("Content-Type", *c.userContentType);
        request->SetRequestHeader("X-Amz-Target", "Stream.Put");
        Run(request);
        EXPECT_TRUE(request->ok());
    }
    const auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(recorded[i].body, body);
        EXPECT_EQ(recorded[i].header("Content-Type"), cases[i].expectedType);
        EXPECT_EQ(recorded[i].header("X-Amz-Target"), "Stream.Put");
        // With an Expect header a client holds its body back until the server sends an interim
        // answer, which costs time or stalls when the server does not know it.
        EXPECT_FALSE(recorded[i].header("Expect"));
    }
}

TEST_F(HttpClientTest, DownloadWritesTheFile) {
    const std::uint64_t size = 300000;
    LocalHttpServer::Reply reply;
    reply.generatedBodyBytes = size;
    server.Route("GET", "/big", reply);
    const std::string file = tmp.file("big.temp");
    { std::ofstream(file) << std::string(size * 2, 'x'); }  // an older, longer file is replaced

    auto request = HttpRequest::Get(server.url("/big"));
    request->SetDownloadFile(file);
    Run(request);
    EXPECT_TRUE(request->ok()) << request->error().value_or("");
    // The older file held 600000 bytes. Writing over its start without replacing it would leave
    // 300000 of them after the new content.
    EXPECT_EQ(ReadFile(file), Generated(size));
    EXPECT_TRUE(request->text().empty());  // the body went to the file, not to memory
    EXPECT_EQ(request->downloadedBytes(), size);
}

TEST_F(HttpClientTest, FailedDownloadLeavesNoFile) {
    struct Case {
        const char* name;
        LocalHttpServer::Reply reply;
        std::optional<std::string> error;  // exact text when known
        std::string body;                  // readable after the failure
    };
    LocalHttpServer::Reply notFound;
    notFound.status = 404;
    notFound.body = "gone";
    LocalHttpServer::Reply redirect;
    redirect.status = 302;
    redirect.headers = {{"Location", "/elsewhere"}};
    redirect.body = "see elsewhere";
    LocalHttpServer::Reply cut;
    cut.generatedBodyBytes = 100000;
    cut.closeAfterBytes = 5000;
    // The two cut transfers end differently: with a declared length the client can count the
    // missing bytes, while a chunked body shows the loss only by its missing final chunk.
    LocalHttpServer::Reply cutChunked = cut;
    cutChunked.chunked = true;
    // A redirect is a failure for a download, although it is none for a request kept in memory:
    // its body is not the file that was asked for.
    const Case cases[] = {
        {"not-found", notFound, "404 Not Found", "gone"},
        {"redirect", redirect, "302 Found", "see elsewhere"},
        {"cut", cut, std::nullopt, ""},
        {"cut-chunked", cutChunked, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("/") + c.name;
        server.Route("GET", path, c.reply);
        const std::string file = tmp.file(std::string(c.name) + ".temp");
        auto request = HttpRequest::Get(server.url(path));
        request->SetDownloadFile(file);
        Run(request);
        ASSERT_TRUE(request->error());
        if (c.error) {
            EXPECT_EQ(request->error(), c.error);
        }
        // An error page is kept in memory so that it can still be read, and is not written to the
        // target. A transfer cut short offers no text.
        EXPECT_EQ(request->text(), c.body);
        EXPECT_FALSE(fs::exists(file));
    }
    EXPECT_EQ(completions, static_cast<int>(std::size(cases)));
}

// Another local user can guess where a download goes and put something there
// first: a link to a file of theirs or of ours, or a file of its own.
TEST_F(HttpClientTest, ADownloadNeitherFollowsNorRemovesWhatItDidNotMake) {
    server.Route("GET", "/ok", LocalHttpServer::Reply{.body = "the image"});
    LocalHttpServer::Reply notFound;
    notFound.status = 404;
    notFound.body = "gone";
    server.Route("GET", "/gone", notFound);
    const std::string victim = tmp.file("victim");
    std::ofstream(victim) << "someone else's file";

    // Success: the link is replaced by the download, its target untouched.
    const std::string linked = tmp.file("linked.jpg.temp");
    fs::create_symlink(victim, linked);
    auto request = HttpRequest::Get(server.url("/ok"));
    request->SetDownloadFile(linked);
    Run(request);
    ASSERT_TRUE(request->ok()) << request->error().value_or("");
    EXPECT_EQ(ReadFile(victim), "someone else's file");
    // symlink_status looks at the entry itself. Testing the plain path would follow a link to the
    // victim, also a regular file, and pass even if the link were still there.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(linked)));
    EXPECT_EQ(ReadFile(linked), "the image");
    // Owner read and write and nothing else, so other users of the machine cannot open a finished
    // download.
    EXPECT_EQ(fs::status(linked).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // Failure: what stood at the path before stays as it was.
    const std::string placed = tmp.file("placed.jpg.temp");
    std::ofstream(placed) << "not this transfer's";
    const std::string placedLink = tmp.file("link.jpg.temp");
    fs::create_symlink(victim, placedLink);
    // Both kinds of existing entry are tried, a plain file and a link, because cleaning up after a
    // failure could wrongly remove either.
    for (const std::string& file : {placed, placedLink}) {
        SCOPED_TRACE(file);
        auto failing = HttpRequest::Get(server.url("/gone"));
        failing->SetDownloadFile(file);
        Run(failing);
        ASSERT_TRUE(failing->error());
        EXPECT_TRUE(TemporariesOf(file).empty());
    }
    EXPECT_EQ(ReadFile(placed), "not this transfer's");
    EXPECT_TRUE(fs::is_symlink(placedLink));
    EXPECT_EQ(ReadFile(victim), "someone else's file");
}

TEST_F(HttpClientTest, StalledTransferEndsByTimeOut) {
    struct Case {
        const char* name;
        // A zero in this field or the next turns that limit off.
        double timeout;
        double stall;
        bool aliveAtThree;  // 3 s after Send, 2 s after the last byte
        std::string error;
    };
    // Bytes arrive at second 1, and the checks fall at 3 and 5.1. A stall limit of 2.5 survives
    // second 3, with 2 seconds of silence, but would already have ended if counted from Send; 1.5
    // does not survive it. The whole limit of 5 has passed only at 5.1.
    const Case cases[] = {
        {"whole-transfer", 5.0, 0.0, true, "Request timeout"},
        {"stall-reset-by-bytes", 0.0, 2.5, true, "Request stalled"},
        {"stall", 0.0, 1.5, false, "Request stalled"},
    };
    LocalHttpServer::Reply reply;
    reply.generatedBodyBytes = 100000;
    reply.stallAfterBytes = 1000;
    server.Route("GET", "/stall", reply);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        completions = 0;
        const double start = clock->RealSeconds();
        const std::string file = tmp.file(std::string(c.name) + ".temp");
        auto request = HttpRequest::Get(server.url("/stall"));
        request->SetDownloadFile(file);
        request->SetTimeout(c.timeout);
        request->SetStallTimeout(c.stall);
        request->SetCompletion([this](HttpRequest&) { ++completions; });
        client.Send(request);
        // The clock moves before any bytes are pumped, so the last byte counts as received at
        // second 1 and not at the start.
        clock->Advance(1.0);
        ASSERT_TRUE(client.PumpUntil([&] { return request->downloadedBytes() >= 1000; }, kWaitMillis));
        EXPECT_FALSE(request->isDone());

        clock->Advance(2.0);
        client.PollFrame();
        EXPECT_EQ(!request->isDone(), c.aliveAtThree);
        clock->Advance(2.1);
        client.PollFrame();
        ASSERT_TRUE(request->isDone());
        EXPECT_EQ(request->error(), c.error);
        // The headers had arrived before the stall, so the status stays 200 and only the error
        // tells that the body is incomplete.
        EXPECT_EQ(request->responseCode(), 200);
        EXPECT_EQ(request->downloadedBytes(), 1000u);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(client.activeCount(), 0u);
        EXPECT_NEAR(clock->RealSeconds() - start, 5.1, 1e-9);
    }
}

TEST_F(HttpClientTest, AnswerPastTheMemoryLimitFailsWhole) {
    struct Case {
        const char* name;
        int status;
        std::uint64_t size;
        bool chunked;  // no declared length: the limit holds while bytes arrive
        std::optional<std::uint64_t> limit;  // the default when absent
        bool ok;
    };
    const std::uint64_t defaultLimit = HttpRequest::kDefaultMaxBodyBytes;
    // The limit is inclusive: 100 bytes pass and 101 do not. The chunked rows have no declared
    // length to refuse in advance, so the excess is noticed while bytes arrive. The last row sets
    // no limit and goes one byte past the default.
    const Case cases[] = {
        {"declared length at the limit", 200, 100, false, 100, true},
        {"declared length past the limit", 200, 101, false, 100, false},
        {"chunked at the limit", 200, 100, true, 100, true},
        {"chunked past the limit", 200, 5000, true, 100, false},
        {"error page past the limit", 404, 5000, true, 100, false},
        {"past the default limit", 200, defaultLimit + 1, true, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        completions = 0;
        LocalHttpServer::Reply reply;
        reply.status = c.status;
        reply.generatedBodyBytes = c.size;
        reply.chunked = c.chunked;
        server.Route("GET", "/body", reply);
        auto request = HttpRequest::Get(server.url("/body"));
        if (c.limit) request->SetMaxBodyBytes(*c.limit);
        Run(request);
        EXPECT_EQ(completions, 1);
        if (c.ok) {
            EXPECT_TRUE(request->ok()) << request->error().value_or("");
            EXPECT_EQ(request->text(), Generated(c.size));
        } else {
            // This outranks the status: the 404 row reports the size and not "404 Not Found".
            EXPECT_EQ(request->error(), "Response too large");
            // Nothing cut short that could be read as the whole answer.
            EXPECT_TRUE(request->text().empty());
            // Only an upper bound is fixed, since the client may give up before the whole body has
            // come in.
            EXPECT_LE(request->downloadedBytes(), c.size);
        }
    }
}

TEST_F(HttpClientTest, DownloadIntoAFileIsNotBoundByTheMemoryLimit) {
    LocalHttpServer::Reply reply;
    reply.generatedBodyBytes = 5000;
    reply.chunked = true;
    server.Route("GET", "/file", reply);
    const std::string file = tmp.file("file.temp");
    auto request = HttpRequest::Get(server.url("/file"));
    request->SetDownloadFile(file);
    // The body is fifty times this limit. The limit protects memory, and a download goes to disk.
    request->SetMaxBodyBytes(100);
    Run(request);
    EXPECT_TRUE(request->ok()) << request->error().value_or("");
    EXPECT_EQ(ReadFile(file), Generated(5000));
}

TEST_F(HttpClientTest, EndlessHeadersFail) {
    LocalHttpServer::Reply reply;
    const std::string value(1000, 'h');
    // The inclusive end adds one header more than the limit holds. Were the limit 10000, the loop
    // would run 11 times and the values alone would make 11000 bytes.
    for (std::uint64_t i = 0; i <= HttpRequest::kMaxHeaderBytes / value.size(); ++i) {
        reply.headers.emplace_back("X-Filler-" + std::to_string(i), value);
    }
    server.Route("GET", "/headers", reply);
    auto request = Run(HttpRequest::Get(server.url("/headers")));
    EXPECT_EQ(request->error(), "Response headers too large");
    EXPECT_EQ(completions, 1);
}

TEST_F(HttpClientTest, TrickleEndsByTheWholeTimeOut) {
    LocalHttpServer::Reply reply;
    reply.generatedBodyBytes = 100000;
    reply.holdEveryBytes = 10;
    server.Route("GET", "/trickle", reply);
    auto request = HttpRequest::Get(server.url("/trickle"));
    // Every round below lasts 20 seconds, under the 30 allowed without bytes, while the total
    // reaches 100 in the fifth round. The stall rule therefore cannot be what ends this request.
    request->SetStallTimeout(30.0);
    request->SetTimeout(100.0);
    client.Send(request);
    // A piece every 20 s never trips the stall rule; the whole time-out ends it.
    for (int round = 0; round < 10 && !request->isDone(); ++round) {
        const std::uint64_t had = request->downloadedBytes();
        server.ReleaseStalls();
        // New bytes must be seen before the clock moves; otherwise the silence would add up over
        // two rounds to 40 seconds and the stall rule would act.
        ASSERT_TRUE(client.PumpUntil([&] { return request->downloadedBytes() > had; }, kWaitMillis));
        clock->Advance(20.0);
        client.PollFrame();
    }
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->error(), "Request timeout");
    EXPECT_LT(request->downloadedBytes(), 100u);
    server.ReleaseStalls();
}

TEST_F(HttpClientTest, AbortAndDisposeMidTransferRemoveThePartialFile) {
    LocalHttpServer::Reply reply;
    reply.generatedBodyBytes = 100000;
    reply.stallAfterBytes = 4096;
    server.Route("GET", "/slow", reply);
    for (const bool dispose : {false, true}) {
        SCOPED_TRACE(dispose ? "Dispose" : "Abort");
        const std::string file = tmp.file("slow.temp");
        auto request = HttpRequest::Get(server.url("/slow"));
        request->SetDownloadFile(file);
        request->SetCompletion([this](HttpRequest&) { ++completions; });
        client.Send(request);
        ASSERT_TRUE(client.PumpUntil([&] { return request->downloadedBytes() >= 4096; }, kWaitMillis));
        // Written while the bytes arrive, into a temporary only the owner may read.
        const auto temps = TemporariesOf(file);
        ASSERT_EQ(temps.size(), 1u);
        // The server is holding after exactly 4096 bytes, and all of them are already in the file,
        // so received data does not sit in a buffer until the end.
        EXPECT_EQ(fs::file_size(temps[0]), 4096u);
        EXPECT_EQ(fs::status(temps[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_FALSE(request->isDone());

        if (dispose) {
            request->Dispose();
        } else {
            request->Abort();
        }
        // Either call ends the request at once, with no poll in between, and the temporary is gone
        // by the time it returns.
        EXPECT_TRUE(request->isDone());
        EXPECT_TRUE(request->isAborted());
        EXPECT_EQ(request->error(), "Request aborted");
        EXPECT_FALSE(fs::exists(file));
        EXPECT_TRUE(TemporariesOf(file).empty());
        EXPECT_EQ(client.activeCount(), 0u);

        // Lets the server send the rest. Bytes that come in after the end must not bring the file
        // back.
        server.ReleaseStalls();
        client.WaitForActivity(20);
        client.PollFrame();
        EXPECT_FALSE(fs::exists(file));
    }
    // Neither way of ending a request runs its completion; whoever calls Abort or Dispose has to
    // act on it directly.
    EXPECT_EQ(completions, 0);
}

TEST_F(HttpClientTest, AbortAfterSuccessKeepsTheFile) {
    server.Route("GET", "/f", LocalHttpServer::Reply{.body = "done"});
    const std::string file = tmp.file("f");
    auto request = HttpRequest::Get(server.url("/f"));
    request->SetDownloadFile(file);
    Run(request);
    ASSERT_TRUE(request->ok());
    // The request has already finished, so neither call turns success into an error or removes the
    // file that was delivered.
    request->Abort();
    request->Dispose();
    EXPECT_FALSE(request->error());
    EXPECT_EQ(ReadFile(file), "done");
}

TEST_F(HttpClientTest, ARequestSentTwiceIsLoggedWithoutItsQuery) {
    server.Route("GET", "/api/v3/devices/d1/", LocalHttpServer::Reply{.body = "{}"});
    auto request = Run(HttpRequest::Get(server.url("/api/v3/devices/d1/?device_code=SECRET-CODE&mode=ziview#f")));
    ASSERT_TRUE(request->ok());
    // Capturing starts after the first run, so that only what the second Send writes is examined.
    engine::ScopedLogCapture log;
    client.Send(request);
    // The address is logged up to its path. The query carries a device code, which must not end up
    // in a log.
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning,
                              "HttpClient:Send: request already sent: " + server.url("/api/v3/devices/d1/")));
    EXPECT_FALSE(log->Contains("SECRET-CODE"));
    EXPECT_FALSE(log->Contains("ziview"));
}

TEST_F(HttpClientTest, AbortBeforeSendNeverSends) {
    server.Route("GET", "/n", LocalHttpServer::Reply{});
    auto request = HttpRequest::Get(server.url("/n"));
    request->Abort();
    client.Send(request);
    // The condition is never true, so this pumps for the full 50 ms and gives a request sent by
    // mistake time to reach the server.
    client.PumpUntil([] { return false; }, 50);
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpClientTest, DownloadProgressMovesWhileBytesArrive) {
    struct Case {
        const char* name;
        bool chunked;
    };
    const std::uint64_t size = 200000;
    for (const Case c : {Case{"known-length", false}, Case{"unknown-length", true}}) {
        SCOPED_TRACE(c.name);
        LocalHttpServer::Reply reply;
        reply.generatedBodyBytes = size;
        // Holding at half gives a steady point to measure: 100000 of 200000 bytes is 0.5 when the
        // length is known. A chunked answer has no total, so there the value need only lie between
        // 0 and 1.
        reply.stallAfterBytes = size / 2;
        reply.chunked = c.chunked;
        const std::string path = std::string("/") + c.name;
        server.Route("GET", path, reply);
        const std::string file = tmp.file(c.name);
        auto request = HttpRequest::Get(server.url(path));
        request->SetDownloadFile(file);
        client.Send(request);
        // Nothing has been pumped since Send, so no byte can have been counted yet.
        EXPECT_EQ(request->progress(), 0.0f);

        ASSERT_TRUE(client.PumpUntil([&] { return request->downloadedBytes() >= size / 2; }, kWaitMillis));
        const float half = request->progress();
        EXPECT_GT(half, 0.0f);
        EXPECT_LT(half, 1.0f);
        if (!c.chunked) {
            EXPECT_FLOAT_EQ(half, 0.5f);
        }
        const auto temps = TemporariesOf(file);
        ASSERT_EQ(temps.size(), 1u);
        EXPECT_EQ(fs::file_size(temps[0]), size / 2);

        server.ReleaseStalls();
        float last = half;
        bool monotonic = true;
        ASSERT_TRUE(client.PumpUntil(
            [&] {
                // The condition runs again on each round of pumping, so it doubles as a probe that
                // progress does not go backwards, the step to 1 at the end included.
                monotonic = monotonic && request->progress() >= last;
                last = request->progress();
                return request->isDone();
            },
            kWaitMillis));
        EXPECT_TRUE(monotonic);
        EXPECT_TRUE(request->ok());
        EXPECT_FLOAT_EQ(request->progress(), 1.0f);
        EXPECT_EQ(fs::file_size(file), size);
    }
}

TEST_F(HttpClientTest, PollFrameDoesNotWaitForTheServer) {
    server.Route("GET", "/late", LocalHttpServer::Reply{.delay = std::chrono::milliseconds(10000)});
    auto request = client.Send(HttpRequest::Get(server.url("/late")));
    // Waits until the server has the request, so the polls below meet a transfer that is really
    // waiting for its answer.
    ASSERT_TRUE(client.PumpUntil([&] { return server.requestCount() == 1; }, kWaitMillis));
    // The answer is 10 seconds away. A poll that waited for it would come back with the request
    // done, and the check below would fail.
    for (int frame = 0; frame < 5; ++frame) client.PollFrame();
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(client.activeCount(), 1u);
}

TEST_F(HttpClientTest, SentRequestCompletesWithoutTheCallerHoldingIt) {
    server.Route("GET", "/fire", LocalHttpServer::Reply{.body = "ok"});
    std::string seen;
    {
        auto request = HttpRequest::Get(server.url("/fire"));
        request->SetCompletion([&seen](HttpRequest& r) { seen = r.text(); });
        // After this block the client holds the only reference. If it kept none, the request would
        // be destroyed here and its completion would not run.
        client.Send(request);
    }
    EXPECT_TRUE(client.PumpUntil([&] { return !seen.empty(); }, kWaitMillis));
    EXPECT_EQ(seen, "ok");
    EXPECT_EQ(client.activeCount(), 0u);
}

TEST_F(HttpClientTest, ThrowingCompletionIsLoggedAndOthersStillRun) {
    engine::ScopedLogCapture log;
    server.Route("GET", "/a", LocalHttpServer::Reply{});
    auto first = HttpRequest::Get(server.url("/a"));
    auto second = HttpRequest::Get(server.url("/a"));
    int ran = 0;
    // The exception must not leave the poll loop, or the completion of the other request could be
    // skipped. The counter goes up before the throw, so both runs are counted.
    first->SetCompletion([&](HttpRequest&) {
        ++ran;
        throw std::runtime_error("boom");
    });
    second->SetCompletion([&](HttpRequest&) { ++ran; });
    client.Send(first);
    client.Send(second);
    ASSERT_TRUE(client.PumpUntil([&] { return first->isDone() && second->isDone(); }, kWaitMillis));
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "HttpClient:PollFrame: boom"));
}

TEST_F(HttpClientTest, CompletionMaySendTheNextRequest) {
    server.Route("GET", "/one", LocalHttpServer::Reply{.body = "1"});
    server.Route("GET", "/two", LocalHttpServer::Reply{.body = "2"});
    std::shared_ptr<HttpRequest> next;
    auto first = HttpRequest::Get(server.url("/one"));
    first->SetCompletion([&](HttpRequest&) {
        // Send is called while the client is still busy delivering this result, so it must cope
        // with a new transfer being added at that moment.
        next = client.Send(HttpRequest::Get(server.url("/two")));
        client.PollFrame();  // nested polls are ignored
    });
    client.Send(first);
    // The pointer stays null until the first completion has run, hence the test before it is used.
    ASSERT_TRUE(client.PumpUntil([&] { return next && next->isDone(); }, kWaitMillis));
    EXPECT_EQ(next->text(), "2");
}

TEST(HttpClientTlsTest, UntrustedCertificateIsRefused) {
    LocalHttpServer server(LocalHttpServer::Scheme::HttpsSelfSigned);
    server.Route("GET", "/secure", LocalHttpServer::Reply{.body = "secret"});
    HttpClient client;
    auto request = client.Send(HttpRequest::Get(server.url("/secure")));
    ASSERT_TRUE(client.PumpUntil([&] { return request->isDone(); }, kWaitMillis));
    ASSERT_TRUE(request->error());
    EXPECT_NE(request->error()->find("certificate"), std::string::npos) << *request->error();
    EXPECT_EQ(request->responseCode(), 0);
    EXPECT_TRUE(request->text().empty());
    // The certificate is checked during the TLS handshake, before any HTTP is sent, so neither the
    // address nor the headers reach the server.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST(HttpClientLifetimeTest, ClientGoneAbortsRunningTransfers) {
    LocalHttpServer server;
    testsupport::TempDir tmp;
    LocalHttpServer::Reply reply;
    reply.generatedBodyBytes = 100000;
    reply.stallAfterBytes = 100;
    server.Route("GET", "/x", reply);
    const std::string file = tmp.file("x.temp");
    // Declared outside the block so that the request outlives its client.
    std::shared_ptr<HttpRequest> request;
    {
        HttpClient client;
        request = client.Send(HttpRequest::Get(server.url("/x")));
        request->SetDownloadFile(file);  // too late: ignored once sent
        auto download = HttpRequest::Get(server.url("/x"));
        download->SetDownloadFile(file);
        client.Send(download);
        ASSERT_TRUE(client.PumpUntil([&] { return download->downloadedBytes() >= 100; }, kWaitMillis));
        // Two requests are running but only one temporary exists, because the file name given to
        // the first came after Send and had no effect.
        EXPECT_EQ(TemporariesOf(file).size(), 1u);
    }
    // Destroying the client ends its running transfers as aborted and removes their temporaries,
    // so a request still held elsewhere does not appear to be in progress.
    EXPECT_TRUE(request->isAborted());
    EXPECT_TRUE(request->downloadFile().empty());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(TemporariesOf(file).empty());
    // The client no longer exists, so neither call may reach back into it.
    request->Abort();  // harmless afterwards
    request->Dispose();
}

}  // namespace
