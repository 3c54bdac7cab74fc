#pragma once
// Asks for the storage read permission at start and, once it is seen granted
// after having been missing, has the kit read the viewer profile again (once).
#include "engine/Component.h"

namespace device {

class ZirkoCardboardManager : public engine::Component {
public:
    static constexpr const char* kStoragePermission = "android.permission.READ_EXTERNAL_STORAGE";

    bool initPermissionState = false;

    // Opens the viewer set-up app (or offers to install it).
    void StartCBConfig();

protected:
    void Start() override;
    void Update() override;
};

}  // namespace device
