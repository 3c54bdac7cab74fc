#pragma once
// An engine on a manual clock with a temporary data folder and a fake device
// bridge installed as the content services, for the runtime tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "content/ContentServices.h"
#include "content/SceneGroup.h"
#include "content/VRE.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "platform/FakeDeviceBridge.h"
#include "support/TempDir.h"

namespace contenttest {

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A component to start routines on.
class Host : public engine::Component {};

// An experience with groups of renders given by slug: {{"g1", {"r1", "r2"}}, ...}.
struct GroupSpec {
    std::string slug;
    std::vector<std::string> renders;
};

inline std::shared_ptr<content::VRE> MakeVre(const std::string& slug, const std::vector<GroupSpec>& groups) {
    auto vre = std::make_shared<content::VRE>();
    vre->slug = slug;
    for (const GroupSpec& g : groups) {
        auto sg = std::make_shared<content::SceneGroup>();
        sg->slug = g.slug;
        sg->vre_slug = slug;
        sg->fprs = content::MakeArray<std::shared_ptr<content::FPRV2>>();
        for (const std::string& r : g.renders) {
            auto render = std::make_shared<content::FPRV2>();
            render->slug = r;
            sg->fprs->push_back(render);
        }
        vre->sgs->push_back(sg);
    }
    return vre;
}

class RuntimeTest : public ::testing::Test {
protected:
    RuntimeTest() { Install(); }

    // Installs the services again (after a test changed a member).
    void Install() {
        content::ContentServices services;
        services.http = http;
        services.device = &device;
        services.faceDecoder = faceDecoder;
        services.persistentDataPath = data.str();
        services.appDataPath = appData.str();
        content::ContentServices::Install(std::move(services));
    }

    void Frame(double dt = 0.02) {
        clock->Advance(dt);
        engine.Step();
    }
    void Frames(int n, double dt = 0.02) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }

    std::string DataFile(const std::string& name) const { return data.file(name); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(data.file(name)); }

    testsupport::TempDir data;
    testsupport::TempDir appData;
    platform::FakeDeviceBridge device;
    platform::HttpClient* http = nullptr;
    platform::FaceDecoder* faceDecoder = nullptr;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::Engine engine{*clock};
    content::ScopedContentServices clearServices{content::ContentServices{}};
};

}  // namespace contenttest
