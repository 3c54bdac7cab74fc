#pragma once
// The scene-group browser. While a render of a group of two or more renders
// is viewed, the render-name label turns into a button; selecting it opens a
// panel with the group's name, three tiles of the group's renders per page,
// the page line with its page buttons, and a highlight on the viewed render.
// A tile's open button fades out, closes the browser and shows that render.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace engine {
class CanvasGroup;
class Text;
}  // namespace engine
namespace content {
class SceneGroup;
}
namespace device {
class VR_UI_CursorFade;
}
namespace poi {
class VR_HotspotManager;
}
namespace viewer {
class VREMaster;
}

namespace ui {

class SG_Panel;

class SG_GUIMaster : public engine::Component {
public:
    static constexpr std::size_t kGroupNameLimit = 47;
    static constexpr std::size_t kRenderNameLimit = 42;

    std::string TypeName() const override { return "SG_GUIMaster"; }

    // Hides the button; written by the collaboration client.
    static inline bool isHidden = false;

    engine::Handle<engine::CanvasGroup> cgRoot;
    engine::Handle<engine::CanvasGroup> cgFprName;
    engine::Handle<engine::CanvasGroup> cgSGButton;
    engine::Handle<engine::Text> txtCanvasGroupName;
    engine::Handle<engine::Text> txtPagination;
    engine::Handle<engine::CanvasGroup> cgBtnPrevPage;
    engine::Handle<engine::CanvasGroup> cgBtnNextPage;
    engine::Handle<engine::SceneObject> dragMenu;
    std::vector<engine::Handle<SG_Panel>> panels;
    engine::Handle<viewer::VREMaster> vreMaster;
    std::shared_ptr<content::SceneGroup> sg;
    std::int32_t curFprIdx = -1;
    std::int32_t pageSize = 3;
    std::int32_t maxFprs = 0;
    std::int32_t curPage = 1;
    std::int32_t maxPages = 1;
    engine::Handle<device::VR_UI_CursorFade> cursorFade;
    engine::Handle<poi::VR_HotspotManager> hotspotManager;
    float fadeOutTime = 0.2f;
    bool shouldEvaluate = false;

    bool IsOpen() const { return isOpen_; }

    void SetupPanels();
    void ClosePressed();
    void PrevPage();
    void NextPage();
    void LoadFPR(const std::string& fprSlug);
    void UpdatePagination(std::int32_t page);
    void RefreshUI();
    void HighlightCurrent();
    void Swap2FPRText();
    void Swap2SGButton();
    void TearDown();
    engine::Routine LoadFPRTransition(std::string fprSlug);

    // The page that holds the viewed render (1 with none viewed).
    std::int32_t PageOfCurrent() const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void SetMenuEnabled(bool enabled);
    bool isOpen_ = false;
};

}  // namespace ui
