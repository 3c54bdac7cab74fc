#pragma once
// The presenter's direction indicator record: the room player, the anchor
// object (made on the first head-direction event) and the interpolation.
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"
#include "platform/RoomClient.h"

namespace collab {

struct PlayerDirIndicator {
    explicit PlayerDirIndicator(platform::RoomPlayer p) : player(std::move(p)) {}
    platform::RoomPlayer player;
    engine::Handle<engine::SceneObject> dirIndicatorAnchor;
    engine::Quaternion oldRotation = engine::Quat::Identity();
    engine::Quaternion newRotation = engine::Quat::Identity();
    float syncTime = 0.0f;
};

}  // namespace collab
