/*
 * Fills an experience record from service JSON, answers lookups over its scene groups and renders,
 * and moves a cursor through the groups. It also carries chosen fields of a freshly parsed record
 * into a stored one. ParseJSON replaces the group array that the lookups, the cursor methods and
 * the copy methods all read. The copy methods pair groups and renders by position, not by slug, so
 * both records must list them in the same order.
 */
#include "content/VRE.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Debug.h"

namespace content {

using namespace servicejson;

namespace {

// The asset array under `key`, when present and not empty. A failing entry
// names the array and its place in it, so the log says what was wrong where.
template <class T, class ParseOne>
void ParseAssets(const Json& json, const char* key, RecordArray<T>& field, ParseOne parseOne) {
    const Json* entries = FindNonEmptyArray(json, key);
    if (!entries) return;
    std::size_t index = 0;
    ParseEntriesInto(*entries, field, [&](const Json& entry) {
        try {
            T record = parseOne(entry);
            // Counted only after the entry parsed, so in the handler index is the number of
            // entries already done. If the third entry fails, index is 2 and the message says
            // "entry 3".
            ++index;
            return record;
        } catch (const ParseError& e) {
            throw ParseError("\"" + std::string(key) + "\" entry " + std::to_string(index + 1) + ": " + e.what());
        }
    });
}

}  // namespace

// Each replacement is one for one, so the length stays the same and neighbouring blanks are not
// merged: "A/B (2.0)" becomes "A B  2 0 ".
std::string VRE::CleanName(std::string text) {
    for (char& c : text) {
        switch (c) {
            case '/':
            case '?':
            case '(':
            case ')':
            case '\\':
            case '.':
            case ';':
                c = ' ';
                break;
            default:
                break;
        }
    }
    return text;
}

void VRE::ParseJSON(const Json& json) {
    ExpectObject(json, "an experience");
    ReadText(json, "slug", slug);
    ReadText(json, "company_name", company_name);

    // The date is parsed only when a text was read; otherwise dateCreated keeps its earlier value,
    // as dateModified does below.
    if (ReadText(json, "created", created)) {
        dateCreated = ParseDateOrWarn(created, "VRE:ParseJSON: Error parsing created date: ");
    }
    if (ReadText(json, "modified", modified)) {
        dateModified = ParseDateOrWarn(modified, "VRE:ParseJSON: Error parsing modified date: ");
    }

    ReadText(json, "description", description);
    if (ReadText(json, "name", name)) name = CleanName(name);

    ReadText(json, "status", status);
    ReadFloat(json, "watermark_state", watermarkState);
    ReadFloat(json, "device_angle_collection_rate", haLogInterval);

    if (const Json* groups = FindArray(json, "groups")) {
        // Taken before sgs is replaced. GetThumbnailSlug uses the first group's first render, so a
        // different first group means the loaded thumbnail no longer fits.
        std::string firstSlug = (sgs && !sgs->empty()) ? sgs->front()->slug : std::string();
        auto parsed = MakeArray<std::shared_ptr<SceneGroup>>();
        parsed->reserve(groups->size());
        for (const auto& entry : *groups) {
            auto group = std::make_shared<SceneGroup>();
            group->ParseJSON(entry);
            // Groups without renders are dropped, so indexes count only the kept ones: if the
            // first of three groups is empty, index 0 is the second group sent.
            if (group->FprCount() > 0) parsed->push_back(std::move(group));
        }
        // Assigned only after the whole list parsed, so a group that throws leaves the previous
        // groups in place. sgIdx is not adjusted here and may now lie past the end; GetCurFPR
        // resets it.
        sgs = parsed;
        if (!sgs->empty() && sgs->front()->slug != firstSlug) thumbLoaded = false;
    }

    if (const Json* companyJson = FindObject(json, "company")) {
        // Parsed into a new object, so a failure keeps the old company and other holders of the
        // old pointer see no change.
        auto fresh = std::make_shared<Company>();
        fresh->ParseJSON(*companyJson);
        company = fresh;
        logoSlug = company->vre_opening_logo;
    }

    if (const Json* fprData = FindObject(json, "fpr_data")) {
        if (const Json* placements = FindArray(*fprData, "fprs")) {
            ParseEntriesInto(*placements, fprHsData, ParseRenderPlacementEntry);
        }
    }

    ParseAssets(json, "audio_assets", audioAssets, ParseAudioAssetEntry);
    ParseAssets(json, "text_annotations", textAssets, ParseTextAssetEntry);
    ParseAssets(json, "image_assets", imageAssets, ParseImageAssetEntry);
    ParseAssets(json, "video_assets", videoAssets, ParseVideoAssetEntry);
    // Floorplans and their hotspots bypass ParseAssets, so an error in one of them gets no array
    // name or entry number added here.
    if (const Json* entries = FindNonEmptyArray(json, "floorplans")) {
        ParseEntriesInto(*entries, floorplans, ParseFloorplanEntry);
    }
    if (const Json* entries = FindNonEmptyArray(json, "floorplan_hotspots")) {
        ParseEntriesInto(*entries, floorplans_hs, ParseFloorplanHotspotEntry);
    }

    ReadBool(json, "enable_floorplan_direction_up", enableFpHsUp);
    ReadBool(json, "persist_orientation", enableHSTrans);
    ReadBool(json, "show_markup", showMarkup);
}

std::int32_t VRE::GetFprCount() const {
    std::int32_t count = 0;
    if (!sgs) return 0;
    for (const auto& group : *sgs) count += group->FprCount();
    return count;
}

// loadProgress is a sum over all renders: 3 with 12 renders gives 0.25, and 13 is clamped to 1.
// The zero check keeps the division defined.
float VRE::DownloadProgress() const {
    std::int32_t count = GetFprCount();
    if (count == 0) return 0.0f;
    return std::clamp(loadProgress / static_cast<float>(count), 0.0f, 1.0f);
}

std::string VRE::GetThumbnailSlug() const {
    if (!sgs || sgs->empty() || sgs->front()->FprCount() == 0) return "NA";
    return sgs->front()->fprs->front()->GetSlugWithVer(false);
}

// Leaves a cursor outside the groups as it is and returns null, whereas GetCurFPR moves it to 0.
std::shared_ptr<SceneGroup> VRE::GetCurSG() const {
    if (!sgs || sgIdx < 0 || static_cast<std::size_t>(sgIdx) >= sgs->size()) return nullptr;
    return (*sgs)[static_cast<std::size_t>(sgIdx)];
}

// Not const because it repairs the cursor: if sgIdx is 4 and two groups remain, it becomes 0 for
// later callers too.
std::shared_ptr<FPRV2> VRE::GetCurFPR() {
    if (!sgs || sgs->empty()) return nullptr;
    if (sgIdx < 0 || static_cast<std::size_t>(sgIdx) >= sgs->size()) sgIdx = 0;
    return (*sgs)[static_cast<std::size_t>(sgIdx)]->CurrentFpr();
}

std::shared_ptr<SceneGroup> VRE::GetSG(const std::string& groupSlug) const {
    if (!sgs) return nullptr;
    for (const auto& group : *sgs) {
        if (group->slug == groupSlug) return group;
    }
    return nullptr;
}

// Searches groups in order, then renders within each, so the first match wins if a slug occurs
// twice.
std::shared_ptr<FPRV2> VRE::GetFPRWithSlug(const std::string& renderSlug) const {
    if (!sgs) return nullptr;
    for (const auto& group : *sgs) {
        if (!group->fprs) continue;
        for (const auto& render : *group->fprs) {
            if (render->slug == renderSlug) return render;
        }
    }
    return nullptr;
}

// A refused index leaves the cursor where it was.
void VRE::SetSGIdx(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= CountOf(sgs)) {
        engine::Debug::LogWarning("VRE:SetSGIdx: index out of range");
        return;
    }
    sgIdx = index;
}

void VRE::PrevSGIdx() {
    auto count = static_cast<std::int32_t>(CountOf(sgs));
    if (count == 0) return;
    // Wraps backwards: with three groups, 0 goes to 2.
    sgIdx = sgIdx - 1 < 0 ? count - 1 : sgIdx - 1;
}

void VRE::NextSGIdx() {
    auto count = static_cast<std::int32_t>(CountOf(sgs));
    if (count == 0) return;
    // Wraps forwards: with three groups, 2 goes to 0. The remainder of a negative number is zero
    // or negative in C++, hence the check that follows.
    sgIdx = (sgIdx + 1) % count;
    if (sgIdx < 0) sgIdx = 0;
}

// Writes into the shared group object, so every holder of that group sees the new cursor. Does
// nothing when sgIdx is outside the groups.
void VRE::MatchLocalSGFPR() {
    if (auto group = GetCurSG()) group->fprIdx = group->localFprIdx;
}

// Compares the modified text and the company only; differences in groups, assets or flags do not
// count.
bool VRE::Equals(const VRE* other) const {
    return other != nullptr && other->modified == modified && CompanyEquals(other->company.get());
}

bool VRE::CompanyEquals(const Company* other) const {
    // Two absent companies are equal, one absent is not. Past this line both pointers are set.
    if (!company || !other) return !company && !other;
    return company->Equals(other);
}

bool VRE::FirstSGEquals(const VRE* other) const {
    // Two records without groups are not equal here, unlike two absent companies in CompanyEquals.
    if (!other || CountOf(sgs) == 0 || CountOf(other->sgs) == 0) return false;
    return sgs->front()->slug == other->sgs->front()->slug;
}

// One render lacking either URL fails the whole record; a record without renders passes.
bool VRE::CheckFPRsURLValid() const {
    if (!sgs) return true;
    for (const auto& group : *sgs) {
        if (!group->fprs) continue;
        for (const auto& render : *group->fprs) {
            if (render->ll_signed_url.empty() || render->thumbnail_url.empty()) return false;
        }
    }
    return true;
}

// An empty status, the default of a new record, counts as published; an absent one does not.
// AfterBinaryRead fills the absent case.
bool VRE::isPublished() const {
    return status.has_value() && (status->empty() || *status == "published");
}

template <class Fn>
void VRE::ForEachGroupPair(const VRE& other, Fn fn) {
    // Differing group counts mean positions can't be trusted to match, so fn is never called.
    if (CountOf(sgs) != CountOf(other.sgs)) return;
    for (std::size_t i = 0; i < CountOf(sgs); ++i) fn(*(*sgs)[i], *(*other.sgs)[i]);
}

// Walks the stored group's renders, but never past the fresh group's.
template <class Fn>
void VRE::ForEachRenderPair(const VRE& other, Fn fn) {
    ForEachGroupPair(other, [&](SceneGroup& stored, const SceneGroup& fresh) {
        // With five stored renders and three fresh ones, the first three are paired and the last
        // two keep their values.
        std::size_t count = std::min(CountOf(stored.fprs), CountOf(fresh.fprs));
        for (std::size_t j = 0; j < count; ++j) fn(*(*stored.fprs)[j], *(*fresh.fprs)[j]);
    });
}

void VRE::CopyFPRSignedUrls(const VRE& other) {
    ForEachRenderPair(other, [](FPRV2& stored, const FPRV2& fresh) {
        stored.thumbnail_url = fresh.thumbnail_url;
        for (int i = 0; i < 12; ++i) stored.FaceUrl(i) = fresh.FaceUrl(i);
    });
}

void VRE::CopyFPRStartDir(const VRE& other) {
    ForEachRenderPair(other, [](FPRV2& stored, const FPRV2& fresh) { stored.startingDir = fresh.startingDir; });
}

void VRE::CopyFPRMarkups(const VRE& other) {
    ForEachRenderPair(other, [](FPRV2& stored, const FPRV2& fresh) {
        stored.fprMarkups = fresh.fprMarkups;
        stored.fprTextMarkups = fresh.fprTextMarkups;
    });
}

// The renders read the hotspots from their own array, so they follow the
// group to the fresh one, as after a parse.
void VRE::CopyFPRAdjData(const VRE& other) {
    ForEachGroupPair(other, [](SceneGroup& stored, const SceneGroup& fresh) {
        stored.fprAdjData = fresh.fprAdjData;
        stored.ShareAdjacencyWithRenders();
    });
}

// Only a different ambient_audio sets the result; a changed mode is copied without being reported.
// Differing group counts give false.
bool VRE::CopyAmbAud(const VRE& other) {
    bool changed = false;
    ForEachRenderPair(other, [&](FPRV2& stored, const FPRV2& fresh) {
        if (stored.ambient_audio != fresh.ambient_audio) changed = true;
        stored.ambient_audio = fresh.ambient_audio;
        stored.ambient_audio_mode = fresh.ambient_audio_mode;
    });
    return changed;
}

namespace {

// Covers a missing array as well as an index past the end. The reference points into the array, so
// it must not outlive it.
template <class T>
const T& Element(const RecordArray<T>& array, std::size_t index, const char* what) {
    if (!array || index >= array->size()) {
        throw std::out_of_range(std::string("VRE: no ") + what + " " + std::to_string(index));
    }
    return (*array)[index];
}

}  // namespace

// Only audio stems carry a version suffix; the other three getters return the bare slug, or an
// empty text when there is none.
std::string VRE::GetASSlugWithVer(std::size_t index) const {
    const AudioAsset& asset = Element(audioAssets, index, "audio asset");
    return asset.slug.value_or("") + VersionSuffix(asset.assetVer);
}

std::string VRE::GetFloorplanSlugWithVer(std::size_t index) const {
    return Element(floorplans, index, "floorplan").slug.value_or("");
}

std::string VRE::GetImageAssetSlugWithVer(std::size_t index) const {
    return Element(imageAssets, index, "image asset").slug.value_or("");
}

std::string VRE::GetVideoAssetSlugWithVer(std::size_t index) const {
    return Element(videoAssets, index, "video asset").slug.value_or("");
}

bool VRE::ContainsVideo() const {
    if (!sgs) return false;
    for (const auto& group : *sgs) {
        if (!group->fprs) continue;
        for (const auto& render : *group->fprs) {
            using BT = FPRV2::BUNDLE_TYPE;
            bool videoKind = render->bundleType == BT::VID_MONO360 || render->bundleType == BT::VID_180x180_3DH ||
                             render->bundleType == BT::VID_3DV;
            // A video kind alone is not enough: the render must also have a bundle URL.
            if (!render->ab_url.empty() && videoKind) return true;
        }
    }
    return false;
}

// Only an absent status is replaced; an empty one stays, and isPublished accepts both.
void VRE::AfterBinaryRead() {
    if (!status) status = "published";
}

}  // namespace content
