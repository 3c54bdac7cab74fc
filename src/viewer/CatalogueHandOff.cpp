/*
 * Forwards the binding driver's calls to the catalogue component and stores nothing itself;
 * without a catalogue, setters and the download start do nothing and the list reads as null.
 */
#include "viewer/CatalogueHandOff.h"

#include "viewer/VREMaster.h"

namespace viewer {

void CatalogueHandOff::Awake() {
    if (!catalogue) catalogue = GetComponent<VREMaster>();
}

binding::VreListPtr CatalogueHandOff::vres() const { return catalogue ? catalogue->vres : nullptr; }

void CatalogueHandOff::SetVres(binding::VreListPtr list) {
    if (catalogue) catalogue->vres = std::move(list);
}

void CatalogueHandOff::SetBrandedLobby(std::shared_ptr<content::FPRV2> lobby) {
    if (catalogue) catalogue->brandedLobby = std::move(lobby);
}

void CatalogueHandOff::QueueFPRThumbDownload() {
    if (catalogue) catalogue->QueueFPRThumbDownload();
}

}  // namespace viewer
