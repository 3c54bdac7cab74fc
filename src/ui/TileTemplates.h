#pragma once
// The templates of the lobby's tiles and detail panel, with the named
// children their components look up:
//   "Canvas_VRE_Button_v4_CB"   a tile: "Button_Activate" (VRE_Button), "Plane",
//                               "Logo", "Text_Description", "Text_Loading", "Glow",
//                               "Button_Open", "Button_Retry", "Button_Details", "Spinner"
//   "Canvas_VREDetailPanel_v3"  the detail panel: "Txt_VREName", "Txt_Added", "Txt_From",
//                               "Txt_Author", "Img_Thumb" with "Img_Logo", "Btn_View",
//                               "Btn_Close", "Txt_StatusFail", "Txt_StatusLoading", "Btn_Retry"
#include "engine/Engine.h"

namespace ui {

void BuildTileTemplate(engine::SceneObject& root);
void BuildDetailPanelTemplate(engine::SceneObject& root);

// Registers both templates once per engine.
void RegisterTileTemplates(engine::Engine& engine);

}  // namespace ui
