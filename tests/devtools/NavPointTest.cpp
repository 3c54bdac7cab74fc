/*
 * Checks navigation points from the arithmetic up to the running component: where markers are
 * placed, how the JSON document is read, and how the evaluator shows one point with its
 * neighbours. The evaluator reads the document, creates one marker per point and binds markers to
 * the entries of the current point's adjacency list. Keys, marker clicks and SwitchNavPoints()
 * change the current index, and with it the markers and the sky materials of both eyes. Component
 * tests share a fixture whose skies start with a known material, so an untouched sky can be
 * recognised.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DevtoolsFixture.h"
#include "devtools/NavPointEvaluator.h"
#include "devtools/NavPointGeometry.h"
#include "devtools/NavPointIndicator.h"
#include "devtools/NavPointTemplates.h"
#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/MeshRenderer.h"

using devtools::fpr;
using devtools::NavPointEvaluator;
using devtools::NavPointIndicator;

namespace {

void ExpectNear(const engine::Vector3& got, const engine::Vector3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

fpr Point(const std::string& id, engine::Vector3 pos, engine::Vector3 rot = {0, 0, 0}) {
    fpr p;
    p.id = id;
    p.pos = pos;
    p.rot = rot;
    return p;
}

// A marker's position is the offset from current to target, turned back by the current point's
// rotation and added to the eye point (0, 1.4, 0). From (0, 1.4, 6) turned 90° to (0, 1.4, 0) the
// offset is (0, 0, -6); facing +x that lies 6 to the right, giving (6, 1.4, 0). Heights are
// differences too: 2.4 - 1.4 + 1.4 = 2.4.
TEST(NavPointGeometryTest, MarkersStandWhereThePointLiesWithTheTurnTakenOut) {
    struct Case {
        fpr current, target;
        engine::Vector3 expected;
    } cases[] = {
        {Point("a", {0, 1.4f, 0}), Point("b", {0, 1.4f, 6}), {0, 1.4f, 6}},
        {Point("a", {2, 1.4f, 3}), Point("b", {-2, 1.4f, 3}), {-4, 1.4f, 0}},
        // Turned right by 90°: straight ahead in the world is to the left of the view.
        {Point("a", {0, 1.4f, 0}, {0, 90, 0}), Point("b", {0, 1.4f, 5}), {-5, 1.4f, 0}},
        {Point("a", {0, 1.4f, 6}, {0, 90, 0}), Point("b", {0, 1.4f, 0}), {6, 1.4f, 0}},
        {Point("a", {0, 1.4f, 0}, {0, 180, 0}), Point("b", {1, 2.4f, 0}), {-1, 2.4f, 0}},
        // A point listing itself lands on the eye point.
        {Point("a", {3, 1.4f, 3}, {0, 45, 0}), Point("a", {3, 1.4f, 3}, {0, 45, 0}), {0, 1.4f, 0}},
    };
    const engine::Vector3 evaluator{0, 0, 0};
    for (const auto& c : cases) {
        const auto pose = devtools::PlaceMarker(c.current, c.target, evaluator);
        ExpectNear(pose.position, c.expected, c.target.id + " from rot " + std::to_string(c.current.rot.y));
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(pose.rotation[i]));
        // Facing away from the evaluator.
        const engine::Vector3 away = glm::normalize(pose.position - evaluator);
        // Both vectors have unit length, so a product above 0.999 allows the facing to be off by
        // less than 3°.
        EXPECT_GT(glm::dot(pose.rotation * engine::Vec3::Forward, away), 0.999f);
    }
    // A marker right on the evaluator keeps only the half turn.
    const auto onTop = devtools::PlaceMarker(Point("a", {0, 0, 0}), Point("a", {0, 0, 0}), devtools::kEyePoint);
    // Equal points give a zero offset, so the marker lands on kEyePoint, where the evaluator is as
    // well. There is no direction to look along, and the result must still be a usable rotation.
    ExpectNear(onTop.rotation * engine::Vec3::Forward, {0, 0, -1}, "degenerate look");
}

TEST(NavPointDocumentTest, ReadsLenientlyAndKeepsEntryPositions) {
    // Mixes one good entry with three faulty ones: no id and an incomplete position, a string in
    // place of an object, and a number as id with a text coordinate. Points are addressed by
    // index, so faulty entries become empty points instead of being dropped, which would shift
    // those behind them.
    auto read = devtools::ReadNavPoints(R"({"fprs": [
        {"id": "a", "worldpos": {"x": 1, "y": 2, "z": 3}, "worldrot": {"x": 0, "y": 90, "z": 0},
         "adjacencyList": [{"id": "b"}, {"name": "no id"}, {"id": 7}, {"id": "a"}]},
        {"worldpos": {"x": 1, "y": 2}},
        "not a point",
        {"id": 5, "worldrot": {"x": "1", "y": 2, "z": 3}}
    ]})");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->points.size(), 4u);
    const fpr& a = read->points[0];
    EXPECT_EQ(a.id, "a");
    ExpectNear(a.pos, {1, 2, 3}, "pos");
    ExpectNear(a.rot, {0, 90, 0}, "rot");
    // Neighbours without a text id keep their place as empty strings, since the position in this
    // list decides which marker an entry gets.
    EXPECT_EQ(a.adjacencyList, (std::vector<std::string>{"b", "", "", "a"}));
    ExpectNear(read->points[1].pos, {0, 0, 0}, "a position without z stays zero");
    EXPECT_EQ(read->points[2].id, "");
    ExpectNear(read->points[3].rot, {0, 0, 0}, "a text coordinate is no number");
    // These are the ids as written in JSON, kept apart from the parsed ones: text keeps its
    // quotes, a missing id reads null, and the number 5 stays visible although the point's own id
    // is empty.
    EXPECT_EQ(read->idTexts, (std::vector<std::string>{"\"a\"", "null", "null", "5"}));

    // Without an array under "fprs" there is no result at all, whether the key is missing, the
    // root is an array, the text does not parse or the value is an object.
    for (const char* none : {R"({"points": []})", "[1, 2]", "not json", R"({"fprs": {"id": "a"}})"}) {
        EXPECT_FALSE(devtools::ReadNavPoints(none)) << none;
    }
    auto builtIn = devtools::ReadNavPoints(devtools::kBuiltInNavDocument);
    ASSERT_TRUE(builtIn);
    ASSERT_EQ(builtIn->points.size(), 4u);
    for (const fpr& p : builtIn->points) {
        EXPECT_FLOAT_EQ(p.pos.y, 1.4f) << p.id;
        EXPECT_EQ(p.rot.x, 0.0f) << p.id;
        EXPECT_EQ(p.rot.z, 0.0f) << p.id;
        EXPECT_GE(p.adjacencyList.size(), 2u) << p.id;
        EXPECT_LE(p.adjacencyList.size(), 3u) << p.id;
    }
}

class NavPointTest : public devtoolstest::DevtoolsTest {
protected:
    NavPointTest() {
        // The evaluator names its marker template by key, so the templates have to be registered
        // before one is created.
        devtools::RegisterNavPointTemplates(engine);
        left = &engine.CreateObject("LSky").AddComponent<engine::MeshRenderer>();
        right = &engine.CreateObject("RSky").AddComponent<engine::MeshRenderer>();
        skyBefore = std::make_shared<engine::Material>("Skybox/UndistortSkyMesh");
        // Six slots of one shared material per eye; tests compare against this pointer to see
        // whether the sky has been changed.
        left->sharedMaterials.assign(6, skyBefore);
        right->sharedMaterials.assign(6, skyBefore);
    }
    // Creates an evaluator and runs one frame, so the document is read and point 0 displayed by
    // the time it returns. The number of materials is separate from the number of points so that
    // tests can supply too few.
    NavPointEvaluator& Evaluator(std::size_t materials = 4, const std::string& json = devtools::kBuiltInNavDocument) {
        auto& e = engine.CreateObject("nav").AddComponent<NavPointEvaluator>();
        e.json = json;
        e.markerTemplate = devtools::kNavPointMarkerTemplate;
        e.LSkybox = left;
        e.RSkybox = right;
        for (std::size_t i = 0; i < materials; ++i) {
            e.debugCubemapsL.push_back(std::make_shared<engine::Material>("Skybox/Cube"));
            e.debugCubemapsR.push_back(std::make_shared<engine::Material>("Skybox/Cube"));
        }
        Frame();
        return e;
    }
    static NavPointIndicator& Marker(NavPointEvaluator& e, std::size_t i) {
        return *e.navIndicators.at(i)->GetComponent<NavPointIndicator>();
    }
    static bool Shown(NavPointEvaluator& e, std::size_t i) { return e.navIndicators.at(i)->activeSelf(); }
    // Raises the button's event directly, which leaves out pointing and key handling and tests
    // only what the marker does when clicked.
    static void Click(NavPointIndicator& marker) { marker.btn->onClick.Invoke(); }

    engine::MeshRenderer* left = nullptr;
    engine::MeshRenderer* right = nullptr;
    engine::MaterialPtr skyBefore;
};

TEST_F(NavPointTest, FirstDisplayShowsPointZeroWithItsNeighbours) {
    auto& e = Evaluator();
    ASSERT_EQ(e.fprs.size(), 4u);
    ASSERT_EQ(e.navIndicators.size(), 4u);
    EXPECT_EQ(IndexOf("\"lobby\""), 0) << "ids as JSON text, then the closing line";
    // The four points log one id each at indexes 0 to 3, so the closing line comes at 4.
    EXPECT_EQ(IndexOf("test"), 4);
    // lobby at the origin, unturned: hall, office, kitchen as they lie.
    const engine::Vector3 expected[3] = {{0, 1.4f, 6}, {5, 1.4f, 6}, {-4, 1.4f, 2}};
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(Shown(e, i)) << i;
        ExpectNear(e.navIndicators[i]->transform().position(), expected[i], "marker " + std::to_string(i));
        // A marker holds the index of the point it leads to, not its own. The lobby's neighbours
        // are points 1 to 3 in order, so here the two differ by one.
        EXPECT_EQ(Marker(e, i).myIdx, static_cast<int>(i + 1));
    }
    EXPECT_FALSE(Shown(e, 3)) << "lobby lists three points";
    // The one material of the point fills all six slots of the eye's renderer.
    EXPECT_EQ(left->sharedMaterials, std::vector<engine::MaterialPtr>(6, e.debugCubemapsL[0]));
    EXPECT_EQ(right->sharedMaterials, std::vector<engine::MaterialPtr>(6, e.debugCubemapsR[0]));
}

TEST_F(NavPointTest, KeysStepRedisplayAndReread) {
    auto& e = Evaluator();
    // Starting from 0, five steps over four points pass the end once, so the index wraps from 3 to
    // 0.
    const std::int32_t expected[] = {1, 2, 3, 0, 1};
    for (std::int32_t want : expected) {
        Press(platform::Key::Tab);
        EXPECT_EQ(e.idx, want);
        EXPECT_EQ(left->sharedMaterials.front(), e.debugCubemapsL[static_cast<std::size_t>(want)]);
    }
    // From hall (turned 90°) the lobby lies to the right.
    e.idx = 1;
    // This key shows the current index again without stepping, so the index assigned just before
    // takes effect. Marker 0 is then the first entry in the hall's list, the lobby.
    Press(platform::Key::Keypad8);
    ExpectNear(e.navIndicators[0]->transform().position(), {6, 1.4f, 0}, "lobby from hall");

    const auto firstSet = e.navIndicators;
    // This key reads the document again and makes new markers. The evaluator's list is replaced
    // and not extended, so it still has four entries, while the copy in firstSet keeps hold of the
    // earlier objects.
    Press(platform::Key::Keypad4);
    ASSERT_EQ(e.navIndicators.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NE(e.navIndicators[i].get(), firstSet[i].get()) << "a fresh set of markers";
        ASSERT_TRUE(firstSet[i].get()) << "the old markers stay";
    }
    EXPECT_TRUE(firstSet[0]->activeSelf()) << "and are not hidden by later displays";
}

TEST_F(NavPointTest, ClicksFollowTheBindingAtTheTimeOfTheClick) {
    auto& e = Evaluator();
    Frame();
    // While the lobby is shown, marker 1 stands for its second neighbour, point 2. The click
    // redisplays from there and rebinds the same markers.
    Click(Marker(e, 1));  // office
    EXPECT_EQ(e.idx, 2);
    EXPECT_EQ(CountOf("SwitchNavPoints: 2"), 1u);
    // office lists hall, lobby, kitchen; a marker unbound by the redisplay does nothing.
    auto* unbound = &Marker(e, 3);
    // The office has three neighbours for four markers, so the last one is left over; -1 marks it
    // as leading nowhere.
    EXPECT_EQ(unbound->myIdx, -1);
    Click(*unbound);
    EXPECT_EQ(e.idx, 2);
    // The same button as in the first click, now leading to 0 instead of 2: the target is looked
    // up when clicked and not fixed when the handler is attached.
    Click(Marker(e, 1));  // now lobby
    EXPECT_EQ(e.idx, 0);
}

TEST_F(NavPointTest, OutOfRangeIndexesAndOddDocuments) {
    auto& e = Evaluator(2);
    // Negative and past-the-end indexes are refused alike.
    for (std::int32_t bad : {-1, 4, -2147483647 - 1}) {
        // Cleared for each index, so a warning from an earlier round cannot satisfy the check. A
        // refused index also hides the markers of the point shown before.
        log.sink().Clear();
        e.SwitchNavPoints(bad);
        EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, std::to_string(bad) + " is out of range"));
        for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(Shown(e, i));
    }
    // Fewer sky materials than points: the sky keeps what it shows.
    e.SwitchNavPoints(1);
    EXPECT_EQ(left->sharedMaterials.front(), e.debugCubemapsL[1]);
    // Point 3 exists but only materials 0 and 1 do. The sky therefore stays on material 1 while
    // the markers still change to the new point.
    e.SwitchNavPoints(3);
    EXPECT_EQ(left->sharedMaterials.front(), e.debugCubemapsL[1]);
    EXPECT_TRUE(Shown(e, 0));

    // A document without points leaves the last read in place.
    e.json = R"({"nothing": []})";
    e.EvaluateNavJson();
    EXPECT_EQ(e.fprs.size(), 4u);

    e.json = R"({"fprs": [
        {"id": "a", "worldpos": {"x": 0, "y": 1.4, "z": 0}, "adjacencyList": [{"id": "ghost"}, {"id": "b"}, {"id": "b"}, {"id": "a"}]},
        {"id": "b", "worldpos": {"x": 0, "y": 1.4, "z": 4}}]})";
    e.EvaluateNavJson();
    e.SwitchNavPoints(0);
    // Two points make two markers, though "a" lists four neighbours. The unknown "ghost" uses up
    // marker 0 without showing it, "b" gets marker 1, and the second "b" and "a" find none left.
    // That is why the setup line for point 1 appears once.
    ASSERT_EQ(e.navIndicators.size(), 2u);
    EXPECT_FALSE(Shown(e, 0)) << "an id that names no point places no marker";
    ASSERT_TRUE(Shown(e, 1));
    ExpectNear(e.navIndicators[1]->transform().position(), {0, 1.4f, 4}, "b");
    EXPECT_EQ(CountOf("NavPointIndicator:Setup: 1"), 1u) << "entries beyond the markers are skipped";
}

TEST_F(NavPointTest, EmptyDocumentKeepsTabAtZero) {
    auto& e = Evaluator(0, R"({"fprs": []})");
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "0 is out of range"));
    // With no points there is no count to wrap around, so the key has to leave the index at 0 and
    // the sky as the fixture set it.
    Press(platform::Key::Tab);
    EXPECT_EQ(e.idx, 0);
    EXPECT_EQ(left->sharedMaterials.front(), skyBefore);
}

TEST_F(NavPointTest, MarkersNeverFadeOutCompletely) {
    struct Case {
        float angle, alpha;
    } cases[] = {{0, 1.0f}, {15, 1.0f}, {22.5f, 0.5f}, {28.5f, 0.1f}, {30, 0.1f}, {170, 0.1f}};
    for (const auto& c : cases) {
        // Between 15° and 30° the fade falls in a straight line: 22.5° is halfway and gives 0.5,
        // 28.5° gives 1.5 / 15 = 0.1. Beyond that the lower bound of 0.1 takes over, so a marker
        // at the edge of view stays faintly visible.
        const float raw = devtools::NavPointFade::AlphaFor(c.angle, 15, 30);
        EXPECT_NEAR(engine::Mathf::Clamp(raw, 0.1f, 1.0f), c.alpha, 1e-5f) << c.angle;
    }
    auto& e = Evaluator();
    auto& fade = *e.navIndicators[0]->GetComponent<devtools::NavPointFade>();
    auto& group = *Marker(e, 0).cg;
    // Switched off so that the fade does not replace the values set by hand below. The group still
    // follows them, held between 0.1 and 1.
    fade.SetEnabled(false);
    fade.alpha = -3.0f;
    Frame();
    EXPECT_FLOAT_EQ(group.alpha(), 0.1f);
    fade.alpha = 2.0f;
    Frame();
    EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
}

}  // namespace
