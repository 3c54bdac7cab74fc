#pragma once
// The scene-group browser. The room hides its button while a participant
// follows a presenter.
namespace ui {

class SG_GUIMaster {
public:
    static inline bool isHidden = false;
};

}  // namespace ui
