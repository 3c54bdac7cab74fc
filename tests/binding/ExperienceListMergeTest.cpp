/*
 * Checks how a device document is merged into the experiences that a BindingDeviceIdentifier
 * already stores: which objects survive, which cache files go at once, which entries are queued
 * for later deletion, and when the list counts as dirty. Specs become JSON that is passed to
 * ParseRawJSONCallback, typically twice on one record: the first call lays down the stored state,
 * the second is the merge under test. Results are read from the record, the data folder, the log
 * and the queue of the FPRCacheManager singleton. Folder and singleton outlive a single merge, so
 * the table test restarts the app between rows.
 */
#include "binding/ExperienceListMerge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "BindingFixture.h"
#include "binding/SeamLocator.h"

namespace bindingtest {
namespace {

using binding::ApplyContext;
using binding::BindingDeviceIdentifier;

struct MergeRow {
    const char* name;
    std::vector<VreSpec> stored;
    std::vector<VreSpec> received;
    std::vector<std::string> files;    // cache files present before the merge
    // Must be a subset of files: the check walks files, so a name that stands only here is never
    // looked at.
    std::vector<std::string> deleted;  // of those, the ones gone after it
    // Checked as a minimum, so further entries pass, except that an empty list demands an empty
    // queue.
    std::vector<std::string> queued;   // entries the deletion queue holds after it
    // Ignored when received is empty, since there is then no received experience to look for.
    bool keptFirst;                    // the first received experience is still the stored object
    bool dirty;
    // Runs after the first merge and before the cache files are created, to set state that the
    // row's specs do not express.
    std::function<void(BindingDeviceIdentifier&)> prepare = {};
    // Runs last, for what the other columns cannot say. Both hooks default to empty and are
    // skipped then.
    std::function<void(const BindingDeviceIdentifier&)> check = {};
};

class ExperienceListMergeTest : public BindingFixture {
protected:
    // Reads the preferences and the cache index at the time of the call, so a row gets those that
    // are current after its own Launch().
    ApplyContext Context() {
        ApplyContext c;
        c.preferences = prefs.get();
        c.cache = binding::SeamLocator::CacheIndex();
        return c;
    }
    static Json Document(const std::vector<VreSpec>& list) {
        // Starts as an explicit array so that an empty list is still sent as an empty "vres"
        // array, which the merge has to tell from a document without that key.
        Json vres = Json::array();
        for (const auto& v : list) vres.push_back(VreJson(v));
        return {{"vres", vres}};
    }
    // Looks past the cache index interface into the singleton's own queue and returns a copy, in
    // queue order, which later merges do not alter.
    std::vector<std::string> Queue() {
        const auto& q = content::FPRCacheManager::instance().cache().fprDeleteQueue;
        return {q.begin(), q.end()};
    }
    void Touch(const std::string& name) { WriteFile(DataFile(name), "x"); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(DataFile(name)); }
};

// Gives every render of the group the same startDir: G("ga", {"ra"}, 90) is group "ga" with one
// render "ra" that starts at 90. The arguments are taken by value so that their strings can be
// moved into the specs.
GroupSpec G(std::string slug, std::vector<std::string> renders, float startDir = 0) {
    GroupSpec g{std::move(slug), {}};
    for (auto& r : renders) g.renders.push_back(RenderSpec{.slug = std::move(r), .startDir = startDir});
    return g;
}

TEST_F(ExperienceListMergeTest, StoredAndReceivedPairs) {
    const VreSpec a{.slug = "A", .groups = {G("ga", {"ra"})}};
    const VreSpec b{.slug = "B", .groups = {G("gb", {"rb"})}};
    const VreSpec noThumb{.slug = "A", .groups = {GroupSpec{"ga", {RenderSpec{.slug = "ra", .thumbnail = false}}}}};
    // Differs from a in the modified date alone, so a merge of aNewer over a shows what the date
    // by itself brings about.
    VreSpec aNewer = a;
    aNewer.modified = "2026-02-01T00:00:00Z";

    const MergeRow rows[] = {
        {"unchanged experience keeps its stored object and takes the fresh values",
         {a}, {VreSpec{.slug = "A", .groups = {G("ga", {"ra"}, 90)}}}, {}, {}, {}, true, false,
         [](auto& r) {
             // These flags are set by hand on the stored object after the first merge, so they
             // survive only if the second merge keeps that object or carries them over.
             r.vres->front()->isLoaded = true;
             r.vres->front()->loadProgress = 1;
             r.vres->front()->hasViewed = true;
             // A value the document does supply, spoiled here so that the check can see it
             // overwritten.
             r.vres->front()->sgs->front()->fprs->front()->ll_signed_url = "stale";
         },
         [](const auto& r) {
             const auto& v = *r.vres->front();
             EXPECT_TRUE(v.isLoaded);
             EXPECT_TRUE(v.hasViewed);
             EXPECT_EQ(v.loadProgress, 1.0f);
             // The other half of the rule: on a kept object the values from the document are still
             // refreshed. The starting direction goes from 0 to 90 and "stale" gives way to the
             // received address.
             const auto& render = *v.sgs->front()->fprs->front();
             EXPECT_EQ(render.startingDir, 90.0f);
             EXPECT_EQ(render.ll_signed_url, "https://cdn.test/ra/L-right.jpg?sig=1");
         }},
        {"newer experience replaces the stored one and queues the groups that left",
         {VreSpec{.slug = "A", .groups = {G("g1", {"r1"}), G("g2", {"r2"})}}},
         {VreSpec{.slug = "A", .modified = "2026-02-01T00:00:00Z", .groups = {G("g1", {"r1"})}}},
         {}, {}, {"r2"}, false, false},
        {"one image fewer deletes its file and replaces the experience",
         {VreSpec{.slug = "A", .groups = a.groups, .images = std::vector<AssetSpec>{{"i1"}, {"i2"}}}},
         {VreSpec{.slug = "A", .groups = a.groups, .images = std::vector<AssetSpec>{{"i1"}}}},
         {"i1.ia", "i2.ia"}, {"i2.ia"}, {}, false, false},
        {"all floorplans gone deletes their files and keeps the experience",
         {VreSpec{.slug = "A", .groups = a.groups, .floorplans = std::vector<AssetSpec>{{"f1"}, {"f2"}}}},
         {a}, {"f1.fp", "f2.fp"}, {"f1.fp", "f2.fp"}, {}, true, false, {},
         [](const auto& r) { EXPECT_FALSE(r.vres->front()->floorplans); }},
        {"all images gone deletes their files and replaces the experience",
         {VreSpec{.slug = "A", .groups = a.groups, .images = std::vector<AssetSpec>{{"i1"}}}},
         {a}, {"i1.ia"}, {"i1.ia"}, {}, false, false},
        {"a changed video of the same count deletes its file only",
         {VreSpec{.slug = "A", .groups = a.groups, .videos = std::vector<AssetSpec>{{"v1"}, {"v2"}}}},
         {VreSpec{.slug = "A", .groups = a.groups, .videos = std::vector<AssetSpec>{{"v1", "m2"}, {"v2"}}}},
         {"v1.vab", "v2.vab"}, {"v1.vab"}, {}, true, false},
        {"a changed audio asset of version 3 deletes abc3.ahs and may keep the experience",
         {VreSpec{.slug = "A", .groups = a.groups, .audio = std::vector<AssetSpec>{{"abc", "m1", 3}}}},
         {VreSpec{.slug = "A", .groups = a.groups, .audio = std::vector<AssetSpec>{{"abc", "m2", 3}}}},
         {"abc3.ahs", "abc.ahs"}, {"abc3.ahs"}, {}, true, false},
        {"one audio asset fewer replaces the experience at once",
         {VreSpec{.slug = "A", .groups = a.groups, .audio = std::vector<AssetSpec>{{"a1"}, {"a2"}}}},
         {VreSpec{.slug = "A", .groups = a.groups, .audio = std::vector<AssetSpec>{{"a1"}}}},
         {"a1.ahs", "a2.ahs"}, {"a2.ahs"}, {}, false, false},
        {"a changed company deletes the logo", {a}, {VreSpec{.slug = "A", .companyModified = "c2", .groups = a.groups}},
         {"A.logo"}, {"A.logo"}, {}, false, false},
        {"a reordered list is dirty and deletes nothing", {a, b}, {b, a}, {"A.logo", "B.logo"}, {}, {}, true, true},
        {"a render without a thumbnail address is dirty however often it comes", {noThumb}, {noThumb}, {}, {}, {},
         true, true},
        {"a removed experience is queued with its side files deleted now", {a, b}, {a},
         {"B.logo", "A.logo"}, {"B.logo"}, {"gb", "rb"}, true, true},
        {"a stored showcase list stays while nothing is received", {a, b}, {}, {"A.logo"}, {}, {}, false, true,
         [](auto& r) {
             // With the whole stored list marked as showcase, an empty received list must not
             // clear it. The row still expects dirty, so a list that stays is not the same as a
             // merge without effect.
             for (auto& v : *r.vres) v->isShowcase = true;
         },
         [](const auto& r) { EXPECT_EQ(r.vres->size(), 2u); }},
        {"a received list replaces a showcase list and queues what is not built in", {a, b}, {aNewer},
         {}, {}, {"gb", "rb"}, false, true,
         [](auto& r) {
             // The same mark does not protect the list once something is received. B is absent
             // from the new list, so its group "gb" and render "rb" are expected in the queue.
             for (auto& v : *r.vres) v->isShowcase = true;
         }},
        {"an experience built into the app leaves the list without deletion", {a, b}, {a}, {"B.logo"}, {}, {}, true,
         true, [](auto& r) { r.vres->back()->isBundled = true; },
         [](const auto& r) { EXPECT_EQ(r.vres->size(), 1u); }},
        {"a slug naming a parent folder touches nothing", {a, VreSpec{.slug = "../x", .groups = {G("gx", {"rx"})}}},
         {a}, {}, {}, {}, true, true},
    };

    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The folder is emptied between Shutdown and Launch, so that no files of the previous row
        // are there when the app starts again.
        Shutdown();
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        Launch();
        // Lies outside the data folder as bait for the row whose slug is "../x": a logo deletion
        // that followed that slug upwards would hit this file. Each row checks that it is still
        // there.
        WriteFile((tmp.path() / "x.logo").string(), "outside");

        auto record = std::make_shared<BindingDeviceIdentifier>();
        Json first = Document(row.stored);
        // Fills the record and uses up the first-launch mark, so that the dirty column speaks of
        // the second merge alone. As an ASSERT it also ends the whole test, later rows included,
        // when it fails.
        ASSERT_TRUE(record->ParseRawJSONCallback(&first, Context()));
        if (row.prepare) row.prepare(*record);
        // Entries left by the first merge would blur the queue checks below, which do not compare
        // before and after.
        ASSERT_TRUE(Queue().empty());
        // Created only now, so a missing file can be put down to the second merge.
        for (const auto& f : row.files) Touch(f);
        // A copy of the list's entries taken before the merge, so that the received front can be
        // compared with the stored objects by identity and not by slug.
        const auto storedList = *record->vres;

        // The first merge may have logged "ISVREDirty" too, and that line must not answer for the
        // second.
        logs->Clear();
        Json second = Document(row.received);
        ASSERT_TRUE(record->ParseRawJSONCallback(&second, Context()));

        for (const auto& f : row.files) {
            // Works in both directions: a file not named in deleted must still exist. In the audio
            // row "abc3.ahs" has to go while "abc.ahs" has to stay, which pins the version number
            // in the file name.
            bool expectGone = std::find(row.deleted.begin(), row.deleted.end(), f) != row.deleted.end();
            EXPECT_EQ(!Exists(f), expectGone) << f;
        }
        const auto queue = Queue();
        for (const auto& entry : row.queued) {
            EXPECT_NE(std::find(queue.begin(), queue.end(), entry), queue.end()) << entry;
        }
        if (row.queued.empty()) {
            EXPECT_TRUE(queue.empty());
        }
        // Guards front() against an empty list, and leaves out the row that receives nothing.
        if (!row.received.empty()) {
            ASSERT_FALSE(record->vres->empty());
            const auto& front = record->vres->front();
            // Searches the whole stored list, not just its front. When {a, b} is reordered to {b,
            // a}, the new front is B, which was stored second and still counts as kept.
            const bool kept = std::find(storedList.begin(), storedList.end(), front) != storedList.end();
            EXPECT_EQ(kept, row.keptFirst);
        }
        EXPECT_EQ(record->isDirty, row.dirty);
        // The flag and the log line must agree, in the clean case as well as the dirty one.
        EXPECT_EQ(logs->Contains("ISVREDirty"), row.dirty);
        EXPECT_TRUE(std::filesystem::exists(tmp.path() / "x.logo"));
        if (row.check) row.check(*record);
    }
}

TEST_F(ExperienceListMergeTest, TheFirstMergeAfterInstallIsDirtyOnce) {
    const Json doc = Document({VreSpec{.slug = "A", .groups = {G("ga", {"ra"})}}});
    auto record = std::make_shared<BindingDeviceIdentifier>();
    ASSERT_TRUE(record->ParseRawJSONCallback(&doc, Context()));
    EXPECT_TRUE(record->isDirty);
    // The fallback passed here is 1, so reading 0 proves that the merge wrote the key; a missing
    // key would read as 1.
    EXPECT_EQ(prefs->GetInt(BindingDeviceIdentifier::kFirstLaunchKey, 1), 0);
    ASSERT_TRUE(record->ParseRawJSONCallback(&doc, Context()));
    EXPECT_FALSE(record->isDirty);
}

TEST_F(ExperienceListMergeTest, ANewListIsANewObjectAndThumbnailsReloadWhenDirty) {
    auto record = std::make_shared<BindingDeviceIdentifier>();
    const Json doc = Document({VreSpec{.slug = "A", .groups = {G("ga", {"ra"})}}});
    ASSERT_TRUE(record->ParseRawJSONCallback(&doc, Context()));
    auto held = record->vres;  // as the catalogue holds it
    // Set on the stored experience so that the false below can only come from the second merge.
    held->front()->thumbLoaded = true;
    // B is new and comes first, which moves A from index 0 to index 1 and makes the list differ
    // from the stored one.
    const Json reordered = Document({VreSpec{.slug = "B", .groups = {G("gb", {"rb"})}}, VreSpec{.slug = "A", .groups = {G("ga", {"ra"})}}});
    ASSERT_TRUE(record->ParseRawJSONCallback(&reordered, Context()));
    EXPECT_NE(record->vres, held);
    // The old list still has its single entry, so a holder of the earlier pointer never sees the
    // list change under it.
    EXPECT_EQ(held->size(), 1u);
    EXPECT_FALSE((*record->vres)[1]->thumbLoaded);
}

TEST_F(ExperienceListMergeTest, AFailingExperienceEndsTheApplyWithTheStoredListInPlace) {
    auto record = std::make_shared<BindingDeviceIdentifier>();
    const Json first = {{"vres", Json::array({VreJson({.slug = "A", .groups = {G("ga", {"ra"})}, .images = std::vector<AssetSpec>{{"i1"}, {"i2"}}})})},
                        {"owner_full_name", "Before"}};
    ASSERT_TRUE(record->ParseRawJSONCallback(&first, Context()));
    auto stored = record->vres;
    Touch("i2.ia");
    Json bad = VreJson({.slug = "B"});
    // The audio entry has a slug and nothing else, which is too little to be read. It sits in the
    // second experience, so A has been merged by the time B fails.
    bad["audio_assets"] = Json::array({{{"slug", "a"}}});
    const Json second = {{"slug", "dev"},
                         {"vres", Json::array({VreJson({.slug = "A", .groups = {G("ga", {"ra"})}, .images = std::vector<AssetSpec>{{"i1"}}}), bad})},
                         {"owner_full_name", "After"},
                         {"lobby_info", LobbyJson("l", "m")}};
    EXPECT_FALSE(record->ParseRawJSONCallback(&second, Context()));
    // The assertions from here on fix the order of the apply: the slug is taken before the list is
    // merged, while the owner's name and the lobby come after it and are not reached.
    EXPECT_EQ(record->slug, "dev");
    // Compares the list pointer itself: the merged list is put in place only when every experience
    // has been read.
    EXPECT_EQ(record->vres, stored);
    EXPECT_FALSE(Exists("i2.ia")) << "a deletion made before the failure stays";
    EXPECT_EQ(record->owner_full_name, "Before");
    ASSERT_TRUE(record->brandedLobby);
    EXPECT_EQ(record->brandedLobby->slug, "") << "the lobby rule did not run";
    EXPECT_TRUE(logs->Contains(engine::LogLevel::Error, "BindingDeviceIdentifier:ParseRawJSON: "));
}

TEST_F(ExperienceListMergeTest, AnExperienceThatDoesNotReadIsNamedWithWhatFailedInTheLog) {
    auto record = std::make_shared<BindingDeviceIdentifier>();
    // A text annotation without its dates, after one that has them.
    Json harbour = VreJson({.slug = "harbour", .groups = {G("gh", {"rh"})}});
    // The first entry is complete, so "entry 2" in the expected message shows that entries are
    // counted from 1.
    harbour["text_annotations"] = Json::array(
        {{{"slug", "t1"}, {"title", "T"}, {"body", "B"}, {"created", "c"}, {"modified", "m"}},
         {{"slug", "t2"}, {"title", "T"}, {"body", "B"}}});
    // Without a slug the message has to fall back on the position in the list, again counted from
    // 1.
    Json unnamed = VreJson({.slug = "x"});
    unnamed.erase("slug");
    unnamed["image_assets"] = Json::array({{{"slug", "i1"}}});
    const struct {
        Json list;
        std::vector<std::string> fragments;
    } rows[] = {
        {Json::array({VreJson({.slug = "A", .groups = {G("ga", {"ra"})}}), harbour}),
         {"experience \"harbour\"", "\"text_annotations\" entry 2", "missing required key \"created\""}},
        {Json::array({unnamed}), {"experience 1 ", "\"image_assets\" entry 1", "missing required key \"name\""}},
    };
    // Both rows share one record. That works because each merge fails and leaves the list empty
    // for the next.
    for (const auto& row : rows) {
        logs->Clear();
        const Json doc = {{"vres", row.list}};
        EXPECT_FALSE(record->ParseRawJSONCallback(&doc, Context()));
        EXPECT_TRUE(record->vres->empty()) << "the list stays as it was";
        // Fragments are searched for one at a time, so the wording between them and their order
        // stay free.
        for (const auto& fragment : row.fragments) {
            EXPECT_TRUE(logs->Contains(engine::LogLevel::Error, fragment)) << fragment;
        }
    }
}

TEST_F(ExperienceListMergeTest, BrandedLobbyChangeRule) {
    auto record = std::make_shared<BindingDeviceIdentifier>();
    const Json withLobby = {{"lobby_info", LobbyJson("abc", "m1")}};
    ASSERT_TRUE(record->ParseRawJSONCallback(&withLobby, Context()));
    // Cleared so that the check after the next merge shows whether that merge marked the lobby
    // dirty.
    record->SetLobbyIsDirty(false);
    // Held beyond the record's own use of it: the file names are asked of this object again after
    // the record has moved on to an empty lobby.
    auto lobby = record->brandedLobby;
    for (const auto& f : lobby->GetFileNames()) Touch(f);

    // The same slug and date keep the stored render with what it downloaded.
    lobby->hasLoaded = true;
    ASSERT_TRUE(record->ParseRawJSONCallback(&withLobby, Context()));
    EXPECT_EQ(record->brandedLobby, lobby);
    EXPECT_FALSE(record->LobbyIsDirty());
    EXPECT_TRUE(logs->Contains("BRANDED LOBBY NO CHANGE"));

    // A list without "lobby_info" removes the stored lobby and its twelve faces.
    const Json without = {{"vres", Json::array()}};
    ASSERT_TRUE(record->ParseRawJSONCallback(&without, Context()));
    ASSERT_TRUE(record->brandedLobby);
    EXPECT_EQ(record->brandedLobby->slug, "");
    EXPECT_TRUE(record->LobbyIsDirty());
    for (const auto& f : lobby->GetFileNames()) EXPECT_FALSE(Exists(f)) << f;
    // Pins how a face file is named: slug "abc" gives "abc_lob", and the face suffix makes it
    // "abc_lob_ll".
    EXPECT_EQ(lobby->GetFileNames()[0], "abc_lob_ll");
}

TEST_F(ExperienceListMergeTest, TheQueueSparesTheBrandedLobbyOfARemovedExperience) {
    // A removed experience whose render the branded lobby also uses: evicting
    // its entry must not take the lobby's faces.
    device.SetFreeMB(300);  // a small queue: every enqueue evicts at once
    auto record = std::make_shared<BindingDeviceIdentifier>();
    // The render slug "shared_lob" is what the lobby slug "shared" turns into, so the render and
    // the lobby name the same face files.
    const Json first = {
        {"vres", Json::array({VreJson({.slug = "A", .groups = {G("g1", {"shared_lob"}), G("g2", {"r2"}), G("g3", {"r3"})}})})},
        {"lobby_info", LobbyJson("shared", "m1")}};
    ASSERT_TRUE(record->ParseRawJSONCallback(&first, Context()));
    for (const auto& f : record->brandedLobby->GetFileNames()) Touch(f);
    // The counterpart to the lobby faces. Its disappearance proves that eviction took place;
    // otherwise the faces could survive simply because nothing was evicted.
    Touch("g1_file");
    // Drops the experience but repeats the lobby with the same slug and date, so only the queue
    // could endanger its files.
    const Json second = {{"vres", Json::array()}, {"lobby_info", LobbyJson("shared", "m1")}};
    ASSERT_TRUE(record->ParseRawJSONCallback(&second, Context()));
    EXPECT_FALSE(Exists("g1_file")) << "the oldest entries were evicted";
    for (const auto& f : record->brandedLobby->GetFileNames()) EXPECT_TRUE(Exists(f)) << f;
}

// The app's cache index, noting each call and the index file as each enqueue leaves it.
class NotingCacheIndex final : public binding::ICacheIndex {
public:
    // Wraps a real index, so deletions and evictions take place as usual while the calls are
    // noted.
    NotingCacheIndex(std::shared_ptr<binding::ICacheIndex> index, std::string indexFile)
        : index_(std::move(index)), indexFile_(std::move(indexFile)) {}
    // Passed on without a note, as is EnqueueVRES2Delete, so neither shows up in calls.
    void ForceDelete(const std::string& filename) override { index_->ForceDelete(filename); }
    void EnqueueSG2Delete(const content::SceneGroup& sg, const binding::VreList& keep) override {
        // Forwards first and notes second; the other way round, the snapshot would show the index
        // file as it was before this enqueue.
        index_->EnqueueSG2Delete(sg, keep);
        Note("group " + sg.slug);
    }
    void EnqueueVRE2Delete(const content::VRE& vre, const binding::VreList& keep, bool deleteLogoNow) override {
        index_->EnqueueVRE2Delete(vre, keep, deleteLogoNow);
        Note("experience " + vre.slug);
    }
    void EnqueueVRES2Delete(const binding::VreList& vres) override { index_->EnqueueVRES2Delete(vres); }
    void BeginBatch() override {
        index_->BeginBatch();
        calls.push_back("begin");
    }
    void EndBatch() override {
        index_->EndBatch();
        calls.push_back("end");
    }

    std::vector<std::string> calls;
    // Gets one entry for each noted enqueue and none for begin or end.
    std::vector<std::string> indexAfterEnqueue;

private:
    void Note(std::string call) {
        calls.push_back(std::move(call));
        // A missing index file is noted as an empty string, the same value the test uses for its
        // own reading beforehand, so the two compare equal.
        indexAfterEnqueue.push_back(std::filesystem::exists(indexFile_) ? ReadFile(indexFile_) : "");
    }
    std::shared_ptr<binding::ICacheIndex> index_;
    std::string indexFile_;
};

TEST_F(ExperienceListMergeTest, AMergeThatDropsSeveralExperiencesIsOneCacheBatchWithOneIndexWrite) {
    device.SetFreeMB(100);  // capacity 2: the drops evict
    auto record = std::make_shared<BindingDeviceIdentifier>();
    // The render "shared" belongs to both B and D. B is dropped while D stays, so its file must
    // outlive B's removal.
    const Json first = Document({{.slug = "A", .groups = {G("ga", {"ra1", "ra2"})}},
                                 {.slug = "B", .groups = {G("gb", {"rb1", "shared"})}},
                                 {.slug = "C", .groups = {G("gc", {"rc1"})}},
                                 {.slug = "D", .groups = {G("gd", {"shared"}), G("gd2", {"rd2"})}}});
    ASSERT_TRUE(record->ParseRawJSONCallback(&first, Context()));
    for (const char* f : {"ra1_ll", "ra2_ll", "rb1_ll", "rc1_ll", "shared_ll", "rd2_ll", "ga.sgthumb"}) Touch(f);
    const std::string indexFile = DataFile("fpr_cache.idx");
    const std::string indexBefore = std::filesystem::exists(indexFile) ? ReadFile(indexFile) : "";

    auto cache = std::make_shared<NotingCacheIndex>(binding::SeamLocator::CacheIndex(), indexFile);
    ApplyContext context = Context();
    context.cache = cache;
    // A, B and C go; D stays without its second group.
    const Json second = Document({{.slug = "D", .modified = "2026-02-01T00:00:00Z", .groups = {G("gd", {"shared"})}}});
    ASSERT_TRUE(record->ParseRawJSONCallback(&second, context));

    // Dropped experiences come in their stored order, then the group that left the surviving D,
    // all between one begin and one end.
    EXPECT_EQ(cache->calls, (std::vector<std::string>{"begin", "experience A", "experience B", "experience C",
                                                      "group gd2", "end"}));
    for (const auto& index : cache->indexAfterEnqueue) EXPECT_EQ(index, indexBefore) << "written before the end";
    // Read without an existence check, because by now the end of the batch must have written the
    // file.
    EXPECT_NE(ReadFile(indexFile), indexBefore);
    const auto queue = Queue();
    // The queue is left exactly at its capacity of 2. The file "rd2_ll" is not checked below,
    // since the newest entries may still be waiting.
    EXPECT_EQ(queue.size(), 2u);
    for (const char* gone : {"ra1_ll", "ra2_ll", "rb1_ll", "rc1_ll", "ga.sgthumb"}) EXPECT_FALSE(Exists(gone)) << gone;
    EXPECT_TRUE(Exists("shared_ll")) << "D still shows it";
}

TEST(ExperienceListMergeNames, OnlyPlainFileNames) {
    // Dots are refused only when they make up the whole name, as "." or "..", so "a..b" passes.
    // Both kinds of slash are refused wherever they stand.
    const std::pair<const char*, bool> rows[] = {
        {"abc.logo", true}, {"abc2_ll", true}, {"", false}, {".", false}, {"..", false},
        {"../x.logo", false}, {"a/b", false}, {"a\\b", false}, {"a..b", true},
    };
    for (const auto& [name, safe] : rows) EXPECT_EQ(binding::ExperienceListMerge::IsSafeName(name), safe) << name;
    // The length is given explicitly because a plain C string would end at the null character, and
    // only the harmless "a" would be tested.
    EXPECT_FALSE(binding::ExperienceListMerge::IsSafeName(std::string_view("a\0b", 3)));
}

}  // namespace
}  // namespace bindingtest
