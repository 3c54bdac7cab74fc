#pragma once
// The scene component whose object the face decoder answers by name with
// "OnTexPtrReceived"; the object's name is a setting both sides share.
#include <string>

#include "engine/Component.h"

namespace content {

class FprTexPtrReceiver : public engine::Component {
public:
    // Out of line, so that the file holding the method's registration is always linked.
    ~FprTexPtrReceiver() override;
    void OnTexPtrReceived(std::string data);
};

}  // namespace content
