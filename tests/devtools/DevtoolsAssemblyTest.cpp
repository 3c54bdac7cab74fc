/*
 * Checks how developer tools are configured by name, placed into a scene and taken down with it.
 * Settings are read through a lookup function, and the assembly then runs against the fixture's
 * local HTTP server and a fake room layer, so replies and recorded calls are under the test's
 * control. AssembleDevtools has to be called before the scene is loaded, because the tools appear
 * with the first scene. Results are read from the log, the server's request list and the objects
 * found by name.
 */
#include "devtools/DevtoolsAssembly.h"

#include <map>

#include "DevtoolsFixture.h"
#include "FakeSampleRooms.h"
#include "binding/NetworkReachability.h"
#include "devtools/NavPointEvaluator.h"
#include "devtools/TestHarnesses.h"
#include "devtools/TestNetworkManager.h"
#include "engine/MeshRenderer.h"

namespace {

TEST(DevtoolsSettingsTest, ComeFromTheLookupWithDefaults) {
    std::map<std::string, std::string> values = {{"devtools_ping_address", "127.0.0.1"},
                                                 {"devtools_ping_port", "8053"},
                                                 {"devtools_post_token", "tok"},
                                                 {"devtools_room_region", "eu"}};
    // A key that is not in the map yields an empty string, which is the lookup's way of saying
    // that a setting is absent.
    auto lookup = [&](const std::string& key) {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    };
    auto s = devtools::DevtoolsSettings::From(lookup);
    EXPECT_EQ(s.pingAddress, "127.0.0.1");
    EXPECT_EQ(s.pingPort, 8053);
    EXPECT_EQ(s.postToken, "tok");
    EXPECT_EQ(s.roomRegion, "eu");
    EXPECT_TRUE(s.probePage.empty()) << "no built-in targets";
    // Covers empty text, trailing letters and numbers outside 1 to 65535; each falls back to 53
    // instead of being cut short or wrapped, so "53x" is refused as a whole even though it starts
    // with a number.
    for (const char* bad : {"", "53x", "0", "70000", "-1"}) {
        values["devtools_ping_port"] = bad;
        values.erase("devtools_room_region");
        const auto d = devtools::DevtoolsSettings::From(lookup);
        EXPECT_EQ(d.pingPort, 53) << bad;
        EXPECT_EQ(d.roomRegion, "us");
    }
}

class DevtoolsAssemblyTest : public devtoolstest::DevtoolsTest {
protected:
    // Scenes are loaded by index in the order added here: 0 has the two sky renderers that some
    // tools need, 1 is empty. The reachability source is static, so the destructor has to take it
    // out again.
    DevtoolsAssemblyTest() {
        binding::NetworkReachability::SetSource([] { return binding::NetworkReachability::Kind::NotReachable; });
        engine.AddScene("Lobby", [](engine::Engine& e) {
            e.CreateObject("LSkyMesh").AddComponent<engine::MeshRenderer>();
            e.CreateObject("RSkyMesh").AddComponent<engine::MeshRenderer>();
        });
        engine.AddScene("Other", [](engine::Engine&) {});
    }
    ~DevtoolsAssemblyTest() override { binding::NetworkReachability::SetSource({}); }
    // A tool's object is named "Devtools." plus the tool's name; tools that attach to an existing
    // object are not counted.
    std::size_t ToolObjects() const {
        std::size_t n = 0;
        for (const std::string& name : devtools::DevtoolNames()) n += engine.Find("Devtools." + name) != nullptr;
        return n;
    }
};

TEST_F(DevtoolsAssemblyTest, NothingAskedNothingPlaced) {
    devtools::AssembleDevtools(engine, {});
    engine.LoadScene(0);
    Frames(2);
    EXPECT_EQ(engine.Find("Devtools"), nullptr);
}

TEST_F(DevtoolsAssemblyTest, EveryToolStartsInTheFirstSceneAndEndsWithIt) {
    devtools::DevtoolsAssemblyOptions options;
    for (const std::string& name : devtools::DevtoolNames()) {
        if (name != "download") options.names.push_back(name);  // it changes the scene itself
    }
    options.settings.probePage = server.url("/probe");
    options.settings.harnessUrl = server.url("/get");
    options.settings.postAddress = server.url("/");
    options.settings.postToken = "from-settings";
    options.settings.pingAddress = "127.0.0.1";
    options.settings.pingPort = server.port();
    auto rooms = std::make_shared<devtoolstest::FakeSampleRooms>();
    options.rooms = rooms;
    // The routes exist before the scene loads, so the first request of a tool already finds its
    // reply.
    server.Route("GET", "/probe", testsupport::LocalHttpServer::Reply{200, {}, "up"});
    server.Route("GET", "/get", testsupport::LocalHttpServer::Reply{200, {}, R"({"f_distance": 4, "f_scale": 2})"});
    server.Route("POST", "/postreq", testsupport::LocalHttpServer::Reply{200, {}, "ok"});
    devtools::AssembleDevtools(engine, options);
    engine.LoadScene(0);
    Frame();
    EXPECT_EQ(ToolObjects(), options.names.size() - 1) << "the mirror goes on the right sky";
    EXPECT_EQ(engine.Find("Devtools"), nullptr) << "the assembler goes once done";
    auto* nav = engine.FindObjectOfType<devtools::NavPointEvaluator>();
    ASSERT_TRUE(nav);
    EXPECT_TRUE(nav->LSkybox.get());
    EXPECT_EQ(nav->fprs.size(), 4u);
    EXPECT_EQ(rooms->calls.front(), "Connect us 1.0");

    // Game time runs first, 110 frames of 0.1 s, to bring the timers due. RunUntil then waits for
    // real sockets, which the manual clock cannot hurry. It also wants no active request left, so
    // that the request count taken later stands still.
    For(11.0, 0.1);
    ASSERT_TRUE(RunUntil([&] {
        return log->Contains("INTERNET CONNECTIBITY TEST A: True") && log->Contains("INTERNET CONNECTIBITY TEST B: ") &&
               server.requestCount("/get") >= 1 && server.requestCount("/postreq") == 1 && http.activeCount() == 0;
    }));
    EXPECT_TRUE(log->Contains("INTERNET CONNECTIBITY TEST C: False"));
    EXPECT_TRUE(log->Contains("INITIALIZING CRASHYANALYTICS"));
    EXPECT_TRUE(log->Contains("Bundle identifier : zirko-viewer"));
    // The token belongs in the request header, checked below, and must not show up in the log.
    EXPECT_FALSE(log->Contains("from-settings"));
    for (const auto& r : server.requests()) {
        if (r.path == "/postreq") {
            EXPECT_EQ(r.header("Authorization"), "Token from-settings");
        }
    }

    engine.LoadScene(1);
    Frame();
    EXPECT_EQ(ToolObjects(), 0u);
    EXPECT_TRUE(rooms->handlers.empty());
    // Taken after the scene change, and the log is cleared as well, so the checks below see only
    // what happens afterwards. The 12 s exceed the 11 s in which the tools became active before.
    const std::size_t requests = server.requestCount();
    log.sink().Clear();
    For(12.0, 0.1);
    EXPECT_EQ(server.requestCount(), requests) << "no probe or poll outlives its scene";
    EXPECT_EQ(log->Count(engine::LogLevel::Warning), 0u);
    EXPECT_FALSE(devtools::BuildDevtool(engine, "no-such-tool", options));
}

}  // namespace
