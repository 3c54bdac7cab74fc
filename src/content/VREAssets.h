#pragma once
// The value records an experience holds besides its renders: its audio, image,
// text and video assets, its floorplans and their hotspots, and the world
// placement of its renders. A fresh element has every text absent, every
// number 0 and every bool false.
#include <string>

#include "content/RecordArray.h"
#include "content/ServiceJson.h"
#include "content/StoredForm.h"

namespace content {

struct AudioAsset {
    OptText slug;
    OptText name;
    float length = 0;  // seconds
    OptText url;       // signed address of the processed audio file
    float assetVer = 0;
    OptText created;
    OptText modified;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("slug", s.slug);
        v("name", s.name);
        v("length", s.length);
        v("url", s.url);
        v("assetVer", s.assetVer);
        v("created", s.created);
        v("modified", s.modified);
    }
    template <class Archive>
    void serialize(Archive& a) { storedform::ArchiveRecord(a, *this); }
};

struct ImageAsset {
    OptText slug;
    OptText name;
    OptText psource;  // address of the image for phones
    OptText created;
    OptText modified;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("slug", s.slug);
        v("name", s.name);
        v("psource", s.psource);
        v("created", s.created);
        v("modified", s.modified);
    }
    template <class Archive>
    void serialize(Archive& a) { storedform::ArchiveRecord(a, *this); }
};

struct TextAsset {
    OptText slug;
    OptText title;
    OptText body;
    OptText created;
    OptText modified;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("slug", s.slug);
        v("title", s.title);
        v("body", s.body);
        v("created", s.created);
        v("modified", s.modified);
    }
    template <class Archive>
    void serialize(Archive& a) { storedform::ArchiveRecord(a, *this); }
};

struct VideoAsset {
    OptText slug;
    OptText name;
    OptText psource;  // address of the video for phones
    OptText thumb;
    OptText created;
    OptText modified;
    OptText yt_url;  // a video-site watch address

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("slug", s.slug);
        v("name", s.name);
        v("psource", s.psource);
        v("thumb", s.thumb);
        v("created", s.created);
        v("modified", s.modified);
        v("yt_url", s.yt_url);
    }
    template <class Archive>
    void serialize(Archive& a) { storedform::ArchiveRecord(a, *this); }
};

struct Floorplan {
    OptText slug;
    OptText name;
    OptText psource;
    OptText created;
    OptText modified;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("slug", s.slug);
        v("name", s.name);
        v("psource", s.psource);
        v("created", s.created);
        v("modified", s.modified);
    }
    template <class Archive>
    void serialize(Archive& a) { storedform::ArchiveRecord(a, *this); }
};

// A hotspot on a floorplan image; its position is 2-D, kept as sent.
struct Floorplan_HS {
    OptText labelOut;
    OptText label;
    float posX = 0;
    float posY = 0;
    float size = 0;
    float yRotOffset = 0;
    OptText idType;
    OptText idName;
    bool showLabel = false;
    OptText dataTarget;       // slug of the target render
    OptText dataTargetGroup;  // slug of the target scene group

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("labelOut", s.labelOut);
        v("label", s.label);
        v("posX", s.posX);
        v("posY", s.posY);
        v("size", s.size);
        v("yRotOffset", s.yRotOffset);
        v("idType", s.idType);
        v("idName", s.idName);
        v("showLabel", s.showLabel);
        v("dataTarget", s.dataTarget);
        v("dataTargetGroup", s.dataTargetGroup);
    }
    template <class Archive>
    void serialize(Archive& a) { storedform::ArchiveRecord(a, *this); }
};

// World placement of one render.
struct FPR_HS_Data {
    OptText id;
    float posX = 0;
    float posY = 0;
    float posZ = 0;
    float rot = 0;
    RecordArray<std::string> adjacencyList;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("id", s.id);
        v("posX", s.posX);
        v("posY", s.posY);
        v("posZ", s.posZ);
        v("rot", s.rot);
        v("adjacencyList", s.adjacencyList);
    }
    template <class Archive>
    void serialize(Archive& a) { storedform::ArchiveRecord(a, *this); }
};

AudioAsset ParseAudioAssetEntry(const Json& entry);
ImageAsset ParseImageAssetEntry(const Json& entry);
TextAsset ParseTextAssetEntry(const Json& entry);
VideoAsset ParseVideoAssetEntry(const Json& entry);
Floorplan ParseFloorplanEntry(const Json& entry);
Floorplan_HS ParseFloorplanHotspotEntry(const Json& entry);
FPR_HS_Data ParseRenderPlacementEntry(const Json& entry);

}  // namespace content
