#pragma once
// Developer components that exercise one outside connection or report the
// device: watermark tuning from a harness service, a version post, a test
// plug-in start, a marker line and a device report. Addresses, the token and
// the plug-in class are settings.
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace viewer {
class VR_Gui_Watermark;
}

namespace devtools {

// Polls the harness service 10 s after start and then every 5 s (and on K)
// and writes its two numbers to the scene's watermark component.
class UI_TestHarness_WM : public engine::Component {
public:
    std::string TypeName() const override { return "UI_TestHarness_WM"; }

    engine::Handle<viewer::VR_Gui_Watermark> gui_watermark;
    std::string url;
    double firstDelaySeconds = 10.0;
    double periodSeconds = 5.0;

    void StartUpdateHarness();
    engine::Routine UpdateHarness();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
};

// Posts "{app: "<version>.<bundle code>"}" once, with the service token.
class testpostdatasc : public engine::Component {
public:
    std::string TypeName() const override { return "testpostdatasc"; }

    std::string address;
    std::string auth_token;
    std::string longCode;

    // The body exactly as sent; the bundle code of the scene's About panel, else 0.
    std::string VersionPostBody() const;
    engine::Routine UpdateAppVersionInfo();

protected:
    void Start() override;
};

// Starts a test plug-in of the device side and takes a token from it, which
// it never writes out.
class ang : public engine::Component {
public:
    std::string TypeName() const override { return "ang"; }
    static constexpr const char* kRedacted = "[redacted]";

    std::string pluginClass;

    void Setup();
    void Setup2() { Setup(); }
    void OnAccessToken(std::string acessToken);

protected:
    void Start() override;
};

// Writes a marker line 10 s after start.
class crashtest : public engine::Component {
public:
    std::string TypeName() const override { return "crashtest"; }
    engine::Routine DelayedInitCrashy();

protected:
    void Start() override;
};

// Logs the device's facts once, in three groups.
class DeviceReport : public engine::Component {
public:
    std::string TypeName() const override { return "DeviceReport"; }
    static constexpr const char* kSeparator = "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~";

protected:
    void Start() override;
};

}  // namespace devtools
