#pragma once
// The toast panel of a scene: a line of text with an optional icon that fades
// in, holds and fades out, placed once in front of the user. Icons are named
// by iconDictKey, the icon objects in iconDictValue at the same positions.
#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace engine {
class CanvasGroup;
class Text;
}  // namespace engine

namespace ui {

struct BREAD;
class VR_Gui_ProjectedPanel;

class VR_Gui_Toast : public engine::Component {
public:
    static constexpr const char* kMismatchWarning = "VR_Gui_Toast: Mismatched icon dictionary key/value size";

    std::string TypeName() const override { return "VR_Gui_Toast"; }

    engine::Handle<engine::CanvasGroup> cg_Panel;
    engine::Handle<engine::Text> txtMessage;
    std::vector<std::string> iconDictKey;
    std::vector<engine::Handle<engine::SceneObject>> iconDictValue;
    std::map<std::string, engine::Handle<engine::SceneObject>, std::less<>> iconsDict;
    engine::Handle<engine::SceneObject> curIcon;
    float fadeTime = 0.3f;
    float holdTime = 2.0f;
    bool isFading = false;
    bool initialized = false;
    bool isDestroyed = false;

    bool IsFading() const { return isFading; }
    void SetToast(const std::string& message, const std::string& iconName);
    void SetToast(const BREAD& bread);

    // Fade in, hold, then FadeOut on the panel; started on the toaster, it
    // holds the panel weakly and ends quietly when the panel goes away.
    static engine::Routine FadeInOut(engine::Handle<VR_Gui_Toast> panel);
    engine::Routine FadeOut();
    engine::Routine FadeIn();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Prepare();
    void SetGroupAlpha(float alpha);
    bool prepared_ = false;
};

}  // namespace ui
