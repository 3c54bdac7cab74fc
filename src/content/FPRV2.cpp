/*
 * Fills a render record from the service's JSON object and derives the cache names of its faces.
 * ParseJSON reads the identity and audio texts itself, then hands the same object to the face,
 * video and markup readers, which can also be called alone. The video reader draws on process-wide
 * settings that ResetVideoSettings restores. A list for which no non-empty array is found keeps
 * what the record held before.
 */
#include "content/FPRV2.h"

#include "content/FloatText.h"
#include "content/RenderJsonParts.h"

namespace content {

using namespace servicejson;

namespace {

constexpr const char* kBlankFaceUrl = "https://content.zirko.invalid/static/blank_face.jpg";
constexpr const char* kDebugBundleSlug = "wxZBA7DxqT";

// Case does not matter, so "Once" gives ONCE; a text that is neither "once" nor "jump" falls back
// to LOOP.
FPRV2::PLAYBACK_MODE PlaybackModeOf(const std::string& mode) {
    std::string lower = renderjson::AsciiLower(mode);
    if (lower == "once") return FPRV2::PLAYBACK_MODE::ONCE;
    if (lower == "jump") return FPRV2::PLAYBACK_MODE::JUMP;
    return FPRV2::PLAYBACK_MODE::LOOP;
}

}  // namespace

std::string FPRV2::blankFaceUrl = kBlankFaceUrl;
std::string FPRV2::debugBundleSlug = kDebugBundleSlug;
std::string FPRV2::debugBundleUrl;

void FPRV2::ResetVideoSettings() {
    blankFaceUrl = kBlankFaceUrl;
    debugBundleSlug = kDebugBundleSlug;
    debugBundleUrl.clear();
}

// Version 2 gives "2" and 2.5 gives "2.5", while 1 and the unset -1 give no suffix.
std::string VersionSuffix(float assetVer) {
    return assetVer > 1 ? FloatToText(assetVer) : std::string();
}

std::string& FPRV2::FaceUrl(int index) { return renderjson::FaceField(*this, index); }
const std::string& FPRV2::FaceUrl(int index) const { return renderjson::FaceField(*this, index); }

std::string FPRV2::GetSlugWithVer(bool /*ignoreDepth*/) const {
    return slug + VersionSuffix(assetVer);
}

// Slug "abc" at version 2 gives "abc2_ll" first and "abc2_rb" last.
std::array<std::string, 12> FPRV2::GetFileNames() const {
    std::array<std::string, 12> names;
    std::string stem = GetSlugWithVer(false);
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = stem + kFaceSuffixes[i];
    return names;
}

void FPRV2::ParseJSON(const Json& json) {
    ExpectObject(json, "a render");
    ReadText(json, "slug", slug);
    ReadText(json, "name", name);
    ReadText(json, "vre", vre_slug);
    ReadText(json, "thumbnail", thumbnail_url);
    ReadText(json, "created", created);
    ReadText(json, "modified", modified);

    // This pass throws on an entry without a label. ParseJSONYW then reads the same array again
    // into a new one, with the ground flag, and that second result is what stays.
    if (const Json* adj = FindNonEmptyArray(json, "fpr_adjacency_data")) {
        ParseEntriesInto(*adj, fprAdjData, [](const Json& e) {
            return ParseAdjacencyEntry(e, {.labelRequired = true, .readGround = false});
        });
    }

    ReadFloat(json, "asset_version", assetVer);
    ReadFloat(json, "starting_direction_yaw", startingDir);

    // Cleared first, so a render sent without audio does not keep that of an earlier read.
    ambient_audio.clear();
    ambient_audio_mode.clear();
    ReadText(json, "ambient_audio", ambient_audio);
    ReadText(json, "ambient_audio_mode", ambient_audio_mode);

    ParseJSONYW(json);
    ParseJSONVideo(json);
    ParseJSONMarkup(json);
}

void FPRV2::ParseJSONYW(const Json& json) {
    ExpectObject(json, "a render");
    renderjson::ReadZiviewFaces(json, *this);

    if (const Json* adj = FindNonEmptyArray(json, "fpr_adjacency_data")) {
        ParseEntriesInto(*adj, fprAdjData, [](const Json& e) {
            return ParseAdjacencyEntry(e, {.labelRequired = false, .readGround = true});
        });
    }

    if (const Json* spots = FindNonEmptyArray(json, "audio_hotspots")) {
        ParseEntriesInto(*spots, fprAudspots, ParseSpotEntry<FPRv2_AudioHotspot>);
    }
    if (const Json* spots = FindNonEmptyArray(json, "text_annotation_hotspots")) {
        ParseEntriesInto(*spots, fprTextspots, ParseSpotEntry<FPRv2_TextHotspot>);
    }
    if (const Json* spots = FindNonEmptyArray(json, "image_asset_hotspots")) {
        ParseEntriesInto(*spots, fprImagespots, ParseSpotEntry<FPRv2_ImageHotspot>);
    }
    if (const Json* spots = FindNonEmptyArray(json, "video_asset_hotspots")) {
        ParseEntriesInto(*spots, fprVideospots, ParseSpotEntry<FPRv2_VideoHotspot>);
    }
}

void FPRV2::ParseJSONVideo(const Json& json) {
    ExpectObject(json, "a render");
    renderjson::ReadBundleAddress(json, *this, ab_url, blankFaceUrl, debugBundleSlug, debugBundleUrl);

    // The format reader works on a plain integer, seeded with the current type so that a value it
    // leaves alone survives the cast back. It also takes ab_url, so the bundle address has to be
    // read first.
    auto type = static_cast<std::int32_t>(bundleType);
    renderjson::ReadVideoFormat(json, ab_url, type);
    bundleType = static_cast<BUNDLE_TYPE>(type);

    std::string mode;
    // A sent mode wins; without one, a render with a bundle address goes to LOOP and one without
    // keeps its mode.
    if (ReadText(json, "video_playback_mode", mode) && !mode.empty()) {
        playbackMode = PlaybackModeOf(mode);
    } else if (!ab_url.empty()) {
        playbackMode = PLAYBACK_MODE::LOOP;
    }

    // Both halves are cleared together, so a target sent with only one cannot pair it with the
    // other half of an earlier target.
    if (const Json* jump = FindObject(json, "video_jump_to_fpr")) {
        transitionDestSGSlug.clear();
        transitionDestFprSlug.clear();
        ReadText(*jump, "group", transitionDestSGSlug);
        ReadText(*jump, "slug", transitionDestFprSlug);
    }
}

void FPRV2::ParseJSONMarkup(const Json& json) {
    ExpectObject(json, "a render");
    // A failing drawing throws before the text notes are read, with the drawings ahead of it
    // already stored.
    if (const Json* markups = FindNonEmptyArray(json, "markups")) {
        ParseEntriesInto(*markups, fprMarkups, ParseMarkupEntry);
    }
    if (const Json* notes = FindNonEmptyArray(json, "text_markups")) {
        ParseEntriesInto(*notes, fprTextMarkups, ParseTextMarkupEntry);
    }
}

}  // namespace content
