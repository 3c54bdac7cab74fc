#pragma once
// An engine on a manual clock with the HTTP client, a temporary data folder,
// the keys and a log capture installed, for the developer components.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "platform/DeviceServices.h"
#include "platform/FakeDeviceBridge.h"
#include "platform/HttpClient.h"
#include "platform/KeyboardState.h"
#include "platform/Services.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

namespace devtoolstest {

class DevtoolsTest : public ::testing::Test {
protected:
    DevtoolsTest() { engine.AddFrameService(http); }
    ~DevtoolsTest() override { engine.RemoveFrameService(http); }

    void Frame(double dt = 0.02) {
        clock->Advance(dt);
        engine.Step();
    }
    void Frames(int n, double dt = 0.02) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    // Game time passes in frames of `dt` until `seconds` more have gone.
    void For(double seconds, double dt = 0.1) {
        const int n = static_cast<int>(seconds / dt + 0.5);
        Frames(n, dt);
    }
    // Small frames until `done` holds, waiting for socket activity in between
    // (bounded; never decides an outcome).
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 500) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            http.WaitForActivity(10);
            Frame(0.001);
        }
        return done();
    }
    // Presses a key before the next frame.
    void Press(platform::Key key) {
        keys.Press(key);
        Frame();
        keys.Release(key);
    }

    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const auto& e : log->Entries()) out.push_back(e.text);
        return out;
    }
    std::size_t CountOf(const std::string& line) const {
        std::size_t n = 0;
        for (const auto& l : Lines()) n += l == line ? 1 : 0;
        return n;
    }
    // Index of the first line equal to `line` at or after `from`, or -1.
    long IndexOf(const std::string& line, std::size_t from = 0) const {
        const auto lines = Lines();
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (lines[i] == line) return static_cast<long>(i);
        }
        return -1;
    }

    engine::ScopedLogCapture log;
    testsupport::TempDir data;
    // Outlives the client, which closes its kept-alive connections first.
    testsupport::LocalHttpServer server;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::Engine engine{*clock};
    platform::HttpClient http{clock};
    platform::FakeDeviceBridge device;
    platform::KeyboardState keys;
    platform::ScopedServices services{[this] {
        platform::Services s;
        s.http = &http;
        s.device = &device;
        s.persistentDataPath = data.str();
        return s;
    }()};
    platform::ScopedDeviceServices deviceServices{[this] {
        platform::DeviceServices d;
        d.keyboard = &keys;
        return d;
    }()};
};

}  // namespace devtoolstest
