#pragma once
// An ordered run of renders of one experience that share one set of
// navigation hotspots, with the render cursor the viewer moves.
#include <cstdint>
#include <memory>
#include <string>

#include "content/FPRV2.h"
#include "content/FPRv2_ValueRecords.h"
#include "content/RecordArray.h"
#include "content/ServiceJson.h"
#include "content/StoredForm.h"

namespace content {

class SceneGroup {
public:
    std::string slug;
    std::string name;
    std::string vre_slug;
    std::int32_t sequence = 0;
    std::string obj_type;
    RecordArray<std::shared_ptr<FPRV2>> fprs;
    // Shared by every render of the group (the renders hold this same array).
    RecordArray<FPRv2_AdjData> fprAdjData;
    std::int32_t fprIdx = 0;       // not persisted
    std::int32_t localFprIdx = 0;  // not persisted

    // Fills the group from the service's group object; throws ParseError on a
    // missing required key, keeping the renders parsed before it.
    void ParseJSON(const Json& json);

    // Step the cursor; false when it wrapped round (the caller then moves to
    // the neighbouring group). A group without renders keeps its cursor.
    bool PrevFpr();
    bool NextFpr();
    void FirstFpr();
    void LastFpr();

    // The render at the cursor; null when the cursor lies outside the renders.
    std::shared_ptr<FPRV2> CurrentFpr() const;
    std::int32_t FprCount() const { return static_cast<std::int32_t>(CountOf(fprs)); }

    // Points every render at the group's adjacency array.
    void ShareAdjacencyWithRenders();

    // The stored forms: JSON (keys are the persisted field names) and binary.
    static constexpr std::string_view kRecordTypeTag = "content.SceneGroup";
    OrderedJson ToJson() const { return ToStoredJson(*this); }
    bool FromJson(const Json& in, std::string& error) { return FromStoredJson(in, *this, error); }

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("slug", s.slug);
        v("name", s.name);
        v("vre_slug", s.vre_slug);
        v("sequence", s.sequence);
        v("obj_type", s.obj_type);
        v("fprs", s.fprs);
        v("fprAdjData", s.fprAdjData);
    }
    template <class Archive>
    void serialize(Archive& a) { storedform::ArchiveRecord(a, *this); }
    // The JSON form cannot say that the renders share the group's array: a
    // render whose array reads back equal to the group's is joined to it again.
    void AfterStoredRead();
};

}  // namespace content
