/*
 * Fills the legacy render records from service JSON and answers for their slugs and file names.
 * SgFPR and FPR run the same templated readers for spots, video and markups, so a rule changed
 * there changes for both. Members of a group are parsed first as records of their own; the FPR
 * accessors then look one up by index and fall back on the group's own fields when none is found.
 * Where the layouts agree, entries go through the parsers of the current format.
 */
#include "content/FPR.h"

#include "content/FPRV2.h"
#include "content/RenderJsonParts.h"

namespace content {

using namespace servicejson;

namespace {

// A text key whose absence falls back on another key's text while the field
// is still empty.
void ReadTextWithFallback(const Json& json, const char* key, const char* fallbackKey, std::string& field) {
    // A field that already holds text is not overwritten by the fallback, so parsing a second time
    // without the main key keeps the earlier value.
    if (ReadText(json, key, field) || !field.empty()) return;
    ReadText(json, fallbackKey, field);
}

// Runs the current parser with the ground part switched off, then copies over the six fields the
// legacy layout has. A field added to FPR_AdjData must be copied here too.
FPR_AdjData ParseLegacyAdjacency(const Json& entry, bool labelRequired) {
    FPRv2_AdjData current = ParseAdjacencyEntry(entry, {.labelRequired = labelRequired, .readGround = false});
    FPR_AdjData adj;
    adj.id = current.id;
    adj.overrX = current.overrX;
    adj.overrY = current.overrY;
    adj.overrZ = current.overrZ;
    adj.label = current.label;
    adj.theme = current.theme;
    return adj;
}

// The parser returns the base type, which does not convert to FPR_Markup, so the result is
// assigned to the base part of a new record.
FPR_Markup ParseLegacyMarkup(const Json& entry) {
    FPR_Markup markup;
    static_cast<FPRv2_Markup&>(markup) = ParseMarkupEntry(entry);
    return markup;
}

// The three spot lists of the legacy format (no video spots, no links).
template <class R>
void ReadLegacySpots(const Json& json, R& r) {
    // When the lookup finds no array, the branch is skipped and the record keeps the spots it had.
    if (const Json* spots = FindNonEmptyArray(json, "audio_hotspots")) {
        ParseEntriesInto(*spots, r.fprAudspots, ParseSpotEntry<FPR_AudioHotspot>);
    }
    if (const Json* spots = FindNonEmptyArray(json, "text_annotation_hotspots")) {
        ParseEntriesInto(*spots, r.fprTextspots, ParseSpotEntry<FPR_TextHotspot>);
    }
    if (const Json* spots = FindNonEmptyArray(json, "image_asset_hotspots")) {
        ParseEntriesInto(*spots, r.fprImagespots, ParseSpotEntry<FPR_ImageHotspot>);
    }
}

// The address is read first because ReadVideoFormat is handed video_ab_url. The type is copied out
// only after that first call, so a kind that call may have set in the record is not lost.
template <class R>
void ReadLegacyVideo(const Json& json, R& r) {
    renderjson::ReadBundleAddress(json, r, r.video_ab_url, FPRV2::blankFaceUrl, FPRV2::debugBundleSlug,
                                  FPRV2::debugBundleUrl);
    // The enum's underlying type is std::int32_t, so the trip to a plain number and back loses
    // nothing.
    auto type = static_cast<std::int32_t>(r.bundleType);
    renderjson::ReadVideoFormat(json, r.video_ab_url, type);
    r.bundleType = static_cast<FPR_BUNDLE_TYPE>(type);
}

template <class R>
void ReadLegacyMarkups(const Json& json, R& r) {
    if (const Json* markups = FindNonEmptyArray(json, "markups")) {
        ParseEntriesInto(*markups, r.fprMarkups, ParseLegacyMarkup);
    }
}

// Position i pairs the stem with kFaceSuffixes[i], so the order of the names is the order of that
// table.
std::array<std::string, 12> FileNamesOf(const std::string& stem) {
    std::array<std::string, 12> names;
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = stem + FPRV2::kFaceSuffixes[i];
    return names;
}

}  // namespace

// ---- SgFPR ---------------------------------------------------------------

void SgFPR::ParseJSON(const Json& json) {
    ExpectObject(json, "a render");
    ReadText(json, "slug", slug);
    ReadText(json, "name", name);
    ReadText(json, "file_extension", file_extension);
    ReadText(json, "vre", vre_url);
    ReadText(json, "fpr", fpr_url);
    // The fallback comes from the JSON, not from fpr_url, so these reads do not depend on the
    // order of the lines.
    ReadTextWithFallback(json, "fpr_signed_url", "fpr", fpr_signed_url);
    ReadText(json, "thumbnail", thumbnail);
    ReadTextWithFallback(json, "thumbnail_signed_url", "thumbnail", thumbnail_signed_url);
    ReadText(json, "created", created);
    ReadText(json, "modified", modified);
    ReadFloat(json, "asset_version", assetVer);
    // These three are public and can also refresh one part of a record alone, which is why each
    // checks for an object itself.
    ParseJSONYW(json);
    ParseJSONVideo(json);
    ParseJSONMarkup(json);
}

void SgFPR::ParseJSONYW(const Json& json) {
    ExpectObject(json, "a render");
    renderjson::ReadZiviewFaces(json, *this);
    ReadLegacySpots(json, *this);
}

void SgFPR::ParseJSONVideo(const Json& json) {
    ExpectObject(json, "a render");
    ReadLegacyVideo(json, *this);
}

void SgFPR::ParseJSONMarkup(const Json& json) {
    ExpectObject(json, "a render");
    ReadLegacyMarkups(json, *this);
}

// A member has no members below it, so the flag changes nothing; it keeps the signature in line
// with FPR's.
std::string SgFPR::GetSlugWithVer(bool /*ignoreDepth*/) const {
    return slug + VersionSuffix(assetVer);
}

std::array<std::string, 12> SgFPR::GetFileNames() const {
    return FileNamesOf(GetSlugWithVer(false));
}

// ---- FPR -----------------------------------------------------------------

SgFPR* FPR::MemberAt(std::int32_t index) const {
    // With two members, index 1 gives the second, while 2 and -1 give null. The result can also be
    // null when the slot itself holds an empty pointer.
    if (!sgFprs || index < 0 || static_cast<std::size_t>(index) >= sgFprs->size()) return nullptr;
    return (*sgFprs)[static_cast<std::size_t>(index)].get();
}

// Uses sgIdx, the index of the accessors. GetSlugWithVer and GetFileNames use sg_idx instead, so
// the two can answer for different members.
SgFPR* FPR::Member() const {
    return MemberAt(sgIdx);
}

// A member wins even when its slug is empty; the record's own slug serves only when there is no
// member.
const std::string& FPR::Slug() const {
    SgFPR* member = Member();
    return member ? member->slug : slug;
}

const std::string& FPR::Name() const {
    SgFPR* member = Member();
    return member ? member->name : name;
}

// While a member stands at sgIdx, Name() goes on returning that member's name after this call.
void FPR::SetName(const std::string& value) { name = value; }

// Returns the array itself, so a caller that changes it changes the member's spots, or this
// record's when there is no member.
RecordArray<FPR_AudioHotspot>& FPR::FprAudspots() {
    SgFPR* member = Member();
    return member ? member->fprAudspots : fprAudspots;
}

RecordArray<FPR_ImageHotspot>& FPR::FprImagespots() {
    SgFPR* member = Member();
    return member ? member->fprImagespots : fprImagespots;
}

RecordArray<FPR_TextHotspot>& FPR::FprTextspots() {
    SgFPR* member = Member();
    return member ? member->fprTextspots : fprTextspots;
}

RecordArray<FPR_Markup>& FPR::FprMarkups() {
    SgFPR* member = Member();
    return member ? member->fprMarkups : fprMarkups;
}

const std::string& FPR::Video_ab_url() const {
    SgFPR* member = Member();
    return member ? member->video_ab_url : video_ab_url;
}

// For a group with slug "g" whose member at sg_idx has slug "b", the result is "b" with the
// member's version suffix; with ignoreDepth it is "g" with the group's own suffix.
std::string FPR::GetSlugWithVer(bool ignoreDepth) const {
    if (fprType != FPR_TYPE::NA && !ignoreDepth) {
        if (SgFPR* member = MemberAt(sg_idx)) return member->GetSlugWithVer(false);
    }
    return slug + VersionSuffix(assetVer);
}

std::array<std::string, 12> FPR::GetFileNames() const {
    if (fprType != FPR_TYPE::NA) {
        if (SgFPR* member = MemberAt(sg_idx)) return member->GetFileNames();
    }
    return FileNamesOf(slug + VersionSuffix(assetVer));
}

void FPR::ParseJSON(const Json& json) {
    ExpectObject(json, "a render");
    ReadText(json, "slug", slug);
    ReadText(json, "name", name);
    ReadText(json, "vre", vre_url);
    ReadText(json, "thumbnail", thumbnail);
    ReadTextWithFallback(json, "thumbnail_signed_url", "thumbnail", thumbnail_signed_url);
    ReadText(json, "created", created);
    ReadText(json, "modified", modified);
    if (const Json* members = FindNonEmptyArray(json, "fprs")) {
        ParseEntriesInto(*members, sgFprs, [](const Json& entry) {
            auto member = std::make_shared<SgFPR>();
            member->ParseJSON(entry);
            return member;
        });
    }
    // ParseJSONYW, called further down, reads this same array again without requiring labels. Only
    // this pass, part of a full parse, asks for them.
    if (const Json* adj = FindNonEmptyArray(json, "fpr_adjacency_data")) {
        ParseEntriesInto(*adj, fprAdjData, [](const Json& e) { return ParseLegacyAdjacency(e, true); });
    }
    ReadFloat(json, "asset_version", assetVer);
    ReadFloat(json, "starting_direction_yaw", startingDir);
    ParseJSONYW(json);
    ParseJSONVideo(json);
    ParseJSONMarkup(json);
}

void FPR::ParseJSONYW(const Json& json) {
    ExpectObject(json, "a render");
    renderjson::ReadZiviewFaces(json, *this);
    if (const Json* adj = FindNonEmptyArray(json, "fpr_adjacency_data")) {
        ParseEntriesInto(*adj, fprAdjData, [](const Json& e) { return ParseLegacyAdjacency(e, false); });
    }
    ReadLegacySpots(json, *this);
}

void FPR::ParseJSONVideo(const Json& json) {
    ExpectObject(json, "a render");
    ReadLegacyVideo(json, *this);
}

void FPR::ParseJSONMarkup(const Json& json) {
    ExpectObject(json, "a render");
    ReadLegacyMarkups(json, *this);
}

}  // namespace content
