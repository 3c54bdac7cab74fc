/*
 * Turns single JSON entries into asset, floorplan, hotspot and placement records, which
 * VRE::ParseJSON collects into its arrays. The functions share no state: each fills a local record
 * and returns it, so an entry that throws yields no half-filled record. Audio, image, text and
 * video entries insist on their main keys, while floorplans and hotspots are read key by key
 * without such demands.
 */
#include "content/VREAssets.h"

namespace content {

using namespace servicejson;

AudioAsset ParseAudioAssetEntry(const Json& entry) {
    AudioAsset asset;
    asset.slug = RequireText(entry, "slug");
    asset.name = RequireText(entry, "name");
    asset.length = RequireFloat(entry, "length");
    asset.url = RequireText(entry, "signed_s3_audio_processed");
    asset.created = RequireText(entry, "created");
    asset.modified = RequireText(entry, "modified");
    // Not required: without it assetVer keeps its default, from which VRE::GetASSlugWithVer builds
    // the suffix.
    ReadFloat(entry, "asset_version", asset.assetVer);
    return asset;
}

ImageAsset ParseImageAssetEntry(const Json& entry) {
    ImageAsset asset;
    asset.slug = RequireText(entry, "slug");
    asset.name = RequireText(entry, "name");
    asset.psource = RequireText(entry, "mobile_source");
    asset.created = RequireText(entry, "created");
    asset.modified = RequireText(entry, "modified");
    return asset;
}

TextAsset ParseTextAssetEntry(const Json& entry) {
    TextAsset asset;
    asset.slug = RequireText(entry, "slug");
    asset.title = RequireText(entry, "title");
    asset.body = RequireText(entry, "body");
    asset.created = RequireText(entry, "created");
    asset.modified = RequireText(entry, "modified");
    return asset;
}

VideoAsset ParseVideoAssetEntry(const Json& entry) {
    VideoAsset asset;
    asset.slug = RequireText(entry, "slug");
    asset.name = RequireText(entry, "name");
    asset.psource = RequireText(entry, "mobile_source");
    asset.thumb = RequireText(entry, "thumbnail");
    asset.created = RequireText(entry, "created");
    asset.modified = RequireText(entry, "modified");
    // The one key a video may lack; a missing one above rejects the entry.
    ReadText(entry, "youtube_url", asset.yt_url);
    return asset;
}

Floorplan ParseFloorplanEntry(const Json& entry) {
    Floorplan plan;
    ReadText(entry, "slug", plan.slug);
    ReadText(entry, "name", plan.name);
    // The processed source is read only when no mobile source was, so the mobile one wins if both
    // are present.
    if (!ReadText(entry, "mobile_source", plan.psource)) ReadText(entry, "processed_source", plan.psource);
    ReadText(entry, "created", plan.created);
    ReadText(entry, "modified", plan.modified);
    return plan;
}

Floorplan_HS ParseFloorplanHotspotEntry(const Json& entry) {
    Floorplan_HS hs;
    ReadText(entry, "label_output", hs.labelOut);
    ReadText(entry, "label", hs.label);
    ReadFloat(entry, "x", hs.posX);
    ReadFloat(entry, "y", hs.posY);
    ReadFloat(entry, "size", hs.size);
    ReadFloat(entry, "up", hs.yRotOffset);
    ReadBool(entry, "show_label", hs.showLabel);
    // The id and data objects are independent; if one is absent, its fields keep their defaults.
    if (const Json* id = FindObject(entry, "id")) {
        ReadText(*id, "type_id", hs.idType);
        ReadText(*id, "type", hs.idName);
    }
    if (const Json* data = FindObject(entry, "data")) {
        ReadText(*data, "target_id", hs.dataTarget);
        ReadText(*data, "target_group_id", hs.dataTargetGroup);
    }
    return hs;
}

FPR_HS_Data ParseRenderPlacementEntry(const Json& entry) {
    FPR_HS_Data placement;
    ReadText(entry, "id", placement.id);
    // The position is all or nothing: worldpos may be absent, but once present it must have all
    // three coordinates.
    if (const Json* pos = FindObject(entry, "worldpos")) {
        float sx = RequireFloat(*pos, "x");
        float sy = RequireFloat(*pos, "y");
        float sz = RequireFloat(*pos, "z");
        // Swaps the x and z axes and negates both, keeping y: (1, 2, 3) becomes (-3, 2, -1).
        // Applying the same mapping again restores the input, so converting twice would undo it.
        placement.posX = -sz;
        placement.posY = sy;
        placement.posZ = -sx;
    }
    ReadFloat(entry, "worldrot", placement.rot);
    if (const Json* list = FindArray(entry, "adjacencyList")) {
        auto ids = MakeArray<std::string>();
        ids->reserve(list->size());
        // An element without an id throws and rejects the whole placement, rather than leaving a
        // gap in the list.
        for (const auto& element : *list) ids->push_back(RequireText(element, "id"));
        placement.adjacencyList = ids;
    }
    return placement;
}

}  // namespace content
