// The viewer master against the local content service: the view-vre fetch and
// its failures, the render details, the download into the viewer and the
// bookkeeping file, and joining a live session by code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ServiceFixture.h"
#include "content/FPRV2.h"
#include "content/SceneGroup.h"
#include "platform/AtomicFile.h"
#include "platform/JsonText.h"
#include "viewer/VREMaster.h"

namespace stdltest {
namespace {

// An omitted body is handed on as absent, which is not the same as an empty string. With stall
// set, the service holds the request, as the stalled fetch test relies on.
contentservice::Fault ViewVreFault(int status, std::optional<std::string> body = std::nullopt, bool stall = false) {
    contentservice::Fault f;
    f.route = "view_vre";
    f.status = status;
    f.body = std::move(body);
    f.stall = stall;
    return f;
}

// arrange runs after the device is back in normal mode and before the scene opens, because opening
// the scene starts the fetch.
struct FetchCase {
    const char* what;
    const char* slug;
    std::function<void(contentservice::ContentService&, const std::string& code)> arrange;
    State expected;
};


class FetchTest : public ServiceTest {
protected:
    // The reset comes first, since it would clear a slug set before it. Both values must be in
    // place before scene 1 opens, as the viewer starts from them.
    void OpenExperience(const std::string& vreSlug) {
        Utils::ResetForTests();
        Utils::startupState = Startup::DeeplinkVre;
        Utils::vreSlug = vreSlug;
        Open(1);
    }
    // True means only that the state left VRE_PARSING within the limit; it may have gone to
    // VRE_DOWNLOADING or to STARTUP, so callers check which. The null test covers the time when no
    // master exists.
    bool Fetched() {
        return NetRunUntil([&] { return master() && master()->ViewState() != State::VRE_PARSING; }, 10.0);
    }
};

TEST_F(FetchTest, TheViewVreAnswerDecidesBetweenDownloadingAndStartUp) {
    const FetchCase cases[] = {
        {"found", "demo-harbour", [](auto&, auto&) {}, State::VRE_DOWNLOADING},
        {"not found", "demo-nowhere", [](auto&, auto&) {}, State::STARTUP},
        {"forbidden", "demo-harbour",
         [](auto& s, auto& c) { s.SetDeviceMode(c, contentservice::DeviceMode::Forbidden); }, State::STARTUP},
        {"server error", "demo-harbour", [](auto& s, auto&) { s.AddFault(ViewVreFault(500)); },
         State::STARTUP},
        {"not JSON", "demo-harbour",
         [](auto& s, auto&) { s.AddFault(ViewVreFault(200, "{oops")); }, State::STARTUP},
        {"no render", "demo-harbour",
         [](auto& s, auto&) {
             // This answer is valid JSON with a success status, but its empty group list leaves
             // nothing to show, so it ends like a failure.
             s.AddFault(ViewVreFault(201, R"({"slug": "empty", "name": "E", "groups": []})"));
         },
         State::STARTUP},
    };
    for (const FetchCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Requests and device mode live in the service, which outlasts a case. Without these two
        // resets the request count would grow, and the forbidden mode would carry over to the
        // later rows.
        service->ClearRequests();
        service->SetDeviceMode(code, contentservice::DeviceMode::Normal);
        c.arrange(*service, code);
        OpenExperience(c.slug);
        EXPECT_EQ(master()->ViewState(), State::VRE_PARSING);
        ASSERT_TRUE(Fetched());
        EXPECT_EQ(master()->ViewState(), c.expected);
        const auto sent = Sent("view_vre");
        // One request is expected in the failing rows too: the master has gone back to STARTUP
        // without a second try.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].path, "/api/v3/devices/" + slug + "/view-vre/");
        EXPECT_EQ(sent[0].query, "device_code=" + code + "&mode=ziview");
        // Deep-linked: the experience is asked for without "skip_bind".
        EXPECT_EQ(sent[0].FormParams(), (contentservice::Params{{"vre", c.slug}}));
        if (c.expected == State::VRE_DOWNLOADING) {
            auto* vm = master()->vreMaster.get();
            ASSERT_TRUE(vm && vm->vres && vm->vres->size() == 1);
            EXPECT_EQ(vm->vres->front()->slug, "demo-harbour");
            // The renders came with their face addresses: no detail requests.
            EXPECT_TRUE(Sent("fpr_details").empty());
        }
    }
}

TEST_F(FetchTest, AStalledFetchEndsAsATransportErrorAndFreesTheNextRequest) {
    service->AddFault(ViewVreFault(503, std::nullopt, true));
    OpenExperience("demo-harbour");
    // The clock is moved on only once the service holds the request, so the times below are
    // measured from a fetch that is really pending.
    ASSERT_TRUE(NetRunUntil([&] { return service->StalledRequests() == 1; }, 5.0));
    // The fetch is still pending after 25 s and has ended by 31 s, so the test pins the time limit
    // to that window without fixing its exact value.
    RunFor(25.0, 0.5);
    EXPECT_EQ(master()->ViewState(), State::VRE_PARSING);
    engine::ScopedLogCapture log;
    RunFor(6.0, 0.5);
    EXPECT_EQ(master()->ViewState(), State::STARTUP);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "Error "));
    // The same master is used again without reopening the scene. This would not reach
    // VRE_DOWNLOADING if the timed-out request still blocked new ones.
    master()->OnSchemeIntentReceive_VreSlug("demo-harbour");
    ASSERT_TRUE(Fetched());
    EXPECT_EQ(master()->ViewState(), State::VRE_DOWNLOADING);
}

TEST_F(FetchTest, APresenterMoveFetchesWithSkipBindAndFillsMissingRenderDetails) {
    // An experience whose renders come without their faces; the service finds
    // each render's details under its slug in the experiences before it.
    std::ifstream in(service->dataDir() / "vres" / "demo-harbour.json");
    Json doc = Json::parse(in);
    doc["slug"] = "demo-zbare";
    // The groups name their experience as well, so they are renamed together with the document.
    // Removing "ziview" from each render is what makes the master ask for details.
    for (auto& group : doc["groups"]) {
        group["vre"] = "demo-zbare";
        for (auto& render : group["fprs"]) render.erase("ziview");
    }
    std::string error;
    ASSERT_TRUE(service->PutExperience(doc, error)) << error;

    Open(1);
    engine::ScopedLogCapture log;
    master()->OnCollabIntentReceive("demo-zbare", "harbour-pier-2");
    EXPECT_TRUE(log->Contains(engine::LogLevel::Log, "STANDALONE VIEW MASTER : SKIP BIND GET VRE"));
    ASSERT_TRUE(Fetched());
    EXPECT_EQ(master()->ViewState(), State::VRE_DOWNLOADING);
    const auto sent = Sent("view_vre");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].FormParams(), (contentservice::Params{{"vre", "demo-zbare"}, {"skip_bind", "1"}}));
    const auto details = Sent("fpr_details");
    // Fetched() returned when the state left VRE_PARSING, so finding three requests here shows
    // that the details are collected before the download state is entered.
    ASSERT_EQ(details.size(), 3u);  // every render, in order
    EXPECT_EQ(details[0].query, "mode=ziview,collaborate");
    auto vre = master()->vreMaster->vres->front();
    // Each render must have received its address from its own detail answer; the slug is printed
    // to tell which one did not.
    for (const auto& group : *vre->sgs) {
        for (const auto& render : *group->fprs) EXPECT_FALSE(render->ll_signed_url.empty()) << render->slug;
    }
}

TEST_F(FetchTest, ASlugFromOutsideStaysOneFormField) {
    // Sent without form encoding, this text would be read as two fields, vre=harbour and
    // skip_bind=1 x/../y. The slug matches no experience, hence STARTUP at the end.
    OpenExperience("harbour&skip_bind=1 x/../y");
    ASSERT_TRUE(Fetched());
    const auto sent = Sent("view_vre");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].FormParams(), (contentservice::Params{{"vre", "harbour&skip_bind=1 x/../y"}}));
    EXPECT_EQ(master()->ViewState(), State::STARTUP);
}

TEST_F(FetchTest, ADownloadedExperienceIsShownAndRecordedForLaterDeletion) {
    // A damaged leftover is replaced instead of failing after every download.
    { std::ofstream(CacheFile()) << "{ not json"; }
    OpenExperience("demo-harbour");
    ASSERT_TRUE(NetRunUntil([&] { return master()->ViewState() == State::VRE_VIEWING; }, 60.0));
    auto* vm = master()->vreMaster.get();
    EXPECT_TRUE(vm->vres->front()->isLoaded);
    // Reaching VRE_VIEWING does not yet select an experience: the current slug is still empty here
    // and is filled 0.05 s later.
    EXPECT_EQ(vm->CurVRESlug(), "");
    // With a company logo, the first render is asked for a moment later, without the fade.
    RunFor(0.05);
    EXPECT_EQ(vm->CurVRESlug(), "demo-harbour");
    EXPECT_TRUE(std::filesystem::exists(data.file("harbour-pier-1_lf")));
    // Reads the bookkeeping file back through the project's own reader and parser. EXPECT is used
    // because ASSERT needs a function returning void; if parsing fails, the reason is printed and
    // the slug comes back empty.
    auto readCache = [&] {
        content::VRE cached;
        std::string error;
        auto read = platform::AtomicFile::Read(CacheFile());
        auto json = platform::JsonText::Parse(read.bytes, platform::JsonDuplicateKeys::KeepFirst, &error);
        EXPECT_TRUE(json && cached.FromJson(*json, error)) << error;
        return cached.slug;
    };
    EXPECT_EQ(readCache(), "demo-harbour");

    // The next experience: the one recorded before is read back for deletion.
    master()->OnSchemeIntentReceive_VreSlug("demo-gallery");
    ASSERT_TRUE(NetRunUntil([&] { return master()->ViewState() == State::VRE_VIEWING; }, 60.0));
    // The old record was read into cachedVre before the file was overwritten, so the two now name
    // different experiences. If the file were written first, the slug to delete would be lost.
    EXPECT_EQ(master()->cachedVre.slug, "demo-harbour");
    EXPECT_EQ(readCache(), "demo-gallery");
    ASSERT_TRUE(master()->boundVREs);
    EXPECT_EQ(master()->boundVREs->back()->slug, "demo-gallery");
}

TEST_F(FetchTest, JoiningALiveSessionByCodeConnectsToItsRoom) {
    service->SetLiveSession("LS-1", "Room-One", 7);
    Utils::startupState = Startup::DeeplinkLiveStream;
    Utils::lsSessionCode = "LS-1";
    engine::ScopedLogCapture log;
    Open(1);
    EXPECT_EQ(master()->ViewState(), State::LS_WAITING);
    // The state is LS_WAITING before and after the join, so it cannot show when the answer has
    // come; the log line does.
    ASSERT_TRUE(NetRunUntil([&] { return log->Contains(engine::LogLevel::Log, "SESSION_ROOM_ID: Room-One"); }, 10.0));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Log, "HOST: 7"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Log, "SESSION_CODE: LS-1"));
    EXPECT_EQ(collab::VRCollabNetworkManager::instance().queuedRoomName, "Room-One");
    const auto sent = Sent("join_livestream");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].FormParams(), (contentservice::Params{{"session_code", "LS-1"}}));
    EXPECT_EQ(master()->ViewState(), State::LS_WAITING);

    // An unknown session leaves the viewer waiting, with no connection.
    collab::VRCollabNetworkManager::instance().queuedRoomName.clear();
    master()->OnSchemeIntentReceive_LSCode("LS-404");
    // Waiting for the second request alone could stop before its answer. No active transfer means
    // that the answer is in, and the extra frame lets the master act on it before the absence of a
    // room is checked.
    ASSERT_TRUE(NetRunUntil([&] { return Sent("join_livestream").size() == 2 && http.activeCount() == 0; }, 10.0));
    Frame();
    EXPECT_EQ(collab::VRCollabNetworkManager::instance().queuedRoomName, "");
    EXPECT_EQ(master()->ViewState(), State::LS_WAITING);
}

}  // namespace
}  // namespace stdltest
