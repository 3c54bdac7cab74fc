#pragma once
// The scene component that starts the network-time measurement and, when the
// SNTP attempt failed, the HTTP fallback. The first one made is kept across
// scene loads; any later one destroys its own object at once.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace binding {

class TimeManager final : public engine::Component {
public:
    std::string TypeName() const override { return "TimeManager"; }
    static TimeManager* instance() { return _instance.get(); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static engine::Handle<TimeManager> _instance;
};

}  // namespace binding
