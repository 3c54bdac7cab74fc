/*
 * Lets the live session open, close and query panels through handles that are set from outside,
 * apart from the scene-group browser, which is looked up on each call. Spot panels are chosen by a
 * kind string, "imageasset", "text" or "videoasset", and OpenSpotPanel, SpotPanelOpen and
 * CloseSpotPanel must agree on these words. An unset handle or another kind makes a command do
 * nothing and a query answer false.
 */
#include "poi/PoiCollabPanels.h"

#include "content/FPRV2.h"
#include "content/VRE.h"
#include "poi/VR_Gui_ImageAnnotation.h"
#include "poi/VR_Gui_PloorplanNav.h"
#include "poi/VR_Gui_TextAnnotation.h"
#include "poi/VR_Gui_TextMarkup.h"
#include "poi/VR_Gui_VideoAnnotation.h"
#include "ui/SG_GUIMaster.h"
#include "viewer/VREMaster.h"

namespace poi {

namespace {

// Returns a pointer into the array, which is good only while that array lives, so OpenSpotPanel
// copies the record before it opens a panel. The first match wins, and a record without an id
// matches an empty one.
template <class Spot>
const Spot* FindById(const content::RecordArray<Spot>& spots, const std::string& id) {
    if (!spots) return nullptr;
    for (const Spot& s : *spots) {
        if (s.id.value_or("") == id) return &s;
    }
    return nullptr;
}

// Same search and same pointer lifetime as FindById, keyed by slug.
template <class Asset>
const Asset* FindBySlug(const content::RecordArray<Asset>& assets, const std::string& slug) {
    if (!assets) return nullptr;
    for (const Asset& a : *assets) {
        if (a.slug.value_or("") == slug) return &a;
    }
    return nullptr;
}

}  // namespace

bool PoiCollabPanels::FloorplanIsOpen() const {
    const VR_Gui_PloorplanNav* nav = floorplan.get();
    return nav && nav->IsOpen();
}

void PoiCollabPanels::OpenFloorplan(bool isStatic) {
    if (auto* nav = floorplan.get()) nav->OpenFloorplan(isStatic);
}

void PoiCollabPanels::CloseFloorplan() {
    if (auto* nav = floorplan.get()) nav->CloseFloorplan();
}

// Resolves the panel's content in two steps: the spot is found by id in the current render, then
// its assetId is matched against the asset slugs of the whole VRE. The link comes from the spot
// and the content from the asset. If either is missing, no panel is opened.
void PoiCollabPanels::OpenSpotPanel(const std::string& kind, const std::string& spotId) {
    viewer::VREMaster* vm = catalogue.get();
    std::shared_ptr<content::VRE> vre = vm ? vm->CurrentVRE() : nullptr;
    std::shared_ptr<content::FPRV2> fpr = vre ? vre->GetCurFPR() : nullptr;
    if (!fpr) return;
    // Copies: opening a panel may run code that replaces the records.
    if (kind == "imageasset") {
        const auto* spot = FindById(fpr->fprImagespots, spotId);
        const auto* asset = spot ? FindBySlug(vre->imageAssets, spot->assetId.value_or("")) : nullptr;
        // This one test covers both lookups, because asset is also null when the spot was not
        // found.
        if (!asset) return;
        const content::FPRv2_ImageHotspot s = *spot;
        const content::ImageAsset a = *asset;
        if (auto* panel = imagePanel.get())
            panel->OpenPanel(a.slug.value_or(""), a.name.value_or(""), s.url_text.value_or(""), s.url.value_or(""),
                             false);
    } else if (kind == "text") {
        const auto* spot = FindById(fpr->fprTextspots, spotId);
        const auto* asset = spot ? FindBySlug(vre->textAssets, spot->assetId.value_or("")) : nullptr;
        if (!asset) return;
        const content::FPRv2_TextHotspot s = *spot;
        const content::TextAsset a = *asset;
        if (auto* panel = textPanel.get())
            panel->OpenPanel(a.title.value_or(""), a.body.value_or(""), s.url_text.value_or(""), s.url.value_or(""),
                             false);
    } else if (kind == "videoasset") {
        const auto* spot = FindById(fpr->fprVideospots, spotId);
        const auto* asset = spot ? FindBySlug(vre->videoAssets, spot->assetId.value_or("")) : nullptr;
        if (!asset) return;
        const content::FPRv2_VideoHotspot s = *spot;
        const content::VideoAsset a = *asset;
        // A video with a non-empty yt_url is streamed from there. Otherwise the source is a file
        // name built from the spot's assetId, so "intro" becomes "intro.vab". The dereference
        // below relies on isStream being true just when yt_url holds text.
        const bool isStream = !a.yt_url.value_or("").empty();
        const std::string source = isStream ? *a.yt_url : s.assetId.value_or("") + ".vab";
        if (auto* panel = videoPanel.get())
            panel->OpenPanel(a.name.value_or(""), source, s.url_text.value_or(""), s.url.value_or(""), isStream,
                             false);
    }
}

bool PoiCollabPanels::SpotPanelOpen(const std::string& kind) const {
    // The three panel types share the AnnotationPanel base, so one pointer serves the query; it
    // stays null for an unknown kind.
    const AnnotationPanel* panel = nullptr;
    if (kind == "imageasset") panel = imagePanel.get();
    else if (kind == "text") panel = textPanel.get();
    else if (kind == "videoasset") panel = videoPanel.get();
    return panel && panel->IsOpen();
}

// ClosePanel is called without asking whether the panel is open; a caller who cares asks
// SpotPanelOpen first.
void PoiCollabPanels::CloseSpotPanel(const std::string& kind) {
    if (kind == "imageasset") {
        if (auto* p = imagePanel.get()) p->ClosePanel();
    } else if (kind == "text") {
        if (auto* p = textPanel.get()) p->ClosePanel();
    } else if (kind == "videoasset") {
        if (auto* p = videoPanel.get()) p->ClosePanel();
    }
}

bool PoiCollabPanels::TextMarkupPanelOpen() const {
    const VR_Gui_TextMarkup* p = notePanel.get();
    return p && p->IsOpen();
}

void PoiCollabPanels::CloseTextMarkupPanel() {
    if (auto* p = notePanel.get()) p->ClosePanel();
}

// Finding the browser anew each time means no handle has to be wired, and a scene without one
// simply reports closed.
bool PoiCollabPanels::SceneGroupsOpen() const {
    const auto* browser = engine().FindObjectOfType<ui::SG_GUIMaster>();
    return browser && browser->IsOpen();
}

// Goes through the browser's own close-button handler, so the session's close takes the same path
// as a press.
void PoiCollabPanels::SceneGroupsClosePressed() {
    if (auto* browser = engine().FindObjectOfType<ui::SG_GUIMaster>()) browser->ClosePressed();
}

}  // namespace poi
