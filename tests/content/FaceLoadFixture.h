#pragma once
// A scene with the face receiver and a scripted decoder that answers it
// through the engine's inbox, for the face-load tests.
#include <string>
#include <vector>

#include "content/FprTexPtrReceiver.h"
#include "content/TexUtils.h"
#include "platform/ScriptedFaceDecoder.h"
#include "RuntimeFixture.h"

namespace contenttest {

class FaceLoadTest : public RuntimeTest {
protected:
    static constexpr const char* kReceiver = "FaceReceiver";

    FaceLoadTest() {
        faceDecoder = &decoder;
        Install();
        content::TexUtils::Init();
        engine.CreateObject(kReceiver).AddComponent<content::FprTexPtrReceiver>();
        host = &engine.CreateObject("Catalogue").AddComponent<Host>();
    }
    ~FaceLoadTest() override { content::TexUtils::Init(); }

    static std::vector<std::string> Faces(const std::string& stem) {
        std::vector<std::string> names;
        for (const char* suffix : content::FPRV2::kFaceSuffixes) names.push_back(stem + suffix);
        return names;
    }

    // Starts a load of downloaded faces whose callbacks write to `calls`.
    void StartLoad(const std::string& slug, std::vector<std::string> names, float fadeTime = 0.0f,
                   const std::string& tag = "") {
        host->StartCoroutine(content::TexUtils::InitLoadCubemap(
            std::move(names), [this, tag] { calls.push_back(tag + "swap"); },
            [this, tag] { calls.push_back(tag + "fade"); },
            fadeTime, [this, tag](bool ok) { calls.push_back(tag + (ok ? "complete" : "incomplete")); }, slug));
    }

    platform::ScriptedFaceDecoder decoder{engine.inbox(), kReceiver};
    Host* host = nullptr;
    std::vector<std::string> calls;
};

}  // namespace contenttest
