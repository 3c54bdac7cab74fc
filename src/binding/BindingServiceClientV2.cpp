/*
 * Keeps the device record and its binding state, saves and loads them locally, and talks to the
 * content service about them. Each request is a coroutine that holds the record it started with;
 * after a wait it checks that the component still exists, and where the answer would change the
 * current record or state, that the record was not replaced. Awake must run first, since it
 * creates the record and, given a data folder, the vault and the file writers. A check starts from
 * UNBOUND or NOTCONNECTED, passes through BINDING, and its answer decides the next state.
 */
#include "binding/BindingServiceClientV2.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "binding/DeviceJson.h"
#include "binding/DeviceRecordImage.h"
#include "binding/LaunchVersion.h"
#include "analytics/SegmentIOMaster.h"
#include "analytics/SegmentioModel.h"
#include "binding/SeamLocator.h"
#include "binding/TimeMaster.h"
#include "content/Configuration.h"
#include "content/FPRCacheManager.h"
#include "content/InvokePump.h"
#include "content/Serializer.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "platform/AtomicFile.h"
#include "platform/DataFolders.h"
#include "platform/DeviceBridge.h"
#include "platform/HttpClient.h"
#include "platform/HttpRequest.h"
#include "platform/Preferences.h"
#include "platform/SecureRandom.h"
#include "platform/Services.h"
#include "platform/UrlEncode.h"

namespace binding {

namespace {

using engine::Debug;
using platform::HttpRequest;
using platform::UrlEncode;

// A status code matches when the status line (or a "status" header) holds its digits.
bool StatusIs(const HttpRequest& request, std::string_view code) {
    auto value = request.GetResponseHeader("STATUS");
    if (!value) value = request.GetResponseHeader("status");
    // With neither header present no code matches, so in CheckIsBound a failure without a status
    // falls through to NOTCONNECTED.
    return value && value->find(code) != std::string::npos;
}

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The "detail" of an error body says the service no longer knows the device.
bool DetailSaysNotFound(const std::string& body) {
    auto doc = BindingDeviceIdentifier::ParseDocument(body);
    // A body that is no JSON, such as an HTML error page, does not count as "not found", so it
    // cannot drop a bound device.
    if (!doc) return false;
    const Json* detail = devicejson::Find(*doc, "detail");
    return detail && Lower(devicejson::Text(*detail)).find("not found") != std::string::npos;
}

std::string StatusText(const HttpRequest& request) {
    return request.responseCode() > 0 ? std::to_string(request.responseCode()) : std::string("none");
}

// The document the test identity applies.
constexpr const char* kDummyDocument =
    R"({"code":"0123456789abcdef0123456789abcdef","name":"Test Device","model":"Test Model",)"
    R"("owner":"test@example.com","vres":[]})";

}  // namespace

// ---- lifecycle -------------------------------------------------------------

void BindingServiceClientV2::Awake() {
    // From here on the record pointer is not null, and ReplaceRecord keeps it so; the methods
    // below dereference it without a test.
    _deviceIdentifier = std::make_shared<BindingDeviceIdentifier>();
    const platform::Services& services = platform::Services::Current();
    preferences_ = services.preferences;
    // Taken before anything of the scene starts (and writes it): see LaunchVersion.
    if (preferences_) LaunchVersion::Previous(*preferences_);
    if (preferences_) {
        preferences_->GetInt(BindingDeviceIdentifier::kFirstLaunchKey, 1);
        preferences_->SetInt(BindingDeviceIdentifier::kFirstLaunchKey, 0);
    }
    content::FPRCacheManager::instance();
    InstallTrackerHook();
    _state = VRBH_State::UNASSIGNED;
    if (!services.persistentDataPath.empty()) {
        dataPath_ = services.persistentDataPath;
        vault_ = std::make_unique<TokenVault>(TokenVault::KeyPathFor(*dataPath_));
        // Until here the path is only the part below the data folder. The folder must be put in
        // front before OpenWriters takes the path, and just once.
        VRC_SAVE_PATH = *dataPath_ + VRC_SAVE_PATH;
        OpenWriters();
    } else {
        Debug::LogWarning("BindingHandshakeService: no data folder; the device record is not kept");
    }
}

void BindingServiceClientV2::Start() {
    segmentAnalytics = &analytics::SegmentIOMaster::getInstance();
    std::string code = "0";
    auto info = SeamLocator::BuildVersionSource(engine());
    if (IBuildVersionSource* source = info.get()) code = source->androidBundleVersionCode();
    // Version 2.1 with bundle code 57 gives "2.1.57"; without a version source the code is 0.
    // CheckIsBound compares this text with the version in the service's document.
    appBuildVersion = content::Configuration::AppVersion() + "." + code;
}

void BindingServiceClientV2::Update() {
    auto& record = *_deviceIdentifier;
    if (!record.expiry || !TimeMaster::hasExpired(*record.expiry, engine().clock())) return;
    // A code that keeps arriving expired (a device clock far ahead) must not
    // turn into a request per answer.
    const double now = engine().frameTime().unscaledTime;
    if (IsRunning(expiryRequest_)) return;
    // Expiry is still set when this returns, so a later frame tries again once the spacing has
    // passed.
    if (lastExpiryRequestAt_ && now - *lastExpiryRequestAt_ < kExpiryRequestSpacing) return;
    // Clearing the expiry stops the next frame from asking again, and clearing the short code
    // keeps the expired code from being shown while the request is under way.
    record.expiry.reset();
    record.shortCode.clear();
    lastExpiryRequestAt_ = now;
    expiryRequest_ = StartCoroutine(PairingCodeRequest());
}

// Without a data folder both writers stay null, and saving, removing and waiting skip them.
void BindingServiceClientV2::OpenWriters() {
    if (!dataPath_) return;
    binaryWriter_ = RecordFileWriter::For(VRC_SAVE_PATH, "save_binding");
    backupWriter_ = RecordFileWriter::For(BackupPath(), "save_backup");
}

std::string BindingServiceClientV2::BackupPath() const { return dataPath_.value_or("") + VRC_BACKUP_SAVE_PATH; }

void BindingServiceClientV2::TrackEvent(const std::string& eventName, const std::string& category,
                                        const std::string& label) {
    analytics::SegmentIOMaster* t = tracker();
    if (!t) return;
    t->track(eventName, analytics::Segmentio::Model::Properties().Put("category", category).Put("label", label).Put("value", 0),
             true);
}

// The tracker takes its user id from the binding client of the loaded scenes.
void BindingServiceClientV2::InstallTrackerHook() {
    auto& hooks = analytics::SegmentIOMaster::hooks();
    // The hook is installed once and captures nothing: it looks up the client at each call, so it
    // does not depend on this component staying alive.
    if (hooks.findDeviceLongCode) return;
    hooks.findDeviceLongCode = []() -> std::optional<std::string> {
        auto* client = engine::Object::FindObjectOfType<BindingServiceClientV2>(true);
        if (!client || !client->deviceIdentifier()) return std::nullopt;
        return client->deviceIdentifier()->longCode;
    };
}

bool BindingServiceClientV2::isCheckRunning() const { return IsRunning(check_); }

// ---- the record ------------------------------------------------------------

void BindingServiceClientV2::ReplaceRecord(std::shared_ptr<BindingDeviceIdentifier> record) {
    // Null stands for a fresh, empty record. Coroutines still holding the old one notice the new
    // pointer and discard their answers. If the old entity tag were kept, the new record's first
    // check could be answered with 304 and reach BOUND without any document applied.
    _deviceIdentifier = record ? std::move(record) : std::make_shared<BindingDeviceIdentifier>();
    // The entity tag belongs to the document of the record it came with.
    etag.clear();
}

void BindingServiceClientV2::CopyFromDeviceIdentifier(std::shared_ptr<BindingDeviceIdentifier> bdi) {
    SetDeviceIdentifier(std::move(bdi));
}

void BindingServiceClientV2::SetDeviceIdentifier(std::shared_ptr<BindingDeviceIdentifier> bdi) {
    ReplaceRecord(std::move(bdi));
    // UNBOUND lets the next StartCheckIsBound run; the record counts as bound only after the
    // service has answered. Nothing is saved here.
    _state = VRBH_State::UNBOUND;
}

void BindingServiceClientV2::DropDeviceIdentifier() {
    // The cached files are found through the record's list, so this must come before the record is
    // replaced by an empty one.
    _deviceIdentifier->ClearCache(SeamLocator::CacheIndex().get());
    ReplaceRecord(nullptr);
    if (preferences_) {
        preferences_->GetInt(BindingDeviceIdentifier::kFirstLaunchKey, 1);
        preferences_->SetInt(BindingDeviceIdentifier::kFirstLaunchKey, 0);
    }
    // Only the main file is removed. The backup stays but does not bring the device back, because
    // LoadLocalDeviceIdentifier turns to it only when the main file exists and cannot be loaded.
    if (binaryWriter_) binaryWriter_->Remove();
    _state = VRBH_State::UNASSIGNED;
}

void BindingServiceClientV2::DropBackupDeviceIdentifier() {
    if (backupWriter_) backupWriter_->Remove();
}

// Makes this a secondary client with its own file, which neither writes the shared backup nor
// falls back to it. Call it after Awake, which sets the data folder and would otherwise put it in
// front of this path a second time.
void BindingServiceClientV2::SetSaveStateName(const std::string& name) {
    isSecondaryClient = true;
    VRC_SAVE_PATH = dataPath_.value_or("") + "/" + name;
    if (dataPath_) binaryWriter_ = RecordFileWriter::For(VRC_SAVE_PATH, "save_binding");
}

void BindingServiceClientV2::SaveDeviceIdentifier() {
    const auto& record = *_deviceIdentifier;
    // A record without a long code has no identity yet, and saving it would overwrite a usable
    // file with an empty one.
    if (record.longCode.empty()) return;
    if (preferences_ && preferences_->GetInt(kFirstDeserializeKey, 1) == 1) {
        // The first-load reset in LoadLocalDeviceIdentifier then no longer applies, so load marks
        // saved from here on are kept.
        preferences_->SetInt(kFirstDeserializeKey, 0);
    }
    if (vault_ && binaryWriter_) {
        // One image serves both files, so they hold the same data; the vault is needed because the
        // token is kept only in protected form.
        DeviceRecordImage image = DeviceRecordImage::Of(record, *vault_);
        // A serializer failure is logged and goes no further, so the JSON backup below is still
        // tried.
        try {
            binaryWriter_->Write(content::Zirko::Serializer::Serialize(image));
        } catch (const std::exception& e) {
            Debug::LogWarning(std::string("BindingHandshakeService:SaveDeviceIdentifier: ") + e.what());
        }
        if (!isSecondaryClient && backupWriter_) {
            if (auto text = platform::JsonText::Dump(image.ToJson())) {
                backupWriter_->Write(std::move(*text));
            } else {
                Debug::LogWarning("BindingHandshakeService:SaveDeviceIdentifier: the backup holds text that is not UTF-8");
            }
        }
    }
    if (preferences_) preferences_->SetString(kLongCodeKey, record.longCode);
}

void BindingServiceClientV2::WaitForSaves() {
    if (binaryWriter_) binaryWriter_->WaitIdle();
    if (backupWriter_) backupWriter_->WaitIdle();
}

void BindingServiceClientV2::LoadLocalDeviceIdentifier() {
    if (!dataPath_ || !vault_) return;
    // A save of this file still on its way must land before it is read.
    WaitForSaves();
    if (auto image = content::Zirko::Serializer::Load<DeviceRecordImage>(VRC_SAVE_PATH)) {
        ReplaceRecord(image->ToRecord(*vault_));
        // While this preference is at its default of 1, the loaded list's load marks are reset to
        // not loaded; setting it to 0 makes that happen once.
        if (preferences_ && preferences_->GetInt(kFirstDeserializeKey, 1) == 1) {
            for (const auto& vre : *_deviceIdentifier->vres) {
                vre->isLoaded = false;
                vre->loadProgress = 0;
            }
            preferences_->SetInt(kFirstDeserializeKey, 0);
        }
        // UNBOUND, not BOUND: the local record only supplies the identity, and a check with the
        // service has to confirm the binding.
        _state = VRBH_State::UNBOUND;
        return;
    }
    std::error_code ec;
    // No main file, as on a new device or after a drop, ends quietly with the state unchanged. The
    // error_code form does not throw, and a failed lookup counts as no file.
    if (isSecondaryClient || !std::filesystem::exists(VRC_SAVE_PATH, ec)) return;

    TrackEvent("DeserializeFail", "Binding", "Warning");
    Debug::LogWarning("BindingHandshakeService:LoadLocalDeviceIdentifier: Loading failsafe binding");
    std::optional<DeviceRecordImage> backup;
    platform::FileRead file = platform::AtomicFile::Read(BackupPath());
    if (file) {
        if (auto json = platform::JsonText::Parse(file.bytes, platform::JsonDuplicateKeys::KeepFirst)) {
            std::string error;
            backup = DeviceRecordImage::FromJson(*json, error);
        }
    }
    if (!backup) {
        Debug::LogWarning("BindingHandshakeService:LoadLocalDeviceIdentifier: failsafe binding failed");
        // Record and state stay as they were; from UNASSIGNED the next InitiateBind then makes a
        // new identity.
        return;
    }
    ReplaceRecord(backup->ToRecord(*vault_));
    _state = VRBH_State::UNBOUND;
}

// Sixteen random bytes become 32 lower-case hex digits, high half first: byte 0xA7 gives 10 and 7,
// so "a7".
std::string BindingServiceClientV2::NewDeviceCode() const {
    std::array<std::uint8_t, 16> bytes{};
    platform::SecureRandom().Fill(bytes);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string code;
    code.reserve(32);
    for (std::uint8_t b : bytes) {
        code += kHex[b >> 4];
        code += kHex[b & 0xF];
    }
    return code;
}

engine::Routine BindingServiceClientV2::GenerateDeviceIdentifier() {
    engine::Handle<BindingServiceClientV2> self(this);
    co_await engine::NextFrame{};
    if (!self) co_return;
    // Clears the old record, its cached files and its main file, and sets UNASSIGNED, so the new
    // code has to be set after it.
    DropDeviceIdentifier();
    _deviceIdentifier->longCode = NewDeviceCode();
    // StartCheckIsBound below refuses UNASSIGNED. The save comes before the check, so the code is
    // already on its way to disk when the service first sees it.
    _state = VRBH_State::UNBOUND;
    SaveDeviceIdentifier();
    analytics::SegmentIOMaster::getInstance().SetupIdentifyTraits(_deviceIdentifier->longCode);
    StartCheckIsBound(true);
}

void BindingServiceClientV2::GenerateDummyDeviceIdentifier() {
    _deviceIdentifier->ParseRawJSON(kDummyDocument, MakeApplyContext());
    const auto now = DateTime(std::chrono::milliseconds(engine().clock().UtcMilliseconds()));
    // 24 * 182 is 4368 hours, so the expiry lies 182 days ahead on the engine's clock, the one
    // Update compares it with.
    _deviceIdentifier->expiry = now + std::chrono::hours(24 * 182);
    _state = VRBH_State::BOUND;
    SaveDeviceIdentifier();
}

// ---- state operations -----------------------------------------------------

void BindingServiceClientV2::StartCheckIsBound(bool getVREsOnBound) {
    if (_state != VRBH_State::UNBOUND && _state != VRBH_State::NOTCONNECTED) return;
    // Set before the coroutine starts, so a second call is refused by the test above while this
    // check runs.
    _state = VRBH_State::BINDING;
    if (!_deviceIdentifier->longCode.empty()) check_ = StartCoroutine(CheckIsBound(getVREsOnBound));
}

void BindingServiceClientV2::Refresh() {
    // BINDING with no check under way (an unexpected answer, a stopped check)
    // would otherwise never be left.
    const bool idleBinding = _state == VRBH_State::BINDING && !isCheckRunning();
    if (_state != VRBH_State::BOUND && !idleBinding) return;
    // UNBOUND is set only to pass the test in StartCheckIsBound, which moves on to BINDING within
    // the same call; the frame poll of the handshake master sees BOUND followed by BINDING.
    _state = VRBH_State::UNBOUND;
    StartCheckIsBound(true);
}

void BindingServiceClientV2::StartCheckIsCollab() { StartCoroutine(CheckIsCollab()); }

void BindingServiceClientV2::UnbindDevice() { StartCoroutine(Unbind()); }

void BindingServiceClientV2::StartIsBoundLoop() {
    throw std::logic_error("BindingServiceClientV2:StartIsBoundLoop: not implemented");
}

// The state is not touched: a check stopped halfway leaves BINDING, which Refresh recognises by
// the check no longer running.
void BindingServiceClientV2::StopAll() { StopAllCoroutines(); }

// ---- requests ----------------------------------------------------------------

ApplyContext BindingServiceClientV2::MakeApplyContext() {
    ApplyContext context;
    context.preferences = preferences_;
    context.post = content::InvokePump::Instance().poster();
    context.cache = SeamLocator::CacheIndex();
    return context;
}

std::string BindingServiceClientV2::DevicesUrl() const {
    return content::Configuration::VRS_ENDPOINT_ADDRESS() + "devices/";
}

// False means there is no HTTP client and the request was not handed over, so a caller must not
// wait on it. The limits have to be set before the send.
bool BindingServiceClientV2::Send(const std::shared_ptr<HttpRequest>& request, std::uint64_t maxBodyBytes) {
    platform::HttpClient* http = platform::Services::Current().http;
    if (!http) return false;
    request->SetLimits({kStallSeconds, kRequestSeconds, maxBodyBytes});
    http->Send(request);
    return true;
}

engine::Routine BindingServiceClientV2::CheckIsBound(bool getVREsOnBound) {
    engine::Handle<BindingServiceClientV2> self(this);
    // The copied pointer keeps the record alive across the waits and shows afterwards whether it
    // was replaced.
    auto record = _deviceIdentifier;
    const std::string code = UrlEncode(record->longCode);
    auto request = HttpRequest::Get(DevicesUrl() + code + "/?device_code=" + code + "&mode=ziview");
    // Lets the service answer 304 with no body when the document is unchanged since the one this
    // tag came with.
    if (!etag.empty()) request->SetRequestHeader("If-None-Match", etag);
    if (Send(request)) co_await request;
    // After a replacement the state belongs to the new record, so the late answer must not change
    // it.
    if (!self || record != _deviceIdentifier) co_return;

    if (!request->ok()) {
        if (StatusIs(*request, "404") || StatusIs(*request, "403")) {
            // Only a device that was bound before and is now unknown counts as dropped. A new
            // device gets the same "not found", but with hasBeenBound false it is registered
            // instead.
            if (DetailSaysNotFound(request->text()) && record->hasBeenBound) {
                _state = VRBH_State::DROPPED;
            } else {
                _state = VRBH_State::UNBOUND;
                StartCoroutine(RegisterDevice());
            }
        } else if (StatusIs(*request, "500")) {
            TrackEvent("BindingServiceClient Error: " + request->error().value_or(""), "Exception", "Debug");
            // A device bound before keeps its identity and can be checked again from UNBOUND; one
            // not yet bound goes to EXPIRED, from which InitiateBind makes a new code.
            _state = record->hasBeenBound ? VRBH_State::UNBOUND : VRBH_State::EXPIRED;
        } else {
            // Covers no connection and all other error codes; the next InitiateBind repeats the
            // check with the same long code.
            _state = VRBH_State::NOTCONNECTED;
        }
        co_return;
    }

    if (StatusIs(*request, "200")) {
        if (auto tag = request->GetResponseHeader("etag")) etag = *tag;
        Debug::Log("BindingHandshakeService:CheckIsBound: isBound success");
        // The text is passed by value, so the request can be disposed of while the worker is still
        // parsing.
        auto parse = record->ParseRawJSON(request->text(), MakeApplyContext());
        request->Dispose();
        // Waits a second even if the parse is quicker, and then for the rest of the parse only if
        // it is still running.
        co_await engine::WaitForSeconds(1.0);
        if (!parse->isDone()) co_await parse;
        if (!self) co_return;
        // A document that was not applied must come again in full.
        if (!parse->applied()) etag.clear();
        if (record != _deviceIdentifier) co_return;

        // If the service holds "2.1.56" and the app runs as "2.1.57", the new version is sent. An
        // empty slug means the service has not yet named this device.
        if (!record->slug.empty() && record->app_build_version != appBuildVersion) {
            StartCoroutine(UpdateAppVersionInfo());
        }
        if (getVREsOnBound && record->isDirty) {
            StartCoroutine(GenerateBindingCode());
        } else if (!record->hasBeenBound && tracker()) {
            TrackEvent("FirstBind", "Binding", "BindingHandshake");
            StartCoroutine(GenerateBindingCode());
        }
        // Set after the first-bind test above, which needs the old value.
        record->hasBeenBound = true;
        SaveDeviceIdentifier();
        // BOUND comes last, once the document is applied, because the handshake master hands the
        // experience list on when it sees this state.
        _state = VRBH_State::BOUND;
        co_return;
    }

    // The record in memory is still current, so nothing is parsed or saved. Any other success
    // status falls through and leaves BINDING, which Refresh can leave because no check is running
    // any more.
    if (StatusIs(*request, "304")) {
        _state = VRBH_State::BOUND;
        co_return;
    }

    // The body may be a device document with the token: its size only.
    Debug::Log("BindingHandshakeService:CheckIsBound: unexpected data status " + StatusText(*request) + ", " +
               std::to_string(request->text().size()) + " bytes");
}

// CheckIsBound sets UNBOUND before starting this, and it does not change the state itself: whether
// registration works or fails, the next check can run and find out.
engine::Routine BindingServiceClientV2::RegisterDevice() {
    engine::Handle<BindingServiceClientV2> self(this);
    auto record = _deviceIdentifier;
    std::string deviceName;
    std::string deviceModel;
    if (const platform::DeviceBridge* device = platform::Services::Current().device) {
        // Without a device bridge the name and model are sent empty.
        deviceName = device->GetBuildDevice();
        deviceModel = device->GetBuildModel();
    }
    auto request = HttpRequest::PostForm(DevicesUrl() + "register-device/",
                                         {{"code", record->longCode},
                                          {"name", deviceName},
                                          {"model", deviceModel},
                                          {"viewer_type", kViewerType},
                                          {"app_build_version", appBuildVersion}});
    if (!Send(request)) co_return;
    co_await request;
    if (!self || !request->ok() || record != _deviceIdentifier) co_return;
    auto parse = record->ParseRawJSON(request->text(), MakeApplyContext());
    request->Dispose();
    if (!parse->isDone()) co_await parse;
    if (!self || record != _deviceIdentifier) co_return;
    // Now the request carries the slug this answer gave.
    StartCoroutine(GenerateBindingCode());
}

// Update starts PairingCodeRequest itself and keeps the handle in expiryRequest_, so only requests
// caused by an expiry count for its running test.
engine::Routine BindingServiceClientV2::GenerateBindingCode() { return PairingCodeRequest(); }

engine::Routine BindingServiceClientV2::PairingCodeRequest() {
    engine::Handle<BindingServiceClientV2> self(this);
    auto record = _deviceIdentifier;
    // The body is a single zero byte; the count-and-character constructor is needed because a "\0"
    // literal would give an empty string.
    auto request = HttpRequest::PostRaw(DevicesUrl() + UrlEncode(record->slug) + "/binding/?device_code=" +
                                            UrlEncode(record->longCode),
                                        std::string(1, '\0'), "application/octet-stream");
    // The answer is held to its own size limit, kMaxPairingAnswerBytes, instead of the default
    // used by the other requests.
    if (!Send(request, kMaxPairingAnswerBytes)) co_return;
    co_await request;
    if (!self || !request->ok() || record != _deviceIdentifier) co_return;
    record->ParseRawJSON_BindingCodeOnly(request->text());
}

engine::Routine BindingServiceClientV2::UpdateAppVersionInfo() {
    engine::Handle<BindingServiceClientV2> self(this);
    auto record = _deviceIdentifier;
    const std::string code = UrlEncode(record->longCode);
    auto request = HttpRequest::PostForm(DevicesUrl() + code + "/?device_code=" + code,
                                         {{"app_build_version", appBuildVersion}});
    if (!Send(request)) co_return;
    co_await request;
    if (!self || !request->ok() || record != _deviceIdentifier) co_return;
    // The notices go only after the service has accepted the version, and NeedUpdate is then false
    // until a later document sets them again.
    record->updateNotifOpt.clear();
    record->updateNotifForce.clear();
}

// Leaves the binding state alone, and a failed request leaves the record as it is, so it can run
// beside a binding check.
engine::Routine BindingServiceClientV2::CheckIsCollab() {
    engine::Handle<BindingServiceClientV2> self(this);
    auto record = _deviceIdentifier;
    const std::string code = UrlEncode(record->longCode);
    auto request = HttpRequest::Get(DevicesUrl() + code + "?device_code=" + code + "&mode=livestream_info");
    if (!Send(request)) co_return;
    co_await request;
    if (!self || !request->ok() || !StatusIs(*request, "200") || record != _deviceIdentifier) co_return;
    record->ParseRawJSON_CollabOnly(request->text(), MakeApplyContext());
    request->Dispose();
    co_await engine::WaitForSeconds(1.0);
}

engine::Routine BindingServiceClientV2::Unbind() {
    engine::Handle<BindingServiceClientV2> self(this);
    auto record = _deviceIdentifier;
    auto request = HttpRequest::Get(DevicesUrl() + "unbind/" + UrlEncode(record->longCode) + "/");
    request->SetRequestHeader("Authorization", "Token " + record->auth_token);
    if (Send(request)) co_await request;
    // The record is not compared here because the answer only leads to a tracking event; record
    // and state stay unchanged, and dropping them is up to the caller.
    if (!self) co_return;
    if (!request->ok()) {
        TrackEvent("BindingServiceClient Error: " + request->error().value_or("no HTTP client"), "Exception", "Debug");
    } else if (StatusIs(*request, "200")) {
        TrackEvent("Unbind", "Binding", "BindingHandshake");
    }
}

// Requests run one after another: two experiences with three groups of four renders each take 2 +
// 2 * 3 * 4 = 26 requests. A failed one skips only its own experience or render.
engine::Routine BindingServiceClientV2::GetAllVREs() {
    engine::Handle<BindingServiceClientV2> self(this);
    auto record = _deviceIdentifier;
    const std::string base = content::Configuration::VRS_ENDPOINT_ADDRESS();
    const VreList experiences = *record->vres;  // the list object may be refilled meanwhile
    for (const auto& vre : experiences) {
        if (!vre || !vre->isPublished()) continue;
        auto request = HttpRequest::Get(base + "vres/" + UrlEncode(vre->slug) + "/");
        request->SetRequestHeader("Authorization", "Token " + record->auth_token);
        if (!Send(request)) continue;
        co_await request;
        // Only the component is checked. If the record was replaced meanwhile, the loop goes on
        // filling the old one, and the comparison at the end keeps that from being saved.
        if (!self) co_return;
        if (!request->ok() || !StatusIs(*request, "200")) continue;
        try {
            auto doc = BindingDeviceIdentifier::ParseDocument(request->text());
            if (!doc) continue;
            vre->ParseJSON(*doc);
        } catch (const std::exception& e) {
            Debug::LogWarning(std::string("BindingHandshakeService:GetAllVREs: ") + e.what());
            continue;
        }
        if (!vre->sgs) continue;
        // Copied after ParseJSON, so the loop uses the groups as just parsed, and a refill during
        // a wait cannot invalidate the iteration. The copied pointers still lead to the shared
        // objects, so changes reach the record.
        const auto groups = *vre->sgs;
        for (const auto& group : groups) {
            if (!group || !group->fprs) continue;
            const auto renders = *group->fprs;
            for (const auto& render : renders) {
                if (!render || render->slug.empty()) continue;
                auto fpr = HttpRequest::Get(base + "fprs/" + UrlEncode(render->slug) + "/");
                fpr->SetRequestHeader("Authorization", "Token " + record->auth_token);
                if (!Send(fpr)) continue;
                co_await fpr;
                if (!self) co_return;
                if (!fpr->ok()) {
                    TrackEvent("BindingServiceClient Error: " + fpr->error().value_or(""), "Exception", "Debug");
                } else if (StatusIs(*fpr, "200")) {
                    try {
                        if (auto doc = BindingDeviceIdentifier::ParseDocument(fpr->text())) render->ParseJSON(*doc);
                    } catch (const std::exception& e) {
                        Debug::LogWarning(std::string("BindingHandshakeService:GetAllVREs: ") + e.what());
                    }
                }
            }
        }
    }
    if (!record->hasBeenBound && tracker()) TrackEvent("FirstBind", "Binding", "BindingHandshake");
    record->hasBeenBound = true;
    // Only the current record may be saved and may set the state; a replaced one ends here without
    // effect on either.
    if (record == _deviceIdentifier) {
        SaveDeviceIdentifier();
        _state = VRBH_State::BOUND;
    }
}

// Works on the groups already in the record and does not fetch the experiences first, so one
// without groups is skipped. It neither saves the record nor changes the state.
engine::Routine BindingServiceClientV2::RetrieveRawSplitJpg() {
    engine::Handle<BindingServiceClientV2> self(this);
    auto record = _deviceIdentifier;
    const std::string base = content::Configuration::VRS_ENDPOINT_ADDRESS();
    // Copies the list of pointers, so a refill of the record's list during a wait does not disturb
    // the loop.
    const VreList experiences = *record->vres;
    for (const auto& vre : experiences) {
        if (!vre || !vre->isPublished() || !vre->sgs) continue;
        const auto groups = *vre->sgs;
        for (const auto& group : groups) {
            if (!group || !group->fprs) continue;
            const auto renders = *group->fprs;
            for (const auto& render : renders) {
                if (!render) continue;
                auto request = HttpRequest::Get(base + "fprs/" + UrlEncode(render->slug) + "/?mode=ziview");
                if (!Send(request)) continue;
                co_await request;
                if (!self) co_return;
                if (!request->ok()) {
                    Debug::LogWarning("BindingHandshakeService:GetAllVREs: " + request->error().value_or(""));
                    continue;
                }
                if (!StatusIs(*request, "200")) continue;
                try {
                    auto doc = BindingDeviceIdentifier::ParseDocument(request->text());
                    // A document without "ziview" is ignored, which leaves the render's present
                    // data untouched.
                    if (doc && devicejson::Has(*doc, "ziview")) render->ParseJSON(*doc);
                } catch (const std::exception& e) {
                    Debug::LogWarning(std::string("BindingHandshakeService:GetAllVREs: ") + e.what());
                }
            }
        }
    }
}

}  // namespace binding
