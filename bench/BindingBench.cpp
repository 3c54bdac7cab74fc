// The device document of a bound check: its parse on the worker thread (the
// text into a document, and the experiences into records) and its apply on
// the main thread (the merge and the scalar keys), with 1, 10 and 100
// experiences of 20 renders each (4 scene groups of 5). The apply must fit in
// one 60 Hz frame (16.7 ms) at 100 experiences: "Apply/Same" is the usual
// bound check (the list comes again and every stored experience is kept),
// "Apply/New" the first one.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "SignedUrl.h"
#include "binding/BindingDeviceIdentifier.h"
#include "platform/JsonText.h"

namespace {

using benchdata::SignedUrl;
using binding::Json;

Json Render(const std::string& slug) {
    Json render = {{"slug", slug},
                   {"name", slug},
                   {"thumbnail", SignedUrl(slug + "/thumb.jpg")},
                   {"created", "2024-01-01T00:00:00Z"},
                   {"modified", "2024-01-02T00:00:00Z"},
                   {"asset_version", 2},
                   {"starting_direction_yaw", 90},
                   {"fpr_adjacency_data", Json::array({{{"id", "g0"}, {"x", 1}, {"y", 2}, {"z", 3}, {"label_output", "Next"}}})}};
    Json ziview = Json::object();
    for (const char* eye : {"left_eye", "right_eye"}) {
        Json faces = Json::object();
        for (const char* face : {"right", "left", "top", "bottom", "front", "back"}) {
            faces[face] = {{"signed_url", SignedUrl(slug + "/" + eye + "/" + face + ".jpg")}};
        }
        ziview[eye] = faces;
    }
    render["ziview"] = ziview;
    return render;
}

Json Experience(int index) {
    const std::string slug = "vre-" + std::to_string(index);
    Json groups = Json::array();
    for (int g = 0; g < 4; ++g) {
        Json renders = Json::array();
        for (int r = 0; r < 5; ++r) renders.push_back(Render(slug + "-" + std::to_string(g) + "-" + std::to_string(r)));
        groups.push_back({{"slug", slug + "-g" + std::to_string(g)}, {"name", "Group"}, {"fprs", renders}});
    }
    return {{"slug", slug},
            {"name", "Experience " + std::to_string(index)},
            {"status", "published"},
            {"created", "2024-01-01T00:00:00Z"},
            {"modified", "2024-01-02T00:00:00Z"},
            {"company", {{"slug", "co"}, {"name", "Co"}, {"modified", "2024-01-01T00:00:00Z"}, {"vre_opening_logo", SignedUrl("logo.png")}}},
            {"groups", groups}};
}

std::string DeviceDocument(int experiences) {
    Json vres = Json::array();
    for (int i = 0; i < experiences; ++i) vres.push_back(Experience(i));
    Json doc = {{"slug", "dev-bench"},
                {"code", "0123456789abcdef0123456789abcdef"},
                {"name", "Bench"},
                {"model", "Model"},
                {"owner", "owner@example.com"},
                {"auth_token", "token"},
                {"livestream_session", nullptr},
                {"low_battery_threshold", 0.2},
                {"vres", vres}};
    return doc.dump();
}

// What the worker does with the text.
void Parse(benchmark::State& state) {
    const std::string text = DeviceDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto doc = binding::BindingDeviceIdentifier::ParseDocument(text);
        auto received = binding::ReceivedExperiences::From((*doc)["vres"]);
        benchmark::DoNotOptimize(received);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

// What the main thread does with what the worker made. Each round gets
// records of its own, as each parse makes them.
void Apply(benchmark::State& state, bool sameList) {
    const auto doc = binding::BindingDeviceIdentifier::ParseDocument(DeviceDocument(static_cast<int>(state.range(0))));
    auto record = std::make_shared<binding::BindingDeviceIdentifier>();
    record->ParseRawJSONCallback(&*doc, {});
    for (auto _ : state) {
        state.PauseTiming();
        if (!sameList) record = std::make_shared<binding::BindingDeviceIdentifier>();
        auto received = binding::ReceivedExperiences::From((*doc)["vres"]);
        state.ResumeTiming();
        bool applied = record->ParseRawJSONCallback(&*doc, &received, {});
        benchmark::DoNotOptimize(applied);
    }
}

void ApplySame(benchmark::State& state) { Apply(state, true); }
void ApplyNew(benchmark::State& state) { Apply(state, false); }

}  // namespace

BENCHMARK(Parse)->Name("Parse")->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
// A round's records are built untimed; a fixed count keeps that bounded.
BENCHMARK(ApplySame)->Name("Apply/Same")->Arg(1)->Arg(10)->Arg(100)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyNew)->Name("Apply/New")->Arg(1)->Arg(10)->Arg(100)->Iterations(30)->Unit(benchmark::kMillisecond);
