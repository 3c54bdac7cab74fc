/*
 * Converts between the live device record, the flat image of its stored fields and the JSON
 * backup. Saving goes from record to image, where the vault protects the token, and then to JSON;
 * loading runs the other way and reveals the token last. A stored field has to appear in each of
 * the four conversions here, or its value is lost on one of the paths. Loading from JSON is all or
 * nothing: one bad value discards the whole image.
 */
#include "binding/DeviceRecordImage.h"

#include <chrono>
#include <exception>

#include "content/StoredForm.h"

namespace binding {

namespace {

using platform::Json;
using platform::OrderedJson;

// Reads typed fields and remembers the first failure. From then on Get returns null, so later
// reads do nothing and the caller can check once at the end. It keeps a reference to the JSON,
// which must outlive it.
class Reader {
public:
    explicit Reader(const Json& json) : json_(json) {}

    // A null clears a text, whereas Float leaves the field alone on null and Bool counts null as a
    // failure.
    void Text(const char* key, std::string& field) {
        const Json* v = Get(key);
        if (!v) return;
        if (v->is_null()) {
            field.clear();
        } else if (v->is_string()) {
            field = v->get<std::string>();
        } else {
            Fail(key, "a text");
        }
    }
    void Bool(const char* key, bool& field) {
        const Json* v = Get(key);
        if (!v) return;
        if (v->is_boolean()) field = v->get<bool>();
        else Fail(key, "a truth value");
    }
    void Float(const char* key, float& field) {
        const Json* v = Get(key);
        if (!v || v->is_null()) return;
        if (v->is_number()) field = content::servicejson::AsFloat(*v, key);
        else Fail(key, "a number");
    }
    const Json* Get(const char* key) {
        if (!error_.empty()) return nullptr;
        auto it = json_.find(key);
        return it == json_.end() ? nullptr : &*it;
    }
    void Fail(std::string_view key, std::string_view wanted) {
        // Keeping the first message matters: it names the key that stopped the reading.
        if (error_.empty()) error_ = "\"" + std::string(key) + "\" is not " + std::string(wanted);
    }
    const std::string& error() const { return error_; }

private:
    const Json& json_;
    std::string error_;
};

// The raw tick count is stored as microseconds, so this pair depends on DateTime counting in that
// unit: 1500000 is 1.5 seconds after 1970 began.
std::int64_t MicrosOf(DateTime t) { return t.time_since_epoch().count(); }
DateTime FromMicros(std::int64_t us) { return DateTime(std::chrono::microseconds(us)); }

}  // namespace

DeviceRecordImage DeviceRecordImage::Of(const BindingDeviceIdentifier& r, TokenVault& vault) {
    DeviceRecordImage image;
    image.slug = r.slug;
    image.shortCode = r.shortCode;
    image.longCode = r.longCode;
    image.name = r.name;
    image.model = r.model;
    image.friendly_model = r.friendly_model;
    image.owner = r.owner;
    // When protection fails the stored token is empty, so clear text is not written in its place.
    image.auth_token = vault.Protect(r.auth_token).value_or(std::string());
    image.viewer_type = r.viewer_type;
    image.lowBatteryThres = r.lowBatteryThres;
    // The list and the lobby are shared with the record, not copied. Later edits to those objects
    // show in the image until it has been turned into bytes.
    image.vres = r.vres ? r.vres : std::make_shared<VreList>();
    image.brandedLobby = r.brandedLobby;
    if (r.expiry) image.expiry = MicrosOf(*r.expiry);
    image.hasBeenBound = r.hasBeenBound;
    image.ls_display_name = r.ls_display_name;
    image.owner_full_name = r.owner_full_name;
    image.autojoinLS = r.autojoinLS;
    return image;
}

std::shared_ptr<BindingDeviceIdentifier> DeviceRecordImage::ToRecord(TokenVault& vault) const {
    auto r = std::make_shared<BindingDeviceIdentifier>();
    r->slug = slug;
    r->shortCode = shortCode;
    r->longCode = longCode;
    r->name = name;
    r->model = model;
    r->friendly_model = friendly_model;
    r->owner = owner;
    r->auth_token = vault.Reveal(auth_token);
    r->viewer_type = viewer_type;
    r->lowBatteryThres = lowBatteryThres;
    r->vres = vres ? vres : std::make_shared<VreList>();
    // Null entries are removed so that users of the record need not expect them. The list is
    // shared, so this image loses them too, although the method is const.
    std::erase(*r->vres, nullptr);
    r->brandedLobby = brandedLobby;
    if (expiry) r->expiry = FromMicros(*expiry);
    r->hasBeenBound = hasBeenBound;
    r->ls_display_name = ls_display_name;
    r->owner_full_name = owner_full_name;
    r->autojoinLS = autojoinLS;
    // Memory fields read back empty, false or none.
    r->isDirty = false;
    r->session_mode.clear();
    return r;
}

OrderedJson DeviceRecordImage::ToJson() const {
    OrderedJson j = OrderedJson::object();
    j["slug"] = slug;
    j["shortCode"] = shortCode;
    j["longCode"] = longCode;
    j["name"] = name;
    j["model"] = model;
    j["friendly_model"] = friendly_model;
    j["owner"] = owner;
    j["auth_token"] = auth_token;
    j["viewer_type"] = viewer_type;
    // Widening float to double is exact, so the value narrows back to the same float on loading.
    j["lowBatteryThres"] = static_cast<double>(lowBatteryThres);
    OrderedJson list = OrderedJson::array();
    if (vres) {
        for (const auto& vre : *vres) {
            // Null entries are skipped, so the array holds one element for each real experience
            // and may be shorter than the list.
            if (vre) list.push_back(vre->ToJson());
        }
    }
    j["vres"] = std::move(list);
    // An absent lobby or expiry is written as null, which FromJson reads back as none, so the key
    // is present in every backup.
    j["brandedLobby"] = brandedLobby ? brandedLobby->ToJson() : OrderedJson(nullptr);
    j["expiry"] = expiry ? OrderedJson(content::FormatDateTime(FromMicros(*expiry))) : OrderedJson(nullptr);
    j["hasBeenBound"] = hasBeenBound;
    j["ls_display_name"] = ls_display_name;
    j["owner_full_name"] = owner_full_name;
    j["autojoinLS"] = autojoinLS;
    return j;
}

std::optional<DeviceRecordImage> DeviceRecordImage::FromJson(const Json& json, std::string& error) {
    if (!json.is_object()) {
        error = "the backup is not a JSON object";
        return std::nullopt;
    }
    DeviceRecordImage image;
    // Starts with an empty list, so a backup without "vres", or with null there, still gives a
    // usable list.
    image.vres = std::make_shared<VreList>();
    Reader in(json);
    in.Text("slug", image.slug);
    in.Text("shortCode", image.shortCode);
    in.Text("longCode", image.longCode);
    in.Text("name", image.name);
    in.Text("model", image.model);
    in.Text("friendly_model", image.friendly_model);
    in.Text("owner", image.owner);
    in.Text("auth_token", image.auth_token);
    in.Text("viewer_type", image.viewer_type);
    // Nested experiences, the lobby and number conversion may report bad input by throwing, while
    // Reader records its own failures. The block turns a throw into the same error result.
    try {
        in.Float("lowBatteryThres", image.lowBatteryThres);
        if (const Json* list = in.Get("vres"); list && !list->is_null()) {
            if (!list->is_array()) {
                in.Fail("vres", "an array");
            } else {
                for (const Json& entry : *list) {
                    image.vres->push_back(std::make_shared<content::VRE>(content::FromStoredJson<content::VRE>(entry)));
                }
            }
        }
        if (const Json* lobby = in.Get("brandedLobby"); lobby && !lobby->is_null()) {
            image.brandedLobby = std::make_shared<content::FPRV2>(content::FromStoredJson<content::FPRV2>(*lobby));
        }
        if (const Json* when = in.Get("expiry"); when && !when->is_null()) {
            // A value that is no string and a string that does not parse end alike: both leave
            // `parsed` empty and fail the load, so a damaged expiry is not taken for "no expiry".
            auto parsed = when->is_string() ? content::ParseDateTime(when->get<std::string>()) : std::nullopt;
            if (parsed) image.expiry = MicrosOf(*parsed);
            else in.Fail("expiry", "a date-time");
        }
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
    in.Bool("hasBeenBound", image.hasBeenBound);
    in.Text("ls_display_name", image.ls_display_name);
    in.Text("owner_full_name", image.owner_full_name);
    in.Bool("autojoinLS", image.autojoinLS);
    // This one check covers every Reader call above, including those that did nothing after an
    // earlier failure.
    if (!in.error().empty()) {
        error = in.error();
        return std::nullopt;
    }
    return image;
}

}  // namespace binding
