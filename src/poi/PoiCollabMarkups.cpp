/*
 * Gives the live session two separate grips on markups. The evaluator calls change the markers on
 * show, while the Store, RemoveStored and ClearStored calls change the catalogue's records;
 * neither does the other's work, so a lasting visible change needs both. Stored arrays are never
 * edited in place: each change builds a new array and swaps the render's pointer. Calls that find
 * no evaluator, catalogue or render do nothing, or report an empty or false result.
 */
#include "poi/PoiCollabMarkups.h"

#include <algorithm>

#include "content/FPRV2.h"
#include "content/VRE.h"
#include "engine/Engine.h"
#include "poi/MarkupEvaluator.h"
#include "viewer/VREMaster.h"

namespace poi {

namespace {

// Fields are copied one by one, so a field added to the session's type has to be added here as
// well or it is lost on the way to the catalogue.
content::FPRv2_Markup Record(const collab::DrawingMarkup& m) {
    content::FPRv2_Markup r;
    r.id = m.id;
    r.x = m.x;
    r.y = m.y;
    r.aspect = m.aspect;
    r.width = m.width;
    r.height = m.height;
    r.rotX = m.rotX;
    r.rotY = m.rotY;
    r.svg = m.svg;
    return r;
}

content::FPRv2_TextMarkup Record(const collab::TextMarkup& m) {
    content::FPRv2_TextMarkup r;
    r.id = m.id;
    r.x = m.x;
    r.y = m.y;
    r.z = m.z;
    r.author = m.author;
    r.date = m.date;
    r.body = m.body;
    return r;
}

// A new array with the entry of the id replaced, or the entry appended.
template <class T>
content::RecordArray<T> Stored(const content::RecordArray<T>& old, T record) {
    // A missing array starts as a new one; an existing one is cloned, so whoever still holds the
    // old pointer sees no change.
    auto next = old ? std::make_shared<std::vector<T>>(*old) : content::MakeArray<T>();
    auto it = std::find_if(next->begin(), next->end(), [&](const T& r) { return r.id == record.id; });
    // Replacing in place keeps the entry's index, from which EvaluateFPRMarkup derives the
    // drawing's sorting order. Storing b into [a, b, c] gives [a, new b, c], while storing d gives
    // [a, b, c, d].
    if (it != next->end()) *it = std::move(record);
    else next->push_back(std::move(record));
    return next;
}

// A new array without the first entry of the id; none when there is no such entry.
template <class T>
content::RecordArray<T> Without(const content::RecordArray<T>& old, const std::string& id) {
    if (!old) return nullptr;
    auto it = std::find_if(old->begin(), old->end(), [&](const T& r) { return r.id.value_or("") == id; });
    // Null means that nothing was removed. Taking out the last remaining entry gives an empty
    // array instead, so callers can tell the two apart.
    if (it == old->end()) return nullptr;
    auto next = std::make_shared<std::vector<T>>(*old);
    // The iterator belongs to the old array, so its offset is carried over to the copy.
    next->erase(next->begin() + (it - old->begin()));
    return next;
}

}  // namespace

void PoiCollabMarkups::Awake() {
    if (!evaluator) evaluator = gameObject().GetComponent<MarkupEvaluator>();
    if (!catalogue) catalogue = engine().FindObjectOfType<viewer::VREMaster>();
}

// Looks in the current VRE alone, but for whichever render has the slug, not just the one on show.
std::shared_ptr<content::FPRV2> PoiCollabMarkups::Render(const std::string& fprSlug) const {
    const viewer::VREMaster* vm = catalogue.get();
    return vm ? vm->FindCubemap(vm->CurVRESlug(), fprSlug) : nullptr;
}

std::string PoiCollabMarkups::CurFPRSlug() const {
    const viewer::VREMaster* vm = catalogue.get();
    return vm ? vm->CurFPRSlug() : std::string();
}

bool PoiCollabMarkups::HasRender(const std::string& fprSlug) const { return Render(fprSlug) != nullptr; }

void PoiCollabMarkups::EvaluateMarkup(const collab::DrawingMarkup& markup) {
    if (auto* e = evaluator.get()) e->EvaluateMarkup(Record(markup));
}

void PoiCollabMarkups::EvaluateMarkup(const collab::TextMarkup& markup) {
    if (auto* e = evaluator.get()) e->EvaluateMarkup(Record(markup));
}

void PoiCollabMarkups::RemoveMarkup(const std::string& id) {
    if (auto* e = evaluator.get()) e->RemoveMarkup(id);
}

void PoiCollabMarkups::TearDownMarkup(bool setCameraMask) {
    if (auto* e = evaluator.get()) e->TearDownMarkup(setCameraMask);
}

void PoiCollabMarkups::LoadTextMarkup(const std::string& id) {
    if (auto* e = evaluator.get()) e->LoadTextMarkup(id);
}

void PoiCollabMarkups::CloseTextMarkup() {
    if (auto* e = evaluator.get()) e->CloseTextMarkup();
}

// Changes the record without placing a marker. For an unknown render it does nothing and gives no
// sign, so a caller who needs to know asks HasRender.
void PoiCollabMarkups::StoreDrawing(const std::string& fprSlug, const collab::DrawingMarkup& markup) {
    if (auto fpr = Render(fprSlug)) fpr->fprMarkups = Stored(fpr->fprMarkups, Record(markup));
}

void PoiCollabMarkups::StoreText(const std::string& fprSlug, const collab::TextMarkup& markup) {
    if (auto fpr = Render(fprSlug)) fpr->fprTextMarkups = Stored(fpr->fprTextMarkups, Record(markup));
}

// False covers an unknown render, a render without drawings and an id that is not stored; in these
// cases the render keeps its array.
bool PoiCollabMarkups::RemoveStoredDrawing(const std::string& fprSlug, const std::string& id) {
    auto fpr = Render(fprSlug);
    auto next = fpr ? Without(fpr->fprMarkups, id) : nullptr;
    if (!next) return false;
    fpr->fprMarkups = std::move(next);
    return true;
}

bool PoiCollabMarkups::RemoveStoredText(const std::string& fprSlug, const std::string& id) {
    auto fpr = Render(fprSlug);
    auto next = fpr ? Without(fpr->fprTextMarkups, id) : nullptr;
    if (!next) return false;
    fpr->fprTextMarkups = std::move(next);
    return true;
}

void PoiCollabMarkups::ClearStored(const std::string& fprSlug) {
    if (auto fpr = Render(fprSlug)) {
        // Null arrays count as no markups in EvaluateFPRMarkup, and an array that is being read
        // lives on with its reader.
        fpr->fprMarkups = nullptr;
        fpr->fprTextMarkups = nullptr;
    }
}

// Searches the render on show, not one chosen by slug, and returns a copy that stays valid when
// the array is replaced. Absent author, date or body become empty strings.
std::optional<collab::TextMarkup> PoiCollabMarkups::FindShownText(const std::string& id) const {
    const viewer::VREMaster* vm = catalogue.get();
    auto vre = vm ? vm->CurrentVRE() : nullptr;
    auto fpr = vre ? vre->GetCurFPR() : nullptr;
    if (!fpr || !fpr->fprTextMarkups) return std::nullopt;
    for (const content::FPRv2_TextMarkup& m : *fpr->fprTextMarkups) {
        if (m.id.value_or("") != id) continue;
        return collab::TextMarkup{id, m.x, m.y, m.z, m.author.value_or(""), m.date.value_or(""), m.body.value_or("")};
    }
    return std::nullopt;
}

}  // namespace poi
