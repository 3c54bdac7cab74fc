#pragma once
// The points of interest a render carries: navigation hotspots, the four kinds
// of spots, drawing markups and text-note markups. Plain value records held in
// arrays on the render; a fresh element has every text absent, every number 0
// and every bool false.
//
// Points that the service sends as (X, Y, Z) are kept as (-Z, Y, -X): the
// service's axes, turned into the viewer's. Drawing markups keep x and y as sent.
#include <type_traits>

#include "content/RecordArray.h"
#include "content/ServiceJson.h"
#include "content/StoredForm.h"

namespace content {

// A navigation hotspot: jumps to the scene group `id`.
struct FPRv2_AdjData {
    OptText id;
    float overrX = 0;
    float overrY = 0;
    float overrZ = 0;
    OptText label;
    OptText theme;
    bool isGround = false;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("id", s.id);
        v("overrX", s.overrX);
        v("overrY", s.overrY);
        v("overrZ", s.overrZ);
        v("label", s.label);
        v("theme", s.theme);
        v("isGround", s.isGround);
    }
    template <class Archive>
    void serialize(Archive& a) { storedform::ArchiveRecord(a, *this); }
};

// The layout every spot shares.
struct FPRv2_SpotFields {
    OptText id;       // the spot instance
    OptText assetId;  // slug of the experience asset it shows
    float x = 0;
    float y = 0;
    float z = 0;
    OptText label;
    OptText theme;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("id", s.id);
        v("assetId", s.assetId);
        v("x", s.x);
        v("y", s.y);
        v("z", s.z);
        v("label", s.label);
        v("theme", s.theme);
    }
    template <class Archive>
    void serialize(Archive& a) { storedform::ArchiveRecord(a, *this); }
};

struct FPRv2_AudioHotspot : FPRv2_SpotFields {};

// Text, image and video spots also carry a link.
struct FPRv2_LinkSpot : FPRv2_SpotFields {
    OptText url_text;
    OptText url;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        FPRv2_SpotFields::Fields(s, v);
        v("url_text", s.url_text);
        v("url", s.url);
    }
    template <class Archive>
    void serialize(Archive& a) { storedform::ArchiveRecord(a, *this); }
};

struct FPRv2_TextHotspot : FPRv2_LinkSpot {};
struct FPRv2_ImageHotspot : FPRv2_LinkSpot {};
struct FPRv2_VideoHotspot : FPRv2_LinkSpot {};

// An SVG drawing over the render.
struct FPRv2_Markup {
    OptText id;
    OptText assetId;
    float x = 0;
    float y = 0;
    float aspect = 0;
    float width = 0;
    float height = 0;
    float rotX = 0;  // pitch
    float rotY = 0;  // yaw
    OptText svg;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("id", s.id);
        v("assetId", s.assetId);
        v("x", s.x);
        v("y", s.y);
        v("aspect", s.aspect);
        v("width", s.width);
        v("height", s.height);
        v("rotX", s.rotX);
        v("rotY", s.rotY);
        v("svg", s.svg);
    }
    template <class Archive>
    void serialize(Archive& a) { storedform::ArchiveRecord(a, *this); }
};

// A text note placed in the panorama.
struct FPRv2_TextMarkup {
    OptText id;
    float x = 0;
    float y = 0;
    float z = 0;
    OptText author;
    OptText date;
    OptText body;
    OptText theme;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("id", s.id);
        v("x", s.x);
        v("y", s.y);
        v("z", s.z);
        v("author", s.author);
        v("date", s.date);
        v("body", s.body);
        v("theme", s.theme);
    }
    template <class Archive>
    void serialize(Archive& a) { storedform::ArchiveRecord(a, *this); }
};

// Readers of one service entry each; they throw ParseError on a missing
// required key.
struct AdjacencyRules {
    bool labelRequired;
    bool readGround;
};
FPRv2_AdjData ParseAdjacencyEntry(const Json& entry, AdjacencyRules rules);
void ReadSpot(const Json& entry, FPRv2_SpotFields& spot);
void ReadLinkSpot(const Json& entry, FPRv2_LinkSpot& spot);

template <class Spot>
Spot ParseSpotEntry(const Json& entry) {
    Spot spot;
    if constexpr (std::is_base_of_v<FPRv2_LinkSpot, Spot>) {
        ReadLinkSpot(entry, spot);
    } else {
        ReadSpot(entry, spot);
    }
    return spot;
}
FPRv2_Markup ParseMarkupEntry(const Json& entry);
FPRv2_TextMarkup ParseTextMarkupEntry(const Json& entry);

// Reads `entries` into a new array that is stored in `field` before the first
// entry is read, so a failing entry leaves the ones read before it in place.
template <class T, class ParseOne>
void ParseEntriesInto(const Json& entries, RecordArray<T>& field, ParseOne parseOne) {
    auto array = MakeArray<T>();
    array->reserve(entries.size());
    field = array;
    for (const auto& entry : entries) array->push_back(parseOne(entry));
}

// The SVG text as the service escapes it: \" back to ", then %23 to #.
std::string UnescapeSvg(std::string text);

}  // namespace content
