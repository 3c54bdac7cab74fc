/*
 * Merges a freshly received experience list into the stored record and clears cached files that no
 * longer match. Each received experience is paired by slug with a stored one, and either the
 * stored object is kept and updated or the received one takes its place. Outdated asset files are
 * deleted during that pairing; whole experiences and scene groups that vanished are queued for
 * deletion afterwards, once the complete new list is known. The record's list is swapped last,
 * because the earlier steps still read the old one. The branded lobby is handled separately, by
 * slug and modification time.
 */
#include "binding/ExperienceListMerge.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/Debug.h"
#include "platform/Preferences.h"

namespace binding {

namespace {

using content::VRE;
using engine::Debug;

// Holds a plain pointer to the context's cache, so the context must outlive it. Without a cache,
// deletes do nothing.
class Deleter {
public:
    explicit Deleter(const ApplyContext& context) : cache_(context.cache.get()) {}

    // Deletes one cached file now; names that could leave the folder are never formed.
    void Now(const std::string& name, bool warnOnFailure = false) const {
        if (!ExperienceListMerge::IsSafeName(name)) {
            Debug::LogWarning("BindingDeviceIdentifier:ParseRawJSON: refusing to delete \"" + name + "\"");
            return;
        }
        if (!cache_) return;
        try {
            // A failed delete does not stop the merge; it is logged just when the caller asked for
            // that.
            cache_->ForceDelete(name);
        } catch (const std::exception& e) {
            if (warnOnFailure) Debug::LogWarning(e.what());
        }
    }
    ICacheIndex* cache() const { return cache_; }

private:
    ICacheIndex* cache_;
};

// One kind of asset: the array of an experience and the cache name of element i.
struct AssetKind {
    enum class Id { Floorplan, Image, Video, Audio };
    Id id;
    const char* suffix;
};

template <class T>
bool SameSlug(const T& a, const T& b) {
    return a.slug == b.slug;
}

std::string StemOf(const VRE& vre, AssetKind::Id id, std::size_t index) {
    switch (id) {
        case AssetKind::Id::Floorplan: return vre.GetFloorplanSlugWithVer(index);
        case AssetKind::Id::Image: return vre.GetImageAssetSlugWithVer(index);
        case AssetKind::Id::Video: return vre.GetVideoAssetSlugWithVer(index);
        case AssetKind::Id::Audio: return vre.GetASSlugWithVer(index);
    }
    return {};
}

enum class KindResult { Unchanged, Changed, ReplaceNow };

// Step 2.4 for one kind; `stored` is S's array (present), `fresh` N's (may be absent).
template <class T>
KindResult MergeKind(VRE& s, content::RecordArray<T>& stored, const content::RecordArray<T>& fresh, AssetKind kind,
                     const Deleter& deleter) {
    // Names are built from the stored experience, since the files on disk carry its versions and
    // not the received ones.
    auto fileOf = [&](std::size_t i) { return StemOf(s, kind.id, i) + kind.suffix; };
    const bool audio = kind.id == AssetKind::Id::Audio;

    if (fresh) {
        for (const T& f : *fresh) {
            auto it = std::find_if(stored->begin(), stored->end(), [&](const T& t) { return SameSlug(t, f); });
            // A changed modification time removes the outdated file but does not by itself report
            // a change; MergeOne's later comparison decides which object is kept.
            if (it != stored->end() && it->modified != f.modified) {
                deleter.Now(fileOf(static_cast<std::size_t>(it - stored->begin())));
            }
        }
    }
    // With stored a, b and received a, the file of b is deleted and the kind counts as changed.
    // Audio asks for immediate replacement instead.
    if (fresh && fresh->size() != stored->size()) {
        for (std::size_t i = 0; i < stored->size(); ++i) {
            const T& t = (*stored)[i];
            bool kept = std::any_of(fresh->begin(), fresh->end(), [&](const T& f) { return SameSlug(t, f); });
            if (!kept) deleter.Now(fileOf(i));
        }
        return audio ? KindResult::ReplaceNow : KindResult::Changed;
    }
    if (!fresh) {
        // The files must go before the reset, because the loop and the names need the stored
        // array.
        for (std::size_t i = 0; i < stored->size(); ++i) deleter.Now(fileOf(i));
        stored.reset();
        if (audio) return KindResult::ReplaceNow;
        return kind.id == AssetKind::Id::Floorplan ? KindResult::Unchanged : KindResult::Changed;
    }
    return KindResult::Unchanged;
}

// Steps 2.3 to 2.6 for a received experience N whose slug the stored S has.
// Returns the experience that goes into the new list.
std::shared_ptr<VRE> MergeOne(const std::shared_ptr<VRE>& s, const std::shared_ptr<VRE>& n, const Deleter& deleter) {
    if (s->sgs && !s->sgs->empty() && !s->CompanyEquals(n->company.get())) {
        deleter.Now(s->slug + ".logo", true);
    }

    bool changed = false;
    // Changes are collected rather than acted on, so the remaining kinds still get their files
    // cleaned. ReplaceNow comes from audio alone, which runs last, so its early return skips no
    // other kind's cleanup.
    auto step = [&](KindResult r) {
        if (r == KindResult::Changed) changed = true;
        return r == KindResult::ReplaceNow;
    };
    // MergeKind dereferences the stored array, so a kind the stored experience lacks is skipped.
    if (s->floorplans && step(MergeKind(*s, s->floorplans, n->floorplans, {AssetKind::Id::Floorplan, ".fp"}, deleter)))
        return n;
    if (s->imageAssets && step(MergeKind(*s, s->imageAssets, n->imageAssets, {AssetKind::Id::Image, ".ia"}, deleter)))
        return n;
    if (s->videoAssets && step(MergeKind(*s, s->videoAssets, n->videoAssets, {AssetKind::Id::Video, ".vab"}, deleter)))
        return n;
    if (s->audioAssets && step(MergeKind(*s, s->audioAssets, n->audioAssets, {AssetKind::Id::Audio, ".ahs"}, deleter)))
        return n;

    if (changed || !s->Equals(n.get()) || !s->FirstSGEquals(n.get())) return n;

    // The stored object stays, which preserves state not copied here, such as thumbLoaded. The
    // fields that may differ without forcing a replacement, signed URLs among them, are brought up
    // to date.
    s->CopyFPRSignedUrls(*n);
    s->haLogInterval = n->haLogInterval;
    s->floorplans_hs = n->floorplans_hs;
    s->CopyFPRStartDir(*n);
    s->enableFpHsUp = n->enableFpHsUp;
    s->enableHSTrans = n->enableHSTrans;
    s->CopyFPRMarkups(*n);
    s->CopyFPRAdjData(*n);
    if (s->CopyAmbAud(*n)) s->hasViewed = false;
    return s;
}

// Null entries are passed over, and with duplicate slugs the first match wins.
std::shared_ptr<VRE> FindBySlug(const VreList& list, const std::string& slug) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& v) { return v && v->slug == slug; });
    return it == list.end() ? nullptr : *it;
}

bool HasGroup(const VRE& vre, const std::string& groupSlug) {
    if (!vre.sgs) return false;
    return std::any_of(vre.sgs->begin(), vre.sgs->end(), [&](const auto& g) { return g && g->slug == groupSlug; });
}

// An experience whose only render is the branded lobby, so the queue spares its faces.
std::shared_ptr<VRE> LobbyWrapper(const std::shared_ptr<content::FPRV2>& lobby) {
    auto group = std::make_shared<content::SceneGroup>();
    group->fprs = content::MakeArray<std::shared_ptr<content::FPRV2>>();
    group->fprs->push_back(lobby);
    auto wrapper = std::make_shared<VRE>();
    wrapper->sgs->push_back(std::move(group));
    return wrapper;
}

}  // namespace

bool ExperienceListMerge::IsSafeName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 3 keeps the NUL in the search set; as a plain literal it would end the
    // text. So "a/b" is refused, while "a..b" passes.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// Received entries must not be null. On a reported failure the result is false and the record
// keeps its stored list, but file deletes and updates made while pairing are not undone.
bool ExperienceListMerge::Merge(BindingDeviceIdentifier& record, const ReceivedExperiences& received,
                                const ApplyContext& context) {
    const Deleter deleter(context);

    // 1. Dirty seed.
    platform::Preferences* prefs = context.preferences;
    // Must be read before the next line writes 0. A missing key counts as 1, so the first merge
    // seeds the record dirty, as does having no preferences.
    record.isDirty = prefs ? prefs->GetInt(BindingDeviceIdentifier::kFirstLaunchKey, 1) == 1 : true;
    if (prefs) prefs->SetInt(BindingDeviceIdentifier::kFirstLaunchKey, 0);

    // 2. The new list.
    const VreList& stored = *record.vres;
    auto fresh = std::make_shared<VreList>();
    fresh->reserve(received.experiences.size());
    for (const auto& n : received.experiences) {
        auto s = FindBySlug(stored, n->slug);
        fresh->push_back(s ? MergeOne(s, n, deleter) : n);
    }
    if (received.failure) {
        Debug::LogError("BindingDeviceIdentifier:ParseRawJSON: " + *received.failure);
        return false;
    }

    // 3. Dirty list and deletion queue: the cache carries out the whole
    // queueing at once, and experiences that go all keep one list.
    CacheBatch batch(deleter.cache());
    std::optional<VreList> keep;
    bool dirty = stored.size() != fresh->size();
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const auto& s = stored[i];
        if (!s) continue;
        // Equal sizes are checked first, which keeps index i valid in the new list. A changed
        // order counts as dirty too: stored a, b against received b, a differs at index 0.
        if ((stored.size() == fresh->size() && (*fresh)[i]->slug != s->slug) || !s->CheckFPRsURLValid()) dirty = true;

        auto n = FindBySlug(*fresh, s->slug);
        if (n) {
            if (n->Equals(s.get()) || !s->sgs || !deleter.cache()) continue;
            // The experience survives but changed, so just those of its scene groups that the new
            // version lacks are queued.
            for (const auto& g : *s->sgs) {
                if (g && !HasGroup(*n, g->slug)) deleter.cache()->EnqueueSG2Delete(*g, *fresh);
            }
        } else if (!s->isBundled && (!s->isShowcase || !fresh->empty())) {
            if (!IsSafeName(s->slug)) {
                Debug::LogWarning("BindingDeviceIdentifier:ParseRawJSON: refusing to queue \"" + s->slug + "\"");
                continue;
            }
            if (!deleter.cache()) continue;
            if (!keep) {
                // A copy is needed because the lobby wrapper must not end up in the list the
                // record receives. It is made at the first removal and reused for the rest.
                keep = *fresh;
                if (record.brandedLobby) keep->push_back(LobbyWrapper(record.brandedLobby));
            }
            deleter.cache()->EnqueueVRE2Delete(*s, *keep, true);
        }
    }
    batch.Close();

    // 4.
    if (dirty) {
        Debug::Log("ISVREDirty");
        for (const auto& v : *fresh) {
            v->thumbLoaded = false;
            v->logoLoaded = false;
        }
        // The flag is only raised here, so a dirty seed from step 1 survives a merge that finds no
        // difference.
        record.isDirty = true;
    }

    // 5. A stored showcase list stays while the service sends nothing.
    const bool keepShowcase = !stored.empty() && fresh->empty() && stored.front() && stored.front()->isShowcase;
    // `stored` refers to the list being replaced, so nothing may read it after this assignment.
    if (!keepShowcase) record.vres = std::move(fresh);
    return true;
}

void ExperienceListMerge::ApplyBrandedLobby(BindingDeviceIdentifier& record, std::shared_ptr<content::FPRV2> received,
                                            const ApplyContext& context) {
    const auto& current = record.brandedLobby;
    // Both slug and modification time must match; the same lobby with a new time is replaced and
    // its files are deleted. `received` must not be null.
    if (current && current->slug == received->slug && current->modified == received->modified) {
        Debug::Log("BRANDED LOBBY NO CHANGE");
        return;
    }
    Debug::Log("BRANDED LOBBY CHANGED");
    if (current && !current->slug.empty()) {
        const Deleter deleter(context);
        // `current` refers to the record's own field, so the old file names have to be used before
        // the assignment below overwrites it.
        for (const auto& file : current->GetFileNames()) deleter.Now(file);
    }
    record.brandedLobby = std::move(received);
    record.lobbyIsDirty = true;
}

}  // namespace binding
