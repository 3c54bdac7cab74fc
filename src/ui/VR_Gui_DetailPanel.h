#pragma once
// The detail panel of a lobby tile, a component on "UI": it makes the panel
// from the template "Canvas_VREDetailPanel_v3" once, opens it just in front
// of the tile whose Details button was pressed, fills it with the
// experience's name, date added, company, thumbnail and logo, and every frame
// offers View, the loading line, or the failure line with Retry.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "device/Neighbours.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace engine {
class Button;
class CanvasGroup;
class RawImage;
class Text;
class Transform;
}  // namespace engine
namespace content {
class VRE;
}
namespace viewer {
class VR_SceneMaster;
}

namespace ui {

class VRE_Button;
class VR_GuiMaster;

class VR_Gui_DetailPanel : public device::IDetailPanel {
public:
    static constexpr const char* kTemplateName = "Canvas_VREDetailPanel_v3";
    static constexpr const char* kTextFailed = "Failed to load experience.";
    static constexpr const char* kTextUnavailable = "Not currently available.";

    std::string TypeName() const override { return "VR_Gui_DetailPanel"; }

    float distanceOffset = 1.0f;
    float heightOffset = -0.5f;
    engine::Handle<engine::SceneObject> theDetailPanelGO;
    engine::Handle<viewer::VR_SceneMaster> sceneMaster;
    engine::Handle<VR_GuiMaster> guiMaster;
    std::int32_t currVREIndex = 0;
    std::shared_ptr<content::VRE> currentVRE;
    // The object of the tile component that opened the panel (its transform places the panel).
    engine::Handle<engine::SceneObject> currentButtonTransform;
    engine::Handle<engine::Text> Txt_VREName;
    engine::Handle<engine::Text> Txt_Added;
    engine::Handle<engine::Text> Txt_From;
    engine::Handle<engine::Text> Txt_Author;
    engine::Handle<engine::RawImage> Img_Thumb;
    engine::Handle<engine::RawImage> Img_Logo;
    engine::Handle<engine::Button> Btn_View;
    engine::Handle<engine::Button> Btn_Close;
    engine::Handle<engine::Text> Txt_StatusFail;
    engine::Handle<engine::Text> Txt_StatusLoading;
    engine::Handle<engine::Button> Btn_Retry;

    engine::SceneObject* TheDetailPanelGO() const { return theDetailPanelGO.get(); }
    bool isOpen() const;

    void StartVREDetailPanel(VRE_Button& myButton);
    void SetupVREDetailPanel();
    void CloseDetailPanel(bool backToLobby) override;
    void LoadVRE();
    void GetVRE(std::int32_t index);
    void PopulateDetailPanelInfo(const std::shared_ptr<content::VRE>& theVRE);
    engine::Vector3 GetDetailPanelPosition(const engine::Transform& theButton) const;
    void PositionDetailPanel(const engine::Vector3& thePos);

    // "MMMM d, yyyy" of the date added: `created` in UTC, 5 hours earlier,
    // corrected by the network-time offset; none when it does not parse.
    static std::optional<std::string> AddedText(const std::string& created);

protected:
    void Start() override;
    void Update() override;

private:
    void InitializeDetailPanel();
    void ShowStatus();
    void LoadThumbAndLogo(const std::shared_ptr<content::VRE>& vre);
    void StartLogo(const std::string& path, bool bundled);
    engine::Vector3 CameraPosition() const;

    // Counts fills, so a hand-over that lands after the panel was filled again is dropped.
    std::uint64_t fill_ = 0;
};

}  // namespace ui
