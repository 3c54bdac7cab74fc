// The content service's device document, through each of its three applies.
#include "FuzzTarget.h"
#include "binding/BindingDeviceIdentifier.h"
#include "binding/DeviceJson.h"
#include "platform/JsonText.h"

namespace {

platform::Json Experience(const std::string& slug) {
    auto experience = platform::JsonText::Parse(zirkofuzz::SourceFile("tests/content/fixtures/experience.json"),
                                                platform::JsonDuplicateKeys::KeepFirst);
    platform::Json vre = experience ? *experience : platform::Json::object();
    vre["slug"] = slug;
    return vre;
}

}  // namespace

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    platform::Json device = {
        {"slug", "device-7"},        {"short_code", "482913"},       {"name", "Lobby viewer"},
        {"model", "phone"},          {"friendly_model", "A phone"},  {"owner", "owner-1"},
        {"auth_token", "t0k3n"},     {"viewer_type", "cardboard"},   {"low_battery_threshold", 15},
        {"expiry", "2031-05-06T07:08:09.000Z"},                       {"ziview", "on"},
        {"ziview_api_key", "key-1"}, {"session_code", "S1"},         {"session_mode", "collaborate"},
        {"ls_display_name", "Room"}, {"owner_full_name", "A Person"}, {"autojoin_ls", true},
        {"update_notif_opt", "2.2"}, {"update_notif_force", ""},
    };
    device["vres"] = platform::Json::array({Experience("vre-a"), Experience("vre-b")});
    device["branded_lobby"] = {{"slug", "lobby-1"}, {"modified", "m1"}, {"starting_direction_yaw", 45}};
    seeds.Add("device.json", device.dump());
    // Nesting far past what a document needs, in a text field and in the "detail" of an error.
    const std::string deep(100, '[');
    seeds.Add("deep-name.json", R"({"name":)" + deep + "\"x\"" + std::string(100, ']') + "}");
    seeds.Add("deep-detail.json", R"({"detail":)" + deep + "1" + std::string(100, ']') + "}");
    seeds.Add("code.json", platform::Json{{"short_code", "123456"}, {"expiry", "2030-01-01T00:00:00Z"}}.dump());
}

void ZirkoFuzzInput(std::string_view bytes) {
    const std::string text(bytes);
    auto record = std::make_shared<binding::BindingDeviceIdentifier>();
    binding::ApplyContext context;
    if (auto document = binding::BindingDeviceIdentifier::ParseDocument(text)) {
        // Every value read as text, as the apply and the "detail" check of an error body do.
        if (document->is_object()) {
            for (const auto& [key, value] : document->items()) binding::devicejson::Text(value);
        }
        record->ParseRawJSONCallback(&*document, context);
        // A second document applied over the first one: the list merge.
        record->ParseRawJSONCallback(&*document, context);
        record->ParseRawJSON_CollabOnlyCallback(&*document);
    }
    record->ParseRawJSON_BindingCodeOnly(text);
}
