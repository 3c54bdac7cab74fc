/*
 * Drives one pointer through each update: cast the ray, move the hover, then carry out requested
 * presses, releases and clicks. The steps share pointer_ and must run in that order, because the
 * actions go to pointerEnter, which the move step brings up to date from the hits of the cast.
 * Requests are flags set between updates, so several of one kind before an update count once.
 */
#include "engine/PointerInputModule.h"

#include <utility>

#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {
// Room for the hits and the hover chain, so a steady pointer allocates nothing.
constexpr std::size_t kReservedHits = 64;
constexpr std::size_t kReservedChain = 32;
}  // namespace

PointerInputModule::PointerInputModule() {
    raycastResults_.reserve(kReservedHits);
    pointer_.hovered.reserve(kReservedChain);
}

SceneObject* PointerInputModule::currentClickHandler() const {
    return EventSystem::FindClickHandler(pointer_.pointerEnter.get());
}

void PointerInputModule::Process() {
    CastPointer();
    ProcessMove();
    // Each flag is cleared before its step runs, so a press requested by a press handler waits for
    // the next update instead of being lost. A press and release requested together both happen
    // now, in that order.
    if (std::exchange(pressRequested_, false)) Press();
    if (std::exchange(releaseRequested_, false)) Release();
    if (std::exchange(clickRequested_, false)) Click();
}

bool PointerInputModule::CastPointer() {
    raycastResults_.clear();
    pointer_.delta = Vector2(0.0f);
    if (laser_) {
        pointer_.ray = *laser_;
    } else {
        Camera* camera = eventCamera.get();
        if (!camera) camera = Camera::main(engine());
        if (!camera) {
            // Drops the ray of an earlier update; with the hits already cleared, ProcessMove()
            // then finds no object.
            pointer_.ray.reset();
            return false;
        }
        // The centre pixel, each side halved as an integer.
        pointer_.position = Vector2(static_cast<float>(camera->pixelWidth() / 2),
                                    static_cast<float>(camera->pixelHeight() / 2));
        pointer_.ray = Ray(camera->transform().position(), camera->transform().forward());
    }
    if (EventSystem* es = eventSystem()) es->RaycastAll(pointer_, raycastResults_);
    return true;
}

void PointerInputModule::ProcessMove() {
    pointer_.pointerCurrentRaycast.Clear();
    for (const RaycastResult& r : raycastResults_) {
        // Results whose object is empty are passed over, so the next one behind can take the
        // hover.
        if (r.gameObject) {
            pointer_.pointerCurrentRaycast = r;
            break;
        }
    }
    EventSystem* es = eventSystem();
    if (es) es->HandlePointerExitAndEnter(pointer_, pointer_.pointerCurrentRaycast.gameObject.get());
}

SceneObject* PointerInputModule::Click() {
    SceneObject* entered = pointer_.pointerEnter.get();
    EventSystem* es = eventSystem();
    if (!entered || !es) return nullptr;
    // Clears the used mark an earlier event may have left.
    pointer_.Reset();
    return es->SendPointerClick(pointer_, *entered);
}

void PointerInputModule::Press() {
    SceneObject* entered = pointer_.pointerEnter.get();
    EventSystem* es = eventSystem();
    if (!entered || !es) return;
    pointer_.Reset();
    SceneObject* pressed = es->SendPointerDown(pointer_, *entered);
    // When no object takes the press, the click handler stands in, so that a release over it can
    // still click.
    if (!pressed) pressed = EventSystem::FindClickHandler(entered);
    pointer_.pointerPress = Handle<SceneObject>(pressed);
    pointer_.rawPointerPress = Handle<SceneObject>(entered);
    pointer_.eligibleForClick = true;
}

void PointerInputModule::Release() {
    EventSystem* es = eventSystem();
    SceneObject* pressed = pointer_.pointerPress.get();
    if (es && pressed) {
        pointer_.Reset();
        es->SendPointerUp(pointer_, *pressed);
        // Released over what was pressed: that is a click.
        SceneObject* entered = pointer_.pointerEnter.get();
        // Compares click handlers, not the objects hit: pressing a button and releasing over its
        // child still clicks if the search from the child leads to the button.
        if (pointer_.eligibleForClick && entered && pointer_.pointerPress.get() == EventSystem::FindClickHandler(entered)) {
            es->SendPointerClick(pointer_, *entered);
        }
    }
    // Forgotten even when nothing was sent, so a later release can't pair with an old press.
    pointer_.pointerPress.reset();
    pointer_.rawPointerPress.reset();
    pointer_.eligibleForClick = false;
}

}  // namespace engine
