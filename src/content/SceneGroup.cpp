/*
 * Fills a scene group from the service's JSON, moves the cursor through its renders, and keeps the
 * group's adjacency array shared with them. Parsing and reading the stored form both end by
 * pointing renders at the one array, so hotspots are held once per group.
 */
#include "content/SceneGroup.h"

namespace content {

using namespace servicejson;

void SceneGroup::ParseJSON(const Json& json) {
    ExpectObject(json, "a scene group");
    ReadText(json, "slug", slug);
    ReadText(json, "name", name);
    ReadText(json, "vre", vre_slug);

    if (const Json* renders = FindNonEmptyArray(json, "fprs")) {
        ParseEntriesInto(*renders, fprs, [](const Json& entry) {
            auto render = std::make_shared<FPRV2>();
            render->ParseJSON(entry);
            return render;
        });
    }

    if (const Json* adj = FindNonEmptyArray(json, "adjacency_data")) {
        ParseEntriesInto(*adj, fprAdjData, [](const Json& e) {
            return ParseAdjacencyEntry(e, {.labelRequired = true, .readGround = true});
        });
    }

    // Must follow both reads: the renders receive the array pointer as it is now, including null
    // when the group has none.
    if (fprs) ShareAdjacencyWithRenders();
}

void SceneGroup::ShareAdjacencyWithRenders() {
    if (!fprs) return;
    for (const auto& render : *fprs) render->fprAdjData = fprAdjData;
}

bool SceneGroup::PrevFpr() {
    std::int32_t count = FprCount();
    if (count == 0) return false;
    // With 3 renders, a step back from 0 lands on 2 and returns false; from 2 it lands on 1 and
    // returns true.
    if (fprIdx - 1 < 0) {
        fprIdx = count - 1;
        return false;
    }
    fprIdx -= 1;
    return true;
}

bool SceneGroup::NextFpr() {
    std::int32_t count = FprCount();
    if (count == 0) return false;
    if (fprIdx + 1 > count - 1) {
        fprIdx = 0;
        return false;
    }
    fprIdx += 1;
    return true;
}

void SceneGroup::FirstFpr() { fprIdx = 0; }

void SceneGroup::LastFpr() {
    if (FprCount() > 0) fprIdx = FprCount() - 1;
}

std::shared_ptr<FPRV2> SceneGroup::CurrentFpr() const {
    if (fprIdx < 0 || fprIdx >= FprCount()) return nullptr;
    return (*fprs)[static_cast<std::size_t>(fprIdx)];
}

namespace {

bool SameAdjacency(const RecordArray<FPRv2_AdjData>& a, const RecordArray<FPRv2_AdjData>& b) {
    // An absent array matches only another absent one, not an empty one.
    if (!a || !b) return !a && !b;
    return storedform::ToJsonValue(a) == storedform::ToJsonValue(b);
}

}  // namespace

void SceneGroup::AfterStoredRead() {
    if (!fprs) return;
    for (const auto& render : *fprs) {
        // Only equal content is joined; a render with different hotspots keeps its own array.
        if (render->fprAdjData != fprAdjData && SameAdjacency(render->fprAdjData, fprAdjData)) {
            render->fprAdjData = fprAdjData;
        }
    }
}

}  // namespace content
