// An HTTP answer as libcurl hands it to a transfer: header lines one by one,
// then the body in pieces. The first byte picks the body limit; whatever
// arrives, the body held in memory never passes it, and an answer that would
// is a failure with no body left.
#include <cstdlib>
#include <memory>

#include "FuzzTarget.h"
#include "engine/Clock.h"
#include "platform/HttpRequest.h"
#include "platform/HttpTransfer.h"

namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr std::size_t kPiece = 7;

std::string Seed(char limit, std::string_view answer) { return std::string(1, limit) + std::string(answer); }

void Check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    seeds.Add("ok", Seed('\x40', "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nETag: \"v1\"\r\n\r\nhello"));
    seeds.Add("too-large", Seed('\x01', "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"vres\":[1,2,3,4,5]}"));
    seeds.Add("continue", Seed('\x10', "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\nStatus: 404\r\n\r\n"
                                       "{\"detail\":\"Not found.\"}"));
}

void ZirkoFuzzInput(std::string_view bytes) {
    if (bytes.empty()) return;
    const std::uint64_t limit = static_cast<unsigned char>(bytes[0]) * std::uint64_t{4};
    bytes.remove_prefix(1);

    auto request = platform::HttpRequest::Get("http://127.0.0.1:9/");
    request->SetMaxBodyBytes(limit);
    auto clock = std::make_shared<engine::ManualClock>();
    platform::detail::HttpTransfer transfer(*request, clock);
    if (transfer.Prepare()) return;

    using Transfer = platform::detail::HttpTransfer;
    const std::size_t end = bytes.find(kHeaderEnd);
    std::string_view head = bytes.substr(0, end == std::string_view::npos ? bytes.size() : end + kHeaderEnd.size());
    std::string_view body = end == std::string_view::npos ? std::string_view() : bytes.substr(head.size());
    while (!head.empty()) {
        const std::size_t nl = head.find('\n');
        const std::size_t n = nl == std::string_view::npos ? head.size() : nl + 1;
        std::string line(head.substr(0, n));
        if (Transfer::OnHeader(line.data(), 1, line.size(), &transfer) != line.size()) {
            Check(transfer.failure.has_value());
            return;
        }
        head.remove_prefix(n);
    }
    while (!body.empty()) {
        const std::size_t n = std::min(kPiece, body.size());
        std::string piece(body.substr(0, n));
        if (Transfer::OnBody(piece.data(), 1, piece.size(), &transfer) != piece.size()) {
            Check(transfer.failure == std::string("Response too large"));
            Check(request->text().empty());
            return;
        }
        Check(request->text().size() <= limit);
        body.remove_prefix(n);
    }
}
