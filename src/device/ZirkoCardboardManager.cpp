/*
 * Start notes whether the storage permission is held and requests it if not; Update then polls
 * until it is granted and has the stereo kit update its screen data.
 */
#include "device/ZirkoCardboardManager.h"

#include "platform/DeviceServices.h"
#include "platform/Permissions.h"
#include "platform/StereoKit.h"

namespace device {

namespace {

bool Granted() {
    const platform::Permissions* p = platform::DeviceServices::Current().permissions;
    // With no permission service there is nothing to ask for, which counts as granted.
    return !p || p->HasUserAuthorizedPermission(ZirkoCardboardManager::kStoragePermission);
}

}  // namespace

void ZirkoCardboardManager::Start() {
    initPermissionState = Granted();
    if (!initPermissionState) {
        if (platform::Permissions* p = platform::DeviceServices::Current().permissions) {
            p->RequestUserPermission(kStoragePermission);
        }
    }
}

void ZirkoCardboardManager::Update() {
    if (initPermissionState || !Granted()) return;
    // Ends the polling, so the update runs once.
    initPermissionState = true;
    platform::StereoKit::Instance().UpdateScreenData();
}

void ZirkoCardboardManager::StartCBConfig() {
    const auto& open = platform::DeviceServices::Current().openViewerSetup;
    if (open) open();
}

}  // namespace device
