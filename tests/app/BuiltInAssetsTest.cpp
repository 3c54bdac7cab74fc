// The app data the build generates, and the built-in lobby shown through the
// rig in both eyes.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>

#include "content/ContentServices.h"
#include "content/FPRV2.h"
#include "content/FprTexPtrReceiver.h"
#include "content/TexUtils.h"
#include "engine/MeshRenderer.h"
#include "platform/FaceDecoderPool.h"
#include "platform/DataFolders.h"
#include "platform/ImageDecoder.h"
#include "render/GlRenderer.h"
#include "render/TextRasterizer.h"
#include "RigFixture.h"
#include "support/TempDir.h"
#include "viewer/SDKWrapperRig.h"
#include "viewer/VREMaster.h"

using apptest::RigWorld;
using render::Eye;

namespace {

const std::string kAppData = platform::DataFolders::DefaultAppDataDir();

// A file that can't be decoded is reported here with its name, but the test goes on with a null
// texture, so callers assert the result before they dereference it.
engine::TexturePtr Decode(const std::string& name) {
    std::string error;
    auto t = platform::ImageDecoder::DecodeFile(kAppData + "/" + name, error);
    EXPECT_TRUE(t) << name << ": " << error;
    return t;
}

// Mean colour of the pixels (RGBA rows) inside the central `fraction` of the picture.
std::array<double, 3> Mean(const std::vector<std::uint8_t>& px, int width, int height, double fraction = 1.0) {
    std::array<double, 3> sum{};
    // The margin is cut off equally on both sides and rounded down: a width of 512 with a fraction
    // of 0.8 gives x0 = 51, so columns 51 to 460 are counted. The fraction must leave at least one
    // pixel, since the sums are divided by the count.
    const int x0 = static_cast<int>(width * (1 - fraction) / 2), y0 = static_cast<int>(height * (1 - fraction) / 2);
    int n = 0;
    for (int y = y0; y < height - y0; ++y) {
        for (int x = x0; x < width - x0; ++x) {
            const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
            for (std::size_t c = 0; c < 3; ++c) sum[c] += px[i + c];
            ++n;
        }
    }
    for (auto& s : sum) s /= n;
    return sum;
}

// The distance is the largest difference in a single channel, not a Euclidean one: (10, 20, 30)
// and (12, 15, 30) are 5 apart. The limits in the tests below are therefore colour levels out of
// 255.
double Distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    double d = 0;
    for (std::size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(a[c] - b[c]));
    return d;
}

}  // namespace

TEST(BuiltInAssetsTest, AppDataHoldsTheLobbyFacesPlaceholderLogosAndFonts) {
    content::FPRV2 lobby;
    lobby.slug = "lobby";
    for (const std::string& name : lobby.GetFileNames()) {
        SCOPED_TRACE(name);
        auto face = Decode(name);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->width(), face->height());
        EXPECT_GE(face->width(), 512);
    }
    auto placeholder = Decode("icon_construction_320x200");
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->width(), 320);
    EXPECT_EQ(placeholder->height(), 200);
    EXPECT_TRUE(Decode("logos/zirko.png"));

    std::string error;
    EXPECT_TRUE(render::TextRasterizer::Create({kAppData + "/fonts/DejaVuSans.ttf", kAppData + "/fonts/DejaVuSans-Bold.ttf"},
                                               error))
        << error;
}

TEST(BuiltInAssetsTest, EyesOfTheLobbyDifferALittle) {
    for (const char* face : {"f", "r"}) {
        auto left = Decode(std::string("lobby_l") + face);
        auto right = Decode(std::string("lobby_r") + face);
        ASSERT_TRUE(left && right);
        // Identical pixels would mean that both eyes got the same picture, while means far apart
        // would mean two unrelated ones. The pair has to pass both checks.
        EXPECT_NE(left->pixels(), right->pixels()) << "no disparity";
        EXPECT_LT(Distance(Mean(left->pixels(), left->width(), left->height()),
                           Mean(right->pixels(), right->width(), right->height())),
                  8.0)
            << "one picture seen by two eyes";
    }
}

TEST(BuiltInAssetsTest, BuiltInLobbyShowsInBothEyesThroughTheRig) {
    std::string error;
    auto renderer = render::GlRenderer::CreateHeadless({{96, 96}, {192, 108}, 16, 16}, error);
    if (!renderer) GTEST_SKIP() << "no headless GL here: " << error;

    // Placeholder skies, replaced by what the viewer's own lobby load puts on them.
    auto grey = [] {
        RigWorld::Materials out;
        for (int i = 0; i < 6; ++i) {
            // Each call makes new materials, so the two eyes share none and a texture set on one
            // sky can't show up on the other.
            auto m = std::make_shared<engine::Material>("Skybox/UndistortSkyMesh");
            m->SetMainTexture(engine::Texture::Solid(2, 2, 128, 128, 128));
            out.push_back(m);
        }
        return out;
    };
    testsupport::TempDir data;
    RigWorld world;
    world.Load(*renderer, grey(), grey());
    engine::Engine& e = *world.engine;
    // The name given here is also the name of the object that gets the receiver component below,
    // so the two strings have to change together.
    platform::FaceDecoderPool decoder(e.inbox(), "FprTexPtrReceiver");
    // The services hold a pointer to the decoder. Declared after it, they are destroyed before it.
    content::ScopedContentServices services(
        platform::Services{.faceDecoder = &decoder, .persistentDataPath = data.str(), .appDataPath = kAppData});
    content::TexUtils::Init();
    // Taking the address makes the program refer to the function, and volatile keeps the otherwise
    // unused store from being optimised away, so the definition is linked in.
    [[maybe_unused]] volatile auto receiver = &content::FprTexPtrReceiver::OnTexPtrReceived;
    e.CreateObject("FprTexPtrReceiver").AddComponent<content::FprTexPtrReceiver>();
    auto& cameraRig = world.rig.root->AddComponent<viewer::SDKWrapperRig>();
    cameraRig.wrapper = world.rig.wrapper;
    auto& vm = e.CreateObject("VREMaster").AddComponent<viewer::VREMaster>();
    vm.VR_CameraRig = viewer::Link<viewer::CameraRig>(cameraRig);
    engine::MeshRenderer* leftSky = e.Find("LSkyMesh")->GetComponent<engine::MeshRenderer>();
    engine::MeshRenderer* rightSky = e.Find("RSkyMesh")->GetComponent<engine::MeshRenderer>();
    vm.LSkyMesh = leftSky;
    vm.RSkyMesh = rightSky;
    world.Step();
    vm.UnloadFPRCubemap(false, true);
    // Decoding runs beside the engine, so each round gives the decoder up to 20 ms to finish and
    // then steps a frame to let the engine take up the results. The bound of 1000 rounds limits
    // the waiting on the decoder to about 20 s, and the assertion after the loop turns running out
    // into a failure.
    for (int i = 0; i < 1000 && !vm.HasLoaded(); ++i) {
        decoder.WaitUntilIdle(std::chrono::milliseconds(20));
        world.Step();
    }
    ASSERT_TRUE(vm.HasLoaded());
    // The views are compared only once the fade-in is over, because a fade still covering the eyes
    // would darken their means.
    world.StepFor(vm.fadeInTime + 0.1);

    // The faces as the files hold them, to compare the views with.
    content::FPRV2 lobby;
    lobby.slug = "lobby";
    const auto names = lobby.GetFileNames();
    std::array<engine::TexturePtr, 12> faces;
    // The names come as six faces for the left eye and then the same six for the right. Below, 4
    // and 10 are the two front faces and 1 is the left eye's right face.
    for (std::size_t i = 0; i < faces.size(); ++i) faces[i] = Decode(names[i]);
    for (auto* sky : {leftSky, rightSky}) {
        ASSERT_EQ(sky->sharedMaterials.size(), 6u);
        for (const auto& m : sky->sharedMaterials) {
            ASSERT_TRUE(m && m->mainTexture());
            // The grey placeholders are 2 pixels wide, so a material the lobby load missed fails
            // here.
            EXPECT_EQ(m->mainTexture()->width(), faces[0]->width());
        }
    }

    const auto eye = renderer->eyeSize();
    const auto leftView = renderer->ReadEyePixels(Eye::Left);
    const auto rightView = renderer->ReadEyePixels(Eye::Right);
    // The eyes see no more than 40 degrees to a side: all of it on the front face's middle.
    const auto& lf = *faces[4];
    const auto& rf = *faces[10];
    // A cube face reaches 45 degrees to a side, and tan 40 / tan 45 is about 0.84, so the middle
    // 0.8 of the face is close to what the eye sees.
    EXPECT_LT(Distance(Mean(leftView, eye.width, eye.height), Mean(lf.pixels(), lf.width(), lf.height(), 0.8)), 12.0);
    EXPECT_LT(Distance(Mean(rightView, eye.width, eye.height), Mean(rf.pixels(), rf.width(), rf.height(), 0.8)), 12.0);
    EXPECT_NE(leftView, rightView);
    // And a face of another colour to the right.
    const auto& lr = *faces[1];
    // Without a clear gap between the two faces, the check after the turn could pass with the rig
    // still looking at the front.
    EXPECT_GT(Distance(Mean(lr.pixels(), lr.width(), lr.height()), Mean(lf.pixels(), lf.width(), lf.height())), 20.0);
    world.rig.wrapper->prefabTransform()->SetRotation(engine::Quat::Euler(0.0f, 90.0f, 0.0f));
    // The eye pixels are those of the last frame drawn, so the turn shows only after another step.
    world.Step();
    EXPECT_LT(Distance(Mean(renderer->ReadEyePixels(Eye::Left), eye.width, eye.height),
                       Mean(lr.pixels(), lr.width(), lr.height(), 0.8)),
              12.0);
}
