/*
 * Samples where the viewer looks and uploads the samples in batches. Each frame the main thread
 * publishes a snapshot; a sampler worker reads it, has the main thread work out pixel and angles
 * through the pump, and appends the result to the cache. A repeating call starts an upload worker,
 * which puts cached samples on the stream; rejected or unanswered ones return to the cache. Both
 * workers share a State and wait on its gate, which LateUpdate wakes. Awake creates that State, so
 * it must run before the frame callbacks.
 */
#include "analytics/ZAHeatmapAnalytics.h"

#include <cmath>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "analytics/CubemapIndex.h"
#include "analytics/SegmentIOMaster.h"
#include "analytics/TextFormat.h"
#include "analytics/WorkerGate.h"
#include "analytics/ZirkoAnalytics.h"
#include "content/InvokePump.h"
#include "device/VR_SDKWrapper.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Layers.h"
#include "engine/MethodRegistry.h"
#include "engine/Physics.h"
#include "engine/Transform.h"
#include "platform/AtomicFile.h"
#include "platform/Preferences.h"
#include "platform/Services.h"

namespace analytics {

// Registers the method under its name, which Start passes to InvokeRepeating as text; a rename has
// to change both.
ZIRKO_METHOD(ZAHeatmapAnalytics, StartDispatchingHeatmapData);

namespace {

engine::Handle<ZAHeatmapAnalytics>& InstanceSlot() {
    static engine::Handle<ZAHeatmapAnalytics> instance;
    return instance;
}

// A component left over from an earlier engine does not count as alive, so a new engine gets its
// own instance.
bool Alive(const engine::Handle<ZAHeatmapAnalytics>& h) {
    const ZAHeatmapAnalytics* r = h.get();
    return r && !r->destroying() && &r->engine() == engine::Engine::Current();
}

constexpr const char* kDispatchLog = "ZAHeatmapAnalytics:DispatchHeatmapData: ";

}  // namespace

// What the workers share with the main thread. It outlives the component
// while a worker or a late put answer still holds it.
struct ZAHeatmapAnalytics::State {
    explicit State(const engine::Clock& engineClock) : clock(engineClock), gate(engineClock) {}

    // The defaults describe a lobby without a catalogue, so nothing is sampled before the first
    // Update has published.
    struct Snapshot {
        bool hasCatalogue = false;
        bool hasLoaded = false;
        bool isLobby = true;
        std::string fprSlug;
        std::string sessionId;
    };
    // Filled on the main thread and read by the sampler only after it has seen `done`, which is
    // why the other fields need no lock. A pixel of -1 means that the view hit nothing.
    struct MainStep {
        std::int32_t pixel = -1;
        float pitch = 0.0f;
        float yaw = 0.0f;
        std::atomic<bool> done{false};
    };
    // The samples of one put, kept until its fate is known. The answer and the worker's timeout
    // may race; whichever flips `claimed` first owns `records`, so no sample is put back twice.
    struct Upload {
        std::vector<std::vector<HAFact>> records;
        std::atomic<bool> claimed{false};
    };

    const engine::Clock& clock;
    WorkerGate gate;
    HACache cache;

    mutable std::mutex snapshotLock;
    Snapshot snapshot;
    content::InvokePump::Poster poster;

    std::atomic<bool> isFirstLaunch{true};
    std::atomic<bool> lobbyCacheSaved{false};
    std::atomic<bool> dispatchQueued{false};
    std::atomic<std::size_t> maxDispatchBatch{5000};

    // Main thread only; set before any worker starts.
    std::function<void()> save;
    std::function<void(MainStep&)> mainStep;

    // Copies the snapshot and, if asked, the poster under one lock, so that the caller can go on
    // without holding it.
    Snapshot ReadSnapshot(content::InvokePump::Poster* posterOut = nullptr) const {
        std::lock_guard lock(snapshotLock);
        if (posterOut) *posterOut = poster;
        return snapshot;
    }

    // Asks the main thread to save the cache.
    static void PostSave(const std::shared_ptr<State>& self) {
        content::InvokePump::Poster p;
        self->ReadSnapshot(&p);
        // A queued save holds the state weakly and does nothing once the state is gone.
        std::weak_ptr<State> weak = self;
        p.Invoke([weak] {
            if (auto s = weak.lock()) {
                if (s->save) s->save();
            }
        });
    }

    static void Requeue(State& s, std::vector<std::vector<HAFact>>& records) {
        std::vector<HAFact> all;
        for (auto& r : records) all.insert(all.end(), std::make_move_iterator(r.begin()), std::make_move_iterator(r.end()));
        s.cache.AppendAll(std::move(all));
    }

    static void SamplerLoop(const std::shared_ptr<State>& self, float interval, std::stop_token stop);
    static void SamplerCycle(const std::shared_ptr<State>& self, std::int32_t& count, float frequency,
                             std::stop_token stop);
    static void UploadRun(const std::shared_ptr<State>& self, const std::shared_ptr<DeliveryStream>& stream,
                          std::stop_token stop);
    static void OnOutcome(const std::weak_ptr<State>& weak, const std::shared_ptr<Upload>& upload,
                          const PutRecordBatchOutcome& outcome);
};

// Every wait returns false only on a stop request, which ends the loop. Without a catalogue after
// the start-up waits the worker ends too, and sampling resumes only when UpdateDispatchRate starts
// a new one.
void ZAHeatmapAnalytics::State::SamplerLoop(const std::shared_ptr<State>& self, float interval,
                                            std::stop_token stop) {
    State& s = *self;
    if (s.isFirstLaunch.load()) {
        if (!s.gate.Sleep(4.5, stop)) return;
        s.isFirstLaunch = false;
    }
    if (!s.gate.Sleep(0.5, stop)) return;
    if (!s.ReadSnapshot().hasCatalogue) {
        engine::Debug::Log("tLogHeatmapData: UH OH");
        return;
    }
    // At rate 4 the interval is 0.25 s: 250 ms less one gives a wait of 0.249 s, and `frequency`
    // is 12 / 0.25 = 48. Above rate 1000 the milliseconds floor to 0 and the wait is clamped to 0,
    // which still lets the clock move once.
    const double cycleMillis = std::floor(static_cast<double>(interval) * 1000.0);
    const double wait = std::max(cycleMillis - 1.0, 0.0) / 1000.0;
    const float frequency = 12.0f / interval;  // 12 × rate
    std::int32_t count = 0;
    while (!stop.stop_requested()) {
        if (!s.gate.Sleep(wait, stop)) return;
        SamplerCycle(self, count, frequency, stop);
    }
}

// Takes one sample or none. `count` belongs to the loop and holds the samples appended since the
// last periodic save.
void ZAHeatmapAnalytics::State::SamplerCycle(const std::shared_ptr<State>& self, std::int32_t& count,
                                             float frequency, std::stop_token stop) {
    State& s = *self;
    content::InvokePump::Poster poster;
    const Snapshot snap = s.ReadSnapshot(&poster);
    if (snap.isLobby) {
        // The exchange returns the old value, so one save is posted per stay in the lobby; the
        // first cycle outside it arms the flag again.
        if (!s.lobbyCacheSaved.exchange(true)) PostSave(self);
        return;
    }
    s.lobbyCacheSaved = false;
    if (!snap.hasLoaded) return;
    if (snap.sessionId.empty()) {
        engine::Debug::Log("LogHeatmapData: SESSION ID NOT ASSIGNED");
        return;
    }
    HAFact fact;
    fact.fpr_slug = SampleSlug(snap.fprSlug);
    fact.session_id = snap.sessionId;
    fact.timestamp = s.clock.UtcMilliseconds();

    // Shared with the posted step, because a stop can end the wait below while the step is still
    // queued and may yet write to it.
    auto step = std::make_shared<MainStep>();
    std::weak_ptr<State> weak = self;
    const bool posted = poster.Invoke([weak, step] {
        auto state = weak.lock();
        if (!state) return;
        // An exception is caught here so that `done` is still set; otherwise the sampler would
        // wait until it is stopped. If the pixel was not set by then it stays -1 and the sample is
        // dropped.
        try {
            if (state->mainStep) state->mainStep(*step);
        } catch (const std::exception& e) {
            engine::Debug::LogWarning(std::string("LogHeatmapData: ") + e.what());
        }
        // Set before the wake: the sampler checks the flag when woken, and in the other order it
        // could find it false and wait for the next frame.
        step->done = true;
        state->gate.Wake();
    });
    if (!posted) return;  // no pump (a scene is unloading): no sample this cycle
    if (!s.gate.WaitFor([&] { return step->done.load(); }, stop)) return;
    fact.pixel_idx = step->pixel;
    fact.pitch = step->pitch;
    fact.yaw = step->yaw;
    if (fact.pixel_idx < 0) {
        engine::Debug::Log("LogHeatmapData: Pixel mapping fail");
        return;
    }
    if (stop.stop_requested()) return;  // a stopped sampler takes no further sample
    s.cache.Append(std::move(fact));
    ++count;
    // The comparison is strict: with a frequency of 48 the 49th sample posts the save, after about
    // 12 seconds.
    if (static_cast<float>(count) > frequency) {
        PostSave(self);
        count = 0;
    }
}

// Runs one upload from taking the samples to the end of the wait for the answer. From the moment
// samples leave the cache until they are delivered or put back, `upload` is their only holder.
void ZAHeatmapAnalytics::State::UploadRun(const std::shared_ptr<State>& self,
                                          const std::shared_ptr<DeliveryStream>& stream, std::stop_token stop) {
    State& s = *self;
    if (s.cache.Empty()) {
        engine::Debug::Log("ZAHeatmapAnalytics: Nothing to dispatch");
        return;
    }
    if (s.dispatchQueued) return;
    engine::Debug::Log("ZAHeatmapAnalytics: Proceeding with dispatch...");
    s.dispatchQueued = true;
    auto upload = std::make_shared<Upload>();
    std::vector<std::string> records;
    for (int i = 0; i < kRecordsPerUpload && !s.cache.Empty(); ++i) {
        std::vector<HAFact> taken = s.cache.TakeOldest(s.maxDispatchBatch.load());
        records.push_back(HAFact::Convert2CSV(taken));
        s.dispatchQueued = false;
        // Kept at the same index as its CSV text, because the answer reports errors by record
        // index.
        upload->records.push_back(std::move(taken));
    }
    // Stopped before anything was sent, so everything taken goes straight back.
    if (stop.stop_requested()) {
        if (!upload->claimed.exchange(true)) Requeue(s, upload->records);
        return;
    }
    std::weak_ptr<State> weak = self;
    // The callback shares `upload` but holds the state weakly, so a late answer finds the claim
    // flag even after the worker has ended.
    stream->PutRecordBatch(kStreamName, std::move(records),
                           [weak, upload](PutRecordBatchOutcome outcome) { OnOutcome(weak, upload, outcome); });
    // Only time or a stop ends this wait; an answer that comes earlier is handled by OnOutcome
    // meanwhile and does not shorten it.
    const bool waited = s.gate.Sleep(kAnswerWaitSeconds, stop);
    if (!upload->claimed.exchange(true)) {
        // No answer in time (or stopped while waiting): the samples go back once.
        Requeue(s, upload->records);
        if (!waited) return;
        engine::Debug::LogWarning(std::string(kDispatchLog) + "connection failed, no answer in time");
        PostSave(self);
    }
    if (!waited) return;
    engine::Debug::Log(std::string(kDispatchLog) + "Dispatch complete");
    s.dispatchQueued = false;
}

// Sorts the records of an answered put into delivered ones and ones to send again. For three
// records with the codes "" and "X", a put without error returns only the second to the cache,
// since a record without a code passes; a put with an error returns the second and the third. An
// error without any codes returns all of them.
void ZAHeatmapAnalytics::State::OnOutcome(const std::weak_ptr<State>& weak, const std::shared_ptr<Upload>& upload,
                                          const PutRecordBatchOutcome& outcome) {
    if (upload->claimed.exchange(true)) return;  // the wait already ended this upload
    auto self = weak.lock();
    if (!self) return;
    auto& records = upload->records;
    const std::string idx = "ZAHeatmapAnalytics:DispatchHeatmapData:FAIL: idx: ";
    if (!outcome.error) {
        engine::Debug::Log(std::string(kDispatchLog) + "SUCCESS");
        // A put can pass while rejecting single records: those go back too.
        if (outcome.response) {
            const auto& codes = outcome.response->ErrorCodes;
            for (std::size_t i = 0; i < records.size() && i < codes.size(); ++i) {
                if (codes[i].empty()) continue;
                engine::Debug::LogWarning(idx + std::to_string(i) + " fail");
                self->cache.AppendAll(std::move(records[i]));
            }
        }
        // Saved after a success as well: the file may still hold the delivered samples, and Awake
        // would load them again at the next start.
        PostSave(self);
        return;
    }
    const std::int32_t failed = outcome.response ? outcome.response->FailedPutCount : 0;
    engine::Debug::LogWarning(std::string(kDispatchLog) + "FAIL " + std::to_string(failed));
    engine::Debug::LogWarning(*outcome.error);
    if (outcome.response && !outcome.response->ErrorCodes.empty()) {
        const auto& codes = outcome.response->ErrorCodes;
        for (std::size_t i = 0; i < records.size(); ++i) {
            // A record without a result of its own counts as failed.
            if (i < codes.size() && codes[i].empty()) {
                engine::Debug::LogWarning(idx + std::to_string(i) + " pass");
            } else {
                engine::Debug::LogWarning(idx + std::to_string(i) + " fail");
                self->cache.AppendAll(std::move(records[i]));
            }
        }
    } else {
        engine::Debug::LogWarning("ZAHeatmapAnalytics:DispatchHeatmapData:FAIL:idx: all fail");
        Requeue(*self, records);
    }
    PostSave(self);
}

// One set for all instances. `makeStream` has to be in place before Start runs, which asks for it
// only there.
ZAHeatmapAnalytics::Hooks& ZAHeatmapAnalytics::hooks() {
    static Hooks h;
    return h;
}

// Creates the component on an object that survives scene loads when no live one exists, and throws
// std::logic_error without a running engine. HasInstance asks without creating.
ZAHeatmapAnalytics& ZAHeatmapAnalytics::instance() {
    if (Alive(InstanceSlot())) return *InstanceSlot().get();
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) throw std::logic_error("ZAHeatmapAnalytics:instance: no engine");
    engine::SceneObject& object = engine->CreateObject("HeatmapAnalytics");
    engine->DontDestroyOnLoad(object);
    return object.AddComponent<ZAHeatmapAnalytics>();
}

bool ZAHeatmapAnalytics::HasInstance() { return Alive(InstanceSlot()); }

ZAHeatmapAnalytics::ZAHeatmapAnalytics() = default;

ZAHeatmapAnalytics::~ZAHeatmapAnalytics() {
    StopSampler();
    StopUpload();
}

// Converting a float outside the range of int32 is undefined, so such values and NaN become 0.
// Fractions are cut off: 4.9 gives 4, while 0.5 gives 0, which UpdateDispatchRate ignores.
std::int32_t ZAHeatmapAnalytics::RateFromService(float samplesPerSecond) {
    if (!std::isfinite(samplesPerSecond) || samplesPerSecond >= 2147483648.0f || samplesPerSecond <= -2147483648.0f) {
        return 0;
    }
    return static_cast<std::int32_t>(samplesPerSecond);
}

// Removes each occurrence of the marker, not just a leading one, from slugs longer than 11 code
// points: "126373_-_lobby" becomes "lobby", while the 11 characters of "126373_-_ab" stay as they
// are. The search goes on behind each removed piece, so a marker formed by joining the rest is
// kept.
std::string ZAHeatmapAnalytics::SampleSlug(const std::string& fprSlug) {
    static const std::string kPrefix = "126373_-_";
    // The two cuts have the same size only when there is no twelfth code point.
    if (TextFormat::FirstCodePoints(fprSlug, 12).size() == TextFormat::FirstCodePoints(fprSlug, 11).size()) {
        return fprSlug;  // 11 characters or fewer
    }
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = fprSlug.find(kPrefix); at != std::string::npos; at = fprSlug.find(kPrefix, from)) {
        out.append(fprSlug, from, at - from);
        from = at + kPrefix.size();
    }
    out.append(fprSlug, from, std::string::npos);
    return out;
}

HACache& ZAHeatmapAnalytics::haCache() { return state_->cache; }
bool ZAHeatmapAnalytics::dispatchQueued() const { return state_ && state_->dispatchQueued.load(); }
bool ZAHeatmapAnalytics::isFirstLaunch() const { return state_ && state_->isFirstLaunch.load(); }

bool ZAHeatmapAnalytics::SettleWorkers(int maxMillis) { return state_ && state_->gate.Settle(maxMillis); }

// Empty when there is no data folder; loading and saving then skip the file.
std::string ZAHeatmapAnalytics::CachePath() const {
    const std::string& folder = platform::Services::Current().persistentDataPath;
    return folder.empty() ? std::string() : folder + HA_VIEW_SAVE_PATH;
}

// Fetched again after each scene load, so that the sampler posts to the pump in use now. The lock
// is needed because workers copy the poster at any time.
void ZAHeatmapAnalytics::RefreshPump() {
    content::InvokePump& pump = content::InvokePump::Instance();
    std::lock_guard lock(state_->snapshotLock);
    state_->poster = pump.poster();
}

void ZAHeatmapAnalytics::FindRig() { VR_CameraRig = engine().FindObjectOfType<device::VR_SDKWrapper>(); }

// The order matters: the state and its two functions, the poster and the cached samples must be in
// place before UpdateDispatchRate starts the sampler, which uses them from another thread.
void ZAHeatmapAnalytics::Awake() {
    state_ = std::make_shared<State>(engine().clock());
    // Raised to at least 1 before the cast, as a negative setting would turn into a huge unsigned
    // count.
    state_->maxDispatchBatch = static_cast<std::size_t>(std::max(maxDispatchBatch, 1));
    // The functions hold a handle and not `this`, because a posted step may run after the
    // component is gone.
    engine::Handle<ZAHeatmapAnalytics> self(this);
    state_->save = [self] {
        if (auto* r = self.get()) r->SaveCache();
    };
    state_->mainStep = [self](State::MainStep& step) {
        const ZAHeatmapAnalytics* r = self.get();
        if (!r) return;
        step.pixel = r->GetCubemapIndex();
        if (const device::VR_SDKWrapper* rig = r->VR_CameraRig.get()) {
            const engine::Vector3 euler = engine::Quat::EulerAngles(rig->headPoseOrientation());
            step.pitch = euler.x;
            step.yaw = euler.y;
        }
    };
    RefreshPump();

    const std::string path = CachePath();
    if (!path.empty()) {
        const platform::FileRead read = platform::AtomicFile::Read(path);
        if (read) {
            // A file that cannot be read or parsed leaves the cache empty.
            if (auto facts = HACache::FromJson(read.bytes)) state_->cache.Replace(std::move(*facts));
        }
    }

    const platform::Preferences* prefs = platform::Services::Current().preferences;
    // This also starts the sampler; a stored rate below 1 starts none.
    UpdateDispatchRate(prefs ? prefs->GetInt(kDispatchRateKey, 4) : 4);
    engine().DontDestroyOnLoad(gameObject());
    if (!Alive(InstanceSlot())) InstanceSlot() = this;
}

void ZAHeatmapAnalytics::Start() {
    FindRig();
    InvokeRepeating("StartDispatchingHeatmapData", kFirstUploadDelay, static_cast<double>(batchDispatchInterval));
    if (!stream_ && hooks().makeStream) stream_ = hooks().makeStream();
    engine::Debug::Log(stream_ ? "ZAHeatmapAnalytics: the cloud client posts over libcurl"
                               : "ZAHeatmapAnalytics: no cloud stream configured; samples stay cached");
}

void ZAHeatmapAnalytics::PublishSnapshot(bool found) {
    // Assigned in place: a steady frame allocates nothing.
    std::lock_guard lock(state_->snapshotLock);
    State::Snapshot& snap = state_->snapshot;
    snap.hasCatalogue = found;
    snap.hasLoaded = found && catalogue_.hasLoaded;
    // No catalogue counts as the lobby, which makes the sampler pause.
    snap.isLobby = !found || catalogue_.isLobby;
    if (found) {
        snap.fprSlug = catalogue_.curFprSlug;
    } else {
        snap.fprSlug.clear();
    }
    if (ZirkoAnalytics::HasInstance()) {
        ZirkoAnalytics::instance().CopyPrevSessionId(snap.sessionId);
    } else {
        snap.sessionId.clear();
    }
}

void ZAHeatmapAnalytics::Update() {
    const bool found = hooks().findCatalogue && hooks().findCatalogue(catalogue_);
    PublishSnapshot(found);
    // Acts only when the loaded flag changes, and waits while the list is empty. On loading, the
    // slug is remembered, empty for the lobby. On unloading outside the lobby, a slug that differs
    // from the remembered one means new content, whose rate restarts the sampler.
    if (found && catalogue_.hasLoaded != vmStateLoaded && !catalogue_.listEmpty) {
        if (!catalogue_.hasLoaded && !catalogue_.isLobby && catalogue_.curVreSlug != prevVreSlug) {
            UpdateDispatchRate(RateFromService(catalogue_.haLogInterval));
        }
        vmStateLoaded = catalogue_.hasLoaded;
        if (catalogue_.hasLoaded) prevVreSlug = catalogue_.isLobby ? std::string() : catalogue_.curVreSlug;
    }
}

void ZAHeatmapAnalytics::LateUpdate() {
    // After this frame's pumped steps ran: the workers go on from here.
    state_->gate.Wake();
}

// Rates below 1 change nothing, not even a running sampler. Rate 4 gives an interval of 0.25 s and
// a `cacheFrequency` of 48. The old sampler is joined before the new one starts, so two never run
// at once.
void ZAHeatmapAnalytics::UpdateDispatchRate(std::int32_t rate) {
    if (rate < 1) return;
    queryInterval = 1.0f / static_cast<float>(rate);
    dispatchRate = rate;
    cacheFrequency = 12.0f * static_cast<float>(rate);
    engine::Debug::Log("<color=YELLOW>ZAHeatmapAnalytics:UpdateDispatchRate: " + std::to_string(rate) + " | " +
                       TextFormat::GeneralFloat(queryInterval) + "</color>");
    StopSampler();
    if (!state_) return;
    // Entered before the thread exists, so Settle cannot miss a worker that has not begun; the
    // guard leaves again when its body ends.
    state_->gate.Enter();
    threadLogging_ = platform::WorkerThread(
        "log_heatmap", [state = state_, interval = queryInterval](std::stop_token stop) {
            WorkerGateGuard guard(state->gate);
            State::SamplerLoop(state, interval, std::move(stop));
        });
}

void ZAHeatmapAnalytics::StopSampler() {
    if (!threadLogging_.Joinable()) return;
    threadLogging_.RequestStop();
    if (state_) state_->gate.Wake();
    // Blocks the main thread, so no pumped step can run meanwhile. A sampler waiting for its step
    // still gets out, because the stop request ends that wait too.
    threadLogging_.Join();
    threadLogging_ = platform::WorkerThread();
}

void ZAHeatmapAnalytics::StopUpload() {
    if (!threadDispatch_.Joinable()) return;
    threadDispatch_.RequestStop();
    if (state_) state_->gate.Wake();
    threadDispatch_.Join();
    threadDispatch_ = platform::WorkerThread();
}

void ZAHeatmapAnalytics::StartDispatchingHeatmapData() {
    if (!state_ || state_->dispatchQueued) return;
    // An earlier upload still waiting for its answer is ended here, and its unclaimed samples are
    // back in the cache before the new worker looks at it.
    StopUpload();
    if (!stream_) return;
    state_->gate.Enter();
    threadDispatch_ = platform::WorkerThread(
        "dispatch_heatmap", [state = state_, stream = stream_](std::stop_token stop) {
            WorkerGateGuard guard(state->gate);
            State::UploadRun(state, stream, std::move(stop));
        });
}

void ZAHeatmapAnalytics::SaveCache() {
    engine::Debug::Log("ZAHeatmapAnalytics:SaveCache");
    // The cache itself is cut to the limit as well, even when there is no folder to write to. A
    // negative limit counts as 0.
    const std::vector<HAFact> copy =
        state_->cache.TrimAndCopy(static_cast<std::size_t>(std::max(cacheSizeLimit, 0)));
    const std::string path = CachePath();
    if (path.empty()) return;
    const platform::FileResult result = platform::AtomicFile::Write(path, HACache::ToJson(copy));
    if (result) return;
    const std::string message = "ZAHeatmapAnalytics:SaveCache: " + result.error;
    engine::Debug::LogWarning(message);
    if (SegmentIOMaster::HasInstance()) {
        SegmentIOMaster::getInstance().track(
            message, Segmentio::Model::Properties().Put("category", "Exception").Put("label", "Debug").Put("value", 0),
            true);
    }
}

// Casts a ray from the UI camera along its view against the sky layer alone and maps the triangle
// and texture coordinate it hits to a cubemap pixel. Gives -1 without a rig, a camera or a hit.
std::int32_t ZAHeatmapAnalytics::GetCubemapIndex() const {
    const device::VR_SDKWrapper* rig = VR_CameraRig.get();
    if (!rig) return -1;
    const engine::Camera* camera = rig->UI_Camera.get();
    if (!camera) return -1;
    const engine::Transform& t = camera->transform();
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(engine(), engine::Ray(t.position(), t.forward()), hit, engine::Physics::Infinity,
                                  engine::Layers::MaskOf(engine::Layers::LSky))) {
        return -1;
    }
    return CubemapIndex::FromHit(hit.triangleIndex, hit.textureCoord.x, hit.textureCoord.y, cubemapResolution);
}

void ZAHeatmapAnalytics::OnSceneLoaded(int sceneIndex) {
    engine::Debug::Log("ZAHeatmapAnalytics: scene loaded " + std::to_string(sceneIndex));
    if (sceneIndex == 1 && hooks().standaloneSceneLoaded) hooks().standaloneSceneLoaded();
    if (sceneIndex == 0 || sceneIndex == 1) FindRig();
    // Joined before `isFirstLaunch` is set below, since the old sampler could otherwise still
    // clear the flag and the next one would skip its longer first wait.
    StopSampler();
    RefreshPump();
    state_->isFirstLaunch = true;
    // A placeholder that is meant to match no slug, so the next unload outside the lobby counts as
    // new content and starts the sampler again.
    prevVreSlug = "-1";
}

void ZAHeatmapAnalytics::OnApplicationPause(bool paused) {
    if (paused) SaveCache();
}

// Both stops leave an empty thread behind, so the same calls in the destructor then do nothing.
void ZAHeatmapAnalytics::OnDestroy() {
    StopSampler();
    StopUpload();
}

}  // namespace analytics
