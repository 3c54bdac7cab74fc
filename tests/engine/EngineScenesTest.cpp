// Scene loads and templates.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/Debug.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::Log;
using enginetest::Recorder;

namespace {

// Reads a field its builder sets, and looks for a partner made later in the build.
class Configured : public Recorder {
public:
    using Recorder::Recorder;
    int setting = 0;
    Configured* partner = nullptr;

protected:
    void Awake() override {
        Recorder::Awake();
        seenSetting = setting;
        for (Configured* c : engine().FindObjectsOfType<Configured>()) {
            if (c != this) partner = c;
        }
        sceneInAwake = engine().activeSceneName();
    }

public:
    int seenSetting = -1;
    std::string sceneInAwake;
};

class EngineScenesTest : public EngineTest {
protected:
    void SetUp() override {
        engine.AddScene("MainLobby", [this](Engine& e) {
            auto& a = e.CreateObject("lobbyA").AddComponent<Configured>(log, "la");
            a.setting = 7;
            e.CreateObject("lobbyB").AddComponent<Configured>(log, "lb");
        });
        engine.AddScene("StandaloneViewer", [this](Engine& e) {
            e.CreateObject("viewer").AddComponent<Recorder>(log, "v").recordUpdates = false;
        });
    }
    void Quiet() {
        for (Configured* c : engine.FindObjectsOfType<Configured>(true)) c->recordUpdates = false;
    }
};

TEST_F(EngineScenesTest, TheFirstSceneWakesAfterItsBuildAndGetsTheLoadedNoticeBeforeStart) {
    SceneObject& keeper = engine.CreateObject("keeper");
    engine.DontDestroyOnLoad(keeper);
    keeper.AddComponent<Recorder>(log, "k").recordUpdates = false;
    EXPECT_EQ(engine.activeSceneIndex(), -1);
    engine.LoadScene("MainLobby");
    EXPECT_TRUE(engine.FindObjectsOfType<Configured>().empty());  // deferred
    log.clear();
    clock.Advance(0.01);
    engine.Step();
    auto* a = engine.Find("lobbyA")->GetComponent<Configured>();
    auto* b = engine.Find("lobbyB")->GetComponent<Configured>();
    EXPECT_EQ(a->seenSetting, 7);
    EXPECT_EQ(a->partner, b);  // b existed, not yet awake, when a woke
    EXPECT_EQ(a->sceneInAwake, "MainLobby");
    EXPECT_EQ(log, (Log{"la.Awake", "la.OnEnable", "lb.Awake", "lb.OnEnable", "k.SceneLoaded0", "la.SceneLoaded0",
                        "lb.SceneLoaded0", "k.Start", "la.Start", "lb.Start", "la.Update", "lb.Update", "la.LateUpdate",
                        "lb.LateUpdate"}));
    EXPECT_EQ(engine.activeSceneIndex(), 0);
}

TEST_F(EngineScenesTest, LoadingASceneReplacesAllButKeptObjects) {
    engine.LoadScene(0);
    Frame();
    Quiet();
    SceneObject& keeper = engine.CreateObject("keeper");
    SceneObject& keptChild = engine.CreateObject("keptChild", &keeper);
    engine.DontDestroyOnLoad(keptChild);  // keeps its root
    auto& k = keptChild.AddComponent<Recorder>(log, "k");
    k.recordUpdates = false;
    Handle<SceneObject> oldA(engine.Find("lobbyA"));
    auto* la = oldA->GetComponent<Configured>();
    bool stillOldSceneAfterCall = false;
    la->onUpdate = [&] {
        engine.LoadScene(1);
        stillOldSceneAfterCall = engine.activeSceneIndex() == 0 && engine.Find("lobbyB") != nullptr;
    };
    log.clear();
    Frame();
    EXPECT_TRUE(stillOldSceneAfterCall);
    EXPECT_EQ(log, (Log{"k.Start", "la.OnDisable", "la.OnDestroy", "lb.OnDisable", "lb.OnDestroy", "v.Awake",
                        "v.OnEnable", "k.SceneLoaded1", "v.SceneLoaded1"}));
    EXPECT_FALSE(oldA);
    EXPECT_EQ(engine.FindObjectOfType<Configured>(), nullptr);
    EXPECT_TRUE(keptChild.kept());
    EXPECT_EQ(engine.activeSceneName(), "StandaloneViewer");
    log.clear();
    Frame();
    EXPECT_EQ(log, (Log{"v.Start"}));
}

TEST_F(EngineScenesTest, AsyncLoadsCompleteOnALaterFrameAndTheLastRequestWins) {
    engine.LoadScene(0);
    Frame();
    Quiet();
    struct Waiter : Component {
        Log* log = nullptr;
        Routine Await(std::shared_ptr<AsyncOperation> op) {
            co_await op;
            log->push_back("loaded " + engine().activeSceneName() + " @" + std::to_string(Time::frameCount()));
        }
    };
    SceneObject& keeper = engine.CreateObject("keeper");
    engine.DontDestroyOnLoad(keeper);
    auto& w = keeper.AddComponent<Waiter>();
    w.log = &log;
    std::shared_ptr<AsyncOperation> first, second;
    auto& asker = keeper.AddComponent<Recorder>(log, "asker");
    asker.recordUpdates = false;
    asker.onUpdate = [&] {
        if (first) return;
        first = engine.LoadSceneAsync(1);
        second = engine.LoadSceneAsync("MainLobby");
        w.StartCoroutine(w.Await(first));
        log.push_back("still in " + engine.activeSceneName());
    };
    log.clear();
    Frame();  // frame 2: asks, and the load happens at its end
    EXPECT_TRUE(first->isDone());
    EXPECT_TRUE(second->isDone());
    EXPECT_EQ(engine.activeSceneIndex(), 0);
    EXPECT_EQ(Only("still"), (Log{"still in MainLobby"}));
    EXPECT_EQ(Only("la.Awake"), (Log{"la.Awake"}));  // the lobby was built afresh
    Frame();
    EXPECT_EQ(Only("loaded"), (Log{"loaded MainLobby @3"}));

    ScopedLogCapture capture;
    EXPECT_TRUE(engine.LoadSceneAsync(7)->isDone());
    engine.LoadScene("Nowhere");
    EXPECT_EQ(capture->Count(LogLevel::Warning), 2u);
}

TEST_F(EngineScenesTest, TemplatesBuildTheirTreeBeforeAnyPartWakes) {
    engine.RegisterTemplate("Canvas_VRE_Button_v4_CB", [this](SceneObject& root) {
        root.transform().SetLocalScale({0.05f, 0.05f, 0.25f});
        SceneObject& child = root.engine().CreateObject("Button_Activate", &root);
        auto& r = child.AddComponent<Recorder>(log, "btn");
        r.recordUpdates = false;
        r.onAwake = [this, &r] {
            log.push_back("scale " + std::to_string(r.transform().parent()->localScale().z));
        };
    });
    engine.RegisterTemplate("Outer", [this](SceneObject& root) {
        auto& r = root.AddComponent<Recorder>(log, "outer");
        r.recordUpdates = false;
        r.onAwake = [this, &root] {
            SceneObject* inner = root.engine().Instantiate("Canvas_VRE_Button_v4_CB", &root);
            log.push_back(std::string("inner ") + (inner ? "made" : "missing"));
        };
    });
    SceneObject* made = engine.Instantiate("Outer");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "Outer");
    EXPECT_EQ(log, (Log{"outer.Awake", "btn.Awake", "scale 0.250000", "btn.OnEnable", "inner made", "outer.OnEnable"}));
    EXPECT_NE(made->FindChild("Canvas_VRE_Button_v4_CB/Button_Activate"), nullptr);

    ScopedLogCapture capture;
    EXPECT_EQ(engine.Instantiate("Missing"), nullptr);
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "Engine:Instantiate: no template named \"Missing\""));
}

}  // namespace
