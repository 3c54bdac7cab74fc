/*
 * Keeps the most recent requests in memory and turns each into JSON. Add puts a request at the
 * back and drops from the front once the log is over capacity; All copies out what is left, oldest
 * first. ToJson decodes the query afresh and passes client text through Utf8, so the stored
 * strings stay exactly as received.
 */
#include "content-service/RequestLog.h"

#include <cctype>

namespace contentservice {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // tolower is only defined for unsigned char values and EOF, so bytes from 0x80 up are cast
    // first.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Base64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Comparing i + 2 with the size, not i with size - 2, keeps a body shorter than three bytes
    // from wrapping the unsigned size.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes are left over and are padded with "=": the single byte 0x41 gives index 16
    // twice, so "QQ==".
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Bytes that are not UTF-8 become U+FFFD, so the admin listing never fails to serialise.
std::string Utf8(const std::string& s) {
    // Dumping does the replacement, and parsing that dump back strips the quotes and escapes it
    // added.
    return Json::parse(Json(s).dump(-1, ' ', false, Json::error_handler_t::replace)).get<std::string>();
}

Json PairsJson(const std::vector<std::pair<std::string, std::string>>& pairs) {
    Json out = Json::array();
    for (const auto& [k, v] : pairs) out.push_back(Json::array({Utf8(k), Utf8(v)}));
    return out;
}

}  // namespace

std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (EqualsNoCase(k, name)) return v;
    return std::nullopt;
}

Params RecordedRequest::QueryParams() const { return ParseUrlEncoded(query).value_or(Params{}); }

Params RecordedRequest::FormParams() const { return ParseUrlEncoded(body).value_or(Params{}); }

Json RecordedRequest::ToJson() const {
    Json out;
    out["method"] = Utf8(method);
    out["path"] = Utf8(path);
    out["query"] = Utf8(query);
    out["route"] = route;
    out["headers"] = PairsJson(headers);
    out["query_params"] = PairsJson(QueryParams());
    out["body"] = Utf8(body);
    out["body_base64"] = Base64(body);
    // Counts raw bytes; the text in "body" can be longer, since U+FFFD takes three bytes.
    out["body_size"] = body.size();
    return out;
}

void RequestLog::Add(RecordedRequest request) {
    requests_.push_back(std::move(request));
    while (requests_.size() > kCapacity) requests_.pop_front();
}

std::vector<RecordedRequest> RequestLog::All() const { return {requests_.begin(), requests_.end()}; }

void RequestLog::Clear() { requests_.clear(); }

}  // namespace contentservice
