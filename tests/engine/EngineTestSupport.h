#pragma once
// Shared pieces of the engine tests: an engine on a manual clock, and a
// component that records its hooks and can be given behaviour per hook.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Engine.h"

namespace enginetest {

using Log = std::vector<std::string>;

class Recorder : public engine::Component {
public:
    explicit Recorder(Log& log, std::string label = "r") : log_(log), label_(std::move(label)) {}

    std::function<void()> onAwake, onEnable, onStart, onUpdate, onLateUpdate, onFixedUpdate, onDisable, onDestroy;
    std::function<void(int)> onSceneLoaded;
    bool recordUpdates = true;

    const std::string& label() const { return label_; }

protected:
    void Awake() override { Hook("Awake", onAwake); }
    void OnEnable() override { Hook("OnEnable", onEnable); }
    void Start() override { Hook("Start", onStart); }
    void Update() override { Hook("Update", onUpdate, recordUpdates); }
    void LateUpdate() override { Hook("LateUpdate", onLateUpdate, recordUpdates); }
    void FixedUpdate() override { Hook("FixedUpdate", onFixedUpdate, recordUpdates); }
    void OnDisable() override { Hook("OnDisable", onDisable); }
    void OnDestroy() override { Hook("OnDestroy", onDestroy); }
    void OnApplicationPause(bool paused) override { log_.push_back(label_ + ".Pause" + (paused ? "1" : "0")); }
    void OnApplicationQuit() override { log_.push_back(label_ + ".Quit"); }
    void OnSceneLoaded(int index) override {
        log_.push_back(label_ + ".SceneLoaded" + std::to_string(index));
        if (onSceneLoaded) onSceneLoaded(index);
    }

private:
    void Hook(const char* name, const std::function<void()>& f, bool record = true) {
        if (record) log_.push_back(label_ + "." + name);
        if (f) f();
    }
    Log& log_;
    std::string label_;
};

// Members in this order: the log outlives the engine.
class EngineTest : public ::testing::Test {
protected:
    Log log;
    engine::ManualClock clock;
    engine::Engine engine{clock};

    void Frame(double dt = 0.02) {
        clock.Advance(dt);
        engine.Step();
    }
    void Frames(int n, double dt = 0.02) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    // Entries of the log that start with the prefix, in order.
    Log Only(const std::string& prefix) const {
        Log out;
        for (const auto& e : log) {
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        }
        return out;
    }
};

}  // namespace enginetest
