/*
 * Runs the catalogue's showcase retrieval against a loopback HTTP server. The catalogue asks for
 * the list, then for the details of its renders one after another, and refills the list object in
 * use, saves the binding record and starts the downloads. An empty list is saved too and asked for
 * again after four seconds, while an unusable answer leaves the list as it was. The list in use is
 * shared by the catalogue and the binding record; if it is exchanged during a retrieval, the
 * result is dropped. The isRetrievingShowcase flag admits one retrieval at a time, and the tests
 * wait for it to fall.
 */
#include <gtest/gtest.h>

#include "binding/IBindingServiceClient.h"
#include "content/Configuration.h"
#include "platform/HttpClient.h"
#include "platform/Services.h"
#include "support/LocalHttpServer.h"
#include "viewer/VREMaster.h"
#include "viewer/ViewerFixture.h"

namespace viewertest {
namespace {

using Reply = testsupport::LocalHttpServer::Reply;
using Json = platform::Json;

// A binding client that holds a record and counts the saves.
class RecordingBindingClient : public engine::Component, public binding::IBindingServiceClient {
public:
    // Handed out by shared pointer, so a test sees what the catalogue changes in it without any
    // setter being called.
    std::shared_ptr<binding::BindingDeviceIdentifier> record = std::make_shared<binding::BindingDeviceIdentifier>();
    int saves = 0;

    // The operations the tests do not look at are empty, so a change to the record comes from the
    // catalogue or from the test itself.
    void CopyFromDeviceIdentifier(std::shared_ptr<binding::BindingDeviceIdentifier>) override {}
    std::shared_ptr<binding::BindingDeviceIdentifier> deviceIdentifier() const override { return record; }
    void SetDeviceIdentifier(std::shared_ptr<binding::BindingDeviceIdentifier> bdi) override { record = bdi; }
    void DropBackupDeviceIdentifier() override {}
    void DropDeviceIdentifier() override {}
    // The co_return makes this a coroutine that ends without doing any work, so a caller has a
    // valid routine to wait on.
    engine::Routine GenerateDeviceIdentifier() override { co_return; }
    void GenerateDummyDeviceIdentifier() override {}
    engine::Routine GetAllVREs() override { co_return; }
    void LoadLocalDeviceIdentifier() override {}
    void Refresh() override {}
    void SaveDeviceIdentifier() override { ++saves; }
    void SetSaveStateName(const std::string&) override {}
    void StartCheckIsBound(bool) override {}
    void StartIsBoundLoop() override {}
    binding::VRBH_State state() const override { return binding::VRBH_State::UNBOUND; }
    void StopAll() override {}
    void UnbindDevice() override {}
    engine::Routine Unbind() override { co_return; }
    void StartCheckIsCollab() override {}
};

// Builds one eye's set of six faces, each with its own address. For slug "r1" and eye "l" the
// right face ends in "r1/l-right.jpg", so a test can tell from the address which render and eye it
// belongs to.
Json FaceObject(const std::string& slug, const std::string& eye) {
    Json faces = Json::object();
    for (const char* face : {"right", "left", "top", "bottom", "front", "back"}) {
        faces[face] = {{"signed_url", "http://cdn/" + slug + "/" + eye + "-" + face + ".jpg"}};
    }
    return faces;
}

// Wraps one published experience in a "vre" member, the form a list element must have to be taken.
// Its renders go in a single group in the order given and carry no faces, which are left to the
// details requests.
Json ShowcaseVre(const std::string& slug, std::vector<std::string> renders) {
    Json fprs = Json::array();
    for (const auto& r : renders) fprs.push_back({{"slug", r}, {"name", r}});
    return {{"vre", {{"slug", slug}, {"name", slug}, {"status", "published"},
                     {"groups", Json::array({{{"slug", slug + "-g"}, {"fprs", fprs}}})}}}};
}

class ShowcaseTest : public ViewerTest {
protected:
    // Services() stores the address of the http member, so http must be declared, and thus
    // constructed, before services_. Registering http with the engine lets Frame() drive its
    // transfers.
    ShowcaseTest() : services_(Services()) {
        engine.AddFrameService(http);
        content::Configuration::SetContentHost(server.url());
    }
    ~ShowcaseTest() override {
        // Runs while http still exists, since members are destroyed after this body. The engine
        // would otherwise keep a reference to a dead client.
        engine.RemoveFrameService(http);
        // The content host is set through static functions and outlives the test, so it has to be
        // put back for the tests that follow.
        content::Configuration::ResetSettings();
    }
    platform::Services Services() {
        // Copies the services already installed and replaces only the HTTP client, so the rest of
        // the fixture's services stay in use.
        platform::Services s = platform::Services::Current();
        s.http = &http;
        return s;
    }
    viewer::VREMaster& Start(viewer::VreListPtr list) {
        client = &engine.CreateObject("Binding").AddComponent<RecordingBindingClient>();
        // The space and the slash are there to show that the code is escaped when it goes into the
        // query.
        client->record->longCode = "dev ice/1";
        // The record and the catalogue begin with the same list object, the state in which a
        // retrieval may write its result.
        client->record->vres = list;
        return MakeCatalogue(list);
    }
    // Frames until the predicate holds, waiting for the loopback sockets in between.
    bool PumpUntil(const std::function<bool()>& done, int maxFrames = 400, double dt = 0.02) {
        // Engine time moves on by dt per frame, so the defaults cover up to 400 x 0.02 = 8 s of
        // it. The predicate is tested before each frame and once more after the last, so a
        // condition met by the final frame still counts.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            http.WaitForActivity(20);
            Frame(dt);
        }
        return done();
    }
    void RouteList(Reply reply) { server.Route("GET", "/api/v3/devices/showcase-vres/", std::move(reply)); }
    void RouteDetails(const std::string& slug, Reply reply) {
        server.Route("GET", "/api/fprs/" + slug + "/", std::move(reply));
    }
    static Reply JsonReply(const Json& body, int status = 200) {
        Reply r;
        r.status = status;
        r.body = body.dump();
        r.contentType = "application/json";
        return r;
    }
    std::size_t ListRequests() const { return server.requestCount("/api/v3/devices/showcase-vres/"); }

    testsupport::LocalHttpServer server;
    platform::HttpClient http;
    platform::ScopedServices services_;
    RecordingBindingClient* client = nullptr;
};

TEST_F(ShowcaseTest, TheListAndItsRenderDetailsReplaceTheListInUseWhichIsSavedAndDownloaded) {
    // The first element has no "vre" member and must be passed over without spoiling the one after
    // it.
    Json list = Json::array({Json{{"other", 1}}, ShowcaseVre("show", {"r1", "r2"})});
    RouteList(JsonReply(list));
    // Answers with 201, which is accepted for details, unlike for the list itself.
    Reply r1Details = JsonReply({{"ziview", {{"left_eye", FaceObject("r1", "l")}, {"right_eye", FaceObject("r1", "r")}}},
                                 {"unity_bundle", "http://cdn/r1/clip.vab"}},
                                201);
    r1Details.stallAfterBytes = 5;  // held until released below
    RouteDetails("r1", r1Details);
    RouteDetails("r2", Reply{.status = 500, .body = "down"});
    auto inUse = List({});
    viewer::VREMaster& vm = Start(inUse);
    vm.RetrieveShowcaseVREs();
    ASSERT_TRUE(PumpUntil([&] { return server.requestCount("/api/fprs/r1/") == 1; }));
    // While the first render's details are still coming, the second is not asked for.
    for (int i = 0; i < 20; ++i) {
        // These extra frames give a second request every chance to appear; checking at once would
        // pass even if the requests ran side by side.
        http.WaitForActivity(10);
        Frame();
    }
    EXPECT_EQ(server.requestCount("/api/fprs/r2/"), 0u);
    EXPECT_TRUE(vm.isRetrievingShowcase);
    server.ReleaseStalls();
    ASSERT_TRUE(PumpUntil([&] { return !vm.isRetrievingShowcase; }));

    EXPECT_EQ(vm.vres, inUse);  // the same list object, refilled
    EXPECT_EQ(client->record->vres, inUse);
    EXPECT_EQ(client->saves, 1);
    ASSERT_EQ(inUse->size(), 1u);  // the element without "vre" adds nothing
    const auto& vre = inUse->front();
    EXPECT_TRUE(vre->isShowcase);
    const auto& r1 = (*(*vre->sgs)[0]->fprs)[0];
    const auto& r2 = (*(*vre->sgs)[0]->fprs)[1];
    for (int face = 0; face < 12; ++face) {
        // Faces 0 to 5 belong to the left eye and 6 to 11 to the right. Searching backwards from
        // position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(r1->FaceUrl(face).rfind(face < 6 ? "http://cdn/r1/l-" : "http://cdn/r1/r-", 0), 0u) << face;
    }
    EXPECT_EQ(r1->ab_url, "http://cdn/r1/clip.vab");
    EXPECT_TRUE(r2->ll_signed_url.empty());  // the failed details leave the list's data

    // The list, then each render's details in the list's order.
    const auto requests = server.requests();
    // Exactly three requests also means that the failed details of the second render were not
    // asked for again.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/api/v3/devices/showcase-vres/");
    // The space becomes %20 and the slash %2F, so the code "dev ice/1" stays one query value.
    EXPECT_EQ(requests[0].query, "device_code=dev%20ice%2F1");
    EXPECT_EQ(requests[1].path, "/api/fprs/r1/");
    EXPECT_EQ(requests[1].query, "mode=ziview");
    EXPECT_EQ(requests[2].path, "/api/fprs/r2/");
    EXPECT_EQ(requests[2].query, "mode=ziview");
    // The download order started on the new list.
    EXPECT_EQ(queue->Names(), (std::vector<std::string>{"r1.thumb"}));
}

TEST_F(ShowcaseTest, AnEmptyShowcaseClearsSavesAndTriesAgainAfterFourSeconds) {
    RouteList(JsonReply(Json::array()));
    auto inUse = List({GridExperience("old", 1, 1)});
    viewer::VREMaster& vm = Start(inUse);
    // In frames of 1/64 s, four seconds is a frame boundary.
    constexpr double kDt = 1.0 / 64.0;
    vm.RetrieveShowcaseVREs();
    // The step of 1/64 s is passed here as well. It is exact in binary, so adding it up gives
    // exactly four seconds, which a step of 0.02 would not guarantee.
    ASSERT_TRUE(PumpUntil([&] { return ListRequests() == 1 && inUse->empty(); }, 400, kDt));
    // The wait starts in the frame the empty list was taken; the next list
    // request goes out in the frame that reaches four seconds after it.
    EXPECT_EQ(client->saves, 1);
    EXPECT_TRUE(vm.isRetrievingShowcase);  // waiting
    int frames = 0;
    // Counts plain frames without waiting on sockets. The client becomes active in the very frame
    // that sends the next request, and the limit of 1000 ends the loop if none is sent.
    while (http.activeCount() == 0 && frames < 1000) {
        Frame(kDt);
        ++frames;
    }
    EXPECT_EQ(frames, 256) << "4 s in frames of 1/64 s";
    ASSERT_TRUE(PumpUntil([&] { return ListRequests() == 2; }, 400, kDt));
}

TEST_F(ShowcaseTest, AListAnswerOf201OrAnUnreadableBodyChangesNothing) {
    auto inUse = List({GridExperience("kept", 1, 1)});
    viewer::VREMaster& vm = Start(inUse);
    // Three answers that must be refused: a good list under status 201, a body that is not JSON,
    // and valid JSON that is an object where an array is needed.
    for (Reply reply : {JsonReply(Json::array({ShowcaseVre("show", {"r1"})}), 201),
                        Reply{.status = 200, .body = "not json"}, JsonReply(Json{{"vre", 1}})}) {
        RouteList(reply);
        // The server's count runs on through the loop, so the wait below compares against the
        // count before this request.
        const auto before = ListRequests();
        // Emptied so that the check below can be met only by downloads queued in this pass.
        queue->all.clear();
        vm.RetrieveShowcaseVREs();
        ASSERT_TRUE(PumpUntil([&] { return ListRequests() > before && !vm.isRetrievingShowcase; }));
        ASSERT_EQ(inUse->size(), 1u);
        EXPECT_EQ(inUse->front()->slug, "kept");
        EXPECT_EQ(client->saves, 0);
        // A list that holds experiences goes on to the download order at once.
        EXPECT_FALSE(queue->all.empty());
        queue->FinishAll();
    }
}

TEST_F(ShowcaseTest, ASecondStartWhileOneRunsIsRefused) {
    RouteList(JsonReply(Json::array({ShowcaseVre("show", {"r1"})})));
    viewer::VREMaster& vm = Start(List({}));
    engine::ScopedLogCapture log;
    vm.RetrieveShowcaseVREs();
    // The second call comes before any frame, while the flag of the first is still up. It only
    // logs its warning, as the single list request at the end confirms.
    vm.RetrieveShowcaseVREs();
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "BREAKING COROUTINE"));
    ASSERT_TRUE(PumpUntil([&] { return !vm.isRetrievingShowcase; }));
    EXPECT_EQ(ListRequests(), 1u);
}

TEST_F(ShowcaseTest, AListThatArrivedMeanwhileIsNeverOverwritten) {
    RouteList(JsonReply(Json::array({ShowcaseVre("show", {"r1"})})));
    Reply slow = JsonReply(Json::object());
    // Keeps the details under way long enough for the list to be exchanged in between.
    slow.delay = std::chrono::milliseconds(100);
    RouteDetails("r1", slow);
    auto showcaseList = List({});
    viewer::VREMaster& vm = Start(showcaseList);
    vm.RetrieveShowcaseVREs();
    ASSERT_TRUE(PumpUntil([&] { return server.requestCount("/api/fprs/r1/") == 1; }));
    // The binding hands the device's own list over while the details are under way.
    auto own = List({GridExperience("mine", 1, 1)});
    // Both holders of the list are switched, as they must keep pointing to the same object. The
    // retrieval still knows the old one and has to notice the difference before it writes.
    client->record->vres = own;
    vm.vres = own;
    ASSERT_TRUE(PumpUntil([&] { return !vm.isRetrievingShowcase; }));
    EXPECT_EQ(vm.vres, own);
    EXPECT_EQ(own->size(), 1u);
    EXPECT_EQ(own->front()->slug, "mine");
    EXPECT_EQ(client->record->vres, own);
    EXPECT_EQ(client->saves, 0);
    // The result goes nowhere: not into the new list, and not into the abandoned one either.
    EXPECT_TRUE(showcaseList->empty());
}

TEST_F(ShowcaseTest, WithoutABindingClientTheGuardIsReleased) {
    // Start() is passed over here, so no binding client exists in the scene.
    viewer::VREMaster& vm = MakeCatalogue(List({GridExperience("a", 1, 1)}));
    engine::ScopedLogCapture log;
    vm.RetrieveShowcaseVREs();
    // Already down when the call returns, with no frame run. If this early exit left the flag up,
    // later retrievals would be refused as second starts.
    EXPECT_FALSE(vm.isRetrievingShowcase);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "no binding client"));
    EXPECT_EQ(ListRequests(), 0u);
}

TEST_F(ShowcaseTest, AnExperienceTheParserRejectsIsSkippedAndTheOthersKeepTheirOrder) {
    // A render whose eye object lacks the other faces: the experience parser rejects it.
    Json bad = ShowcaseVre("bad", {"x"});
    // Gives the left eye a right face and nothing else.
    bad["vre"]["groups"][0]["fprs"][0]["ziview"] = {{"left_eye", {{"right", {{"signed_url", "u"}}}}}};
    // The rejected experience stands in the middle, so the checks show that parsing goes on after
    // it and that its neighbours close up in order.
    RouteList(JsonReply(Json::array({ShowcaseVre("one", {"a1"}), bad, ShowcaseVre("two", {"b1"})})));
    auto inUse = List({});
    viewer::VREMaster& vm = Start(inUse);
    engine::ScopedLogCapture log;
    vm.RetrieveShowcaseVREs();
    ASSERT_TRUE(PumpUntil([&] { return !vm.isRetrievingShowcase; }));
    ASSERT_EQ(inUse->size(), 2u);
    EXPECT_EQ((*inUse)[0]->slug, "one");
    EXPECT_EQ((*inUse)[1]->slug, "two");
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "skipped an experience"));
}

}  // namespace
}  // namespace viewertest
