#pragma once
// A local stand-in for the content service, for integration tests and demos.
// It listens on 127.0.0.1 only and answers the device calls, the showcase and
// render-detail calls, "/utc/now" and the files the experience documents name.
// An admin interface under /admin/ (JSON) binds devices, sets their lists and
// document keys, scripts failures and lists what clients sent; the same
// operations are methods here for tests that start the service in-process:
//
//   contentservice::ContentService service({.dataDir = tmp.path(), .clock = clock});
//   ASSERT_TRUE(service.Start());
//   ... point the client at service.BaseUrl() ...
//   service.Stop();
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content-service/FaultPlan.h"
#include "content-service/RequestLog.h"
#include "engine/Clock.h"

namespace contentservice {

using Json = nlohmann::ordered_json;

struct Options {
    std::filesystem::path dataDir;                // made when missing
    std::shared_ptr<const engine::Clock> clock;  // pairing-code expiry and "/utc/now"; the system clock when empty
    int pairingCodeSeconds = 600;                 // how long a pairing code stays valid
    int faceSize = 1024;                          // edge of the faces the demo catalogue draws
    bool generate = false;                        // build the demo catalogue in Start
    std::optional<std::filesystem::path> facesDir;  // rendered faces for it instead of generated ones
};

class ContentService {
public:
    explicit ContentService(Options options);
    ~ContentService();  // stops
    ContentService(const ContentService&) = delete;
    ContentService& operator=(const ContentService&) = delete;

    // Listens on 127.0.0.1:`port` (0: a free port). False with `error()` set when the
    // port cannot be bound or the demo catalogue cannot be built.
    bool Start(int port = 0);
    // Releases stalled requests, stops listening and waits for the workers.
    void Stop();
    int port() const;
    std::string BaseUrl() const;  // "http://127.0.0.1:PORT"
    const std::string& error() const;
    const std::filesystem::path& dataDir() const;

    // Devices. The device must have registered; false otherwise.
    Json Devices() const;
    std::optional<Json> Device(const std::string& code) const;
    // Makes the device-state call answer 200 with the document; `owner` absent sends "owner": null.
    bool BindDevice(const std::string& code, const std::optional<std::string>& owner,
                    const std::string& ownerFullName = "");
    // Binds the device that shows this unexpired pairing code; its device code, or empty.
    std::optional<std::string> BindByShortCode(const std::string& shortCode, const std::optional<std::string>& owner,
                                               const std::string& ownerFullName = "");
    // Clears the owner; the device still answers, with "owner": null.
    bool UnbindDevice(const std::string& code);
    // Forgets the device: its calls answer 404 {"detail": "Not found."} until it registers again.
    bool DropDevice(const std::string& code);
    // Every slug must name an experience of the catalogue.
    bool SetDeviceVres(const std::string& code, const std::vector<std::string>& slugs, std::string& error);
    // `set`: keys laid over the device document as given (null included); `omit`: keys left
    // out of it; `reset`: keys back to the service's own value.
    bool SetDeviceFields(const std::string& code, const Json& set, const std::vector<std::string>& omit = {},
                         const std::vector<std::string>& reset = {});
    // Any code, registered or not: every call naming the device answers as the mode says.
    void SetDeviceMode(const std::string& code, DeviceMode mode);

    // The next `fault.count` answers of the call (for the device, when named) follow the fault.
    void AddFault(Fault fault);
    Json Faults() const;

    // A live session devices join by `code` (join-livestream): its room and host.
    void SetLiveSession(const std::string& code, const std::string& roomId, double host);
    // Ends it: no more joins, and the devices in it are told so by their next documents. False when unknown.
    bool EndLiveSession(const std::string& code);

    // The catalogue.
    std::vector<std::string> Experiences() const;
    bool PutExperience(const Json& doc, std::string& error);
    bool RemoveExperience(const std::string& slug);
    std::vector<std::string> Showcase() const;
    bool SetShowcase(const std::vector<std::string>& slugs, std::string& error);
    // Writes the demo experiences and their files into the data folder (DemoCatalogue.h);
    // `faceSize` 0 takes the one of the options.
    bool GenerateDemoCatalogue(int faceSize, std::string& error);

    // What clients sent, oldest first (admin calls are not kept).
    std::vector<RecordedRequest> Requests() const;
    void ClearRequests();
    // Forgets devices, faults, modes, live sessions and recorded requests; the catalogue stays.
    void Reset();

    // Requests held by a stall right now.
    std::size_t StalledRequests() const;
    // True once at least `count` requests are held by a stall, false after `limit`.
    bool WaitForStalled(std::size_t count, std::chrono::milliseconds limit) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace contentservice
