// The real start-up against the local content service, headless: an unbound
// device registers, its user opens the welcome panel from the look-down
// menu's Connect button, and the panel shows the pairing code the service
// gave, over the dimmed lobby, in the renderer's pictures and the screenshot.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "content-service/ContentService.h"
#include "content/Configuration.h"
#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/Text.h"
#include "platform/HttpClient.h"
#include "platform/ImageDecoder.h"
#include "platform/Services.h"
#include "RigFixture.h"
#include "support/TempDir.h"
#include "ui/PanelTemplates.h"
#include "ui/VR_Gui_WelcomePanel.h"
#include "viewer/VR_SceneMaster.h"

namespace {

using Pixels = std::vector<std::uint8_t>;

// Plays the user: once the lobby stands, it keeps a picture of the left eye
// and presses Connect; once the panel has shown a pairing code for a second
// it keeps another picture and ends the run. Each frame it lets the answers
// of the service arrive, as a real device would between frames.
class UserProbe : public engine::Component {
public:
    app::Application* application = nullptr;
    Pixels before, after;
    std::string shownCode;
    bool pressed = false;
    int framesShown = 0;

protected:
    void Update() override {
        if (platform::HttpClient* http = platform::Services::Current().http; http && http->activeCount() > 0) {
            http->WaitForActivity(20);
        }
        auto* sm = engine().FindObjectOfType<viewer::VR_SceneMaster>();
        if (!sm || !application) return;
        if (!pressed) {
            if (sm->SceneState() != viewer::VR_SceneMaster::VRSceneState::VR_LOBBY) return;
            // The picture of the frame before: the renderer has not drawn this one yet.
            if (engine().frameTime().frameCount < 20) return;
            before = application->presentation().renderer().ReadEyePixels(render::Eye::Left);
            engine::SceneObject* connect = engine().Find(ui::PanelTemplates::kMenu);
            connect = connect ? connect->FindChild(ui::PanelTemplates::kBtnConnect) : nullptr;
            if (auto* button = connect ? connect->GetComponent<engine::Button>() : nullptr) button->onClick.Invoke();
            pressed = true;
            return;
        }
        auto* welcome = engine().FindObjectOfType<ui::VR_Gui_WelcomePanel>();
        const std::string code = welcome && welcome->txtShortCode ? welcome->txtShortCode->text() : "";
        if (code.empty() || code == ui::VR_Gui_WelcomePanel::kOffline) return;
        shownCode = code;
        if (++framesShown == 60) {
            after = application->presentation().renderer().ReadEyePixels(render::Eye::Left);
            application->RequestQuit();
        }
    }
};

struct Rgb {
    int r, g, b;
};

Rgb At(const Pixels& p, int width, int x, int y) {
    const std::size_t i = 4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x));
    return {p[i], p[i + 1], p[i + 2]};
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The panel's own colour (a dark blue, nearly opaque) and the pairing code's yellow.
const Rgb kPanel{23, 33, 51};
const Rgb kCode{255, 209, 64};

int Count(const Pixels& p, int width, int height, Rgb colour, int tolerance, int x0 = 0, int y0 = 0, int x1 = -1,
          int y1 = -1) {
    if (x1 < 0) x1 = width;
    if (y1 < 0) y1 = height;
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) n += Near(At(p, width, x, y), colour, tolerance) ? 1 : 0;
    }
    return n;
}

double Brightness(const Pixels& p, int width, int x0, int y0, int x1, int y1) {
    double sum = 0.0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb c = At(p, width, x, y);
            sum += (c.r + c.g + c.b) / 3.0;
        }
    }
    return sum / ((x1 - x0) * (y1 - y0));
}

TEST(WelcomePanelScreenshotTest, AnUnboundDeviceShowsItsPairingCodeOnTheWelcomePanel) {
    apptest::ResetDeviceLayer();
    testsupport::TempDir dir;
    contentservice::Options serviceOptions;
    serviceOptions.dataDir = dir.path() / "service";
    serviceOptions.generate = true;
    serviceOptions.faceSize = 64;
    contentservice::ContentService service(serviceOptions);
    ASSERT_TRUE(service.Start()) << service.error();
    std::string error;
    ASSERT_TRUE(service.SetShowcase({}, error)) << error;

    app::AppOptions options;
    options.headless = true;
    options.dataDir = dir.file("data");
    options.fixedDt = 0.02;
    options.frames = 3000;  // a bound; the user ends the run
    options.contentHost = service.BaseUrl();
    options.timeHost = service.BaseUrl();
    options.ntpHost = "127.0.0.1:9";  // no network time: nothing answers there
    options.screenshot = dir.file("welcome.png");
    const app::Application::FrameSizes sizes{{512, 256}, {256, 256}};
    {
        auto application = app::Application::Create(options, sizes, error);
        ASSERT_TRUE(application) << error;
        application->DrawEveryFrame(true);  // the probe reads the eye views
        engine::SceneObject& probeObject = application->engine().CreateObject("UserProbe");
        application->engine().DontDestroyOnLoad(probeObject);
        auto& probe = probeObject.AddComponent<UserProbe>();
        probe.application = application.get();
        EXPECT_EQ(application->Run(), 0);

        // The code the service handed to this device reached the panel's text as sent.
        const contentservice::Json devices = service.Devices();
        ASSERT_EQ(devices.size(), 1u);
        ASSERT_TRUE(devices[0]["short_code"].is_string());
        const std::string code = devices[0]["short_code"];
        EXPECT_FALSE(code.empty());
        EXPECT_EQ(probe.shownCode, code);
        ASSERT_TRUE(probe.pressed);
        ASSERT_EQ(probe.framesShown, 60) << "the run ended before the panel showed a code";

        // In the left eye: before, the lobby's sky; after, the panel below the
        // line of sight, the code's yellow on it, and the sky around dimmed.
        const int w = 256, h = 256;
        ASSERT_EQ(probe.before.size(), static_cast<std::size_t>(4 * w * h));
        ASSERT_EQ(probe.after.size(), probe.before.size());
        EXPECT_LT(Count(probe.before, w, h, kPanel, 6), w * h / 100) << "no panel before Connect";
        const int panelPixels = Count(probe.after, w, h, kPanel, 6, 0, h / 2, w, h);
        EXPECT_GT(panelPixels, w * h / 40) << "the panel stands in the lower half";
        EXPECT_LT(Count(probe.after, w, h, kPanel, 6, 0, 0, w, h / 4), w * h / 200) << "nothing of it in the upper quarter";
        EXPECT_GT(Count(probe.after, w, h, kCode, 40, 0, h / 2, w, h), 20) << "the code is drawn on it";
        const double skyBefore = Brightness(probe.before, w, 0, 0, w, h / 5);
        const double skyAfter = Brightness(probe.after, w, 0, 0, w, h / 5);
        EXPECT_GT(skyBefore, 20.0) << "the lobby shows its panorama";
        EXPECT_LT(skyAfter, 0.8 * skyBefore) << "the backdrop dims the sky";
    }

    // The screenshot of the last frame shows the panel too, in both eyes' halves.
    auto shot = platform::ImageDecoder::DecodeFile(dir.file("welcome.png"), error);
    ASSERT_TRUE(shot) << error;
    ASSERT_EQ(shot->width(), 512);
    ASSERT_EQ(shot->height(), 256);
    const Pixels& pixels = shot->pixels();
    EXPECT_GT(Count(pixels, 512, 256, kPanel, 8, 0, 0, 256, 256), 256 * 256 / 60);
    EXPECT_GT(Count(pixels, 512, 256, kPanel, 8, 256, 0, 512, 256), 256 * 256 / 60);
    service.Stop();
    content::Configuration::ResetSettings();
    apptest::ResetDeviceLayer();
}

}  // namespace
