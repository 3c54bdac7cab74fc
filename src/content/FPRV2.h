#pragma once
// One panoramic render of an experience: identity, the twelve face image
// addresses of a stereo cube (or a video bundle), the starting direction, the
// ambient audio and the points of interest over it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "content/FPRv2_ValueRecords.h"
#include "content/RecordArray.h"
#include "content/ServiceJson.h"
#include "content/StoredForm.h"
#include "engine/Texture.h"

namespace content {

class FPRV2 {
public:
    enum class BUNDLE_TYPE : std::int32_t { NA = 0, GEO_3D = 1, VID_MONO360 = 2, VID_180x180_3DH = 3, VID_3DV = 4 };
    enum class PLAYBACK_MODE : std::int32_t { LOOP = 0, ONCE = 1, JUMP = 2 };

    // Cache-name suffixes of the twelve faces: left eye l r u d f b, then the
    // right eye. Index i is the face whose address field has the same letters.
    static constexpr std::array<const char*, 12> kFaceSuffixes = {
        "_ll", "_lr", "_lu", "_ld", "_lf", "_lb", "_rl", "_rr", "_ru", "_rd", "_rf", "_rb"};

    // Process-wide settings of the video reader: the blank image that stands
    // for the faces of a bundle-only render, and a debugging override that
    // swaps one render's bundle (off while its address is empty).
    static std::string blankFaceUrl;
    static std::string debugBundleSlug;
    static std::string debugBundleUrl;
    static void ResetVideoSettings();

    std::string id;
    std::string slug;
    std::string name;
    std::string vre_slug;
    std::string thumbnail_url;
    std::string created;
    std::string modified;
    RecordArray<FPRv2_AdjData> fprAdjData;
    RecordArray<FPRv2_AudioHotspot> fprAudspots;
    RecordArray<FPRv2_ImageHotspot> fprImagespots;
    RecordArray<FPRv2_TextHotspot> fprTextspots;
    RecordArray<FPRv2_VideoHotspot> fprVideospots;
    RecordArray<FPRv2_Markup> fprMarkups;
    RecordArray<FPRv2_TextMarkup> fprTextMarkups;
    float assetVer = -1;
    float startingDir = 0;
    std::string lr_signed_url;
    std::string ll_signed_url;
    std::string lu_signed_url;
    std::string ld_signed_url;
    std::string lf_signed_url;
    std::string lb_signed_url;
    std::string rr_signed_url;
    std::string rl_signed_url;
    std::string ru_signed_url;
    std::string rd_signed_url;
    std::string rf_signed_url;
    std::string rb_signed_url;
    std::string ab_url;
    std::string sg_slug;
    std::string ambient_audio;
    std::string ambient_audio_mode;
    BUNDLE_TYPE bundleType = BUNDLE_TYPE::NA;
    PLAYBACK_MODE playbackMode = PLAYBACK_MODE::LOOP;
    std::string transitionDestSGSlug;
    std::string transitionDestFprSlug;
    OptText cubemap;
    std::shared_ptr<engine::Texture> previewThumb;  // not persisted
    bool hasLoaded = false;

    // The readers of the service's render object. Each throws ParseError on a
    // missing required key; what was read before stays.
    void ParseJSON(const Json& json);
    void ParseJSONYW(const Json& json);
    void ParseJSONVideo(const Json& json);
    void ParseJSONMarkup(const Json& json);

    // The slug, with the asset version appended when it is above 1.
    std::string GetSlugWithVer(bool ignoreDepth = false) const;
    // Cache names of the twelve faces, in kFaceSuffixes order.
    std::array<std::string, 12> GetFileNames() const;

    // The face address field of index i (kFaceSuffixes order).
    std::string& FaceUrl(int index);
    const std::string& FaceUrl(int index) const;

    // The stored forms: JSON (keys are the persisted field names) and binary.
    static constexpr std::string_view kRecordTypeTag = "content.FPRV2";
    OrderedJson ToJson() const { return ToStoredJson(*this); }
    bool FromJson(const Json& in, std::string& error) { return FromStoredJson(in, *this, error); }

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("id", s.id);
        v("slug", s.slug);
        v("name", s.name);
        v("vre_slug", s.vre_slug);
        v("thumbnail_url", s.thumbnail_url);
        v("created", s.created);
        v("modified", s.modified);
        v("fprAdjData", s.fprAdjData);
        v("fprAudspots", s.fprAudspots);
        v("fprImagespots", s.fprImagespots);
        v("fprTextspots", s.fprTextspots);
        v("fprVideospots", s.fprVideospots);
        v("fprMarkups", s.fprMarkups);
        v("fprTextMarkups", s.fprTextMarkups);
        v("assetVer", s.assetVer);
        v("startingDir", s.startingDir);
        v("lr_signed_url", s.lr_signed_url);
        v("ll_signed_url", s.ll_signed_url);
        v("lu_signed_url", s.lu_signed_url);
        v("ld_signed_url", s.ld_signed_url);
        v("lf_signed_url", s.lf_signed_url);
        v("lb_signed_url", s.lb_signed_url);
        v("rr_signed_url", s.rr_signed_url);
        v("rl_signed_url", s.rl_signed_url);
        v("ru_signed_url", s.ru_signed_url);
        v("rd_signed_url", s.rd_signed_url);
        v("rf_signed_url", s.rf_signed_url);
        v("rb_signed_url", s.rb_signed_url);
        v("ab_url", s.ab_url);
        v("sg_slug", s.sg_slug);
        v("ambient_audio", s.ambient_audio);
        v("ambient_audio_mode", s.ambient_audio_mode);
        v("bundleType", s.bundleType);
        v("playbackMode", s.playbackMode);
        v("transitionDestSGSlug", s.transitionDestSGSlug);
        v("transitionDestFprSlug", s.transitionDestFprSlug);
        v("cubemap", s.cubemap);
        v("hasLoaded", s.hasLoaded);
    }
    template <class Archive>
    void serialize(Archive& a) { storedform::ArchiveRecord(a, *this); }
};

// The version text of cache names: empty unless the version is above 1.
std::string VersionSuffix(float assetVer);

}  // namespace content
