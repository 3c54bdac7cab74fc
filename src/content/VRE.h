#pragma once
// One experience as the content service sends it and the device keeps it:
// identity and dates, scene groups of renders, the company, assets,
// floorplans, world placements, display flags and the state the device adds.
#include <cstdint>
#include <memory>
#include <string>

#include "content/Company.h"
#include "content/DateTime.h"
#include "content/FPR.h"
#include "content/FPRV2.h"
#include "content/RecordArray.h"
#include "content/SceneGroup.h"
#include "content/ServiceJson.h"
#include "content/StoredForm.h"
#include "content/VREAssets.h"

namespace content {

class VRE {
public:
    float id = -1;
    std::string slug;
    std::string company_name;
    std::string created;
    std::string modified;  // identity of a version (see Equals)
    DateTime dateCreated = MinDateTime();
    DateTime dateModified = MinDateTime();
    std::string name;
    std::string description;
    OptText status = std::string();
    RecordArray<std::shared_ptr<FPR>> fprs;  // legacy; never filled
    RecordArray<std::shared_ptr<SceneGroup>> sgs = MakeArray<std::shared_ptr<SceneGroup>>();
    std::shared_ptr<Company> company;
    RecordArray<FPR_HS_Data> fprHsData;
    RecordArray<AudioAsset> audioAssets;
    RecordArray<ImageAsset> imageAssets;
    RecordArray<TextAsset> textAssets;
    RecordArray<VideoAsset> videoAssets;
    RecordArray<Floorplan> floorplans;
    RecordArray<Floorplan_HS> floorplans_hs;
    bool enableFpHsUp = false;
    bool isLoaded = false;
    bool hasViewed = false;
    bool isBundled = false;
    bool isShowcase = false;
    float watermarkState = 0;
    float haLogInterval = 4;
    bool enableHSTrans = true;
    bool showMarkup = true;
    std::int32_t fprIdx = 0;   // not persisted
    std::int32_t sgIdx = 0;    // not persisted
    bool thumbLoaded = false;  // not persisted
    bool logoLoaded = false;   // not persisted
    float loadProgress = 0;
    std::string logoSlug;

    // Fills the record from one experience object of the service. Throws
    // ParseError on a missing required key; what was filled before stays.
    void ParseJSON(const Json& json);

    std::int32_t SgIdx() const { return sgIdx; }
    // loadProgress per render, clamped to 0..1; 0 without renders.
    float DownloadProgress() const;
    std::int32_t GetFprCount() const;
    // Cache stem of the experience's thumbnail; "NA" without a render.
    std::string GetThumbnailSlug() const;

    // The current group's render at its cursor; a group index past the groups
    // is first reset to 0. Null without groups or with the cursor outside.
    std::shared_ptr<FPRV2> GetCurFPR();
    std::shared_ptr<SceneGroup> GetCurSG() const;
    std::shared_ptr<SceneGroup> GetSG(const std::string& groupSlug) const;
    std::shared_ptr<FPRV2> GetFPRWithSlug(const std::string& renderSlug) const;

    void SetSGIdx(std::int32_t index);
    void PrevSGIdx();
    void NextSGIdx();
    void MatchLocalSGFPR();

    bool Equals(const VRE* other) const;
    bool CompanyEquals(const Company* other) const;
    bool FirstSGEquals(const VRE* other) const;
    bool CheckFPRsURLValid() const;
    bool isPublished() const;

    // Carry fresh values of `other` (the same experience, freshly parsed) into
    // this stored record; nothing when the group counts differ.
    void CopyFPRSignedUrls(const VRE& other);
    void CopyFPRStartDir(const VRE& other);
    void CopyFPRMarkups(const VRE& other);
    void CopyFPRAdjData(const VRE& other);
    // True when the ambient audio of some render changed.
    bool CopyAmbAud(const VRE& other);

    // Cache stems of the assets (index must be valid; throws std::out_of_range).
    std::string GetASSlugWithVer(std::size_t index) const;
    std::string GetFloorplanSlugWithVer(std::size_t index) const;
    std::string GetImageAssetSlugWithVer(std::size_t index) const;
    std::string GetVideoAssetSlugWithVer(std::size_t index) const;

    bool ContainsVideo() const;

    // The name as shown: each of / ? ( ) \ . ; becomes one blank.
    static std::string CleanName(std::string text);

    // The stored forms: JSON (keys are the persisted field names) and binary.
    static constexpr std::string_view kRecordTypeTag = "content.VRE";
    OrderedJson ToJson() const { return ToStoredJson(*this); }
    bool FromJson(const Json& in, std::string& error) { return FromStoredJson(in, *this, error); }

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("id", s.id);
        v("slug", s.slug);
        v("company_name", s.company_name);
        v("created", s.created);
        v("modified", s.modified);
        v("dateCreated", s.dateCreated);
        v("dateModified", s.dateModified);
        v("name", s.name);
        v("description", s.description);
        v("status", s.status);
        v("fprs", s.fprs);
        v("sgs", s.sgs);
        v("company", s.company);
        v("fprHsData", s.fprHsData);
        v("audioAssets", s.audioAssets);
        v("imageAssets", s.imageAssets);
        v("textAssets", s.textAssets);
        v("videoAssets", s.videoAssets);
        v("floorplans", s.floorplans);
        v("floorplans_hs", s.floorplans_hs);
        v("enableFpHsUp", s.enableFpHsUp);
        v("isLoaded", s.isLoaded);
        v("hasViewed", s.hasViewed);
        v("isBundled", s.isBundled);
        v("isShowcase", s.isShowcase);
        v("watermarkState", s.watermarkState);
        v("haLogInterval", s.haLogInterval);
        v("enableHSTrans", s.enableHSTrans);
        v("showMarkup", s.showMarkup);
        v("loadProgress", s.loadProgress);
        v("logoSlug", s.logoSlug);
    }
    template <class Archive>
    void serialize(Archive& a) { storedform::ArchiveRecord(a, *this); }
    // A record read from the binary form without a status counts as published.
    void AfterBinaryRead();

private:
    // Pairs group i of this record with group i of `other`, when the counts agree.
    template <class Fn>
    void ForEachGroupPair(const VRE& other, Fn fn);
    template <class Fn>
    void ForEachRenderPair(const VRE& other, Fn fn);
};

}  // namespace content
