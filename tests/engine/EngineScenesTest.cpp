// Scene loads and templates.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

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
    // Holds the last other Configured found. The lobby has exactly two, so each one finds its
    // counterpart.
    Configured* partner = nullptr;

protected:
    void Awake() override {
        Recorder::Awake();
        // The builder sets the field only after AddComponent has returned, so 7 can be read here
        // only if Awake waits for the end of the build.
        seenSetting = setting;
        for (Configured* c : engine().FindObjectsOfType<Configured>()) {
            if (c != this) partner = c;
        }
        sceneInAwake = engine().activeSceneName();
    }

public:
    // Starts at -1 to tell "Awake never ran" apart from "Awake read the default 0".
    int seenSetting = -1;
    std::string sceneInAwake;
};

class EngineScenesTest : public EngineTest {
protected:
    void SetUp() override {
        // Scenes are numbered in the order they are added: MainLobby is 0 and StandaloneViewer is
        // 1. The tests load them by either name or number.
        engine.AddScene("MainLobby", [this](Engine& e) {
            auto& a = e.CreateObject("lobbyA").AddComponent<Configured>(log, "la");
            a.setting = 7;
            e.CreateObject("lobbyB").AddComponent<Configured>(log, "lb");
        });
        engine.AddScene("StandaloneViewer", [this](Engine& e) {
            e.CreateObject("viewer").AddComponent<Recorder>(log, "v").recordUpdates = false;
        });
    }
    // Stops the update lines of the lobby's components. Every load builds new ones that record
    // again, so it has to be called after each load of the lobby.
    void Quiet() {
        for (Configured* c : engine.FindObjectsOfType<Configured>(true)) c->recordUpdates = false;
    }
};

TEST_F(EngineScenesTest, TheFirstSceneWakesAfterItsBuildAndGetsTheLoadedNoticeBeforeStart) {
    SceneObject& keeper = engine.CreateObject("keeper");
    engine.DontDestroyOnLoad(keeper);
    keeper.AddComponent<Recorder>(log, "k").recordUpdates = false;
    // No scene has been loaded yet.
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
    // Each component is enabled directly after its own Awake, before the next one wakes. The
    // loaded notice then goes to kept objects too, with k first, and Start follows in the same
    // frame because the load came at its beginning. A frame of 0.01 s has no fixed step.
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
    // Only the child is named, but its parent has to survive as well, or the child would be
    // destroyed with it.
    engine.DontDestroyOnLoad(keptChild);  // keeps its root
    auto& k = keptChild.AddComponent<Recorder>(log, "k");
    k.recordUpdates = false;
    Handle<SceneObject> oldA(engine.Find("lobbyA"));
    auto* la = oldA->GetComponent<Configured>();
    bool stillOldSceneAfterCall = false;
    // Asks from inside the frame. The old scene must stay whole until the frame's work is done,
    // since its own Update is still running.
    la->onUpdate = [&] {
        engine.LoadScene(1);
        stillOldSceneAfterCall = engine.activeSceneIndex() == 0 && engine.Find("lobbyB") != nullptr;
    };
    log.clear();
    Frame();
    EXPECT_TRUE(stillOldSceneAfterCall);
    // The old scene ends completely before the new one is built. v has no Start here because the
    // load came at the end of the frame; it starts in the next one.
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
        // The operation is taken by value, so the routine holds its own share of it while it
        // waits.
        Routine Await(std::shared_ptr<AsyncOperation> op) {
            co_await op;
            log->push_back("loaded " + engine().activeSceneName() + " @" + std::to_string(Time::frameCount()));
        }
    };
    SceneObject& keeper = engine.CreateObject("keeper");
    engine.DontDestroyOnLoad(keeper);
    // The waiter sits on a kept object; otherwise the load it waits for would destroy it together
    // with its routine.
    auto& w = keeper.AddComponent<Waiter>();
    w.log = &log;
    std::shared_ptr<AsyncOperation> first, second;
    auto& asker = keeper.AddComponent<Recorder>(log, "asker");
    asker.recordUpdates = false;
    asker.onUpdate = [&] {
        // One round of requests is enough. Without this check each later frame would ask for new
        // loads.
        if (first) return;
        first = engine.LoadSceneAsync(1);
        second = engine.LoadSceneAsync("MainLobby");
        w.StartCoroutine(w.Await(first));
        log.push_back("still in " + engine.activeSceneName());
    };
    log.clear();
    Frame();  // frame 2: asks, and the load happens at its end
    EXPECT_TRUE(first->isDone());
    // The first request is overtaken by the second, yet its operation is completed too, so nobody
    // waits on it for ever.
    EXPECT_TRUE(second->isDone());
    EXPECT_EQ(engine.activeSceneIndex(), 0);
    EXPECT_EQ(Only("still"), (Log{"still in MainLobby"}));
    EXPECT_EQ(Only("la.Awake"), (Log{"la.Awake"}));  // the lobby was built afresh
    Frame();
    // The routine resumes a frame after the load and finds the scene of the second request,
    // although it waited for the first.
    EXPECT_EQ(Only("loaded"), (Log{"loaded MainLobby @3"}));

    ScopedLogCapture capture;
    // An index out of range gives an operation that is already done, not null, so a caller may
    // wait on it without a check. The two warnings counted below come from this call and the next.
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
        // The hook is set after AddComponent, which works only because a template's components
        // stay asleep until the builder has returned.
        r.onAwake = [this, &r] {
            log.push_back("scale " + std::to_string(r.transform().parent()->localScale().z));
        };
    });
    engine.RegisterTemplate("Outer", [this](SceneObject& root) {
        auto& r = root.AddComponent<Recorder>(log, "outer");
        r.recordUpdates = false;
        r.onAwake = [this, &root] {
            // Instantiates from inside an Awake. The inner tree is built and woken completely
            // before this call returns, so its lines stand between outer.Awake and outer.OnEnable.
            SceneObject* inner = root.engine().Instantiate("Canvas_VRE_Button_v4_CB", &root);
            log.push_back(std::string("inner ") + (inner ? "made" : "missing"));
        };
    });
    SceneObject* made = engine.Instantiate("Outer");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "Outer");
    EXPECT_EQ(log, (Log{"outer.Awake", "btn.Awake", "scale 0.250000", "btn.OnEnable", "inner made", "outer.OnEnable"}));
    // The path goes through the object named after the inner template and then to its child.
    EXPECT_NE(made->FindChild("Canvas_VRE_Button_v4_CB/Button_Activate"), nullptr);

    ScopedLogCapture capture;
    EXPECT_EQ(engine.Instantiate("Missing"), nullptr);
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "Engine:Instantiate: no template named \"Missing\""));
}

TEST_F(EngineScenesTest, ADestroyCalledDuringAnEndOfFrameLoadTakesEffectThatFrame) {
    struct Case {
        const char* name;
        // Arranges for `destroy` to be called during the load of scene 2.
        std::function<void(std::function<void()> destroy)> arrange;
    };
    std::function<void()> inBuild;
    engine.AddScene("Third", [&](Engine& e) {
        e.CreateObject("third");
        // Empty except in the case that sets it, so the other cases load the same scene without a
        // destroy in its builder.
        if (inBuild) inBuild();
    });
    const std::vector<Case> cases = {
        {"an old scene's OnDestroy",
         [this](std::function<void()> destroy) {
             engine.Find("lobbyA")->GetComponent<Configured>()->onDestroy = destroy;
         }},
        {"the new scene's builder", [&](std::function<void()> destroy) { inBuild = destroy; }},
        {"a scene-loaded handler",
         [this](std::function<void()> destroy) {
             // k is the only recorder on the keeper at this point, as asker is added after the
             // arranging. The inner lambda copies destroy because the parameter is gone by the
             // time the handler runs.
             engine.Find("keeper")->GetComponent<Recorder>()->onSceneLoaded = [destroy](int) { destroy(); };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inBuild = nullptr;
        engine.LoadScene(0);
        Frame();
        Quiet();
        SceneObject& keeper = engine.CreateObject("keeper");
        engine.DontDestroyOnLoad(keeper);
        keeper.AddComponent<Recorder>(log, "k").recordUpdates = false;
        SceneObject& victim = engine.CreateObject("victim");
        // The victim is kept, so the load itself would spare it; only the arranged Destroy can end
        // it.
        engine.DontDestroyOnLoad(victim);
        victim.AddComponent<Recorder>(log, "victim").recordUpdates = false;
        Handle<SceneObject> victimHandle(victim);
        c.arrange([this, victimHandle] {
            if (victimHandle) engine.Destroy(*victimHandle);
        });
        auto& asker = keeper.AddComponent<Recorder>(log, "asker");
        asker.recordUpdates = false;
        // Asks during Update, which puts the load at the end of the frame, after most of its work.
        asker.onUpdate = [this] { engine.LoadScene(2); };
        Frame();
        EXPECT_EQ(engine.activeSceneName(), "Third");
        EXPECT_FALSE(victimHandle);
        EXPECT_EQ(Only("victim.OnDestroy").size(), 1u);
        // The asker requests scene 2 in every Update. If it lived on, it would replace the lobby
        // in the next round before that round could look for lobbyA.
        engine.Destroy(keeper);
        Frame();
        log.clear();
    }
}

TEST_F(EngineScenesTest, ALoadAskedForDuringALoadWaitsForTheNextFramesStart) {
    SceneObject& keeper = engine.CreateObject("keeper");
    engine.DontDestroyOnLoad(keeper);
    auto& k = keeper.AddComponent<Recorder>(log, "k");
    k.recordUpdates = false;
    // The lobby always hands over to the viewer.
    k.onSceneLoaded = [this](int index) {
        // Runs while the lobby's load is still in progress. If such a request were served at once,
        // two scenes that hand over to each other would keep the frame from ending.
        if (index == 0) engine.LoadScene("StandaloneViewer");
    };
    // Gets k's Start out of the way before the logs that are compared whole.
    Frame();

    // Asked for between frames: the lobby loads at the start, runs its frame, and is replaced at the next start.
    engine.LoadScene("MainLobby");
    log.clear();
    Frame();
    EXPECT_EQ(engine.activeSceneName(), "MainLobby");
    EXPECT_EQ(Only("la."), (Log{"la.Awake", "la.OnEnable", "la.SceneLoaded0", "la.Start", "la.FixedUpdate",
                                "la.Update", "la.LateUpdate"}));
    log.clear();
    Frame();
    EXPECT_EQ(engine.activeSceneName(), "StandaloneViewer");
    // v starts in this same frame because the load came at its beginning, unlike a load at the end
    // of a frame, which leaves Start to the next one.
    EXPECT_EQ(log, (Log{"la.OnDisable", "la.OnDestroy", "lb.OnDisable", "lb.OnDestroy", "v.Awake", "v.OnEnable",
                        "k.SceneLoaded1", "v.SceneLoaded1", "v.Start"}));

    // Asked for during the frame: the lobby loads at its end, and the viewer at the next start.
    k.onUpdate = [this] {
        if (engine.activeSceneIndex() == 1) engine.LoadScene(0);
    };
    log.clear();
    Frame();
    // The viewer comes back in the next frame, and the hook would then ask for the lobby once
    // more.
    k.onUpdate = nullptr;
    EXPECT_EQ(engine.activeSceneName(), "MainLobby");
    // The lobby loads at the end of the frame and is replaced at the start of the next, so la
    // wakes and gets the notice but never starts. Its remaining lines are OnDisable and OnDestroy.
    EXPECT_EQ(Only("la."), (Log{"la.Awake", "la.OnEnable", "la.SceneLoaded0"}));
    log.clear();
    Frame();
    EXPECT_EQ(engine.activeSceneName(), "StandaloneViewer");
    EXPECT_EQ(Only("la."), (Log{"la.OnDisable", "la.OnDestroy"}));
    EXPECT_EQ(Only("v.Start").size(), 1u);
}

}  // namespace
