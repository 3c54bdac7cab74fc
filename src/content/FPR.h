/*
 * Declares the legacy render records together with their stored shape. FPR_AdjData, SgFPR and FPR
 * name their persisted fields in a static Fields template, and serialize passes the record to
 * storedform::ArchiveRecord. An FPR shares ownership of its SgFPR members and reaches them by
 * position, through one index for the accessors and another for slugs and file names. Both render
 * types offer a full parse and three partial ones.
 */
#pragma once
// The older render format: a render that can itself be a group whose member
// renders (SgFPR) carry the faces. The experience record still holds an array
// of these in its stored shape; nothing in the viewer fills or reads one.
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

// The legacy value records: the current layouts without the later fields.
struct FPR_AdjData {
    OptText id;
    float overrX = 0;
    float overrY = 0;
    float overrZ = 0;
    OptText label;
    OptText theme;

    // Self is deduced, so one list serves const and mutable records alike. The visitor sees the
    // fields in this order and under these names; changing a name here changes what the visitor is
    // given, even if the member keeps its name.
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("id", s.id);
        v("overrX", s.overrX);
        v("overrY", s.overrY);
        v("overrZ", s.overrZ);
        v("label", s.label);
        v("theme", s.theme);
    }
    template <class Archive>
    void serialize(Archive& a) { storedform::ArchiveRecord(a, *this); }
};
// The three spot types add no fields of their own. Being separate types, they keep the lists
// apart: an audio spot cannot be put in an image list by mistake.
struct FPR_AudioHotspot : FPRv2_SpotFields {};
struct FPR_ImageHotspot : FPRv2_SpotFields {};
struct FPR_TextHotspot : FPRv2_SpotFields {};
// Must stay free of extra fields unless its parser is extended, since ParseLegacyMarkup fills only
// the base part.
struct FPR_Markup : FPRv2_Markup {};

// The bundle kinds, with the values of FPRV2::BUNDLE_TYPE.
enum class FPR_BUNDLE_TYPE : std::int32_t { NA = 0, GEO_3D = 1, VID_MONO360 = 2, VID_180x180_3DH = 3, VID_3DV = 4 };

// A member render of a legacy group.
class SgFPR {
public:
    using BUNDLE_TYPE = FPR_BUNDLE_TYPE;

    std::string id;
    std::string slug;
    std::string name;
    std::string file_extension;
    // Read from the JSON key "vre"; the stored name differs from the service's name.
    std::string vre_url;
    std::string fpr_url;
    // Takes the text of "fpr" when the service sends no signed address and the field is still
    // empty.
    std::string fpr_signed_url;
    std::string thumbnail;
    std::string thumbnail_signed_url;
    std::string created;
    std::string modified;
    RecordArray<FPR_AudioHotspot> fprAudspots;
    RecordArray<FPR_ImageHotspot> fprImagespots;
    RecordArray<FPR_TextHotspot> fprTextspots;
    RecordArray<FPR_Markup> fprMarkups;
    // Goes into VersionSuffix, so a change of version can change the slug and the file names built
    // from it.
    float assetVer = -1;
    // Twelve separate fields, as many as the names GetFileNames returns. Each is listed by hand in
    // Fields, so a new one must be added there as well.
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
    std::string video_ab_url;
    std::string sg_slug;
    // Persisted with the record; SgFPR's own methods in the .cpp never look a member up by it.
    std::int32_t sg_idx = 0;
    // ReadLegacyVideo casts this to a plain number and back, so the enum must keep an integer type
    // that fits std::int32_t.
    BUNDLE_TYPE bundleType = BUNDLE_TYPE::NA;
    OptText cubemap;
    std::shared_ptr<engine::Texture> previewThumb;  // not persisted
    // Stored, whereas previewThumb is not: a true value in a restored record does not mean that a
    // texture is present.
    bool hasLoaded = false;

    // The full parse, which ends by running the three partial ones below on the same object. Each
    // of them throws away nothing of the other parts, so they can be called singly.
    void ParseJSON(const Json& json);
    void ParseJSONYW(const Json& json);
    void ParseJSONVideo(const Json& json);
    void ParseJSONMarkup(const Json& json);
    std::string GetSlugWithVer(bool ignoreDepth = false) const;
    std::array<std::string, 12> GetFileNames() const;

    // previewThumb is the one data member left out, because a live texture has no place in the
    // stored form.
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("id", s.id);
        v("slug", s.slug);
        v("name", s.name);
        v("file_extension", s.file_extension);
        v("vre_url", s.vre_url);
        v("fpr_url", s.fpr_url);
        v("fpr_signed_url", s.fpr_signed_url);
        v("thumbnail", s.thumbnail);
        v("thumbnail_signed_url", s.thumbnail_signed_url);
        v("created", s.created);
        v("modified", s.modified);
        v("fprAudspots", s.fprAudspots);
        v("fprImagespots", s.fprImagespots);
        v("fprTextspots", s.fprTextspots);
        v("fprMarkups", s.fprMarkups);
        v("assetVer", s.assetVer);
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
        v("video_ab_url", s.video_ab_url);
        v("sg_slug", s.sg_slug);
        v("sg_idx", s.sg_idx);
        v("bundleType", s.bundleType);
        v("cubemap", s.cubemap);
        v("hasLoaded", s.hasLoaded);
    }
    template <class Archive>
    void serialize(Archive& a) { storedform::ArchiveRecord(a, *this); }
};

// A render that stands alone or carries members. Its own fields are always there; which methods
// prefer a member, and by which index, differs from method to method.
class FPR {
public:
    using BUNDLE_TYPE = FPR_BUNDLE_TYPE;
    // Only NA is told apart in the slug and file name methods: GROUP and MEMBER both send them to
    // the member at sg_idx. Slug(), Name() and the list accessors do not look at this type at all.
    enum class FPR_TYPE : std::int32_t { NA = 0, GROUP = 1, MEMBER = 2 };

    std::string id;
    std::string slug;
    std::string name;
    std::string file_extension;
    std::string vre_url;
    std::string fpr_url;
    std::string fpr_signed_url;
    std::string thumbnail;
    std::string thumbnail_signed_url;
    std::string created;
    std::string modified;
    RecordArray<FPR_AdjData> fprAdjData;
    RecordArray<FPR_AudioHotspot> fprAudspots;
    RecordArray<FPR_ImageHotspot> fprImagespots;
    RecordArray<FPR_TextHotspot> fprTextspots;
    RecordArray<FPR_Markup> fprMarkups;
    RecordArray<std::string> sgFprIds;
    // Both indexes are positions in this array, so reordering or removing members changes which
    // one answers. The array may be unset and a slot may be null; MemberAt copes with both.
    RecordArray<std::shared_ptr<SgFPR>> sgFprs;
    // Starts at 0, so a new record that gains members answers for the first of them until the
    // index is moved.
    std::int32_t sgIdx = 0;  // not persisted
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
    std::string video_ab_url;
    FPR_TYPE fprType = FPR_TYPE::NA;
    std::string sg_slug;
    // Persisted, unlike sgIdx, and used only where versioned slugs and file names are built.
    // Moving one index does not move the other.
    std::int32_t sg_idx = 0;
    BUNDLE_TYPE bundleType = BUNDLE_TYPE::NA;
    OptText cubemap;
    std::shared_ptr<engine::Texture> previewThumb;  // not persisted
    bool hasLoaded = false;

    // Accessors that answer for the member at sgIdx when there are members.
    const std::string& Slug() const;
    const std::string& Name() const;
    void SetName(const std::string& value);  // the record's own name
    // Gives the record's own slug even when Slug() would return a member's.
    const std::string& SGSlug() const { return slug; }
    void SetSGSlug(const std::string& value) { slug = value; }
    // Not const, because callers receive the live array and may edit it.
    RecordArray<FPR_AudioHotspot>& FprAudspots();
    RecordArray<FPR_ImageHotspot>& FprImagespots();
    RecordArray<FPR_TextHotspot>& FprTextspots();
    RecordArray<FPR_Markup>& FprMarkups();
    const std::string& Video_ab_url() const;
    // Reads this record's own kind, also when Video_ab_url() returns a member's address.
    BUNDLE_TYPE BundleType() const { return bundleType; }

    void ParseJSON(const Json& json);
    void ParseJSONYW(const Json& json);
    void ParseJSONVideo(const Json& json);
    void ParseJSONMarkup(const Json& json);
    // A group or member record answers for its member at sg_idx.
    std::string GetSlugWithVer(bool ignoreDepth = false) const;
    std::array<std::string, 12> GetFileNames() const;

    // Leaves out sgIdx and previewThumb. The members go through sgFprs, so a restored group brings
    // them along.
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("id", s.id);
        v("slug", s.slug);
        v("name", s.name);
        v("file_extension", s.file_extension);
        v("vre_url", s.vre_url);
        v("fpr_url", s.fpr_url);
        v("fpr_signed_url", s.fpr_signed_url);
        v("thumbnail", s.thumbnail);
        v("thumbnail_signed_url", s.thumbnail_signed_url);
        v("created", s.created);
        v("modified", s.modified);
        v("fprAdjData", s.fprAdjData);
        v("fprAudspots", s.fprAudspots);
        v("fprImagespots", s.fprImagespots);
        v("fprTextspots", s.fprTextspots);
        v("fprMarkups", s.fprMarkups);
        v("sgFprIds", s.sgFprIds);
        v("sgFprs", s.sgFprs);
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
        v("video_ab_url", s.video_ab_url);
        v("fprType", s.fprType);
        v("sg_slug", s.sg_slug);
        v("sg_idx", s.sg_idx);
        v("bundleType", s.bundleType);
        v("cubemap", s.cubemap);
        v("hasLoaded", s.hasLoaded);
    }
    template <class Archive>
    void serialize(Archive& a) { storedform::ArchiveRecord(a, *this); }

private:
    // Plain pointers that own nothing; they stay valid only as long as sgFprs, or another holder,
    // keeps the member.
    SgFPR* Member() const;
    SgFPR* MemberAt(std::int32_t index) const;
};

}  // namespace content
