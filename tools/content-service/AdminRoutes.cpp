/*
 * Answers the JSON calls that control the content service: devices, live sessions, faults,
 * recorded requests, experiences and the showcase. Handle first asks Refusal whether the request
 * may be served, then parses the body and matches path segments and method one route at a time.
 * Routes below a device code go on to Device and, for binding, to Bind. The state belongs to the
 * service; the code here checks input and turns results into replies. The helpers that read the
 * body may throw on a wrong type, which Handle turns into a 400.
 */
#include "content-service/AdminRoutes.h"

#include "content-service/ContentService.h"

#include <cctype>
#include <optional>
#include <string_view>

namespace contentservice {

namespace {

Reply Ok(Json extra = Json::object()) {
    Json body = {{"ok", true}};
    // Fields of extra are added beside "ok", so a code gives {"ok":true,"code":"..."}. A field
    // itself called "ok" would replace the default.
    for (auto& [k, v] : extra.items()) body[k] = v;
    return JsonReply(200, body.dump());
}

Reply Error(int status, const std::string& message) { return JsonReply(status, Json{{"error", message}}.dump()); }

Reply Data(const Json& data) { return JsonReply(200, data.dump()); }

// A missing key, a value that is no array and an empty array all give an empty list; callers that
// must tell them apart test for the key first. An item that is not text throws and ends as a 400
// in Handle.
std::vector<std::string> TextList(const Json& body, const char* key) {
    std::vector<std::string> out;
    if (body.is_object() && body.contains(key) && body[key].is_array())
        for (const auto& item : body[key]) out.push_back(item.get<std::string>());
    return out;
}

std::optional<std::string> OptionalText(const Json& body, const char* key) {
    // Missing and null count as the same. Any other type than text throws, so a number for "owner"
    // is answered with 400.
    if (!body.is_object() || !body.contains(key) || body[key].is_null()) return std::nullopt;
    return body[key].get<std::string>();
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values, which a plain char holds for bytes above 127 where
    // it is signed; hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Returns a view into the caller's text, which must outlive the result.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// "127.0.0.1", "localhost" or "[::1]", with no port or the service's own.
bool IsOwnAuthority(std::string_view authority, int port) {
    const std::string text = Lower(authority);
    for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) {
        const std::string host = name;
        // The whole text must match, not just its beginning. With port 8080, "LOCALHOST:8080"
        // passes, while "localhost:81" and "localhost.example" do not.
        if (text == host || text == host + ":" + std::to_string(port)) return true;
    }
    return false;
}

}  // namespace

std::optional<Reply> AdminRoutes::Refusal(const RecordedRequest& sent, int port) {
    // A web page the user has open can send requests here as well, directly
    // (cross-site) or through a name of its own that resolves to this machine.
    // The Host names the page's site in the second case, the Origin in the
    // first, and a page cannot send a JSON body to another site without the
    // site's consent (which this one never gives).
    const auto host = sent.Header("Host");
    // A request without a Host header is refused as well.
    if (!host || !IsOwnAuthority(Trim(*host), port)) return Error(403, "the admin interface answers on 127.0.0.1 only");
    // Requests without an Origin, such as those of command-line tools, go on to the next check.
    if (const auto origin = sent.Header("Origin")) {
        const std::string_view o = Trim(*origin);
        constexpr std::string_view kScheme = "http://";
        // The scheme is compared first because the second substr throws when the text is shorter
        // than the scheme. An Origin of "null" is thus refused by the first half.
        if (o.substr(0, kScheme.size()) != kScheme || !IsOwnAuthority(o.substr(kScheme.size()), port))
            return Error(403, "no admin calls from another site");
    }
    if (sent.method != "GET" && sent.method != "HEAD") {
        // Kept in a named string because the view below points into it.
        const std::string contentType = sent.Header("Content-Type").value_or("");
        // Parameters are cut off at the semicolon, so "application/json; charset=utf-8" is
        // accepted. Without a semicolon find returns npos and the whole value is used.
        const std::string_view type = Trim(std::string_view(contentType).substr(0, contentType.find(';')));
        if (Lower(type) != "application/json") return Error(415, "admin calls send application/json");
    }
    return std::nullopt;
}

Reply AdminRoutes::Handle(const RecordedRequest& sent, const RequestTarget& target) {
    if (auto refused = Refusal(sent, service_.port())) return *refused;
    // Drops the leading segment that brought the request here. The target must have at least one,
    // or the range would start past its end.
    std::vector<std::string> s(target.segments.begin() + 1, target.segments.end());
    // A trailing slash leaves an empty last segment; removing it makes "devices/" the same as
    // "devices".
    if (!s.empty() && s.back().empty()) s.pop_back();
    const std::string& method = sent.method;

    Json body = Json::object();
    if (!sent.body.empty()) {
        // Parsing with exceptions turned off yields a discarded value on bad input, so this step
        // can stand outside the try block. An empty body skips it and stays an empty object.
        body = Json::parse(sent.body, nullptr, false);
        if (body.is_discarded()) return Error(400, "the body is not JSON");
    }

    try {
        if (s.size() == 1 && s[0] == "devices" && method == "GET") return Data(service_.Devices());
        // A missing action is passed on as empty text, which Device takes as a call on the device
        // itself.
        if (s.size() >= 2 && s[0] == "devices") return Device(method, s[1], s.size() > 2 ? s[2] : "", body);
        if (s.size() == 1 && s[0] == "bind" && method == "POST") {
            const auto shortCode = OptionalText(body, "short_code");
            if (!shortCode) return Error(400, "short_code is required");
            // Only this call yields the device code that SetDeviceVres needs, so here the binding
            // comes before the list, the other way round from Bind.
            const auto code = service_.BindByShortCode(*shortCode, OptionalText(body, "owner"),
                                                       OptionalText(body, "owner_full_name").value_or(""));
            if (!code) return Error(404, "no device shows that pairing code");
            if (body.contains("vres")) {
                std::string error;
                if (!service_.SetDeviceVres(*code, TextList(body, "vres"), error)) return Error(400, error);
            }
            return Ok({{"code", *code}});
        }
        if (s.size() == 1 && s[0] == "live-sessions" && method == "POST") {
            const auto code = OptionalText(body, "session_code");
            const auto room = OptionalText(body, "session_room_id");
            if (!code || !room) return Error(400, "session_code and session_room_id are required");
            // Optional: a missing host or one that is not a number is passed on as 0.
            const double host = body.contains("host") && body["host"].is_number() ? body["host"].get<double>() : 0.0;
            service_.SetLiveSession(*code, *room, host);
            return Ok();
        }
        if (s.size() == 2 && s[0] == "live-sessions" && method == "DELETE") {
            if (!service_.EndLiveSession(s[1])) return Error(404, "no live session has that code");
            return Ok();
        }
        if (s.size() == 1 && s[0] == "faults") {
            if (method == "GET") return Data(service_.Faults());
            if (method == "POST") {
                // A single fault may be sent without an array around it.
                const Json list = body.is_array() ? body : Json::array({body});
                // The faults are all read before the first is added. If the second of three is
                // wrong, the reply is 400 and none of them takes effect.
                std::vector<Fault> faults;
                for (const auto& item : list) {
                    std::string error;
                    auto fault = Fault::FromJson(item, error);
                    if (!fault) return Error(400, error);
                    faults.push_back(std::move(*fault));
                }
                for (auto& f : faults) service_.AddFault(std::move(f));
                return Ok();
            }
        }
        if (s.size() == 1 && s[0] == "requests") {
            if (method == "GET") {
                Json list = Json::array();
                for (const auto& r : service_.Requests()) list.push_back(r.ToJson());
                return Data(list);
            }
            if (method == "DELETE") {
                service_.ClearRequests();
                return Ok();
            }
        }
        if (s.size() == 1 && s[0] == "vres" && method == "GET") return Data(service_.Experiences());
        if (s.size() == 2 && s[0] == "vres") {
            if (method == "PUT") {
                // The document may leave its slug out and takes it from the path. One that names
                // another slug is refused, so a PUT to vres/a cannot store b.
                if (body.is_object() && !body.contains("slug")) body["slug"] = s[1];
                // The object test comes first, since indexing an array or a plain value by name
                // would throw.
                if (!body.is_object() || body["slug"] != s[1]) return Error(400, "the document's slug differs from the path");
                std::string error;
                if (!service_.PutExperience(body, error)) return Error(400, error);
                return Ok();
            }
            if (method == "DELETE") return service_.RemoveExperience(s[1]) ? Ok() : Error(404, "unknown experience");
        }
        if (s.size() == 1 && s[0] == "showcase") {
            if (method == "GET") return Data(service_.Showcase());
            if (method == "POST") {
                std::string error;
                if (!service_.SetShowcase(TextList(body, "vres"), error)) return Error(400, error);
                return Ok();
            }
        }
        if (s.size() == 1 && s[0] == "generate" && method == "POST") {
            const int size = body.is_object() && body.contains("face_size") ? body["face_size"].get<int>() : 0;
            std::string error;
            if (!service_.GenerateDemoCatalogue(size, error)) return Error(400, error);
            return Ok({{"vres", service_.Experiences()}});
        }
        if (s.size() == 1 && s[0] == "reset" && method == "POST") {
            service_.Reset();
            return Ok();
        }
    } catch (const Json::exception& e) {
        // Reached when a field has the wrong type, for instance text for "face_size". Only
        // exceptions of the JSON library are caught here.
        return Error(400, std::string("bad request body: ") + e.what());
    }
    // A known path with an unsupported method ends here too: DELETE on showcase gives 404, not
    // 405.
    return Error(404, "no such admin call");
}

Reply AdminRoutes::Device(const std::string& method, const std::string& code, const std::string& action,
                          const Json& body) {
    if (action.empty() && method == "GET") {
        const auto device = service_.Device(code);
        return device ? Data(*device) : Error(404, "unknown device");
    }
    if (method != "POST") return Error(404, "no such admin call");
    // Handled before the lookup below, so a mode is passed to the service even for a code it does
    // not list.
    if (action == "mode") {
        const auto mode = ParseDeviceMode(OptionalText(body, "mode").value_or(""));
        if (!mode) return Error(400, "unknown mode");
        service_.SetDeviceMode(code, *mode);
        return Ok();
    }
    // The remaining actions need a known device, and checking here gives 404 before their fields
    // are looked at. A 400 from the actions below then points to the body.
    if (!service_.Device(code)) return Error(404, "unknown device");
    if (action == "bind") return Bind(code, body);
    if (action == "unbind") return service_.UnbindDevice(code) ? Ok() : Error(404, "unknown device");
    if (action == "drop") return service_.DropDevice(code) ? Ok() : Error(404, "unknown device");
    if (action == "vres") {
        std::string error;
        if (!service_.SetDeviceVres(code, TextList(body, "vres"), error)) return Error(400, error);
        return Ok();
    }
    if (action == "fields") {
        // A missing "set" becomes an empty object, so a call may carry only "omit" or "reset". A
        // "set" of another type is refused.
        const Json set = body.is_object() && body.contains("set") ? body["set"] : Json::object();
        if (!set.is_object()) return Error(400, "\"set\" is an object");
        if (!service_.SetDeviceFields(code, set, TextList(body, "omit"), TextList(body, "reset")))
            return Error(404, "unknown device");
        return Ok();
    }
    return Error(404, "no such admin call");
}

Reply AdminRoutes::Bind(const std::string& code, const Json& body) {
    // The list is applied before the binding, so a refused one answers 400 without BindDevice
    // being called. Without the key the device's list is left alone; an empty array is passed on
    // as an empty list.
    if (body.is_object() && body.contains("vres")) {
        std::string error;
        if (!service_.SetDeviceVres(code, TextList(body, "vres"), error)) return Error(400, error);
    }
    // A missing or null owner is passed on as no value, while a missing full name becomes empty
    // text.
    if (!service_.BindDevice(code, OptionalText(body, "owner"), OptionalText(body, "owner_full_name").value_or("")))
        return Error(404, "unknown device");
    return Ok();
}

}  // namespace contentservice
