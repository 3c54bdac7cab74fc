/*
 * Checks a content service through real HTTP calls, from a device's first registration to its
 * binding, its documents, live sessions and the admin interface. Tests talk to the service as a
 * viewer does through `http`, change its state directly through `service` or over the /admin/
 * routes, and then read the documents back to see the effect. The order matters: a device has to
 * be registered and then bound before its state document is answered, and an experience is stored
 * before a device's list names it. Time comes from a manual clock, so expiries and dates are
 * compared as exact texts. Requests are recorded by the service, which lets a test check what was
 * sent as well as what was answered.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "content-service/ApiRoutes.h"
#include "content-service/IsoTime.h"
#include "tools/ServiceFixture.h"

using contentservice::DeviceMode;
using contentservice::Fault;
using contentservice::RecordedRequest;
using toolstest::Json;

namespace {

// The two codes differ at every position, so a search for one in a recorded query cannot match the
// other.
constexpr const char* kCode = "0123456789abcdef0123456789abcdef";
constexpr const char* kOtherCode = "fedcba9876543210fedcba9876543210";

// A small experience whose addresses point back at the service.
Json SmallExperience(const std::string& slug, const std::string& modified = "2026-01-02T00:00:00Z") {
    // All names derive from the slug: "small" gives the render "small-r1", the group "small-g" and
    // files under /files/small/. The text {base} is stored as it stands and comes back as the
    // service's own base address in the answers.
    Json render = {{"slug", slug + "-r1"},
                   {"name", "Room"},
                   {"thumbnail", "{base}/files/" + slug + "/r1.thumb.jpg"},
                   {"ziview", {{"left_eye", {{"right", {{"signed_url", "{base}/files/" + slug + "/r1_ll.jpg"}}}}}}}};
    // The date is a parameter so that a test can store the same experience again with nothing but
    // its date changed, which is enough to change the entity tag of a device that lists it.
    return Json{{"slug", slug},
                {"name", "Small " + slug},
                {"status", "published"},
                {"modified", modified},
                {"groups", Json::array({Json{{"slug", slug + "-g"}, {"fprs", Json::array({render})}}})}};
}

class ContentServiceTest : public toolstest::ServiceFixture {
protected:
    // Works on a copy of the recorded list and gives a default request when nothing was recorded,
    // since back() on an empty list is undefined. A later viewer call replaces the result, so it
    // is read straight after the call being checked.
    RecordedRequest LastRequest() const {
        const auto all = service->Requests();
        return all.empty() ? RecordedRequest{} : all.back();
    }
};

TEST_F(ContentServiceTest, RegistrationGivesSlugAndTokenThenPairingCodeTakesTheOneByteBody) {
    const Json doc = Register(kCode);
    // Stops the test here if registration gave no object, because the lines below index into it by
    // key.
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc["code"], kCode);
    EXPECT_EQ(doc["name"], "Kitchen & Hall");  // the form is decoded
    EXPECT_EQ(doc["viewer_type"], "AC");
    EXPECT_EQ(doc["app_build_version"], "2.1.0.5");
    EXPECT_TRUE(doc["owner"].is_null());
    EXPECT_EQ(doc["vres"], Json::array());
    const std::string slug = doc["slug"];
    const std::string token = doc["auth_token"];
    EXPECT_EQ(slug.size(), 10u);
    EXPECT_EQ(token.size(), 40u);

    // Registering again keeps the identity the service gave.
    const Json again = Register(kCode, "Pixel");
    // Registration with a known code is an update: the slug and token stay, while the name sent
    // this time replaces the stored one.
    EXPECT_EQ(again["slug"], slug);
    EXPECT_EQ(again["auth_token"], token);
    EXPECT_EQ(again["name"], "Pixel");

    // Built with a length because the literal "\0" would convert to an empty string, and the body
    // has to be one zero byte.
    const std::string zero(1, '\0');
    // The device is named twice, by its slug in the path and by its device code in the query; both
    // have to belong to the same device.
    auto res = http->Post("/api/v3/devices/" + slug + "/binding/?device_code=" + kCode, zero, "application/octet-stream");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    const Json pairing = Body(res);
    const std::string shortCode = pairing["short_code"];
    EXPECT_EQ(shortCode.size(), 6u);
    // The clock starts at 00:00:00, so 600 s later is 00:10:00. This date carries six fractional
    // digits, unlike the three of /utc/now.
    EXPECT_EQ(pairing["expiry"], "2026-01-01T00:10:00.000000Z");  // the manual clock + 600 s

    const RecordedRequest sent = LastRequest();
    EXPECT_EQ(sent.route, contentservice::route::kBindingCode);
    EXPECT_EQ(sent.path, "/api/v3/devices/" + slug + "/binding/");
    EXPECT_EQ(sent.query, std::string("device_code=") + kCode);
    // std::string compares by length and content, so the zero byte must have survived the
    // recording and not have ended the text.
    EXPECT_EQ(sent.body, zero);

    // A new code replaces the old one, with a new expiry.
    clock->Advance(30);
    res = http->Post("/api/v3/devices/" + slug + "/binding/?device_code=" + kCode, zero, "application/octet-stream");
    ASSERT_TRUE(res);
    // The life is counted from the latest call: 30 s on the clock plus 600 s gives 00:10:30.
    EXPECT_EQ(Body(res)["expiry"], "2026-01-01T00:10:30.000000Z");
    // The service has to hold the code from the second answer, as that is the one a user would now
    // read and type in.
    EXPECT_EQ((*service->Device(kCode))["short_code"], Body(res)["short_code"]);

    // The slug must be the device's own.
    Register(kOtherCode);
    // Both devices are registered by now, so the 404 comes from the slug and the code not
    // matching, not from an unknown device.
    res = http->Post("/api/v3/devices/" + slug + "/binding/?device_code=" + kOtherCode, zero, "application/octet-stream");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
}

TEST_F(ContentServiceTest, DeviceStateFollowsBindingWithAnEntityTagCycle) {
    // With an empty tag no If-None-Match header is sent at all, which makes it a plain request for
    // the whole document.
    auto state = [&](const std::string& etag = "") {
        httplib::Headers headers;
        if (!etag.empty()) headers.emplace("If-None-Match", etag);
        return http->Get(StatePath(kCode), headers);
    };
    auto res = state();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    EXPECT_EQ(Body(res), Json({{"detail", "Not found."}}));

    Register(kCode);
    res = state();
    // A registered device without an owner gets the same status as an unknown one, so a viewer
    // cannot tell the two apart by it.
    EXPECT_EQ(res->status, 404) << "registered but not bound";

    ASSERT_TRUE(service->BindDevice(kCode, "owner@example.com", "Olive Owner"));
    res = state();
    ASSERT_EQ(res->status, 200);
    const std::string etag = res->get_header_value("ETag");
    ASSERT_FALSE(etag.empty());
    EXPECT_EQ(Body(res)["owner"], "owner@example.com");
    EXPECT_EQ(Body(res)["owner_full_name"], "Olive Owner");

    res = state(etag);
    EXPECT_EQ(res->status, 304);
    // A 304 carries no document; the caller has to keep the one it received together with the tag.
    EXPECT_TRUE(res->body.empty());
    // The header was sent as If-None-Match and is looked up in lower case, so the lookup must not
    // depend on case.
    EXPECT_EQ(LastRequest().Header("if-none-match"), etag);

    res = state("\"something-else\"");
    EXPECT_EQ(res->status, 200);
    // The tag depends on the content and not on the number of calls: a tag that does not match
    // brings the full document with the same tag as before.
    EXPECT_EQ(res->get_header_value("ETag"), etag) << "same content, same tag";

    // A changed list changes the document and its tag.
    std::string error;
    // The experience goes in before the list that names it; the admin route for lists refuses a
    // slug it does not know with 400.
    ASSERT_TRUE(service->PutExperience(SmallExperience("small"), error)) << error;
    ASSERT_TRUE(service->SetDeviceVres(kCode, {"small"}, error)) << error;
    res = state(etag);
    ASSERT_EQ(res->status, 200);
    const std::string etag2 = res->get_header_value("ETag");
    EXPECT_NE(etag2, etag);
    const Json vres = Body(res)["vres"];
    ASSERT_EQ(vres.size(), 1u);
    // The list holds slugs, but the document carries the whole experiences, with {base} already
    // replaced by the service's address.
    EXPECT_EQ(vres[0]["groups"][0]["fprs"][0]["thumbnail"], service->BaseUrl() + "/files/small/r1.thumb.jpg");
    EXPECT_EQ(state(etag2)->status, 304);

    // So does a changed experience.
    ASSERT_TRUE(service->PutExperience(SmallExperience("small", "2026-01-03T00:00:00Z"), error));
    // The device's list was not touched, only the date inside the experience. The old tag no
    // longer matches, so the tag has to cover the experiences within the document too.
    EXPECT_EQ(state(etag2)->status, 200);

    // Unbinding does not return the device to its state before the first binding: that was a 404,
    // whereas now the document is answered with a null owner.
    ASSERT_TRUE(service->UnbindDevice(kCode));
    res = state();
    ASSERT_EQ(res->status, 200) << "an unbound device still answers";
    EXPECT_TRUE(Body(res)["owner"].is_null());

    // Dropping removes the device itself, so the answer is again the one for an unknown code.
    ASSERT_TRUE(service->DropDevice(kCode));
    res = state();
    EXPECT_EQ(res->status, 404);
    EXPECT_EQ(Body(res)["detail"], "Not found.");
}

TEST_F(ContentServiceTest, DeviceCallsNeedTheirExactTargets) {
    RegisterAndBind(kCode);
    const std::string code = kCode;
    // Pairs of a GET target and its expected status. The code in the path and the one in the query
    // have to agree, and extra path parts or a slightly different path are not matched to the
    // nearest route.
    const std::vector<std::tuple<std::string, int>> cases = {
        {StatePath(code), 200},
        {"/api/v3/devices/" + code + "/?device_code=" + code, 200},                  // mode defaults to the document
        {"/api/v3/devices/" + code + "/?device_code=" + kOtherCode + "&mode=ziview", 404},  // someone else's code
        {"/api/v3/devices/" + code + "/?mode=ziview", 404},                           // no device code
        {"/api/v3/devices/" + code + "/extra/?device_code=" + code, 404},
        {"/api/v3/device/" + code + "/?device_code=" + code, 404},
        {"/api/v3/devices/register-device", 404},                                   // GET, and without "/"
    };
    for (const auto& [target, status] : cases) {
        auto res = http->Get(target);
        ASSERT_TRUE(res) << target;
        EXPECT_EQ(res->status, status) << target;
    }
    // Registration without its trailing "/" is not the registration call.
    auto res = http->Post("/api/v3/devices/register-device", "code=" + code, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
}

TEST_F(ContentServiceTest, LiveSessionIsAnsweredWithoutTheTrailingSlash) {
    Register(kCode);
    // This address differs from that of the state document by its missing trailing slash, so a
    // client or route that normalises slashes would mix up the two calls.
    auto res = http->Get(LivePath(kCode));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404) << "not bound yet";

    ASSERT_TRUE(service->BindDevice(kCode, "owner@example.com", "Olive Owner"));
    const Json session = {{"session_room_id", "room-7"}, {"session_code", "4821"}, {"mode", "kiosk"}};
    // The fields are laid over the top level of the device's document, and the session comes back
    // below exactly as it was given.
    ASSERT_TRUE(service->SetDeviceFields(kCode, Json{{"livestream_session", session}, {"ziview_api_key", "app-1"}}));
    res = http->Get(LivePath(kCode));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const Json doc = Body(res);
    EXPECT_EQ(doc["livestream_session"], session);
    EXPECT_EQ(doc["ziview_api_key"], "app-1");
    EXPECT_EQ(doc["owner_full_name"], "Olive Owner");
    EXPECT_TRUE(doc.contains("low_battery_threshold"));
    EXPECT_TRUE(doc.contains("livestream_session_display_name"));
    // The live document is a smaller one: the list of experiences and the token, both part of the
    // state document, must not appear in it.
    EXPECT_FALSE(doc.contains("vres"));
    EXPECT_FALSE(doc.contains("auth_token"));

    const RecordedRequest sent = LastRequest();
    EXPECT_EQ(sent.route, contentservice::route::kLiveSession);
    // Checks that the path arrived without a slash added at the end; the query is recorded
    // separately.
    EXPECT_EQ(sent.path, std::string("/api/v3/devices/") + kCode);
}

TEST_F(ContentServiceTest, AdminFieldsShapeTheDocument) {
    RegisterAndBind(kCode);
    // Fetches the document anew on each call, so every check sees the state at that moment.
    auto doc = [&] { return Body(http->Get(StatePath(kCode))); };
    EXPECT_TRUE(doc()["livestream_session"].is_null());
    EXPECT_EQ(doc()["low_battery_threshold"], 0.2);
    EXPECT_EQ(doc()["ziview_api_key"], "unset");

    // Laid over as given, null included; new keys come after the service's own.
    ASSERT_TRUE(service->SetDeviceFields(kCode, Json{{"upgrade_available", "2.2.0"},
                                                     {"lobby_info", {{"slug", "lob"}, {"right_left_eye", "{base}/files/x.jpg"}}},
                                                     {"owner", nullptr}}));
    Json d = doc();
    EXPECT_EQ(d["upgrade_available"], "2.2.0");
    // The device is bound, yet the owner reads null: a field that was set wins over the service's
    // own value, and null counts as a value, not as "not set".
    EXPECT_TRUE(d["owner"].is_null());
    // The address sits one level down in a field set by the test, so {base} is replaced in set
    // fields as well, nested ones included.
    EXPECT_EQ(d["lobby_info"]["right_left_eye"], service->BaseUrl() + "/files/x.jpg");
    // The first key shows that the service's own order is kept. Sorted by name, app_build_version
    // would come before slug.
    EXPECT_EQ(d.items().begin().key(), "slug");

    // Left out, then back to the service's own value.
    ASSERT_TRUE(service->SetDeviceFields(kCode, Json::object(), {"low_battery_threshold", "vres", "owner"}));
    // The third argument names keys to leave out of the document altogether, which is not the same
    // as setting them to null.
    d = doc();
    EXPECT_FALSE(d.contains("low_battery_threshold"));
    EXPECT_FALSE(d.contains("vres"));
    EXPECT_FALSE(d.contains("owner"));
    // The fourth argument undoes both kinds of change. The owner was first set to null and then
    // left out, and after this call the bound owner shows again.
    ASSERT_TRUE(service->SetDeviceFields(kCode, Json::object(), {}, {"low_battery_threshold", "vres", "owner"}));
    d = doc();
    EXPECT_EQ(d["low_battery_threshold"], 0.2);
    EXPECT_EQ(d["vres"], Json::array());
    EXPECT_EQ(d["owner"], "owner@example.com");

    // An unknown device is reported by the return value; the call does not create it.
    EXPECT_FALSE(service->SetDeviceFields("no-such-device", Json{{"a", 1}}));
}

TEST_F(ContentServiceTest, VersionReportUpdatesTheDocument) {
    RegisterAndBind(kCode);
    // The same address answers a GET with the state document; the POST method is what makes it a
    // version report.
    const std::string target = std::string("/api/v3/devices/") + kCode + "/?device_code=" + kCode;
    auto res = http->Post(target, "app_build_version=2.2.0.9", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(LastRequest().route, contentservice::route::kAppVersion);
    EXPECT_EQ(Body(http->Get(StatePath(kCode)))["app_build_version"], "2.2.0.9");

    res = http->Post(target, "other=1", "application/x-www-form-urlencoded");
    EXPECT_EQ(res->status, 400);
    // A missing form field is answered with a list of messages under the field's name, not with
    // the "detail" text of the other refusals.
    EXPECT_EQ(Body(res), Json({{"app_build_version", {"This field is required."}}}));
}

TEST_F(ContentServiceTest, DeviceModesAnswerEveryCallNamingTheDevice) {
    RegisterAndBind(kCode);
    RegisterAndBind(kOtherCode);
    // Mode, status, content type and a piece of the body. The plain Forbidden mode says "Not
    // found." under a 403, so only the status tells it from NotFound.
    const std::vector<std::tuple<DeviceMode, int, std::string, std::string>> cases = {
        {DeviceMode::NotFound, 404, "application/json", "{\"detail\":\"Not found.\"}"},
        {DeviceMode::Forbidden, 403, "application/json", "{\"detail\":\"Not found.\"}"},
        {DeviceMode::ForbiddenHtml, 403, "text/html", "<h1>403 Forbidden</h1>"},
        {DeviceMode::ServerError, 500, "text/html", "<h1>Server Error (500)</h1>"},
    };
    for (const auto& [mode, status, type, fragment] : cases) {
        service->SetDeviceMode(kCode, mode);
        // The mode belongs to the device and not to one route, so the state document and the live
        // session must both follow it.
        for (const auto& target : {StatePath(kCode), LivePath(kCode)}) {
            auto res = http->Get(target);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, status) << target;
            EXPECT_EQ(res->get_header_value("Content-Type"), type);
            EXPECT_NE(res->body.find(fragment), std::string::npos) << res->body;
        }
        auto other = http->Get(StatePath(kOtherCode));
        EXPECT_EQ(other->status, 200) << "another device is untouched";
    }
    // A mode stays until it is set again, whereas a fault is used up after its count of answers.
    service->SetDeviceMode(kCode, DeviceMode::Normal);
    EXPECT_EQ(http->Get(StatePath(kCode))->status, 200);
}

TEST_F(ContentServiceTest, RouteFaultsReplaceTheNextAnswers) {
    RegisterAndBind(kCode);
    RegisterAndBind(kOtherCode);
    Fault twice;
    twice.route = std::string(contentservice::route::kDeviceState);
    twice.count = 2;
    twice.status = 500;
    service->AddFault(twice);
    // The fault names no device, so calls of both devices count: the first takes it from 2 to 1,
    // the second to 0, and the third gets the normal answer.
    EXPECT_EQ(http->Get(StatePath(kCode))->status, 500);
    EXPECT_EQ(http->Get(StatePath(kOtherCode))->status, 500);
    EXPECT_EQ(http->Get(StatePath(kCode))->status, 200);

    // Only for one device; another device's calls do not use it up.
    Fault scoped;
    scoped.route = std::string(contentservice::route::kDeviceState);
    scoped.device = kOtherCode;
    scoped.status = 404;
    service->AddFault(scoped);
    // This call is on the fault's route but from the other device. It passes normally and leaves
    // the fault waiting for the next line.
    EXPECT_EQ(http->Get(StatePath(kCode))->status, 200);
    auto res = http->Get(StatePath(kOtherCode));
    EXPECT_EQ(res->status, 404);
    // The fault gave no body, so a 404 is filled with the service's usual text for that status.
    EXPECT_EQ(Body(res)["detail"], "Not found.");

    // A success status with the call's own body: a document that holds the token.
    Fault accepted;
    accepted.route = std::string(contentservice::route::kDeviceState);
    accepted.status = 202;
    // Only the status is replaced: the real document goes out under 202, which the token in it
    // proves.
    accepted.keepBody = true;
    service->AddFault(accepted);
    res = http->Get(StatePath(kCode));
    EXPECT_EQ(res->status, 202);
    EXPECT_TRUE(Body(res).contains("auth_token"));

    // A body of the test's choosing.
    Fault text;
    text.route = std::string(contentservice::route::kUtcNow);
    text.status = 200;
    text.body = "not a date";
    text.contentType = "text/plain";
    service->AddFault(text);
    res = http->Get("/utc/now");
    EXPECT_EQ(res->body, "not a date");
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain");
    // No count was set on this fault and the second call already gets the clock's time, so the
    // default is a single answer.
    EXPECT_EQ(http->Get("/utc/now")->body, "2026-01-01T00:00:00.000Z");
}

TEST_F(ContentServiceTest, StalledRequestsAreNeverAnswered) {
    RegisterAndBind(kCode);
    RegisterAndBind(kOtherCode);
    // Two ways to hold a request are used together: a device mode for the state document and a
    // route fault for the time.
    service->SetDeviceMode(kCode, DeviceMode::Stall);
    Fault stall;
    stall.route = std::string(contentservice::route::kUtcNow);
    stall.stall = true;
    service->AddFault(stall);

    std::atomic<int> answered{0};
    // Each thread makes its own client, which leaves `http` free for other calls meanwhile. The
    // target and port are captured by value because the thread outlives this lambda's call; the
    // counter is shared by reference and is atomic.
    auto call = [&](std::string target) {
        return std::thread([&answered, port = service->port(), target] {
            httplib::Client client("127.0.0.1", port);
            // Longer than the 30 s wait below, so a client does not give up by itself while the
            // test is still waiting for the requests to be held.
            client.set_read_timeout(std::chrono::seconds(60));
            auto res = client.Get(target);
            // A broken connection or a 503 counts as no answer, since stopping the service may end
            // a held request in either way.
            if (res && res->status != 503) ++answered;
        });
    };
    std::thread state = call(StatePath(kCode));
    std::thread time = call("/utc/now");
    // Waits until both requests are held. Without it the checks below could run before the threads
    // have even connected.
    ASSERT_TRUE(service->WaitForStalled(2, std::chrono::seconds(30)));

    // Both were taken and are held; other calls are answered meanwhile.
    EXPECT_EQ(http->Get(StatePath(kOtherCode))->status, 200);
    EXPECT_EQ(service->StalledRequests(), 2u);
    EXPECT_EQ(answered.load(), 0);
    // Counts the held state request alone: the other device's call is on the same route, but its
    // query lacks this code. Finding 1 shows that a request is recorded when it arrives, not when
    // it is answered.
    int recorded = 0;
    for (const auto& r : service->Requests())
        if (r.route == contentservice::route::kDeviceState && r.query.find(kCode) != std::string::npos) ++recorded;
    EXPECT_EQ(recorded, 1);

    // Has to come before the joins, which would otherwise wait until the clients' read timeouts
    // ran out.
    service->Stop();  // releases them
    state.join();
    time.join();
    EXPECT_EQ(answered.load(), 0);
    EXPECT_EQ(service->StalledRequests(), 0u);
}

TEST_F(ContentServiceTest, TokenCallsCheckTheToken) {
    const Json doc = RegisterAndBind(kCode);
    const std::string token = doc["auth_token"];
    std::string error;
    ASSERT_TRUE(service->PutExperience(SmallExperience("small"), error)) << error;

    const httplib::Headers none;
    const httplib::Headers wrong = {{"Authorization", "Token 0000"}};
    const httplib::Headers right = {{"Authorization", "Token " + token}};
    // An empty last field means that the detail text is not checked. A missing and a wrong token
    // share the status 401 and differ only in that text. The unbind row uses the wrong token, so
    // the loop leaves the device bound for the steps after it.
    const std::vector<std::tuple<std::string, httplib::Headers, int, std::string>> cases = {
        {"/api/v3/vres/small/", none, 401, "Authentication credentials were not provided."},
        {"/api/v3/vres/small/", wrong, 401, "Invalid token."},
        {"/api/v3/vres/small/", right, 200, ""},
        {"/api/v3/vres/missing/", right, 404, "Not found."},
        {"/api/v3/fprs/small-r1/", none, 401, "Authentication credentials were not provided."},
        {"/api/v3/fprs/small-r1/", right, 200, ""},
        {"/api/v3/fprs/small-r1/?mode=ziview", none, 200, ""},
        {"/api/fprs/small-r1/?mode=ziview", none, 200, ""},
        {"/api/fprs/missing/?mode=ziview", none, 404, "Not found."},
        {std::string("/api/v3/devices/unbind/") + kCode + "/", wrong, 401, "Invalid token."},
    };
    for (const auto& [target, headers, status, detail] : cases) {
        auto res = http->Get(target, headers);
        ASSERT_TRUE(res) << target;
        EXPECT_EQ(res->status, status) << target;
        if (!detail.empty()) {
            EXPECT_EQ(Body(res)["detail"], detail) << target;
        }
    }
    // The render was never stored by itself; the service finds "small-r1" within the groups of the
    // experience "small".
    const Json render = Body(http->Get("/api/fprs/small-r1/?mode=ziview"));
    EXPECT_EQ(render["ziview"]["left_eye"]["right"]["signed_url"], service->BaseUrl() + "/files/small/r1_ll.jpg");

    // Unbinding with the device's own token clears the owner; the device stays known.
    auto res = http->Get(std::string("/api/v3/devices/unbind/") + kCode + "/", right);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(LastRequest().Header("Authorization"), "Token " + token);
    const auto state = http->Get(StatePath(kCode));
    EXPECT_EQ(state->status, 200);
    // The state document is still answered with 200, as after UnbindDevice, and only its owner is
    // gone.
    EXPECT_TRUE(Body(state)["owner"].is_null());
}

TEST_F(ContentServiceTest, UnsafeNamesAreRefused) {
    RegisterAndBind(kCode);
    // The values are already percent-encoded for the form, so the service has to judge them after
    // decoding: "a%2Fb" becomes "a/b". The empty code is refused as well.
    for (const std::string code : {"..%2Fx", "a%2Fb", "", "%2E%2E"}) {
        auto res = http->Post("/api/v3/devices/register-device/", "code=" + code, "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << code;
    }
    // The one device is the one registered at the start, so the refused registrations left no
    // record behind.
    EXPECT_EQ(service->Devices().size(), 1u);
    for (const std::string target : {"/api/v3/devices/..%2F..%2Fshowcase.json/?device_code=..%2F..%2Fshowcase.json",
                                     "/api/v3/vres/..%2Fshowcase/", "/api/fprs/..%2F..%2Fx/?mode=ziview",
                                     "/api/v3/devices/%zz/", "/api/v3/vres/%2e%2e/"}) {
        // The device's real token goes along, so a refusal cannot be put down to missing
        // credentials.
        auto res = http->Get(target, {{"Authorization", "Token " + Body(http->Get(StatePath(kCode)))["auth_token"].get<std::string>()}});
        ASSERT_TRUE(res) << target;
        // Either status will do, as a target may be turned down as malformed or just match
        // nothing.
        EXPECT_TRUE(res->status == 404 || res->status == 400) << target << " " << res->status;
    }
    std::string error;
    Json evil = SmallExperience("x");
    // Changed after the document was built, so the slug is the one thing that sets it apart from
    // an experience the service accepts.
    evil["slug"] = "../evil";
    EXPECT_FALSE(service->PutExperience(evil, error));
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "evil.json"));
    // A malformed name fails the whole call, whereas a well-formed slug without a document is
    // accepted and left out of the answer, as the showcase test shows.
    EXPECT_FALSE(service->SetShowcase({"../x"}, error));
}

TEST_F(ContentServiceTest, TimeFollowsTheServiceClock) {
    auto res = http->Get("/utc/now");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "2026-01-01T00:00:00.000Z");
    clock->Advance(90.5);
    // 90.5 s after midnight is 00:01:30.500, so the fraction of a second must not be lost on the
    // way.
    EXPECT_EQ(http->Get("/utc/now")->body, "2026-01-01T00:01:30.500Z");
    // The input is in milliseconds. 951782400 s is the start of 29 February 2000, a leap day in a
    // century year, and with 0 as second argument the remaining 123 ms do not show.
    EXPECT_EQ(contentservice::FormatUtc(951782400123, 0), "2000-02-29T00:00:00Z");
}

TEST_F(ContentServiceTest, ShowcaseListsItsExperiencesInOrder) {
    std::string error;
    ASSERT_TRUE(service->PutExperience(SmallExperience("b"), error));
    ASSERT_TRUE(service->PutExperience(SmallExperience("a"), error));
    // The order is "b" before "a", so a list sorted by slug would fail the checks below.
    ASSERT_TRUE(service->SetShowcase({"b", "a", "gone"}, error));
    // The code was not registered in this test: the showcase does not need a known device.
    auto res = http->Get(std::string("/api/v3/devices/showcase-vres/?device_code=") + kCode);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const Json list = Body(res);
    ASSERT_EQ(list.size(), 2u) << "a slug without a document is left out";
    EXPECT_EQ(list[0]["vre"]["slug"], "b");
    EXPECT_EQ(list[1]["vre"]["slug"], "a");
    EXPECT_EQ(LastRequest().route, contentservice::route::kShowcase);
    // Leaving the parameter out is an error, but giving it with an empty value is not, as the next
    // call shows.
    EXPECT_EQ(http->Get("/api/v3/devices/showcase-vres/")->status, 400);
    // A new device asks before it has made its device code: it gets the same list.
    auto early = http->Get("/api/v3/devices/showcase-vres/?device_code=");
    ASSERT_TRUE(early);
    EXPECT_EQ(early->status, 200);
    EXPECT_EQ(Body(early), list);
}

TEST_F(ContentServiceTest, ViewFactsAreTakenSingleOrInBatches) {
    const std::string target = std::string("/api/v3/fpr-fact/?device_code=") + kCode;
    struct Case {
        std::string body;
        std::string type;
        int status;
    };
    // A single fact comes as a form and a batch as a JSON array. The refused batch differs from
    // the accepted one in lacking vre_session_id, and the refused form lacks its action.
    const Case cases[] = {
        {"vre_slug=e&fpr_slug=r&vre_session_id=abc&viewer_type=AC&action=view&mode=single&company_slug=0",
         "application/x-www-form-urlencoded", 201},
        {R"js([{"action": "end","vre_session_id": "abc"},{"action": "view","vre_session_id": "def"}])js",
         "application/json", 201},
        {"vre_slug=e&vre_session_id=abc", "application/x-www-form-urlencoded", 400},
        {R"js([{"action": "view"}])js", "application/json", 400},
        {"[{", "application/json", 400},
    };
    for (const Case& c : cases) {
        auto res = http->Post(target, c.body, c.type);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << c.body;
        EXPECT_EQ(LastRequest().route, contentservice::route::kFprFact);
        // Refused bodies are recorded as well, byte for byte, even the one that is not valid JSON.
        EXPECT_EQ(LastRequest().body, c.body);
    }
}

TEST_F(ContentServiceTest, AdminInterfaceOverHttp) {
    const Json doc = Register(kCode);
    const std::string zero(1, '\0');
    // The code has to be requested before the bind below, which finds the device by this code
    // alone.
    const Json pairing =
        Body(http->Post("/api/v3/devices/" + doc["slug"].get<std::string>() + "/binding/?device_code=" + kCode, zero,
                        "application/octet-stream"));
    std::string error;
    ASSERT_TRUE(service->PutExperience(SmallExperience("small"), error));

    auto post = [&](const std::string& path, const Json& body) { return http->Post(path, body.dump(), "application/json"); };

    // Bound by the code the headset shows, with a list.
    auto res = post("/admin/bind", {{"short_code", pairing["short_code"]}, {"owner", "me@example.com"}, {"vres", {"small"}}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(Body(res)["code"], kCode);
    const Json device = Body(http->Get(std::string("/admin/devices/") + kCode));
    EXPECT_EQ(device["bound"], true);
    EXPECT_EQ(device["owner"], "me@example.com");
    // The admin view gives the list as plain slugs, where the viewer's document holds the whole
    // experiences.
    EXPECT_EQ(device["vres"], Json::array({"small"}));

    // An expired code binds nothing.
    clock->Advance(601);
    // The code lives for 600 s, and 601 s on the clock is just past that.
    res = post("/admin/bind", {{"short_code", pairing["short_code"]}});
    EXPECT_EQ(res->status, 404);

    EXPECT_EQ(post(std::string("/admin/devices/") + kCode + "/fields", {{"set", {{"owner_full_name", "Me"}}}})->status, 200);
    EXPECT_EQ(Body(http->Get(StatePath(kCode)))["owner_full_name"], "Me");
    // Over HTTP the modes go by lower-case names, here "forbidden_html" for
    // DeviceMode::ForbiddenHtml.
    EXPECT_EQ(post(std::string("/admin/devices/") + kCode + "/mode", {{"mode", "forbidden_html"}})->status, 200);
    EXPECT_EQ(http->Get(StatePath(kCode))->status, 403);
    EXPECT_EQ(post(std::string("/admin/devices/") + kCode + "/mode", {{"mode", "normal"}})->status, 200);

    // One call adds both faults. The two are listed as pending before the calls on their routes
    // use them.
    res = post("/admin/faults", Json::array({{{"route", "device_state"}, {"status", 500}, {"count", 1}},
                                            {{"route", "utc_now"}, {"status", 200}, {"body", "x"}}}));
    EXPECT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(Body(http->Get("/admin/faults"))["faults"].size(), 2u);
    EXPECT_EQ(http->Get(StatePath(kCode))->status, 500);
    EXPECT_EQ(http->Get("/utc/now")->body, "x");

    // What the viewer sent, bodies included; admin calls are not listed.
    const Json sent = Body(http->Get("/admin/requests"));
    ASSERT_TRUE(sent.is_array());
    bool sawPairing = false;
    for (const auto& r : sent) {
        // rfind with position 0 only tries the start of the text, so a result of 0 would mean that
        // the path begins with /admin/.
        EXPECT_NE(r["path"].get<std::string>().rfind("/admin/", 0), 0u);
        if (r["route"] == "binding_code") {
            sawPairing = true;
            // Bodies are listed in base64 because JSON text cannot hold arbitrary bytes; "AA==" is
            // the single zero byte sent above.
            EXPECT_EQ(r["body_base64"], "AA==");
            EXPECT_EQ(r["body_size"], 1);
        }
    }
    EXPECT_TRUE(sawPairing);

    // Refusals name what is wrong.
    const std::vector<std::tuple<std::string, std::string, int>> refusals = {
        {"/admin/faults", R"({"route": "nope"})", 400},
        {"/admin/faults", R"({"route": "utc_now", "count": 0})", 400},
        {std::string("/admin/devices/") + kCode + "/mode", R"({"mode": "sideways"})", 400},
        {std::string("/admin/devices/") + kCode + "/vres", R"({"vres": ["missing"]})", 400},
        {"/admin/devices/unknown/bind", "{}", 404},
        {"/admin/bind", "{not json", 400},
        {"/admin/nothing", "{}", 404},
    };
    for (const auto& [path, body, status] : refusals) {
        // Sent as written and not through `post`, which dumps a Json value and so could not
        // produce the malformed body.
        res = http->Post(path, body, "application/json");
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, status) << path << " " << body;
        EXPECT_TRUE(Body(res).contains("error")) << res->body;
    }

    // A reset clears the devices and the recorded requests but keeps the stored experiences.
    EXPECT_EQ(post("/admin/reset", Json::object())->status, 200);
    EXPECT_EQ(Body(http->Get("/admin/devices")), Json::array());
    EXPECT_EQ(Body(http->Get("/admin/requests")), Json::array());
    EXPECT_EQ(Body(http->Get("/admin/vres")), Json::array({"small"})) << "the catalogue stays";
}

// A web page the user has open can reach 127.0.0.1 too: cross-site, or via a
// name of its own that resolves here. Only this machine's tools may use the
// admin interface; what a page sends is refused and changes nothing.
TEST_F(ContentServiceTest, AdminCallsFromAWebPageAreRefused) {
    const std::string own = "127.0.0.1:" + std::to_string(service->port());
    // A port next to the service's own, so that only the number is wrong. Port 1 steps up to 2,
    // because stepping down would give 0.
    const std::string otherPort = "127.0.0.1:" + std::to_string(service->port() == 1 ? 2 : service->port() - 1);
    struct Case {
        const char* name;
        httplib::Headers headers;
        const char* contentType;  // null: no body, no type
        int status;
    };
    // The first four rows fail on Host or Origin with 403. The others have the right Host and fail
    // on the body's type with 415; browsers may send form and plain text bodies to another site
    // without asking it first, which they may not do with JSON.
    const Case cases[] = {
        {"a rebound name", {{"Host", "attacker.example:" + std::to_string(service->port())}}, "application/json", 403},
        {"another port", {{"Host", otherPort}}, "application/json", 403},
        {"another site's page", {{"Host", own}, {"Origin", "http://attacker.example"}}, "application/json", 403},
        {"an opaque origin", {{"Host", own}, {"Origin", "null"}}, "application/json", 403},
        {"a plain form", {{"Host", own}}, "application/x-www-form-urlencoded", 415},
        {"text", {{"Host", own}}, "text/plain", 415},
        {"no type", {{"Host", own}}, nullptr, 415},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Registered in each round so that there is a device for the reset to remove; otherwise
        // the check below would prove nothing.
        Register(kCode);
        // A null type selects the overload that sends neither a body nor a Content-Type.
        auto res = c.contentType ? http->Post("/admin/reset", c.headers, "{}", c.contentType)
                                 : http->Post("/admin/reset", c.headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << res->body;
        EXPECT_TRUE(Body(res).contains("error")) << res->body;
        EXPECT_TRUE(service->Device(kCode)) << "the reset went through";
        // Reading a device (its token with it) is refused the same way.
        if (c.status == 403) {
            // Limited to the 403 rows, because the 415 rows differ only in the type of the body,
            // which a GET does not have.
            EXPECT_EQ(http->Get(std::string("/admin/devices/") + kCode, c.headers)->status, 403);
        }
    }

    // This machine's tools: by address or by name, with or without a same-site origin.
    const Case allowed[] = {
        {"by address", {{"Host", own}}, "application/json", 200},
        {"by name", {{"Host", "localhost:" + std::to_string(service->port())}}, "application/json; charset=utf-8", 200},
        {"same origin", {{"Host", own}, {"Origin", "http://" + own}}, "application/json", 200},
    };
    for (const auto& c : allowed) {
        SCOPED_TRACE(c.name);
        Register(kCode);
        auto res = http->Post("/admin/reset", c.headers, "{}", c.contentType);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << res->body;
        // The opposite of the check in the refused rows: the device is gone, so the reset really
        // ran and did not merely answer 200.
        EXPECT_FALSE(service->Device(kCode));
    }
}

}  // namespace

namespace {

// Starts each test with two registered but unbound devices, the experience "small" and the live
// session "LS-1", so the calls can be tried without an owner.
class StandaloneCallsTest : public ContentServiceTest {
protected:
    void SetUp() override {
        // Has to run first, as the registrations below already need the running service.
        ContentServiceTest::SetUp();
        slug = Register(kCode)["slug"].get<std::string>();
        Register(kOtherCode);
        std::string error;
        ASSERT_TRUE(service->PutExperience(SmallExperience("small"), error)) << error;
        service->SetLiveSession("LS-1", "Room-One", 3);
    }
    // Builds the calls that share one address form. The device code opens the query, so an extra
    // part has to begin with "&", as in "&mode=ziview".
    httplib::Result Post(const std::string& call, const std::string& slugInPath, const std::string& code,
                         const std::string& form, const std::string& extraQuery = "") {
        return http->Post("/api/v3/devices/" + slugInPath + "/" + call + "/?device_code=" + code + extraQuery, form,
                          "application/x-www-form-urlencoded");
    }
    // The slug belongs to the device of kCode; used with kOtherCode it makes a mismatched pair.
    std::string slug;
};

TEST_F(StandaloneCallsTest, ViewVreAndJoinLivestreamAnswerTheirDeviceOnly) {
    struct Case {
        const char* what;
        const char* call;
        bool ownSlug;
        const char* code;
        const char* form;
        int status;
    };
    // A form without the needed name gives 400, and a name the service does not know gives 404. A
    // slug that is unknown or belongs to another device also gives 404, even though the experience
    // exists.
    const Case cases[] = {
        {"experience", "view-vre", true, kCode, "vre=small&skip_bind=1", 200},
        {"unknown experience", "view-vre", true, kCode, "vre=nowhere", 404},
        {"no experience named", "view-vre", true, kCode, "skip_bind=1", 400},
        {"another device's slug", "view-vre", true, kOtherCode, "vre=small", 404},
        {"unknown slug", "view-vre", false, kCode, "vre=small", 404},
        {"session", "join-livestream", true, kCode, "session_code=LS-1", 200},
        {"unknown session", "join-livestream", true, kCode, "session_code=LS-2", 404},
        {"no session named", "join-livestream", true, kCode, "", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto res = Post(c.call, c.ownSlug ? slug : "nobody", c.code, c.form,
                        std::string(c.call) == "view-vre" ? "&mode=ziview" : "");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << res->body;
        if (res->status != 200) continue;
        const Json doc = Body(res);
        if (std::string(c.call) == "view-vre") {
            EXPECT_EQ(doc["slug"], "small");
            // Searches the whole text because the addresses lie at several depths; a hit shows
            // that {base} was replaced.
            EXPECT_NE(doc.dump().find(service->BaseUrl() + "/files/small/"), std::string::npos);
            EXPECT_EQ(LastRequest().route, "view_vre");
        } else {
            // The outer parentheses keep the macro from splitting its arguments at the commas
            // within the braces.
            EXPECT_EQ(doc, (Json{{"session_room_id", "Room-One"}, {"session_code", "LS-1"}, {"host", 3.0}}));
            EXPECT_EQ(LastRequest().route, "join_livestream");
        }
    }
    // Faults take the calls by name.
    service->AddFault(Fault{.route = "view_vre", .device = kCode, .count = 1, .status = 500, .stall = false,
                            .body = std::nullopt, .contentType = "", .keepBody = false});
    // The same call as the first row above, which got 200, so the 500 can only come from the
    // fault.
    auto res = Post("view-vre", slug, kCode, "vre=small", "&mode=ziview");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
}

TEST_F(StandaloneCallsTest, ADeviceThatJoinedASessionIsInItUntilTheSessionEnds) {
    // Binding is needed here because the live document is refused with 404 for a device without an
    // owner.
    ASSERT_TRUE(service->BindDevice(kCode, "owner@example.com", "Olive Owner"));
    ASSERT_TRUE(service->BindDevice(kOtherCode, "owner@example.com", "Olive Owner"));
    auto sessionOf = [&](const char* code) { return Body(http->Get(LivePath(code)))["livestream_session"]; };
    EXPECT_TRUE(sessionOf(kCode).is_null());

    // The join names the room in the device's documents, so its viewer stays in the room.
    ASSERT_EQ(Post("join-livestream", slug, kCode, "session_code=LS-1")->status, 200);
    // The device's documents describe the session with a mode, while the answer to the join itself
    // carries the host instead.
    const Json joined = {{"session_room_id", "Room-One"}, {"session_code", "LS-1"}, {"mode", "collaborate"}};
    EXPECT_EQ(sessionOf(kCode), joined);
    EXPECT_EQ(Body(http->Get(StatePath(kCode)))["livestream_session"], joined);
    EXPECT_TRUE(sessionOf(kOtherCode).is_null()) << "only the device that joined";

    // Ended on the admin side: no more joins, and the device is in it no more.
    auto end = [&](const char* code) {
        // The JSON type is given although the body is empty, in line with the admin interface's
        // refusal of posts without it.
        return http->Delete(std::string("/admin/live-sessions/") + code, "", "application/json");
    };
    EXPECT_EQ(end("LS-1")->status, 200);
    // The device did nothing to leave: ending the session by itself clears it from the device's
    // document.
    EXPECT_TRUE(sessionOf(kCode).is_null());
    EXPECT_EQ(Post("join-livestream", slug, kCode, "session_code=LS-1")->status, 404);
    // An ended session is no longer known, so ending it twice gives 404.
    EXPECT_EQ(end("LS-1")->status, 404);
}

}  // namespace
