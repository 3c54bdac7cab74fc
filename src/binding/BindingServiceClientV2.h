#pragma once
// The binding client: owns the device record and the binding state and talks
// to the device endpoints of the content service. It makes the device
// identity, registers the device, fetches pairing codes, checks the bound
// state with an entity tag, reports the build version, fetches the
// live-session fields and keeps the record in its two files.
//
// Every request runs as a routine on the main loop. A request that gets no
// byte for kStallSeconds, or has not ended after kRequestSeconds, or whose
// answer passes its size limit, fails like an unreachable service. An answer that
// arrives after the record was replaced belongs to the old record and is
// dropped. No answer body is ever logged: device documents carry the token.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "binding/IBindingServiceClient.h"
#include "binding/IBuildVersionSource.h"
#include "binding/RecordFileWriter.h"
#include "binding/SeamRef.h"
#include "binding/TokenVault.h"
#include "engine/Component.h"
#include "engine/Handle.h"

namespace platform {
class HttpRequest;
class Preferences;
}

namespace analytics {
class SegmentIOMaster;
}

namespace binding {

class BindingServiceClientV2 : public engine::Component, public IBindingServiceClient {
public:
    static constexpr double kStallSeconds = 30.0;
    static constexpr double kRequestSeconds = 120.0;
    // A device document carries the experience list; a pairing code answer
    // only the code and its expiry.
    static constexpr std::uint64_t kMaxDocumentBytes = 16u << 20;
    static constexpr std::uint64_t kMaxPairingAnswerBytes = 64u << 10;
    // An expired pairing code starts at most one request in flight, and none
    // within this many seconds of the previous one.
    static constexpr double kExpiryRequestSpacing = 5.0;
    static constexpr const char* kViewerType = "AC";
    static constexpr const char* kFirstDeserializeKey = "firstDeserialize_v2_0_8_";
    static constexpr const char* kLongCodeKey = "deviceIdentifierLongCode";

    std::string VRC_SAVE_PATH = "/vrcss.dat";
    std::string VRC_BACKUP_SAVE_PATH = "/backup_binding.bak";
    std::string etag;
    bool isSecondaryClient = false;
    std::string appBuildVersion;

    std::string TypeName() const override { return "BindingServiceClientV2"; }

    // IBindingServiceClient
    void CopyFromDeviceIdentifier(std::shared_ptr<BindingDeviceIdentifier> bdi) override;
    std::shared_ptr<BindingDeviceIdentifier> deviceIdentifier() const override { return _deviceIdentifier; }
    void SetDeviceIdentifier(std::shared_ptr<BindingDeviceIdentifier> bdi) override;
    void DropBackupDeviceIdentifier() override;
    void DropDeviceIdentifier() override;
    engine::Routine GenerateDeviceIdentifier() override;
    void GenerateDummyDeviceIdentifier() override;
    engine::Routine GetAllVREs() override;
    void LoadLocalDeviceIdentifier() override;
    void Refresh() override;
    void SaveDeviceIdentifier() override;
    void SetSaveStateName(const std::string& name) override;
    void StartCheckIsBound(bool getVREsOnBound) override;
    void StartIsBoundLoop() override;
    VRBH_State state() const override { return _state; }
    void StopAll() override;
    void UnbindDevice() override;
    engine::Routine Unbind() override;
    void StartCheckIsCollab() override;

    // The pairing-code request, a routine for the caller to start.
    engine::Routine GenerateBindingCode();
    engine::Routine RetrieveRawSplitJpg();

    // Blocks until both record files hold the last save (at quit, in tests).
    void WaitForSaves();
    // The full path of the JSON backup.
    std::string BackupPath() const;
    // Whether a device-state request is under way.
    bool isCheckRunning() const;
    // The usage-event tracker, once the client has taken it before its first frame.
    analytics::SegmentIOMaster* tracker() const { return segmentAnalytics.get(); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine CheckIsBound(bool getVREsOnBound);
    engine::Routine RegisterDevice();
    engine::Routine PairingCodeRequest();
    engine::Routine UpdateAppVersionInfo();
    engine::Routine CheckIsCollab();

    void ReplaceRecord(std::shared_ptr<BindingDeviceIdentifier> record);
    ApplyContext MakeApplyContext();
    bool Send(const std::shared_ptr<platform::HttpRequest>& request, std::uint64_t maxBodyBytes = kMaxDocumentBytes);
    void TrackEvent(const std::string& eventName, const std::string& category, const std::string& label);
    void InstallTrackerHook();
    std::string DevicesUrl() const;
    void OpenWriters();
    std::string NewDeviceCode() const;

    std::shared_ptr<BindingDeviceIdentifier> _deviceIdentifier;
    VRBH_State _state = VRBH_State::UNASSIGNED;
    engine::Handle<analytics::SegmentIOMaster> segmentAnalytics;

    std::optional<std::string> dataPath_;
    platform::Preferences* preferences_ = nullptr;
    std::unique_ptr<TokenVault> vault_;
    std::shared_ptr<RecordFileWriter> binaryWriter_;
    std::shared_ptr<RecordFileWriter> backupWriter_;
    engine::RoutineHandle check_;
    engine::RoutineHandle expiryRequest_;
    std::optional<double> lastExpiryRequestAt_;
};

}  // namespace binding
