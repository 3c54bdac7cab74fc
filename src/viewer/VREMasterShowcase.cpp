// The showcase list of a device without experiences of its own: one request
// for the list, one per render for its face addresses and video settings,
// then the list in use is refilled, saved into the device record and the
// download order starts. While the list stays empty it tries again every 4 s.
#include <cstdint>
#include <string_view>

#include "binding/IBindingServiceClient.h"
#include "content/Configuration.h"
#include "content/ServiceJson.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "platform/HttpClient.h"
#include "platform/HttpRequest.h"
#include "platform/JsonText.h"
#include "platform/Services.h"
#include "platform/UrlEncode.h"
#include "ui/VR_Gui_VRESlideshow.h"
#include "viewer/VREMaster.h"

namespace viewer {

namespace {

// Looks for the code anywhere in the header value, so "200 OK" holds "200". An answer without the
// header counts as failed.
bool StatusHolds(const platform::HttpRequest& request, std::string_view code) {
    // Header names match in any case, so "STATUS" also finds "status".
    const auto status = request.GetResponseHeader("STATUS");
    return status && status->find(code) != std::string::npos;
}

bool ListSucceeded(const platform::HttpRequest& request) {
    return request.isDone() && !request.error() && StatusHolds(request, "200");
}

// The render details also accept 201, which ListSucceeded does not.
bool DetailsSucceeded(const platform::HttpRequest& request) {
    return request.isDone() && !request.error() && (StatusHolds(request, "200") || StatusHolds(request, "201"));
}

// Clears the catalogue's re-entry guard however the fetch ends.
class ShowcaseGuard {
public:
    explicit ShowcaseGuard(engine::Handle<VREMaster> owner) : owner_(std::move(owner)) {}
    ~ShowcaseGuard() { Release(); }
    ShowcaseGuard(const ShowcaseGuard&) = delete;
    ShowcaseGuard& operator=(const ShowcaseGuard&) = delete;
    // Can be called early and again by the destructor. Dropping the handle makes the second call
    // harmless: it cannot clear the flag of a newer fetch that began in between.
    void Release() {
        if (auto* m = owner_.get()) m->isRetrievingShowcase = false;
        owner_.reset();
    }

private:
    engine::Handle<VREMaster> owner_;
};

// A showcase answer is an experience list or one render's record.
constexpr double kStallSeconds = 30.0;
constexpr double kRequestSeconds = 120.0;
// 16 shifted left by 20 bits is 16,777,216 bytes.
constexpr std::uint64_t kMaxAnswerBytes = 16u << 20;

// Gives null when there is no HTTP client, so callers have to test the result before they await
// it.
std::shared_ptr<platform::HttpRequest> Send(const std::string& url) {
    platform::HttpClient* http = platform::Services::Current().http;
    if (!http) return nullptr;
    auto request = platform::HttpRequest::Get(url);
    request->SetLimits({kStallSeconds, kRequestSeconds, kMaxAnswerBytes});
    return http->Send(request);
}

}  // namespace

void VREMaster::RetrieveShowcaseVREs() { StartCoroutine(GetShowcaseVREs(), "GetShowcaseVREs"); }

// Fetches the list, then the details of each render one after another, and touches the list in use
// only when all answers are in. Each failure path before that falls through to the end, so the
// retry wait, the carousel count and the thumbnail queue are reached either way.
engine::Routine VREMaster::GetShowcaseVREs() {
    // This test comes before the guard exists; a refused second run therefore does not clear the
    // flag that belongs to the first.
    if (isRetrievingShowcase) {
        engine::Debug::LogWarning("BREAKING COROUTINE");
        co_return;
    }
    isRetrievingShowcase = true;
    ShowcaseGuard guard{engine::Handle<VREMaster>(this)};
    if (!vres) vres = std::make_shared<VreList>();
    // The list object this fetch may refill; a binding that swaps in the
    // device's own list meanwhile wins.
    const VreListPtr startList = vres;
    // Results gather in a separate list, so the viewer never sees a half-filled catalogue. replace
    // tells a valid but empty answer, which empties the list, from a failed one, which keeps it.
    VreList fetched;
    bool replace = false;

    auto client = Link<binding::IBindingServiceClient>::Find(engine());
    auto record = client ? client->deviceIdentifier() : nullptr;
    if (!record) {
        engine::Debug::LogWarning("VREMaster:GetShowcaseVREs: no binding client with a device record");
    } else {
        const std::string url = content::Configuration::VRS_ENDPOINT_ADDRESS() + "devices/showcase-vres/?device_code=" +
                                platform::UrlEncode(record->longCode);
        auto list = Send(url);
        // A null request is not awaited; the next test reports it as a missing client.
        if (list) co_await list;
        if (!list || list->error()) {
            engine::Debug::LogWarning("VREMaster:GetShowcaseVREs: " +
                                      (list ? *list->error() : std::string("no HTTP client")));
        } else if (ListSucceeded(*list)) {
            std::string parseError;
            auto body = platform::JsonText::Parse(list->text(), platform::JsonDuplicateKeys::KeepFirst, &parseError);
            if (!body || !body->is_array()) {
                engine::Debug::LogWarning("VREMaster:GetShowcaseVREs: the list is no JSON array " + parseError);
            } else {
                replace = true;
                for (const content::Json& element : *body) {
                    if (!element.is_object() || !content::servicejson::Has(element, "vre")) continue;
                    auto vre = std::make_shared<content::VRE>();
                    // A parse error costs this one experience; the rest of the list is still read.
                    try {
                        vre->ParseJSON(element.at("vre"));
                    } catch (const std::exception& e) {
                        engine::Debug::LogWarning(std::string("VREMaster:GetShowcaseVREs: skipped an experience: ") +
                                                  e.what());
                        continue;
                    }
                    vre->isShowcase = true;
                    const std::size_t groups = content::CountOf(vre->sgs);
                    for (std::size_t g = 0; g < groups; ++g) {
                        const auto sg = (*vre->sgs)[g];
                        for (std::size_t r = 0; sg && r < content::CountOf(sg->fprs); ++r) {
                            const auto fpr = (*sg->fprs)[r];
                            if (!fpr) continue;
                            // The requests run in series: three renders mean three round trips
                            // after the list. A render whose details fail stays in its experience
                            // with what the list gave it.
                            auto details = Send(content::Configuration::VRS_ENDPOINT_ADDRESS_V0() + "fprs/" +
                                                platform::UrlEncode(fpr->slug) + "/?mode=ziview");
                            if (!details) continue;
                            co_await details;
                            if (!DetailsSucceeded(*details)) continue;
                            auto doc = platform::JsonText::Parse(details->text(), platform::JsonDuplicateKeys::KeepFirst);
                            if (!doc || !doc->is_object()) continue;
                            // The two readers share one try block, so if the first throws, the
                            // video settings of that render are not read either.
                            try {
                                // The readers take the render object that holds the member.
                                if (content::servicejson::Has(*doc, "ziview")) fpr->ParseJSONYW(*doc);
                                if (content::servicejson::Has(*doc, "unity_bundle")) fpr->ParseJSONVideo(*doc);
                            } catch (const std::exception& e) {
                                engine::Debug::LogWarning(std::string("VREMaster:GetShowcaseVREs: render details of ") +
                                                          fpr->slug + ": " + e.what());
                            }
                        }
                    }
                    fetched.push_back(std::move(vre));
                }
            }
        }
    }

    // Compares the list objects, not their contents. The refill works in place, so holders of the
    // same list pointer see the new entries.
    if (replace && vres == startList) {
        vres->assign(fetched.begin(), fetched.end());
        // The record may have been replaced while the requests ran.
        if (auto current = client ? client->deviceIdentifier() : nullptr) {
            // The record shares the list object instead of a copy, and has to be given it before
            // the save writes the record out.
            current->vres = vres;
            client->SaveDeviceIdentifier();
        }
    } else if (replace) {
        engine::Debug::Log("VREMaster:GetShowcaseVREs: the list in use changed meanwhile; the showcase is dropped");
    }

    const bool emptyList = !vres || vres->empty();
    // Looks at the first experience alone: a showcase entry without scene groups has nothing to
    // display and is treated like an empty list.
    const bool bare = !emptyList && vres->front() && vres->front()->isShowcase && content::CountOf(vres->front()->sgs) == 0;
    // The guard is still held during this wait, so further calls to RetrieveShowcaseVREs end at
    // once and cannot shorten the pause.
    if (emptyList || bare) co_await engine::WaitForSeconds(kShowcaseRetrySeconds);
    // Released before the calls below, so that a new fetch started from them is not turned away by
    // this one's flag.
    guard.Release();
    if (auto* carousel = slideshow.get()) carousel->SetButtonsQuantity(vres ? static_cast<int>(vres->size()) : 0);
    QueueFPRThumbDownload();
}

}  // namespace viewer
