#pragma once
// What the binding driver hands over when the device is bound, delivered to
// the catalogue (found on the same object when not set): the list object in
// use, the branded lobby, and the start of the download order.
#include "binding/LobbyNeighbours.h"
#include "engine/Component.h"
#include "engine/Handle.h"

namespace viewer {

class VREMaster;

class CatalogueHandOff : public engine::Component, public binding::IExperienceCatalogue {
public:
    std::string TypeName() const override { return "CatalogueHandOff"; }

    engine::Handle<VREMaster> catalogue;

    binding::VreListPtr vres() const override;
    void SetVres(binding::VreListPtr list) override;
    void SetBrandedLobby(std::shared_ptr<content::FPRV2> lobby) override;
    void QueueFPRThumbDownload() override;

protected:
    void Awake() override;
};

}  // namespace viewer
