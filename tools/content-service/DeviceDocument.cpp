/*
 * Turns a device's state into JSON: the full document, the live-session answer and the admin
 * listing. The first two start from Scalars, which sets the built-in keys, lays the admin's fields
 * over them and then erases the omitted keys, so an override reaches both. The admin view skips
 * that step and shows the state as stored.
 */
#include "content-service/DeviceDocument.h"

#include <algorithm>
#include <array>

#include "content-service/IsoTime.h"

namespace contentservice {

namespace {

constexpr std::array<std::string_view, 5> kLiveSessionKeys = {
    "ziview_api_key", "livestream_session", "livestream_session_display_name", "low_battery_threshold",
    "owner_full_name"};

Json OptionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// No check against the clock: a pairing code past its time is still sent, with its old expiry.
Json Expiry(const Device& d) { return d.expiryMillis ? Json(FormatUtc(*d.expiryMillis)) : Json(nullptr); }

// Everything but the experience list, with the admin's changes applied.
Json Scalars(const Device& d, bool withListSlot) {
    Json doc;
    doc["slug"] = d.slug;
    doc["code"] = d.code;
    doc["name"] = d.name;
    doc["model"] = d.model;
    doc["friendly_model"] = "";
    doc["viewer_type"] = d.viewerType;
    doc["app_build_version"] = d.appBuildVersion;
    doc["owner"] = OptionalText(d.owner);
    doc["owner_full_name"] = d.ownerFullName;
    doc["auth_token"] = d.authToken;
    doc["short_code"] = OptionalText(d.shortCode);
    doc["expiry"] = Expiry(d);
    doc["ziview_api_key"] = "unset";
    doc["low_battery_threshold"] = 0.2;
    doc["livestream_session"] = d.liveSession;
    doc["livestream_session_display_name"] = "";
    doc["upgrade_available"] = nullptr;
    doc["upgrade_required"] = nullptr;
    // Holds the key's place ahead of newly laid-over keys. DeviceDocument fills it later, and
    // takes its absence to mean that the admin left it out.
    if (withListSlot) doc["vres"] = Json::array();
    // Laying over comes before erasing, so a key that is both laid over and omitted ends up
    // absent.
    for (const auto& [key, value] : d.fields.items()) doc[key] = value;
    for (const auto& key : d.omitted) doc.erase(key);
    return doc;
}

}  // namespace

Json DeviceDocument(const Device& device, const Catalogue& catalogue, std::string_view base) {
    Json doc = Scalars(device, true);
    // A laid-over "vres" stands as given; otherwise the list is the device's experiences.
    if (doc.contains("vres") && !device.fields.contains("vres")) {
        // A slug for which the catalogue gives nothing is skipped, so the list can be shorter than
        // the device's own.
        Json list = Json::array();
        for (const auto& slug : device.vres)
            if (auto vre = catalogue.Experience(slug)) list.push_back(std::move(*vre));
        doc["vres"] = std::move(list);
    }
    // Runs last so that it also covers the experiences and the laid-over values.
    Catalogue::ExpandBase(doc, base);
    return doc;
}

Json LiveSessionDocument(const Device& device, std::string_view base) {
    const Json all = Scalars(device, false);
    Json doc;
    // Read from the device itself: laying over or omitting code or slug changes the full document
    // but not this answer.
    doc["code"] = device.code;
    doc["slug"] = device.slug;
    for (auto key : kLiveSessionKeys)
        if (all.contains(key)) doc[std::string(key)] = all[std::string(key)];
    Catalogue::ExpandBase(doc, base);
    return doc;
}

// Overrides are listed beside the values they would replace, not applied, and the experiences
// appear as slugs.
Json AdminView(const Device& d) {
    Json j;
    j["code"] = d.code;
    j["slug"] = d.slug;
    j["name"] = d.name;
    j["model"] = d.model;
    j["viewer_type"] = d.viewerType;
    j["app_build_version"] = d.appBuildVersion;
    j["auth_token"] = d.authToken;
    j["bound"] = d.bound;
    j["owner"] = OptionalText(d.owner);
    j["owner_full_name"] = d.ownerFullName;
    j["short_code"] = OptionalText(d.shortCode);
    j["expiry"] = Expiry(d);
    j["vres"] = d.vres;
    j["fields"] = d.fields;
    j["omitted"] = d.omitted;
    return j;
}

}  // namespace contentservice
