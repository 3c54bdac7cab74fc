/*
 * Checks how a SceneGroup parses its renders and moves a cursor through them. ParseJSON builds the
 * list and then gives every render the group's own adjacency array, so they all point at one
 * object. The cursor fprIdx wraps at both ends, and the result of a step tells whether it moved
 * without wrapping. Groups with no renders and parses that fail half-way are covered too.
 */
#include "content/SceneGroup.h"

#include <gtest/gtest.h>

using namespace content;

namespace {

Json J(const char* text) { return Json::parse(text); }

// Zero gives a list that is present but empty, which is a different case from a group where no
// list was set.
SceneGroup GroupOf(int renders) {
    SceneGroup group;
    group.fprs = MakeArray<std::shared_ptr<FPRV2>>();
    for (int i = 0; i < renders; ++i) group.fprs->push_back(std::make_shared<FPRV2>());
    return group;
}

}  // namespace

TEST(SceneGroupTest, CursorStepsTable) {
    enum class Op { Prev, Next };
    struct Row {
        int renders;
        Op op;
        int from;
        bool result;
        int to;
    };
    // With three renders, Next from 2 wraps to 0 and Prev from 0 wraps to 2, both returning false.
    // With one render or none the index stays 0 and the result is false, so an empty list must not
    // produce -1 or a remainder by zero.
    const Row rows[] = {
        {3, Op::Next, 2, false, 0}, {3, Op::Next, 0, true, 1}, {3, Op::Prev, 0, false, 2},
        {3, Op::Prev, 1, true, 0},  {1, Op::Next, 0, false, 0}, {1, Op::Prev, 0, false, 0},
        {0, Op::Next, 0, false, 0}, {0, Op::Prev, 0, false, 0},
    };
    for (const Row& row : rows) {
        SceneGroup group = GroupOf(row.renders);
        group.fprIdx = row.from;
        bool result = row.op == Op::Next ? group.NextFpr() : group.PrevFpr();
        EXPECT_EQ(result, row.result) << row.renders << " renders from " << row.from;
        EXPECT_EQ(group.fprIdx, row.to) << row.renders << " renders from " << row.from;
    }

    SceneGroup three = GroupOf(3);
    three.LastFpr();
    EXPECT_EQ(three.fprIdx, 2);
    EXPECT_EQ(three.CurrentFpr(), (*three.fprs)[2]);
    three.FirstFpr();
    EXPECT_EQ(three.fprIdx, 0);

    SceneGroup absent;
    absent.LastFpr();
    EXPECT_EQ(absent.fprIdx, 0);
    EXPECT_FALSE(absent.NextFpr());
    EXPECT_EQ(absent.CurrentFpr(), nullptr);
}

TEST(SceneGroupTest, RendersShareTheGroupsAdjacency) {
    SceneGroup group;
    // Render "a" sends adjacency of its own but the group sends none. The group's null still
    // replaces it; the two are not merged.
    group.ParseJSON(J(R"({"slug": "g", "fprs": [
        {"slug": "a", "fpr_adjacency_data": [{"id": "own", "x": 1, "y": 1, "z": 1, "label_output": "own"}]},
        {"slug": "b"}]})"));
    ASSERT_EQ(group.FprCount(), 2);
    EXPECT_EQ(group.fprAdjData, nullptr);
    EXPECT_EQ((*group.fprs)[0]->fprAdjData, nullptr);  // its own array gave way
    EXPECT_EQ((*group.fprs)[1]->fprAdjData, nullptr);

    SceneGroup withAdjacency;
    withAdjacency.ParseJSON(J(R"({"fprs": [{"slug": "a"}, {"slug": "b"}],
        "adjacency_data": [{"id": "t", "x": 0, "y": 0, "z": 5, "label_output": "L"}]})"));
    ASSERT_NE(withAdjacency.fprAdjData, nullptr);
    const FPRv2_AdjData& adj = (*withAdjacency.fprAdjData)[0];
    EXPECT_EQ(adj.theme, "light");
    EXPECT_FALSE(adj.isGround);
    // Derived from z with the sign turned: 5 gives -5.
    EXPECT_EQ(adj.overrX, -5.0f);
    // This compares pointers, so copies with equal content would not pass.
    for (const auto& render : *withAdjacency.fprs) EXPECT_EQ(render->fprAdjData, withAdjacency.fprAdjData);
}

TEST(SceneGroupTest, GroupWithoutRendersParses) {
    // Missing, empty and null all leave fprs null, so after a parse these inputs cannot be told
    // apart.
    for (const char* json : {R"({"slug": "g"})", R"({"slug": "g", "fprs": []})", R"({"slug": "g", "fprs": null})"}) {
        SceneGroup group;
        group.ParseJSON(J(json));
        EXPECT_EQ(group.slug, "g");
        EXPECT_EQ(group.fprs, nullptr) << json;
    }
}

TEST(SceneGroupTest, FailuresKeepTheRendersParsedBefore) {
    SceneGroup group;
    // The text note of "c" has no y or z. A render joins the list only once it has parsed, so "a"
    // and "b" stay, "c" is left out and "d" is never reached.
    EXPECT_THROW(group.ParseJSON(J(R"({"slug": "g", "fprs": [{"slug": "a"}, {"slug": "b"},
        {"slug": "c", "text_markups": [{"x": 1}]}, {"slug": "d"}]})")),
                 ParseError);
    EXPECT_EQ(group.slug, "g");
    ASSERT_EQ(group.FprCount(), 2);
    EXPECT_EQ((*group.fprs)[1]->slug, "b");

    SceneGroup adjacency;
    // The entry lacks label_output, which is required in the group's own adjacency as well.
    EXPECT_THROW(adjacency.ParseJSON(J(R"({"fprs": [{"slug": "a"}],
        "adjacency_data": [{"id": "t", "x": 0, "y": 0, "z": 5}]})")),
                 ParseError);
}
