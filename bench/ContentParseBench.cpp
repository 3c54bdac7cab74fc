// Parsing one large experience document: about 5 MB of service JSON with 200
// renders in 10 scene groups, each render with twelve signed face addresses,
// spots, drawing markups and text notes.
#include <benchmark/benchmark.h>

#include <string>

#include "SignedUrl.h"
#include "content/VRE.h"
#include "engine/Debug.h"
#include "platform/JsonText.h"

namespace {

using benchdata::SignedUrl;
using content::Json;

// Spreads positions by index so that entries differ: Point(2) gives x 1.0, y 3.25, z -4.0. Callers
// add their own keys to the returned object, which turns it into a spot, a note or a group link.
Json Point(int i) {
    return {{"x", 0.5 * i}, {"y", 1.25 + i}, {"z", -2.0 * i}};
}

// Builds one render whose ids all derive from its slug, so a distinct index is enough to keep
// renders apart in the document.
Json Render(int index) {
    std::string slug = "fpr-" + std::to_string(index);
    Json render = {{"slug", slug},
                   {"name", "Render " + std::to_string(index)},
                   {"vre", "vre-bench"},
                   {"thumbnail", SignedUrl(slug + "/thumb.jpg")},
                   {"created", "2024-01-01T00:00:00Z"},
                   {"modified", "2024-01-02T00:00:00.123456Z"},
                   {"asset_version", 2},
                   {"starting_direction_yaw", 90},
                   {"ambient_audio", "aud-1"},
                   {"ambient_audio_mode", "loop"}};
    Json ziview = Json::object();
    for (const char* eye : {"left_eye", "right_eye"}) {
        for (const char* face : {"right", "left", "top", "bottom", "front", "back"}) {
            // Subscripting a missing key creates it, so the eye's object comes into being with its
            // first face.
            ziview[eye][face] = {{"signed_url", SignedUrl(slug + "/" + eye + "_" + face + ".jpg")}};
        }
    }
    render["ziview"] = ziview;
    for (const char* list : {"audio_hotspots", "text_annotation_hotspots", "image_asset_hotspots", "video_asset_hotspots"}) {
        Json spots = Json::array();
        for (int s = 0; s < 3; ++s) {
            Json spot = Point(s);
            // The id is unique within one list only: the four lists of a render repeat the same
            // three instance ids.
            spot["instance_id"] = slug + "-spot-" + std::to_string(s);
            spot["id"] = "asset-" + std::to_string(s);
            spot["label_output"] = "A spot label of moderate length";
            spot["url_text"] = "Read more";
            spot["url"] = "https://example.bench.test/more";
            spots.push_back(spot);
        }
        render[list] = spots;
    }
    Json markups = Json::array();
    for (int m = 0; m < 3; ++m) {
        // The backslashes are part of the string's value, so every quote in the drawing is
        // preceded by one. Dumping escapes both characters again, which makes four characters of
        // each such quote in the text.
        std::string svg = "<svg xmlns=\\\"http://www.w3.org/2000/svg\\\">";
        // These paths are the bulk of the document: one takes about 54 characters once dumped, so
        // 110 paths in 3 markups of 200 renders come to some 3.6 MB. Changing the count shifts
        // what both benchmarks measure.
        for (int p = 0; p < 110; ++p) svg += "<path stroke=\\\"%23ff00" + std::to_string(10 + p) + "\\\" d=\\\"M0 0 L10 10\\\"/>";
        svg += "</svg>";
        markups.push_back({{"id", "mk-" + std::to_string(m)}, {"x", 0.1}, {"y", 0.2}, {"aspect", 1.5}, {"width", 200},
                           {"height", 100}, {"pitch", -5}, {"yaw", 30}, {"svg", svg}});
    }
    render["markups"] = markups;
    Json notes = Json::array();
    for (int n = 0; n < 3; ++n) {
        Json note = Point(n);
        note["id"] = "tm-" + std::to_string(n);
        note["author"] = "Bench";
        note["date"] = "2024-01-03";
        note["body"] = "A note of a few words about this render.";
        notes.push_back(note);
    }
    render["text_markups"] = notes;
    return render;
}

std::string Document() {
    Json groups = Json::array();
    for (int g = 0; g < 10; ++g) {
        Json renders = Json::array();
        // Numbers the renders across groups, 0 to 199, so no slug occurs twice: group 3 holds
        // fpr-60 to fpr-79.
        for (int r = 0; r < 20; ++r) renders.push_back(Render(g * 20 + r));
        Json adjacency = Json::array();
        for (int a = 0; a < 4; ++a) {
            Json adj = Point(a);
            // Links each group to the four after it, wrapping at ten: group 8 points to sg-9,
            // sg-0, sg-1 and sg-2. The offset runs from 1 to 4, so a group never links to itself.
            adj["id"] = "sg-" + std::to_string((g + a + 1) % 10);
            adj["label_output"] = "Next group";
            adjacency.push_back(adj);
        }
        groups.push_back({{"slug", "sg-" + std::to_string(g)}, {"name", "Group (" + std::to_string(g) + ")"},
                          {"fprs", renders}, {"adjacency_data", adjacency}});
    }
    Json vre = {{"slug", "vre-bench"},
                {"name", "Bench / experience (large)."},
                {"created", "2024-01-01T00:00:00Z"},
                {"modified", "2024-01-02T00:00:00Z"},
                {"status", "published"},
                {"groups", groups},
                {"company", {{"slug", "co"}, {"modified", "2024-01-01T00:00:00Z"}, {"vre_opening_logo", "logo.png"}}}};
    return vre.dump();
}

const std::string& TheDocument() {
    // Built on first use and then kept, so both benchmarks read the same text. Callers fetch it
    // ahead of their timed loop to keep the building out of the measurement.
    static const std::string text = Document();
    return text;
}

// Times the whole way from text to records. The document and the records are locals of the loop
// body, so freeing them counts too.
void BM_ParseExperienceText(benchmark::State& state) {
    const std::string& text = TheDocument();
    for (auto _ : state) {
        auto json = platform::JsonText::Parse(text, platform::JsonDuplicateKeys::KeepFirst);
        content::VRE vre;
        vre.ParseJSON(*json);
        benchmark::DoNotOptimize(vre.sgs);
    }
    // Total bytes over all rounds, from which the library reports a throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["doc_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ParseExperienceText)->Unit(benchmark::kMillisecond);

// Times only the step from parsed document to records; the gap to the benchmark above is roughly
// the cost of the text parse.
void BM_ParseExperienceDocument(benchmark::State& state) {
    // Parsed once, outside the loop. Every round reads this same document, so rounds stay
    // comparable only while ParseJSON leaves it unchanged.
    auto json = platform::JsonText::Parse(TheDocument(), platform::JsonDuplicateKeys::KeepFirst);
    for (auto _ : state) {
        content::VRE vre;
        vre.ParseJSON(*json);
        benchmark::DoNotOptimize(vre.sgs);
    }
}
BENCHMARK(BM_ParseExperienceDocument)->Unit(benchmark::kMillisecond);

}  // namespace
