/*
 * Runs the binding client against a local content service and compares the state it ends in, the
 * requests the service recorded, and the log and analytics it produced. A typical test puts the
 * device into the wanted condition at the service, makes a client that knows the device code,
 * starts a check and steps game frames until it is over. The service must be prepared before the
 * request arrives, since the answer depends on what it holds then. The last cases use a bare HTTP
 * server with hand-made replies instead.
 */
#include "binding/BindingServiceClientV2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ServiceFixture.h"
#include "content-service/FaultPlan.h"
#include "content/InvokePump.h"
#include "support/LocalHttpServer.h"

namespace bindingtest {
namespace {

using binding::BindingServiceClientV2;
using binding::VRBH_State;
using contentservice::DeviceMode;
using contentservice::Fault;

constexpr const char* kCode = "00112233445566778899aabbccddeeff";

class BindingServiceClientV2Test : public ServiceFixture {};

// One answer of the service and what a single check must make of it. An answer can appear twice,
// because the outcome also depends on the device's past.
struct StateRow {
    const char* name;
    // Handed to ClientWithCode(). It decides between outcomes for the same answer: a plain 404
    // gives UNBOUND when false and DROPPED when true, a 500 gives EXPIRED when false and UNBOUND
    // when true.
    bool hasBeenBound;
    std::function<void()> arrange;
    VRBH_State state;
    bool registers;   // a registration (and then a pairing request) follows
    std::size_t errorEvents;
    double dt = 0.02;  // frame length; the time-out row needs game time to pass
};

TEST_F(BindingServiceClientV2Test, DeviceStateOutcomes) {
    auto bound = [this] {
        RegisterAtService(kCode);
        service->BindDevice(kCode, std::string("owner@example.com"));
    };
    auto mode = [this](DeviceMode m) {
        return [this, m] {
            RegisterAtService(kCode);
            service->SetDeviceMode(kCode, m);
        };
    };
    // Only the status is replaced; keepBody leaves the bound device's document in the answer. So
    // the 202 and 502 rows show that the client goes by the status even when a good document came
    // with it.
    auto status = [this](int code) {
        return [this, code] {
            RegisterAtService(kCode);
            service->BindDevice(kCode, std::string("o"));
            Fault fault;
            fault.route = "device_state";
            fault.status = code;
            fault.keepBody = true;
            service->AddFault(fault);
        };
    };
    // A proxy's page in front of the device-state call only, so registration still works.
    auto forbiddenPage = [this] {
        RegisterAtService(kCode);
        service->BindDevice(kCode, std::string("o"));
        Fault fault;
        fault.route = "device_state";
        fault.status = 403;
        fault.body = "<html><body><h1>403 Forbidden</h1></body></html>";
        fault.contentType = "text/html";
        service->AddFault(fault);
    };
    // A "detail" nested far deeper than any document needs: no text, so not "not found".
    auto deepDetail = [this] {
        RegisterAtService(kCode);
        service->BindDevice(kCode, std::string("o"));
        Fault fault;
        fault.route = "device_state";
        fault.status = 404;
        // A parser that recurses per bracket would need 200000 nested calls and could run out of
        // stack. The row expects a 404 without usable not-found text, so a device bound before
        // ends UNBOUND and registers instead of ending DROPPED.
        const int depth = 200000;
        fault.body = R"({"detail":)" + std::string(depth, '[') + R"("Not found.")" + std::string(depth, ']') + "}";
        service->AddFault(fault);
    };
    // A 404 or 403 drops a device that was bound before only if the service's own not-found answer
    // came with it; an HTML page or an unusable detail with the same status leads to a new
    // registration. A 500 sends an error event, while a 502, a stall and a refused connection end
    // in NOTCONNECTED without one. The refused row stops the service and stands last, so no later
    // row needs it running.
    const StateRow rows[] = {
        {"200", false, bound, VRBH_State::BOUND, false, 0},
        {"404 with a deeply nested detail, bound before", true, deepDetail, VRBH_State::UNBOUND, true, 0},
        {"404 not found, bound before", true, mode(DeviceMode::NotFound), VRBH_State::DROPPED, false, 0},
        {"404 not found, never bound", false, [this] { RegisterAtService(kCode); }, VRBH_State::UNBOUND, true, 0},
        {"403 not found, bound before", true, mode(DeviceMode::Forbidden), VRBH_State::DROPPED, false, 0},
        {"403 page, bound before", true, forbiddenPage, VRBH_State::UNBOUND, true, 0},
        {"500, never bound", false, mode(DeviceMode::ServerError), VRBH_State::EXPIRED, false, 1},
        {"500, bound before", true, mode(DeviceMode::ServerError), VRBH_State::UNBOUND, false, 1},
        {"502", false, status(502), VRBH_State::NOTCONNECTED, false, 0},
        {"202 with a document", false, status(202), VRBH_State::BINDING, false, 0},
        {"no answer", false, mode(DeviceMode::Stall), VRBH_State::NOTCONNECTED, false, 0, 0.5},
        {"refused", false, [this] { service->Stop(); }, VRBH_State::NOTCONNECTED, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Shutdown();
        Launch();
        service->Reset();
        auto& client = ClientWithCode(kCode, row.hasBeenBound);
        row.arrange();
        // The set-up above may itself have caused requests, events and log lines. They must go,
        // because the checks below count register_device requests exactly and look at the first
        // event.
        service->ClearRequests();
        analyticsClient->tracks.clear();
        logs->Clear();

        client.StartCheckIsBound(true);
        EXPECT_EQ(client.state(), VRBH_State::BINDING);
        // The stall row runs frames of 0.5 s instead of 0.02 s, so the same number of frames
        // covers 25 times the game time and reaches the time limit.
        ASSERT_TRUE(CheckDone(client, row.dt));
        EXPECT_EQ(client.state(), row.state);
        if (row.registers) {
            // The pairing request needs the slug from the registration answer, so once it is seen
            // the registration is over and can be counted.
            ASSERT_TRUE(StepUntil([&] { return !Calls("binding_code").empty(); }));
            auto reg = Calls("register_device");
            ASSERT_EQ(reg.size(), 1u);
            // The pairing request carries the slug the registration answer gave.
            auto known = service->Device(kCode);
            ASSERT_TRUE(known);
            EXPECT_EQ(Calls("binding_code").front().path,
                      "/api/v3/devices/" + (*known)["slug"].get<std::string>() + "/binding/");
        } else if (service->port() > 0) {
            // An unwanted registration would need some frames to reach the service, so time passes
            // before its absence is checked.
            Seconds(1.5);
            EXPECT_TRUE(Calls("register_device").empty());
        }
        EXPECT_EQ(analyticsClient->CountPrefix("BindingServiceClient Error: "), row.errorEvents);
        if (row.errorEvents) {
            EXPECT_EQ(analyticsClient->tracks.front().properties,
                      Json::parse(R"({"category":"Exception","label":"Debug","value":0})"));
        }
        // No answer body, and so no token, ever reaches the log.
        if (auto known = service->Device(kCode)) {
            EXPECT_FALSE(LogsContain((*known)["auth_token"].get<std::string>()));
        }
    }
}

TEST_F(BindingServiceClientV2Test, BoundAnswerThenNotModified) {
    RegisterAtService(kCode);
    ASSERT_TRUE(service->BindDevice(kCode, std::string("owner@example.com"), "Olive Owner"));
    // Bound before and on the service's build: nothing changes the document between the checks.
    auto& client = ClientWithCode(kCode, true);
    client.StartCheckIsBound(true);
    ASSERT_TRUE(CheckDone(client));
    ASSERT_EQ(client.state(), VRBH_State::BOUND);
    const auto record = client.deviceIdentifier();
    EXPECT_EQ(record->owner, "owner@example.com");
    EXPECT_EQ(record->owner_full_name, "Olive Owner");
    EXPECT_FALSE(record->slug.empty());
    EXPECT_FALSE(client.etag.empty());
    // The client had no tag before the first answer, so the first request must not be conditional.
    EXPECT_FALSE(Calls("device_state").front().Header("If-None-Match"));
    client.WaitForSaves();
    EXPECT_TRUE(std::filesystem::exists(client.VRC_SAVE_PATH));

    // Same document again: the entity tag is sent and a 304 touches nothing.
    const std::string tag = client.etag;
    // A local change acts as the probe, since a 304 brings no document that could set the name.
    record->name = "kept locally";
    client.Refresh();
    ASSERT_TRUE(CheckDone(client));
    EXPECT_EQ(client.state(), VRBH_State::BOUND);
    EXPECT_EQ(Calls("device_state").back().Header("If-None-Match"), tag);
    EXPECT_EQ(client.etag, tag);
    EXPECT_EQ(record->name, "kept locally");
}

// Follows the count of pairing requests through three checks: 1 after the first bind, still 1 when
// nothing changed, 2 after the experience list changed. FirstBind is tracked in the first check
// only.
TEST_F(BindingServiceClientV2Test, TheFirstBindSendsFirstBindOnceAndADirtyListAsksForACode) {
    RegisterAtService(kCode);
    ASSERT_TRUE(service->BindDevice(kCode, std::string("o")));
    auto& client = ClientWithCode(kCode);
    prefs->SetInt(binding::BindingDeviceIdentifier::kFirstLaunchKey, 0);

    // Never bound, list not dirty: FirstBind and a pairing request.
    client.deviceIdentifier()->isDirty = false;
    client.StartCheckIsBound(false);
    ASSERT_TRUE(CheckDone(client));
    ASSERT_TRUE(StepUntil([&] { return Calls("binding_code").size() == 1; }));
    EXPECT_EQ(analyticsClient->Count("FirstBind"), 1u);

    // Bound before now: no second FirstBind, and a list that is not dirty asks for nothing.
    client.Refresh();
    ASSERT_TRUE(CheckDone(client));
    Seconds(0.5);
    EXPECT_EQ(analyticsClient->Count("FirstBind"), 1u);
    EXPECT_EQ(Calls("binding_code").size(), 1u);

    // A changed list with getVREsOnBound: a new pairing code, no FirstBind.
    PutExperience(VreJson({.slug = "A", .groups = {GroupSpec{"ga", {RenderSpec{.slug = "ra"}}}}}));
    std::string error;
    ASSERT_TRUE(service->SetDeviceVres(kCode, {"A"}, error)) << error;
    client.Refresh();
    ASSERT_TRUE(CheckDone(client));
    ASSERT_TRUE(StepUntil([&] { return Calls("binding_code").size() == 2; }));
    EXPECT_EQ(analyticsClient->Count("FirstBind"), 1u);
    EXPECT_EQ(client.deviceIdentifier()->vres->size(), 1u);
}

// An entity tag may be kept only when its document was applied in full. With a tag kept after a
// half-applied document, the next check would get a 304, and the missing part would not come until
// the document changed at the service.
TEST_F(BindingServiceClientV2Test, AnAnswerThatIsNotAppliedStillEndsBoundAndComesAgainInFull) {
    RegisterAtService(kCode);
    ASSERT_TRUE(service->BindDevice(kCode, std::string("o")));
    auto& client = ClientWithCode(kCode);

    // An experience that fails to parse ends the apply half-way.
    Json bad = {{"slug", "bad"}, {"audio_assets", Json::array({{{"slug", "a"}}})}};
    ASSERT_TRUE(service->SetDeviceFields(kCode, contentservice::Json::parse(Json{{"vres", Json::array({bad})}}.dump())));
    client.StartCheckIsBound(true);
    ASSERT_TRUE(CheckDone(client));
    EXPECT_EQ(client.state(), VRBH_State::BOUND);
    EXPECT_TRUE(client.etag.empty()) << "so the next check gets the whole document again";

    // A parse that a newer one supersedes: the check still ends.
    ASSERT_TRUE(service->SetDeviceFields(kCode, {}, {}, {"vres"}));
    auto record = client.deviceIdentifier();
    // The empty object is a marker: when it turns null, the check's parse has begun. If the other
    // parse started before that point, the check's parse would be the newer one and would not be
    // superseded.
    record->jsonObj = std::make_shared<const Json>(Json::object());  // cleared when the check's parse starts
    client.Refresh();
    EXPECT_FALSE(Calls("device_state").back().Header("If-None-Match"));
    ASSERT_TRUE(StepUntil([&] { return record->jsonObj == nullptr; }));
    // Started while the check is still waiting for its own parse, so this one takes its place and
    // the check has to end without a result.
    auto newer = record->ParseRawJSON(R"({"owner_full_name": "from the newer parse"})",
                                      binding::ApplyContext{prefs.get(), nullptr, content::InvokePump::Instance().poster()});
    ASSERT_TRUE(CheckDone(client));
    EXPECT_EQ(client.state(), VRBH_State::BOUND);
    EXPECT_TRUE(client.etag.empty());
    ASSERT_TRUE(StepUntil([&] { return newer->isDone(); }));
    EXPECT_EQ(record->owner_full_name, "from the newer parse");

    // Now the document applies, and a tag is kept again.
    client.Refresh();
    ASSERT_TRUE(CheckDone(client));
    EXPECT_FALSE(client.etag.empty());
}

// A 202 is neither a bound answer nor an error, so the check ends without leaving BINDING. The
// client must not get stuck there: a later check can still reach BOUND.
TEST_F(BindingServiceClientV2Test, AnUnexpectedAnswerLeavesBindingAtTheNextPeriodicCheck) {
    RegisterAtService(kCode);
    ASSERT_TRUE(service->BindDevice(kCode, std::string("o")));
    Fault fault;
    fault.route = "device_state";
    fault.status = 202;
    fault.keepBody = true;
    // The fault covers one request; the second check gets the service's normal answer and so ends
    // in BOUND.
    service->AddFault(fault);
    auto& client = ClientWithCode(kCode);
    client.StartCheckIsBound(true);
    ASSERT_TRUE(CheckDone(client));
    EXPECT_EQ(client.state(), VRBH_State::BINDING);
    EXPECT_TRUE(LogsContain("BindingHandshakeService:CheckIsBound: unexpected data status 202, "));
    // What the periodic check does in BINDING: a new check, since none is running.
    client.Refresh();
    ASSERT_TRUE(CheckDone(client));
    EXPECT_EQ(client.state(), VRBH_State::BOUND);
}

TEST_F(BindingServiceClientV2Test, StartCheckIsBoundActsOnlyWhereItShould) {
    const VRBH_State idle[] = {VRBH_State::BOUND, VRBH_State::EXPIRED, VRBH_State::DROPPED, VRBH_State::UNASSIGNED};
    for (VRBH_State s : idle) {
        SCOPED_TRACE(binding::ToString(s));
        // Reach the state through the service where it takes one.
        Shutdown();
        Launch();
        service->Reset();
        // The flag has to fit the state wanted. DROPPED needs true, since a 404 for a never-bound
        // device ends UNBOUND. EXPIRED needs false, since a 500 after an earlier bind ends UNBOUND
        // too. A client without a device code stays UNASSIGNED.
        auto& c = s == VRBH_State::UNASSIGNED ? NewClient() : ClientWithCode(kCode, s == VRBH_State::DROPPED);
        if (s != VRBH_State::UNASSIGNED) {
            RegisterAtService(kCode);
            if (s == VRBH_State::BOUND) service->BindDevice(kCode, std::string("o"));
            if (s == VRBH_State::EXPIRED) service->SetDeviceMode(kCode, DeviceMode::ServerError);
            if (s == VRBH_State::DROPPED) service->SetDeviceMode(kCode, DeviceMode::NotFound);
            c.StartCheckIsBound(true);
            ASSERT_TRUE(CheckDone(c));
        }
        ASSERT_EQ(c.state(), s);
        const std::size_t before = Calls("device_state").size();
        c.StartCheckIsBound(true);
        Seconds(0.2);
        EXPECT_EQ(c.state(), s);
        EXPECT_EQ(Calls("device_state").size(), before);
    }

    // A check already running is never doubled.
    auto& running = ClientWithCode(kCode);
    // The last pass of the loop was UNASSIGNED, which resets the service and registers nothing, so
    // the device has to be registered again.
    RegisterAtService(kCode);
    service->SetDeviceMode(kCode, DeviceMode::Stall);
    running.StartCheckIsBound(true);
    running.StartCheckIsBound(true);
    // The service is holding the first request open, so that check is still running. The extra 0.2
    // s lets a second request show itself.
    ASSERT_TRUE(StepUntil([&] { return service->StalledRequests() == 1; }));
    Seconds(0.2);
    EXPECT_EQ(Calls("device_state").size(), 1u);
}

TEST_F(BindingServiceClientV2Test, ANewIdentity) {
    auto& client = NewClient();
    Host& host = engine->CreateObject("host").AddComponent<Host>();
    // A coroutine runs up to its first yield when it is started, so the state seen right after
    // this call is still the old one.
    host.StartCoroutine(client.GenerateDeviceIdentifier());
    EXPECT_EQ(client.state(), VRBH_State::UNASSIGNED) << "it waits one frame";
    Frame();
    const std::string code = client.deviceIdentifier()->longCode;
    EXPECT_EQ(code.size(), 32u);
    EXPECT_EQ(code.find_first_not_of("0123456789abcdef"), std::string::npos) << code;
    EXPECT_EQ(client.state(), VRBH_State::BINDING);
    EXPECT_TRUE(client.isCheckRunning());
    EXPECT_EQ(prefs->GetString(BindingServiceClientV2::kLongCodeKey), code);
    EXPECT_EQ(analytics::SegmentIOMaster::getInstance().userId, code);
    client.WaitForSaves();
    EXPECT_TRUE(std::filesystem::exists(client.VRC_SAVE_PATH));

    // The service does not know it yet: it registers and gets a pairing code.
    ASSERT_TRUE(StepUntil([&] { return !client.deviceIdentifier()->shortCode.empty(); }));
    EXPECT_EQ(client.state(), VRBH_State::UNBOUND);
    auto reg = Calls("register_device");
    ASSERT_EQ(reg.size(), 1u);
    auto form = reg.front().FormParams();
    std::vector<std::string> names;
    for (const auto& [k, v] : form) names.push_back(k);
    EXPECT_EQ(names, (std::vector<std::string>{"code", "name", "model", "viewer_type", "app_build_version"}));
    // 38 characters are the 5 of "code=", the 32 of the device code and the closing "&".
    EXPECT_EQ(reg.front().body.substr(0, 38), "code=" + code + "&");
    EXPECT_NE(reg.front().body.find("&viewer_type=AC&app_build_version=2.1.0.0"), std::string::npos);

    // A second identity drops the first one's file contents and code.
    host.StartCoroutine(client.GenerateDeviceIdentifier());
    Frame();
    EXPECT_NE(client.deviceIdentifier()->longCode, code);
}

// Puts reserved characters into the code, slug and name. Unescaped, "/" would add a path segment,
// "?" would start the query, "#" would cut off the rest, and "&" or "=" would split a form field.
TEST_F(BindingServiceClientV2Test, RequestsAreExactAndEncodeWhatComesFromData) {
    // A device code, slug and name as odd as data can make them.
    const std::string code = "ab/c?d#e";
    auto& client = ClientWithCode(code);
    client.deviceIdentifier()->slug = "sl/ug?x";
    client.deviceIdentifier()->auth_token = "tok";
    device.buildDevice = "Kitchen & Hall=1";
    Host& host = engine->CreateObject("host").AddComponent<Host>();

    client.StartCheckIsBound(true);
    client.StartCheckIsCollab();
    host.StartCoroutine(client.GenerateBindingCode());
    host.StartCoroutine(client.Unbind());
    // Four calls were started above; the fifth request is the registration that follows when the
    // service does not know the device.
    ASSERT_TRUE(StepUntil([&] { return service->Requests().size() >= 5; }));
    Seconds(1.5);

    auto find = [&](const std::string& method, const std::string& prefix) -> std::optional<contentservice::RecordedRequest> {
        for (auto& r : service->Requests()) {
            if (r.method == method && r.path.rfind(prefix, 0) == 0) return r;
        }
        return std::nullopt;
    };
    const std::string enc = "ab%2Fc%3Fd%23e";
    auto state = find("GET", "/api/v3/devices/" + enc + "/");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->path, "/api/v3/devices/" + enc + "/");
    EXPECT_EQ(state->query, "device_code=" + enc + "&mode=ziview");

    // This prefix also matches the device-state path, which differs only by its closing "/". That
    // is why the loop below looks for the exact path.
    auto live = find("GET", "/api/v3/devices/" + enc);
    ASSERT_TRUE(live);
    bool sawLive = false;
    for (auto& r : service->Requests()) {
        if (r.method == "GET" && r.path == "/api/v3/devices/" + enc) {
            sawLive = true;
            EXPECT_EQ(r.query, "device_code=" + enc + "&mode=livestream_info");
        }
    }
    EXPECT_TRUE(sawLive) << "the live-session path has no \"/\" before its query";

    auto pairing = find("POST", "/api/v3/devices/sl%2Fug%3Fx/binding/");
    ASSERT_TRUE(pairing);
    EXPECT_EQ(pairing->query, "device_code=" + enc);
    // The body is one zero byte, not an empty body. The count constructor is needed, because a
    // string made from a literal would stop at the zero.
    EXPECT_EQ(pairing->body, std::string(1, '\0'));

    auto unbind = find("GET", "/api/v3/devices/unbind/");
    ASSERT_TRUE(unbind);
    EXPECT_EQ(unbind->path, "/api/v3/devices/unbind/" + enc + "/");
    EXPECT_EQ(unbind->Header("Authorization"), std::string("Token tok"));

    auto reg = find("POST", "/api/v3/devices/register-device/");
    ASSERT_TRUE(reg) << "the unknown device registers";
    EXPECT_EQ(reg->body,
              "code=" + enc + "&name=Kitchen%20%26%20Hall%3D1&model=Fake%20Model&viewer_type=AC&app_build_version=2.1.0.0");
    EXPECT_FALSE(LogsContain("tok"));
}

TEST_F(BindingServiceClientV2Test, VersionReportEmptiesTheNotices) {
    RegisterAtService(kCode);
    ASSERT_TRUE(service->BindDevice(kCode, std::string("o")));
    ASSERT_TRUE(service->SetDeviceFields(
        kCode, contentservice::Json::parse(R"({"upgrade_available": "2.2 is out", "app_build_version": "2.0.0.0"})")));
    auto& client = ClientWithCode(kCode);
    client.StartCheckIsBound(true);
    ASSERT_TRUE(CheckDone(client));
    ASSERT_TRUE(StepUntil([&] { return !Calls("app_version").empty(); }));
    auto report = Calls("app_version").front();
    EXPECT_EQ(report.path, "/api/v3/devices/" + std::string(kCode) + "/");
    EXPECT_EQ(report.query, "device_code=" + std::string(kCode));
    EXPECT_EQ(report.body, "app_build_version=2.1.0.0");
    ASSERT_TRUE(StepUntil([&] { return client.deviceIdentifier()->updateNotifOpt.empty(); }));
    EXPECT_EQ(client.deviceIdentifier()->app_build_version, "2.0.0.0") << "the next document sets it";
}

// The session keys, the battery threshold and the owner's full name get through; name is in the
// same document and must stay local.
TEST_F(BindingServiceClientV2Test, LiveSessionCheckAppliesOnlyItsKeys) {
    RegisterAtService(kCode);
    ASSERT_TRUE(service->BindDevice(kCode, std::string("o"), "Olive"));
    ASSERT_TRUE(service->SetDeviceFields(kCode, contentservice::Json::parse(
        R"({"livestream_session": {"session_room_id": "room-1", "session_code": "S-1", "mode": "kiosk"},
            "low_battery_threshold": 0.3, "name": "not applied here"})")));
    auto& client = ClientWithCode(kCode);
    client.deviceIdentifier()->name = "local";
    client.StartCheckIsCollab();
    ASSERT_TRUE(StepUntil([&] { return client.deviceIdentifier()->ziview == "room-1"; }));
    const auto& r = *client.deviceIdentifier();
    EXPECT_EQ(r.session_code, "S-1");
    EXPECT_EQ(r.session_mode, "kiosk");
    EXPECT_EQ(r.lowBatteryThres, 0.3f);
    EXPECT_EQ(r.owner_full_name, "Olive");
    EXPECT_EQ(r.name, "local");
    EXPECT_EQ(client.state(), VRBH_State::UNBOUND) << "the state is not touched";
}

// An expired pairing code is replaced by a single request. If that request fails there is no new
// expiry to run out, so nothing sets off another.
TEST_F(BindingServiceClientV2Test, AnExpiredPairingCodeAsksOnceAndAFailureStopsThere) {
    RegisterAtService(kCode);
    auto& client = ClientWithCode(kCode);
    client.deviceIdentifier()->slug = "unknown-slug";  // the service refuses the pairing request
    client.deviceIdentifier()->shortCode = "OLD";
    client.deviceIdentifier()->expiry = content::ParseDateTime("2026-01-01T00:00:10Z");
    Seconds(5);
    EXPECT_EQ(client.deviceIdentifier()->shortCode, "OLD");
    ASSERT_TRUE(StepUntil([&] { return client.deviceIdentifier()->shortCode.empty(); }, 1000));
    EXPECT_FALSE(client.deviceIdentifier()->expiry);
    EXPECT_EQ(Calls("binding_code").size(), 0u) << "the request goes out in the frame the code is cleared";
    ASSERT_TRUE(StepUntil([&] { return Calls("binding_code").size() == 1; }));
    Seconds(20);
    EXPECT_EQ(Calls("binding_code").size(), 1u) << "a failed request leaves no expiry behind";
}

TEST_F(BindingServiceClientV2Test, CodesThatArriveExpiredDoNotStartARequestStorm) {
    StartService(-60);  // every code the service issues is a minute old already
    RegisterAtService(kCode);
    auto& client = ClientWithCode(kCode);
    auto known = service->Device(kCode);
    ASSERT_TRUE(known);
    client.deviceIdentifier()->slug = (*known)["slug"].get<std::string>();
    Host& host = engine->CreateObject("host").AddComponent<Host>();
    host.StartCoroutine(client.GenerateBindingCode());
    // 20 s of game time, each answer in before the clock moves on, so a loaded
    // machine cannot let game time outrun the service.
    for (int i = 0; i < 1000; ++i) {
        Frame(0.02);
        http->PumpUntil([&] { return http->activeCount() == 0; }, 2000);
    }
    const std::size_t n = Calls("binding_code").size();
    // One request at the start plus one per 5 s over 20 s makes about 5, and 6 leaves room for one
    // more. At least 2 shows that an expired code is replaced at all.
    EXPECT_GE(n, 2u);
    EXPECT_LE(n, 6u) << "about one request per 5 s, not one per answer";
}


// GetAllVREs() asks for each stored experience and for renders, with the device token on the
// requests, and ends in BOUND. The experience the service does not know must not keep the other
// from being filled.
TEST_F(BindingServiceClientV2Test, TheTokenFetchOfExperiencesAndRenders) {
    PutExperience(VreJson({.slug = "A", .groups = {GroupSpec{"ga", {RenderSpec{.slug = "ra", .startDir = 30}}}}}));
    RegisterAtService(kCode);
    ASSERT_TRUE(service->BindDevice(kCode, std::string("o")));
    auto known = service->Device(kCode);
    ASSERT_TRUE(known);
    auto& client = ClientWithCode(kCode);
    auto record = client.deviceIdentifier();
    record->auth_token = (*known)["auth_token"].get<std::string>();
    // The stored list: A as an older copy, and one the service does not know.
    auto a = std::make_shared<content::VRE>();
    a->slug = "A";
    a->status = "published";
    auto group = std::make_shared<content::SceneGroup>();
    group->slug = "ga";
    group->fprs = content::MakeArray<std::shared_ptr<content::FPRV2>>();
    auto render = std::make_shared<content::FPRV2>();
    render->slug = "ra";
    group->fprs->push_back(render);
    a->sgs->push_back(group);
    auto unknown = std::make_shared<content::VRE>();
    unknown->slug = "gone";
    unknown->status = "published";
    record->vres->push_back(a);
    record->vres->push_back(unknown);

    Host& host = engine->CreateObject("host").AddComponent<Host>();
    host.StartCoroutine(client.GetAllVREs());
    ASSERT_TRUE(StepUntil([&] { return client.state() == VRBH_State::BOUND; }));
    EXPECT_EQ(Calls("vre").size(), 2u);
    for (const auto& call : Calls("vre")) EXPECT_EQ(call.Header("Authorization"), "Token " + record->auth_token);
    ASSERT_FALSE(Calls("fpr").empty());
    EXPECT_EQ(Calls("fpr").front().Header("Authorization"), "Token " + record->auth_token);
    EXPECT_TRUE(record->hasBeenBound);
    // The stored experience was filled from the service's copy.
    ASSERT_TRUE(record->vres->front()->sgs && !record->vres->front()->sgs->empty());
    // The stored render was given no starting direction; 30 is the startDir of the service's copy.
    EXPECT_EQ(record->vres->front()->sgs->front()->fprs->front()->startingDir, 30.0f);
    EXPECT_FALSE(LogsContain(record->auth_token));
}


// The code is put straight into the record, with no save, load or check, so the tracker can only
// have picked it up from the client's record while the frames ran.
TEST_F(BindingServiceClientV2Test, TheTrackerTakesItsUserIdFromTheClientsRecord) {
    auto& client = NewClient();
    auto& tracker = analytics::SegmentIOMaster::getInstance();
    EXPECT_EQ(tracker.userId, "");
    client.deviceIdentifier()->longCode = kCode;
    Frames(2);
    EXPECT_EQ(tracker.userId, kCode);
}

}  // namespace
}  // namespace bindingtest

namespace bindingtest {
namespace {

// The binding client against a server that answers the device-state call in a hostile way.
class BindingServiceClientV2HostileServerTest : public BindingFixture {
protected:
    // The content host is set after the base set-up, so nothing there can replace it, and before a
    // client exists that would use it.
    void SetUp() override {
        BindingFixture::SetUp();
        content::Configuration::SetContentHost(server.url());
    }

    binding::BindingServiceClientV2& ClientWithCode(const std::string& code) {
        auto& c = engine->CreateObject("_Scripts").AddComponent<binding::BindingServiceClientV2>();
        Frame();  // Start
        auto record = std::make_shared<binding::BindingDeviceIdentifier>();
        record->longCode = code;
        c.SetDeviceIdentifier(record);
        return c;
    }

    std::string DeviceStatePath() const { return std::string("/api/v3/devices/") + kCode + "/"; }

    testsupport::LocalHttpServer server;
};

// A body that keeps moving never trips a time limit that only watches for silence, so the check
// also needs a limit on the whole transfer. This test fails without one.
TEST_F(BindingServiceClientV2HostileServerTest, TricklingDeviceStateEndsNotConnected) {
    testsupport::LocalHttpServer::Reply reply;
    // 1 MiB in pieces of 16 bytes makes 65536 pieces. The 20 rounds below let only a few of them
    // through, so the body cannot end by itself.
    reply.generatedBodyBytes = 1u << 20;
    reply.holdEveryBytes = 16;
    server.Route("GET", DeviceStatePath(), reply);
    auto& client = ClientWithCode(kCode);
    client.StartCheckIsBound(true);

    // One piece every 20 s of game time: never a stall, yet never an end.
    for (int round = 0; round < 20 && client.isCheckRunning(); ++round) {
        // Taken before the release, so a higher count in the wait below means that a new piece has
        // gone out.
        const std::uint64_t sent = server.bodyBytesSent();
        server.ReleaseStalls();
        for (int i = 0; i < 2000 && server.bodyBytesSent() <= sent; ++i) http->WaitForActivity(5);
        http->WaitForActivity(0);  // the piece is read at this game time
        Frame(20.0);
    }
    EXPECT_FALSE(client.isCheckRunning());
    EXPECT_EQ(client.state(), VRBH_State::NOTCONNECTED);
    server.ReleaseStalls();
}

// The size limit alone must end the check. It ends like a missing answer, in NOTCONNECTED, and
// leaves the record unbound.
TEST_F(BindingServiceClientV2HostileServerTest, OversizedDeviceDocumentIsNotRead) {
    testsupport::LocalHttpServer::Reply reply;
    reply.generatedBodyBytes = BindingServiceClientV2::kMaxDocumentBytes + 1;
    reply.contentType = "application/json";
    server.Route("GET", DeviceStatePath(), reply);
    auto& client = ClientWithCode(kCode);
    client.StartCheckIsBound(true);
    ASSERT_TRUE(StepUntil([&] { return !client.isCheckRunning(); }));
    EXPECT_EQ(client.state(), VRBH_State::NOTCONNECTED);
    EXPECT_FALSE(client.deviceIdentifier()->hasBeenBound);
}

}  // namespace
}  // namespace bindingtest
