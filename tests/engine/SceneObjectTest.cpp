/*
 * Runs scene objects through message dispatch, lookups, reparenting, sibling order, layers and the
 * static facades, using the engine and log that the fixture supplies. Components append to the
 * shared log as they are called, and a test compares the log as a whole, so both the set of calls
 * and their order are checked. Lookups are compared by address, which proves that the very object
 * created earlier comes back. Each test gets a fresh fixture, so nothing one test creates or
 * disables reaches the next.
 */
#include "engine/SceneObject.h"

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/Debug.h"
#include "engine/Layers.h"
#include "engine/MethodRegistry.h"
#include "engine/Object.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::Log;
using enginetest::Recorder;

namespace {

class Receiver : public Component {
public:
    // Keeps the log by pointer, so the log must outlive the component; the label is moved in and
    // prefixes each entry, which tells two receivers on one object apart.
    explicit Receiver(Log* log, std::string label) : log_(log), label_(std::move(label)) {}
    void OnTexPtrReceived(const std::string& text) { log_->push_back(label_ + ":" + text); }
    void Refresh() { log_->push_back(label_ + ":refresh"); }

private:
    Log* log_;
    std::string label_;
};
// Ties the method to the string that SendMessage is given. Special has no registration of its own
// and is still reached through this one.
ZIRKO_METHOD(Receiver, OnTexPtrReceived);
ZIRKO_METHOD(Receiver, Refresh);

class Special : public Receiver {
public:
    using Receiver::Receiver;
};

// Has no methods, so messages must pass over it, and lookups for Receiver must not return it.
class Other : public Component {};

class SceneObjectTest : public EngineTest {};

TEST_F(SceneObjectTest, SendMessageReachesEveryComponentWithTheMethodEnabledOrNot) {
    ScopedLogCapture capture;
    SceneObject& o = engine.CreateObject("o");
    o.AddComponent<Receiver>(&log, "a");
    o.AddComponent<Other>();
    o.AddComponent<Special>(&log, "b").SetEnabled(false);  // found through its base
    o.SendMessage("OnTexPtrReceived", "slug;1;5");
    // Sent through Other, which has no Refresh itself: the message goes to the whole object, so
    // both receivers log it.
    o.GetComponent<Other>()->SendMessage("Refresh");
    o.SendMessage("OnTexPtrReceived");  // no text: ""
    // Within each message the components answer in the order they were added, a before b, and b
    // answers although it is disabled.
    EXPECT_EQ(log, (Log{"a:slug;1;5", "b:slug;1;5", "a:refresh", "b:refresh", "a:", "b:"}));
    o.SendMessage("Missing");
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "SceneObject:SendMessage: no component of \"o\" has a method \"Missing\""));
}

TEST_F(SceneObjectTest, LookupsFollowActivityAndHierarchy) {
    SceneObject& root = engine.CreateObject("root");
    SceneObject& panel = engine.CreateObject("Panel", &root);
    SceneObject& title = engine.CreateObject("Title", &panel);
    title.SetTag("Label");
    // Sits two levels below root while top sits on root itself, so the child and parent lookups
    // each have to cross Panel to succeed.
    auto& deep = title.AddComponent<Receiver>(&log, "deep");
    auto& top = root.AddComponent<Other>();
    EXPECT_EQ(root.FindChild("Panel/Title"), &title);
    EXPECT_EQ(root.transform().Find("Panel/Title"), &title.transform());
    // A path starts at the direct children, so the grandchild's bare name finds nothing here,
    // while engine.Find accepts it at any depth.
    EXPECT_EQ(root.FindChild("Title"), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Receiver>(), &deep);
    EXPECT_EQ(title.GetComponentInParent<Other>(), &top);
    EXPECT_EQ(engine.FindWithTag("Label"), &title);
    EXPECT_EQ(engine.Find("Title"), &title);
    EXPECT_EQ(engine.FindObjectOfType<Receiver>(), &deep);

    // Only Panel is switched off; Title goes inactive through its parent and drops out of the
    // default searches. Passing true brings inactive objects back in.
    panel.SetActive(false);
    EXPECT_EQ(engine.Find("Title"), nullptr);
    EXPECT_EQ(engine.FindObjectOfType<Receiver>(), nullptr);
    EXPECT_EQ(engine.FindObjectOfType<Receiver>(true), &deep);
    EXPECT_EQ(root.GetComponentInChildren<Receiver>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Receiver>(true), &deep);
    EXPECT_EQ(root.FindChild("Panel/Title"), &title);  // paths see inactive children
    EXPECT_EQ(engine.FindObjectsOfType<Other>().size(), 1u);
}

TEST_F(SceneObjectTest, ReparentingKeepsTheWorldPoseAndUpdatesActivity) {
    SceneObject& a = engine.CreateObject("a");
    SceneObject& b = engine.CreateObject("b");
    a.transform().SetLocalPosition({1, 2, 3});
    a.transform().SetLocalRotation(Quat::Euler(0, 90, 0));
    a.transform().SetLocalScale({2, 2, 2});
    b.transform().SetLocalPosition({0, 0, 5});
    // The local values are rewritten so that the world pose stays. Here b's offset from a is (-1,
    // -2, 2); turned back by a's yaw it is (-2, -2, -1), and halved for a's scale it becomes a
    // local position of (-1, -1, -0.5). The local scale becomes 0.5.
    b.SetParent(&a);
    EXPECT_NEAR(glm::distance(b.transform().position(), Vector3(0, 0, 5)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(b.transform().lossyScale(), Vector3(1, 1, 1)), 0.0f, 1e-5f);
    EXPECT_EQ(a.GetChild(0), &b);

    SceneObject& c = engine.CreateObject("c");
    auto& r = c.AddComponent<Recorder>(log);
    r.recordUpdates = false;
    a.SetActive(false);
    // Drops what was logged while the component was added, leaving just the effect of the two
    // parent changes below.
    log.clear();
    // Nobody calls SetActive on c: moving under b, whose parent a is off, disables its component,
    // and moving back to the top enables it again.
    c.SetParent(&b);  // into an inactive hierarchy
    EXPECT_FALSE(c.activeInHierarchy());
    c.SetParent(nullptr);
    EXPECT_EQ(log, (Log{"r.OnDisable", "r.OnEnable"}));

    ScopedLogCapture capture;
    // Accepting this would close a loop of parents, so the call leaves a at the top level and logs
    // a warning.
    a.SetParent(&b);  // b is a's child
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "cannot become a child of its own descendant"));
}

TEST_F(SceneObjectTest, SiblingOrderAndLayers) {
    SceneObject& p = engine.CreateObject("p");
    SceneObject& x = engine.CreateObject("x", &p);
    SceneObject& y = engine.CreateObject("y", &p);
    SceneObject& z = engine.CreateObject("z", &p);
    // The children go from x, y, z to z, x, y, and then to z, y, x once x moves last.
    z.SetAsFirstSibling();
    x.SetAsLastSibling();
    EXPECT_EQ(p.children(), (std::vector<SceneObject*>{&z, &y, &x}));
    EXPECT_EQ(y.GetSiblingIndex(), 1u);

    EXPECT_EQ(Layers::NameToLayer("LSky"), Layers::LSky);
    EXPECT_EQ(Layers::LayerToName(Layers::UI), "UI");
    EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
    // The unknown name adds no bits to the mask, although looking it up alone gives -1.
    EXPECT_EQ(Layers::GetMask({"UI", "RSky", "Nope"}), Layers::MaskOf(Layers::UI) | Layers::MaskOf(Layers::RSky));
    ScopedLogCapture capture;
    x.SetLayer(Layers::RSky);
    // An out-of-range layer is refused and the old one kept. The count of one warning also shows
    // that the valid call before it was silent.
    x.SetLayer(32);
    EXPECT_EQ(x.layer(), Layers::RSky);
    EXPECT_EQ(capture->Count(LogLevel::Warning), 1u);
}

TEST_F(SceneObjectTest, StaticFacadesReadTheCurrentEngineAndNothingWithoutOne) {
    auto& r = engine.CreateObject("solo").AddComponent<Receiver>(&log, "solo");
    EXPECT_EQ(Engine::Current(), &engine);
    EXPECT_EQ(Object::FindObjectOfType<Receiver>(), &r);
    EXPECT_EQ(Object::Find("solo"), &r.gameObject());
    {
        ManualClock other;
        Engine second(other);
        // The newest engine becomes the current one. It holds no objects, so the facade finds no
        // Receiver even though the fixture's engine still has one.
        EXPECT_EQ(Engine::Current(), &second);
        EXPECT_EQ(Object::FindObjectOfType<Receiver>(), nullptr);
    }
    // Destroying the second engine leaves no current engine; it does not hand the role back to the
    // first, which is still alive. The facades then answer with null or zero.
    EXPECT_EQ(Engine::Current(), nullptr);
    EXPECT_EQ(Object::Find("solo"), nullptr);
    EXPECT_EQ(Time::frameCount(), 0u);
}

}  // namespace
