/*
 * Answers a viewer's HTTP call in two steps: Match turns the method and path into a route name, a
 * device code and the path's argument, and Answer passes these to the handler for that name. Match
 * only names the call, so the handlers check codes, tokens and form fields themselves and build
 * the 400, 401 or 404. Device state sits in the registry passed in, and experiences, renders and
 * files come from the catalogue. Joinable sessions are held here, and joining or ending one also
 * writes to the devices concerned. Catalogue documents carry a base placeholder that has to be
 * expanded before they are sent.
 */
#include "content-service/ApiRoutes.h"

#include <array>
#include <cctype>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "content-service/DeviceDocument.h"
#include "content-service/IsoTime.h"
#include "content-service/SafeName.h"

namespace contentservice {

namespace {

// IsRouteName knows just the names listed here, so a new route needs an entry and a larger count
// as well as its branches in Match and Answer.
constexpr std::array<std::string_view, 15> kRouteNames = {
    route::kDeviceState, route::kLiveSession, route::kRegisterDevice, route::kBindingCode,
    route::kAppVersion,  route::kUnbind,      route::kShowcase,       route::kVre,
    route::kFpr,         route::kFprDetails,  route::kUtcNow,         route::kFiles,
    route::kFprFact,     route::kViewVre,     route::kJoinLivestream};

// Segments against a pattern where "*" takes any one segment; captures in order.
bool MatchPath(const std::vector<std::string>& segments, std::initializer_list<std::string_view> pattern,
               std::vector<std::string>* captures = nullptr) {
    // Sizes must agree, so "*" never spans two segments. A trailing "/" shows up as an empty last
    // segment: "/utc/now/" has three segments and does not match {"utc", "now"}.
    if (segments.size() != pattern.size()) return false;
    std::size_t i = 0;
    for (auto p : pattern) {
        if (p == "*") {
            // Captured during the walk, so a later mismatch leaves the value in the list:
            // devices/S/view-vre/ tried against the binding pattern pushes S and then fails. Match
            // therefore empties its list before it tries the next capturing pattern.
            if (captures) captures->push_back(segments[i]);
        } else if (segments[i] != p) {
            return false;
        }
        ++i;
    }
    return true;
}

// 64-bit FNV-1a over the body, so equal bytes give equal tags from one call to the next. It
// detects changes and is no cryptographic digest. The double quotes are part of the tag, as HTTP
// wants them in ETag.
std::string EntityTag(std::string_view body) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : body) h = (h ^ c) * 1099511628211ull;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string tag = "\"";
    // Takes four bits at a time from the top, shifts 60 down to 0, which gives 16 digits with
    // leading zeros kept.
    for (int shift = 60; shift >= 0; shift -= 4) tag += kHex[(h >> shift) & 0xF];
    return tag + "\"";
}

Reply Json200(const Json& doc, int status = 200) { return JsonReply(status, doc.dump()); }

// A 400 whose body maps the field to a list of messages, for example {"code": ["This field is
// required."]}.
Reply FieldRequired(std::string_view field, std::string_view message = "This field is required.") {
    return JsonReply(400, Json{{std::string(field), Json::array({message})}}.dump());
}

std::string ContentTypeOf(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // The extension is compared in lower case, so "A.JPG" is image/jpeg too. The cast to unsigned
    // char is needed because tolower is undefined for negative char values.
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".png") return "image/png";
    if (ext == ".wav") return "audio/wav";
    if (ext == ".mp3") return "audio/mpeg";
    if (ext == ".mp4") return "video/mp4";
    if (ext == ".json") return "application/json";
    if (ext == ".svg") return "image/svg+xml";
    return "application/octet-stream";
}

}  // namespace

bool IsRouteName(std::string_view name) {
    for (auto r : kRouteNames)
        if (r == name) return true;
    return false;
}

ApiRoutes::ApiRoutes(DeviceRegistry& devices, Catalogue& catalogue, const engine::Clock& clock, int pairingSeconds)
    : devices_(devices), catalogue_(catalogue), clock_(clock), pairingSeconds_(pairingSeconds) {}

// Patterns are tried from top to bottom and the first hit wins. The device field of the result is
// empty when the call names no device; that is no error here, since the handler makes its own
// checks. An empty optional means that no route has this method and path.
std::optional<RouteMatch> ApiRoutes::Match(const ApiCall& call) {
    const auto& s = call.target.segments;
    const std::string& method = call.sent.method;
    const bool get = method == "GET", post = method == "POST";
    std::vector<std::string> cap;
    auto queryDevice = [&]() { return Find(call.query, "device_code").value_or(""); };
    // Looks up the token's device only to name it in the match. The refusal is dropped on purpose:
    // the handler authenticates again and sends the 401 where a token is required.
    auto tokenDevice = [&]() {
        Reply ignored;
        const Device* d = Authenticate(call, ignored);
        return d ? d->code : std::string();
    };

    if (get && MatchPath(s, {"api", "v3", "devices", "showcase-vres", ""}))
        return RouteMatch{std::string(route::kShowcase), queryDevice(), ""};
    if (post && MatchPath(s, {"api", "v3", "devices", "register-device", ""})) {
        // A body that cannot be decoded counts as an empty form here, so the call is still named
        // register_device and RegisterDevice answers the 400.
        const auto form = ParseUrlEncoded(call.sent.body).value_or(Params{});
        return RouteMatch{std::string(route::kRegisterDevice), Find(form, "code").value_or(""), ""};
    }
    if (get && MatchPath(s, {"api", "v3", "devices", "unbind", "*", ""}, &cap))
        return RouteMatch{std::string(route::kUnbind), cap[0], cap[0]};
    cap.clear();
    if (post && MatchPath(s, {"api", "v3", "devices", "*", "binding", ""}, &cap))
        return RouteMatch{std::string(route::kBindingCode), queryDevice(), cap[0]};
    cap.clear();
    if (post && MatchPath(s, {"api", "v3", "devices", "*", "view-vre", ""}, &cap))
        return RouteMatch{std::string(route::kViewVre), queryDevice(), cap[0]};
    cap.clear();
    if (post && MatchPath(s, {"api", "v3", "devices", "*", "join-livestream", ""}, &cap))
        return RouteMatch{std::string(route::kJoinLivestream), queryDevice(), cap[0]};
    cap.clear();
    // Must stay below the fixed names: "*" would also take "register-device" as a code, and a POST
    // to that path would then become an app_version call.
    if (MatchPath(s, {"api", "v3", "devices", "*", ""}, &cap) || MatchPath(s, {"api", "v3", "devices", "*"}, &cap)) {
        const bool slash = s.size() == 5;
        if (get) {
            // Only the mode parameter separates the two GET calls on this path, with or without
            // the trailing "/". A missing mode or any other value means device_state.
            const bool live = Find(call.query, "mode") == std::optional<std::string>("livestream_info");
            return RouteMatch{std::string(live ? route::kLiveSession : route::kDeviceState), cap[0], cap[0]};
        }
        // The form without "/" has four segments and is open to GET alone, so a POST to it ends in
        // no match.
        if (post && slash) return RouteMatch{std::string(route::kAppVersion), cap[0], cap[0]};
        return std::nullopt;
    }
    cap.clear();
    if (get && MatchPath(s, {"api", "v3", "vres", "*", ""}, &cap))
        return RouteMatch{std::string(route::kVre), tokenDevice(), cap[0]};
    cap.clear();
    if (get && MatchPath(s, {"api", "v3", "fprs", "*", ""}, &cap))
        return RouteMatch{std::string(route::kFpr), tokenDevice(), cap[0]};
    cap.clear();
    if (get && MatchPath(s, {"api", "fprs", "*", ""}, &cap))
        return RouteMatch{std::string(route::kFprDetails), "", cap[0]};
    if (post && MatchPath(s, {"api", "v3", "fpr-fact", ""}))
        return RouteMatch{std::string(route::kFprFact), queryDevice(), ""};
    if (get && MatchPath(s, {"utc", "now"})) return RouteMatch{std::string(route::kUtcNow), "", ""};
    // At least two segments are required, because File skips the first one and takes the rest as
    // the path.
    if (get && s.size() >= 2 && s[0] == "files") return RouteMatch{std::string(route::kFiles), "", ""};
    return std::nullopt;
}

// The 404 at the end is reached only with a route name that has no branch here, which Match does
// not produce.
Reply ApiRoutes::Answer(const RouteMatch& m, const ApiCall& call, std::string_view base) {
    const std::string_view r = m.route;
    if (r == route::kDeviceState) return DeviceState(m, call, base);
    if (r == route::kLiveSession) return LiveSession(m, call, base);
    if (r == route::kRegisterDevice) return RegisterDevice(call, base);
    if (r == route::kBindingCode) return BindingCode(m, call);
    if (r == route::kAppVersion) return AppVersion(m, call, base);
    if (r == route::kUnbind) return Unbind(m, call);
    if (r == route::kShowcase) return Showcase(call, base);
    if (r == route::kVre) return Experience(m, call, base);
    // The token may be left out only with mode=ziview. A call without any mode compares unequal
    // and so needs one.
    if (r == route::kFpr) return Render(m, call, base, Find(call.query, "mode") != std::optional<std::string>("ziview"));
    if (r == route::kFprDetails) return Render(m, call, base, false);
    if (r == route::kViewVre) return ViewVre(m, call, base);
    if (r == route::kJoinLivestream) return JoinLivestream(m, call);
    if (r == route::kUtcNow) return UtcNow();
    if (r == route::kFiles) return File(call);
    if (r == route::kFprFact) return FprFact(call);
    return DetailReply(404, "Not found.");
}

// One view fact as a form, or a batch of them as a JSON array; each fact
// needs its action and session id. The facts stay in the request log.
Reply ApiRoutes::FprFact(const ApiCall& call) {
    const std::string& body = call.sent.body;
    // The first byte alone chooses the format: "[" means a JSON batch, anything else, an empty
    // body included, is read as a form.
    if (!body.empty() && body.front() == '[') {
        // Parsing without exceptions yields a discarded value for bad JSON; that is not an array,
        // so the next line catches it as well.
        const Json facts = Json::parse(body, nullptr, false);
        if (!facts.is_array()) return DetailReply(400, "Malformed JSON.");
        // The first bad fact refuses the whole batch. An entry that is no object is reported as
        // lacking "action". An empty array passes and answers with created 0.
        for (const Json& f : facts) {
            if (!f.is_object() || !f.contains("action")) return FieldRequired("action");
            if (!f.contains("vre_session_id")) return FieldRequired("vre_session_id");
        }
        return JsonReply(201, Json{{"created", facts.size()}}.dump());
    }
    const auto form = ParseUrlEncoded(body);
    if (!form) return DetailReply(400, "Malformed form.");
    if (!Find(*form, "action")) return FieldRequired("action");
    if (!Find(*form, "vre_session_id")) return FieldRequired("vre_session_id");
    return JsonReply(201, Json{{"created", 1}}.dump());
}

Device* ApiRoutes::DeviceOfCall(const RouteMatch& m, const ApiCall& call) {
    // An absent device_code is an empty optional and never equals the path's code, so the query
    // cannot be left out. Unsafe code, mismatch and unknown device all give null, and the callers
    // answer the same 404.
    if (!IsSafeName(m.arg) || Find(call.query, "device_code") != std::optional<std::string>(m.arg)) return nullptr;
    return devices_.Find(m.arg);
}

Reply ApiRoutes::DeviceState(const RouteMatch& m, const ApiCall& call, std::string_view base) {
    const Device* d = DeviceOfCall(m, call);
    // A registered device that is not bound gets the same 404 as an unknown one.
    if (!d || !d->bound) return DetailReply(404, "Not found.");
    Reply reply = Json200(DeviceDocument(*d, catalogue_, base));
    // Hashed after the base was put in, so the same device state under another base has another
    // tag.
    const std::string tag = EntityTag(reply.body);
    reply.headers.emplace_back("ETag", tag);
    // The whole header value must equal the tag, quotes included. On a match the body and content
    // type are emptied for the 304, while the ETag header stays.
    if (call.sent.Header("If-None-Match") == std::optional<std::string>(tag)) {
        reply.status = 304;
        reply.body.clear();
        reply.contentType.clear();
    }
    return reply;
}

Reply ApiRoutes::LiveSession(const RouteMatch& m, const ApiCall& call, std::string_view base) {
    const Device* d = DeviceOfCall(m, call);
    if (!d || !d->bound) return DetailReply(404, "Not found.");
    return Json200(LiveSessionDocument(*d, base));
}

// A missing or empty code and an unsafe one are both 400 under "code", with different messages.
// The other fields are optional and default to empty text. Once the checks pass the status is 201
// in each case.
Reply ApiRoutes::RegisterDevice(const ApiCall& call, std::string_view base) {
    const auto form = ParseUrlEncoded(call.sent.body);
    if (!form) return DetailReply(400, "Malformed form data.");
    const auto code = Find(*form, "code");
    if (!code || code->empty()) return FieldRequired("code");
    if (!IsSafeName(*code)) return FieldRequired("code", "Enter a valid device code.");
    Device& d = devices_.Register(*code, Find(*form, "name").value_or(""), Find(*form, "model").value_or(""),
                                  Find(*form, "viewer_type").value_or(""),
                                  Find(*form, "app_build_version").value_or(""));
    return Json200(DeviceDocument(d, catalogue_, base), 201);
}

Reply ApiRoutes::BindingCode(const RouteMatch& m, const ApiCall& call) {
    const auto code = Find(call.query, "device_code");
    // The path carries the slug and the query the code, and both must belong to one device. A
    // right code with another device's slug is a 404.
    Device* d = code && IsSafeName(*code) ? devices_.Find(*code) : nullptr;
    if (!d || d->slug != m.arg) return DetailReply(404, "Not found.");
    // Has to run before the document is built: shortCode and expiryMillis are optionals that are
    // dereferenced below without a test.
    devices_.IssuePairingCode(*d, clock_.UtcMilliseconds(), pairingSeconds_);
    Json doc;
    doc["short_code"] = *d->shortCode;
    doc["expiry"] = FormatUtc(*d->expiryMillis);
    return Json200(doc);
}

// Unlike DeviceState this does not ask for a bound device, so a device may report its version
// before it is paired.
Reply ApiRoutes::AppVersion(const RouteMatch& m, const ApiCall& call, std::string_view base) {
    Device* d = DeviceOfCall(m, call);
    if (!d) return DetailReply(404, "Not found.");
    const auto form = ParseUrlEncoded(call.sent.body);
    if (!form) return DetailReply(400, "Malformed form data.");
    const auto version = Find(*form, "app_build_version");
    if (!version) return FieldRequired("app_build_version");
    // Stored before the document is made, so the answer is built from the updated device. Only a
    // missing field is refused; an empty version is stored as sent.
    d->appBuildVersion = *version;
    return Json200(DeviceDocument(*d, catalogue_, base));
}

// Returns null exactly when it has filled in refusal; on success refusal is left untouched.
// Callers must send the refusal or, like Match, drop it knowingly.
Device* ApiRoutes::Authenticate(const ApiCall& call, Reply& refusal) {
    const auto header = call.sent.Header("Authorization");
    std::string_view value = header ? std::string_view(*header) : std::string_view{};
    constexpr std::string_view kScheme = "token ";
    // Strictly longer than the scheme, so "Token " with nothing behind it counts as no
    // credentials. The scheme is compared without regard to case: "Token abc" and "TOKEN abc" both
    // give the token "abc", whose own case is kept.
    bool scheme = value.size() > kScheme.size();
    for (std::size_t i = 0; scheme && i < kScheme.size(); ++i)
        scheme = std::tolower(static_cast<unsigned char>(value[i])) == kScheme[i];
    if (!scheme) {
        refusal = DetailReply(401, "Authentication credentials were not provided.");
        refusal.headers.emplace_back("WWW-Authenticate", "Token");
        return nullptr;
    }
    Device* d = devices_.FindByToken(std::string(value.substr(kScheme.size())));
    if (!d) {
        refusal = DetailReply(401, "Invalid token.");
        refusal.headers.emplace_back("WWW-Authenticate", "Token");
    }
    return d;
}

Reply ApiRoutes::Unbind(const RouteMatch& m, const ApiCall& call) {
    Reply refusal;
    Device* d = Authenticate(call, refusal);
    if (!d) return refusal;
    // A valid token works only for its own device; with another device's code in the path the
    // answer is 404 and nothing changes.
    if (d->code != m.arg) return DetailReply(404, "Not found.");
    // Only the owner is cleared. The bound flag and the token are not touched here, so DeviceState
    // does not start to answer 404 because of this call.
    d->owner.reset();
    d->ownerFullName.clear();
    return DetailReply(200, "Device unbound.");
}

Reply ApiRoutes::Showcase(const ApiCall& call, std::string_view base) {
    // The showcase is the same for every device, also for a new one that asks
    // before it has made its device code (an empty "device_code").
    const auto code = Find(call.query, "device_code");
    if (!code || (!code->empty() && !IsSafeName(*code))) return FieldRequired("device_code");
    Json list = Json::array();
    for (const auto& slug : catalogue_.Showcase()) {
        // A listed slug without a readable document is skipped, so the list can be shorter than
        // the stored showcase but is still a 200. The order of the showcase is kept.
        if (auto vre = catalogue_.Experience(slug)) {
            Catalogue::ExpandBase(*vre, base);
            list.push_back(Json{{"vre", std::move(*vre)}});
        }
    }
    return Json200(list);
}

Reply ApiRoutes::Experience(const RouteMatch& m, const ApiCall& call, std::string_view base) {
    Reply refusal;
    // The token is checked before the slug, so a caller without one gets a 401 whether or not the
    // experience exists.
    if (!Authenticate(call, refusal)) return refusal;
    auto vre = catalogue_.Experience(m.arg);
    if (!vre) return DetailReply(404, "Not found.");
    Catalogue::ExpandBase(*vre, base);
    return Json200(*vre);
}

// Serves both render paths. Without needsToken the Authorization header is not looked at at all,
// so a wrong token does no harm there.
Reply ApiRoutes::Render(const RouteMatch& m, const ApiCall& call, std::string_view base, bool needsToken) {
    if (needsToken) {
        Reply refusal;
        if (!Authenticate(call, refusal)) return refusal;
    }
    auto render = IsSafeName(m.arg) ? catalogue_.FindRender(m.arg) : std::nullopt;
    if (!render) return DetailReply(404, "Not found.");
    Catalogue::ExpandBase(*render, base);
    return Json200(*render);
}

Device* ApiRoutes::DeviceBySlugAndCode(const RouteMatch& m, const ApiCall& call) {
    const auto code = Find(call.query, "device_code");
    Device* d = code && IsSafeName(*code) ? devices_.Find(*code) : nullptr;
    return d && d->slug == m.arg ? d : nullptr;
}

// Needs the device's slug and code but no token. The experience's slug comes from the form, since
// the path argument is the device's slug.
Reply ApiRoutes::ViewVre(const RouteMatch& m, const ApiCall& call, std::string_view base) {
    if (!DeviceBySlugAndCode(m, call)) return DetailReply(404, "Not found.");
    const auto form = ParseUrlEncoded(call.sent.body);
    if (!form) return DetailReply(400, "Malformed form data.");
    const auto slug = Find(*form, "vre");
    if (!slug || slug->empty()) return FieldRequired("vre");
    auto vre = IsSafeName(*slug) ? catalogue_.Experience(*slug) : std::nullopt;
    if (!vre) return DetailReply(404, "Not found.");
    Catalogue::ExpandBase(*vre, base);
    return Json200(*vre);
}

Reply ApiRoutes::JoinLivestream(const RouteMatch& m, const ApiCall& call) {
    Device* device = DeviceBySlugAndCode(m, call);
    if (!device) return DetailReply(404, "Not found.");
    const auto form = ParseUrlEncoded(call.sent.body);
    if (!form) return DetailReply(400, "Malformed form data.");
    const auto code = Find(*form, "session_code");
    if (!code || code->empty()) return FieldRequired("session_code");
    // The code must match exactly as it was set. An unknown session leaves the device as it was,
    // so a failed join does not take it out of the session it is in.
    auto it = sessions_.find(*code);
    if (it == sessions_.end()) return DetailReply(404, "Not found.");
    Json doc;
    doc["session_room_id"] = it->second.roomId;
    doc["session_code"] = *code;
    doc["host"] = it->second.host;
    // From now on the device's documents name the session's room, as its
    // viewer expects of a session it is in (it leaves a room they do not name).
    device->liveSession = Json{{"session_room_id", it->second.roomId}, {"session_code", *code}, {"mode", "collaborate"}};
    return Json200(doc);
}

// The session is erased first, and an unknown code returns false before a device is touched.
bool ApiRoutes::EndLiveSession(const std::string& code) {
    if (sessions_.erase(code) == 0) return false;
    for (const Device* listed : devices_.All()) {
        // All() gives pointers to const, so the device is looked up again by its code to get one
        // that can be changed.
        Device* d = devices_.Find(listed->code);
        // The object test must come first, because value() throws on a null liveSession. Comparing
        // the code spares devices that have since joined another session: one that joined A and
        // then B stays in B when A ends.
        if (d && d->liveSession.is_object() && d->liveSession.value("session_code", "") == code) d->liveSession = nullptr;
    }
    return true;
}

Reply ApiRoutes::UtcNow() { return Reply{200, FormatUtc(clock_.UtcMilliseconds(), 3), "text/plain", {}}; }

Reply ApiRoutes::File(const ApiCall& call) {
    // Drops the leading "files" segment, which Match has made sure is there; on an empty list
    // begin() + 1 would be undefined.
    const std::vector<std::string> rest(call.target.segments.begin() + 1, call.target.segments.end());
    const auto path = catalogue_.File(rest);
    if (!path) return DetailReply(404, "Not found.");
    std::ifstream in(*path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Tests the input stream, which has failed only if the file did not open. An empty file sets
    // the fail bit on bytes instead, so it is still answered with 200 and an empty body.
    if (!in) return DetailReply(404, "Not found.");
    return Reply{200, bytes.str(), ContentTypeOf(*path), {}};
}

}  // namespace contentservice
