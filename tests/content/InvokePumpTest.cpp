/*
 * Tests the pump that carries actions from other threads to the main one. A poster adds actions to
 * the queue, and the next engine frame runs the waiting batch in order. The pump sits on an object
 * of the loaded scene and goes away with it, together with its queue, while a poster may outlive
 * it and then refuses new actions. Instance returns the current pump or makes one.
 */
#include "content/InvokePump.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "platform/WorkerThread.h"
#include "RuntimeFixture.h"

using content::InvokePump;

namespace {

class InvokePumpTest : public contenttest::RuntimeTest {
protected:
    // The scenes are loaded by index in the order added, so a test can unload the Lobby with
    // LoadScene(1). The frame lets the first load finish before a test body starts.
    InvokePumpTest() {
        engine.AddScene("Lobby", [](engine::Engine& e) { e.CreateObject("LobbyRoot"); });
        engine.AddScene("Standalone", [](engine::Engine& e) { e.CreateObject("StandaloneRoot"); });
        engine.LoadScene(0);
        Frame();
    }
    std::vector<std::string> ran;  // touched by the main thread only (actions run there)
};

TEST_F(InvokePumpTest, WorkersActionsRunInLockOrderInTheNextFrame) {
    InvokePump& pump = InvokePump::Instance();
    ASSERT_NE(engine.Find("InvokePump"), nullptr);
    EXPECT_EQ(&InvokePump::Instance(), &pump);
    const InvokePump::Poster poster = pump.poster();

    // Each worker posts while holding `order`, so the tickets give the order in which
    // the pump's lock was taken; the batch must run in exactly that order.
    std::mutex order;
    int nextTicket = 0;
    std::vector<int> tickets;
    auto work = [&](std::string who) {
        for (int i = 0; i < 200; ++i) {
            std::lock_guard guard(order);
            const int ticket = nextTicket++;
            // The action runs after this loop pass is over, so ticket and who are copied. The
            // vectors are captured by reference because they outlive the queue's run; ran is a
            // member and needs the named form.
            poster.Invoke([&tickets, &ran = ran, ticket, who] {
                tickets.push_back(ticket);
                ran.push_back(who);
            });
        }
    };
    {
        platform::WorkerThread a("pump-test-a", [&] { work("a"); });
        platform::WorkerThread b("pump-test-b", [&] { work("b"); });
    }  // joined
    EXPECT_TRUE(tickets.empty());  // nothing runs on the workers
    Frame();
    ASSERT_EQ(tickets.size(), 400u);
    for (int i = 0; i < 400; ++i) EXPECT_EQ(tickets[static_cast<std::size_t>(i)], i);
    Frame();
    EXPECT_EQ(tickets.size(), 400u);  // a frame with nothing queued runs nothing
}

TEST_F(InvokePumpTest, AnActionsOwnInvokeRunsNextFrameAndAThrowLosesNothingElse) {
    InvokePump& pump = InvokePump::Instance();
    engine::ScopedLogCapture log;
    pump.Invoke([&] {
        ran.push_back("first");
        pump.Invoke([&] { ran.push_back("queued by first"); });
    });
    pump.Invoke([] { throw std::runtime_error("parse failed"); });
    pump.Invoke([&] { ran.push_back("after the throw"); });
    Frame();
    // The batch is fixed before it runs, so the action queued by "first" waits for the next frame.
    // The throw is caught for its action alone, and the one behind it still runs.
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "after the throw"}));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "InvokePump:Update: parse failed"));
    Frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "after the throw", "queued by first"}));
}

TEST_F(InvokePumpTest, AfterTheSceneUnloadsPostingDropsAndANewPumpWorksAtOnce) {
    const InvokePump::Poster oldPoster = InvokePump::Instance().poster();
    EXPECT_TRUE(InvokePump::CurrentPoster().alive());
    oldPoster.Invoke([&] { ran.push_back("queued before the load"); });
    engine.LoadScene(1);
    Frame();
    EXPECT_EQ(engine.Find("InvokePump"), nullptr);  // not kept
    EXPECT_TRUE(ran.empty());                       // dropped with its pump
    EXPECT_FALSE(InvokePump::CurrentPoster().alive());

    // A worker that still holds the old poster: nothing runs, nothing breaks.
    bool accepted = true;
    {
        platform::WorkerThread late("pump-test-late",
                                    [&] { accepted = oldPoster.Invoke([&] { ran.push_back("x"); }); });
    }
    EXPECT_FALSE(accepted);
    // With no pump alive, CurrentPoster still gives a poster that can be called; it returns false
    // and does not create a pump.
    EXPECT_FALSE(InvokePump::CurrentPoster().Invoke([&] { ran.push_back("y"); }));

    // Instance makes the new pump at once, with no frame in between. The current poster and the
    // pump's own Invoke feed one queue, so the two actions run in posting order.
    InvokePump& fresh = InvokePump::Instance();
    InvokePump::CurrentPoster().Invoke([&] { ran.push_back("fresh"); });
    fresh.Invoke([&] { ran.push_back("fresh again"); });
    Frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"fresh", "fresh again"}));
}

TEST_F(InvokePumpTest, APumpPlacedInASceneBecomesTheCurrentOne) {
    // The object has another name on purpose: Instance must find the component itself and not
    // create an "InvokePump" object beside it.
    InvokePump& placed = engine.CreateObject("Dispatcher").AddComponent<InvokePump>();
    EXPECT_EQ(&InvokePump::Instance(), &placed);
    EXPECT_EQ(engine.Find("InvokePump"), nullptr);
}

}  // namespace
