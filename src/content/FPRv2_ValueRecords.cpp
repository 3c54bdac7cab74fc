/*
 * Turns single entries of the service's lists into value records for the points of interest.
 * Required keys go through readers that throw, which ends the entry, while optional texts may stay
 * absent. Hotspots, spots and text notes share the axis turn and the theme default; drawing
 * markups use neither and have their SVG text unescaped instead.
 */
#include "content/FPRv2_ValueRecords.h"

namespace content {

using namespace servicejson;

namespace {

const std::string kDefaultTheme = "light";

struct Point {
    float x, y, z;
};

// The service's (X, Y, Z) as the viewer keeps it: (-Z, Y, -X).
Point RequireCrossedPoint(const Json& entry) {
    // A sent (1, 2, 3) becomes (-3, 2, -1).
    float sx = RequireFloat(entry, "x");
    float sy = RequireFloat(entry, "y");
    float sz = RequireFloat(entry, "z");
    return {-sz, sy, -sx};
}

OptText ThemeOf(const Json& entry) {
    // Preset, so an entry without a theme gets "light".
    OptText theme = kDefaultTheme;
    ReadText(entry, "theme", theme);
    return theme;
}

// One pass, left to right, so long drawings stay linear.
std::string ReplaceAll(const std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    std::size_t pos;
    while ((pos = text.find(from, start)) != std::string::npos) {
        out.append(text, start, pos - start);
        out.append(to);
        // Resumes behind the match, so replaced text is not scanned again. An empty `from` would
        // never advance and loop forever.
        start = pos + from.size();
    }
    out.append(text, start, std::string::npos);
    return out;
}

}  // namespace

FPRv2_AdjData ParseAdjacencyEntry(const Json& entry, AdjacencyRules rules) {
    FPRv2_AdjData adj;
    adj.id = RequireText(entry, "id");
    Point p = RequireCrossedPoint(entry);
    adj.overrX = p.x;
    adj.overrY = p.y;
    adj.overrZ = p.z;
    if (rules.labelRequired) {
        adj.label = RequireText(entry, "label_output");
    } else {
        ReadText(entry, "label_output", adj.label);
    }
    adj.theme = ThemeOf(entry);
    if (rules.readGround) {
        adj.isGround = false;
        ReadBool(entry, "ground", adj.isGround);
    }
    return adj;
}

// id from "instance_id" when sent, else "id"; assetId always from "id".
void ReadSpot(const Json& entry, FPRv2_SpotFields& spot) {
    ExpectObject(entry, "a spot entry");
    // "id" is required even when an instance id is sent: instance_id "a" with id "b" gives id "a"
    // and assetId "b".
    OptText instance;
    ReadText(entry, "instance_id", instance);
    std::string assetId = RequireText(entry, "id");
    spot.id = instance ? *instance : assetId;
    spot.assetId = assetId;
    Point p = RequireCrossedPoint(entry);
    spot.x = p.x;
    spot.y = p.y;
    spot.z = p.z;
    ReadText(entry, "label_output", spot.label);
    spot.theme = ThemeOf(entry);
}

void ReadLinkSpot(const Json& entry, FPRv2_LinkSpot& spot) {
    ReadSpot(entry, spot);
    ReadText(entry, "url_text", spot.url_text);
    ReadText(entry, "url", spot.url);
}

FPRv2_Markup ParseMarkupEntry(const Json& entry) {
    // assetId is not filled here and stays absent.
    FPRv2_Markup markup;
    markup.id = RequireText(entry, "id");
    markup.x = RequireFloat(entry, "x");
    markup.y = RequireFloat(entry, "y");
    markup.aspect = RequireFloat(entry, "aspect");
    markup.width = RequireFloat(entry, "width");
    markup.height = RequireFloat(entry, "height");
    markup.rotX = RequireFloat(entry, "pitch");
    markup.rotY = RequireFloat(entry, "yaw");
    markup.svg = UnescapeSvg(RequireText(entry, "svg"));
    return markup;
}

FPRv2_TextMarkup ParseTextMarkupEntry(const Json& entry) {
    FPRv2_TextMarkup note;
    // A note may lack an id, unlike the other entries; only its coordinates are required.
    ReadText(entry, "id", note.id);
    Point p = RequireCrossedPoint(entry);
    note.x = p.x;
    note.y = p.y;
    note.z = p.z;
    ReadText(entry, "author", note.author);
    ReadText(entry, "date", note.date);
    ReadText(entry, "body", note.body);
    note.theme = ThemeOf(entry);
    return note;
}

std::string UnescapeSvg(std::string text) {
    // For example, fill=\"%23f00\" becomes fill="#f00"; other percent codes stay as they are.
    return ReplaceAll(ReplaceAll(text, "\\\"", "\""), "%23", "#");
}

}  // namespace content
