#pragma once
// The markups of the current render: SVG drawings and text notes that a
// presenter lays over it. The process-wide hide flag starts true and only the
// room clears it; the per-frame step acts once on each change of the
// catalogue's loaded flag. While markups are shown the right eye sees the
// left eye's panorama behind them. The room's live operations add, update,
// remove and clear markers whatever the hide flag holds.
#include <string>
#include <vector>

#include "device/Neighbours.h"
#include "engine/Handle.h"
#include "engine/Sprite.h"
#include "viewer/CameraRig.h"
#include "viewer/Link.h"

namespace content {
struct FPRv2_Markup;
struct FPRv2_TextMarkup;
}  // namespace content
namespace engine {
class AspectRatioFitter;
class Button;
class Canvas;
class Image;
class RectTransform;
}  // namespace engine
namespace standalone {
class StandaloneViewMaster;
}
namespace viewer {
class VREMaster;
}

namespace poi {

class VR_Gui_TextMarkup;
class MarkupEvaluator;

// One drawing: its world canvas, the image that shows the rasterised SVG.
class VR_Markup : public engine::Component {
public:
    std::string TypeName() const override { return "VR_Markup"; }
    engine::Handle<engine::RectTransform> rtCanvas;
    engine::Handle<engine::AspectRatioFitter> aspectFitter;
    engine::Handle<engine::RectTransform> rtMarkup;
    engine::Handle<engine::Image> imgMarkup;
    engine::Handle<engine::Canvas> canvas;
    std::string id;

    void Setup(engine::SpritePtr sprite, const content::FPRv2_Markup& markup, int layer, float screenWidth);
    void TearDown();
};

// One note marker; selecting it opens the note panel.
class VR_TextMarkup : public engine::Component {
public:
    std::string TypeName() const override { return "VR_TextMarkup"; }
    std::string myId;
    engine::Handle<engine::Button> btn;
    engine::Handle<MarkupEvaluator> markEval;

    void Setup(const std::string& id);
    void TearDown();

protected:
    void Start() override;
};

class MarkupEvaluator : public device::IMarkupEvaluator {
public:
    static constexpr const char* kMarkupTemplate = "MarkupMarker";
    static constexpr const char* kTextMarkupTemplate = "TextMarkupMarker";
    static constexpr float kScreenWidth = 720.0f;

    static bool isHidden;
    static void ResetForTests() { isHidden = true; }

    std::string TypeName() const override { return "MarkupEvaluator"; }

    engine::Handle<viewer::VREMaster> vreMaster;
    std::string markupPrefab = kMarkupTemplate;
    std::string textMarkupPrefab = kTextMarkupTemplate;
    std::vector<engine::Handle<engine::SceneObject>> markups;
    std::vector<engine::Handle<engine::SceneObject>> textMarkups;
    engine::Handle<standalone::StandaloneViewMaster> stdlViewMaster;
    viewer::Link<viewer::CameraRig> VR_CameraRig;
    int numInitSvgs = 1;
    bool shouldEvaluate = false;
    bool isMarkupActive = false;
    engine::Handle<VR_Gui_TextMarkup> textMarkupPanel;

    bool IsMarkupActive() const override { return isMarkupActive; }
    void CustomUpdate();
    void EvaluateFPRMarkup(const std::string& fprSlug);
    void TearDownMarkup(bool setCameraMask);
    // The rasterised SVG as a sprite; none (with one log line) when it does not parse.
    static engine::SpritePtr LoadSVG(const std::string& raw);
    void EvaluateMarkup(const content::FPRv2_Markup& markup);
    void EvaluateMarkup(const content::FPRv2_TextMarkup& markup);
    void RemoveMarkup(const std::string& id);
    void LoadTextMarkup(const std::string& id);
    void CloseTextMarkup();
    void ToggleTextMarkp(bool state);

protected:
    void Awake() override;
    void Start() override;

private:
    void SetRightEyeMask(const char* skyLayer);
    engine::SceneObject& Grow(std::vector<engine::Handle<engine::SceneObject>>& pool, const std::string& prefab,
                              bool drawing);
    // False for a markup whose numbers cannot be placed.
    bool PlaceDrawing(engine::SceneObject& marker, const content::FPRv2_Markup& markup, int layer);
    void PlaceNote(engine::SceneObject& marker, const content::FPRv2_TextMarkup& markup);
    engine::Vector3 CameraPosition() const;
    bool poolsMade_ = false;
};

}  // namespace poi
