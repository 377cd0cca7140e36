#include "media_control/accessible_search.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellora::media_control {
namespace {

// A tree held in plain structs; nodes handed out point into it.
struct Tree {
    std::string name;
    std::vector<Tree> children;
    bool object = true;  // false: a simple element, not an object of its own
};

class TreeNode final : public AccessibleNode {
  public:
    TreeNode(const Tree& tree, std::vector<std::string>* visits) : tree_(tree), visits_(visits) {}
    std::size_t child_count() override {
        visits_->push_back(tree_.name);
        return tree_.children.size();
    }
    std::unique_ptr<AccessibleNode> child(std::size_t index) override {
        const Tree& c = tree_.children.at(index - 1);
        return c.object ? std::make_unique<TreeNode>(c, visits_) : nullptr;
    }
    std::string name() override { return tree_.name; }

  private:
    const Tree& tree_;
    std::vector<std::string>* visits_;
};

Tree leaf(std::string name) {
    return Tree{std::move(name), {}};
}

// A bar of transport buttons whose names carry a tag, so tests can tell bars apart.
Tree bar(const std::string& tag) {
    return Tree{"bar" + tag, {leaf("上一首" + tag), leaf("播放" + tag), leaf("下一首" + tag)}};
}

struct Found {
    std::string name;  // empty for none
    std::vector<std::string> visits;
    int budget_left = 0;
};

Found search(const Tree& tree, MediaCommand command, int budget = kAccessibleNodeBudget,
             int depth = 0) {
    Found f;
    TreeNode root(tree, &f.visits);
    auto button = find_transport_buttons(root, command, depth, budget);
    f.name = button ? button->name() : "";
    f.budget_left = budget;
    return f;
}

TEST(TransportSearch, PicksTheButtonForEachCommandFromTheRun) {
    const Tree tree{"root",
                    {leaf("歌词"), leaf("上一首"), leaf("暂停"), leaf("下一首"), leaf("音量")}};
    EXPECT_EQ(search(tree, MediaCommand::previous).name, "上一首");
    EXPECT_EQ(search(tree, MediaCommand::play_pause).name, "暂停");
    EXPECT_EQ(search(tree, MediaCommand::next).name, "下一首");
}

TEST(TransportSearch, NamesNeedOnlyBeginWithTheButtonTexts) {
    struct Row {
        std::string first, second, third;
        bool match;
    };
    const Row rows[] = {
        {"上一首", "播放", "下一首", true},
        {"上一首 (Ctrl+Left)", "播放中", "下一首歌", true},
        {"上一首", "暂停播放", "下一首", true},
        {" 上一首", "播放", "下一首", false},  // a leading blank is not a prefix match
        {"上一", "播放", "下一首", false},
        {"上一首", "播", "下一首", false},
        {"上一首", "停止", "下一首", false},
        {"上一首", "播放", "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.first + "|" + r.second + "|" + r.third);
        EXPECT_EQ(is_transport_run(r.first, r.second, r.third), r.match);
        const Tree tree{"root", {leaf(r.first), leaf(r.second), leaf(r.third)}};
        EXPECT_EQ(search(tree, MediaCommand::next).name.empty(), !r.match);
    }
}

TEST(TransportSearch, IsDepthFirstWithEachNodesOwnChildrenTestedFirst) {
    // The root's first child holds a bar deep down; the root's second child is itself a bar
    // one level down. The first child's whole subtree comes before the second child.
    const Tree nested{"root", {Tree{"a", {Tree{"a1", {bar("A")}}}}, bar("B")}};
    EXPECT_EQ(search(nested, MediaCommand::next).name, "下一首A");
    const std::vector<std::string> order = {"root", "a", "a1", "barA"};
    EXPECT_EQ(search(nested, MediaCommand::next).visits, order);

    // A run among a node's own children wins over a run deeper inside an earlier child.
    const Tree own{"root", {bar("A"), leaf("上一首B"), leaf("播放B"), leaf("下一首B")}};
    EXPECT_EQ(search(own, MediaCommand::previous).name, "上一首B");

    // The first run in list order wins when runs overlap.
    const Tree twice{
        "root", {leaf("上一首1"), leaf("播放1"), leaf("下一首1"), leaf("播放2"), leaf("下一首2")}};
    EXPECT_EQ(search(twice, MediaCommand::play_pause).name, "播放1");
}

TEST(TransportSearch, ChildrenThatAreNotObjectsAreLeftOutOfRuns) {
    Tree skipped{"root", {leaf("上一首"), leaf("播放"), leaf("下一首")}};
    skipped.children.insert(skipped.children.begin() + 1, Tree{"分隔", {}, false});
    EXPECT_EQ(search(skipped, MediaCommand::play_pause).name, "播放");
}

TEST(TransportSearch, LooksAtNoMoreThanTheFirstChildrenOfANode) {
    auto wide = [](std::size_t fillers) {
        Tree t{"root", {}};
        for (std::size_t i = 0; i < fillers; ++i) {
            t.children.push_back(leaf("x"));
        }
        t.children.push_back(leaf("上一首"));
        t.children.push_back(leaf("播放"));
        t.children.push_back(leaf("下一首"));
        return t;
    };
    EXPECT_EQ(search(wide(kAccessibleChildLimit - 3), MediaCommand::next).name, "下一首");
    EXPECT_EQ(search(wide(kAccessibleChildLimit - 2), MediaCommand::next).name, "");
}

TEST(TransportSearch, StopsAtTheDepthLimit) {
    auto chain = [](int levels) {
        Tree t = bar("");
        for (int i = 0; i < levels; ++i) {
            t = Tree{"n", {std::move(t)}};
        }
        return t;
    };
    // The bar node sits at depth `levels`; its buttons are looked at while it is searched.
    EXPECT_EQ(search(chain(kAccessibleDepthLimit - 1), MediaCommand::next).name, "下一首");
    EXPECT_EQ(search(chain(kAccessibleDepthLimit), MediaCommand::next).name, "");
    EXPECT_EQ(
        search(bar(""), MediaCommand::next, kAccessibleNodeBudget, kAccessibleDepthLimit).name, "");
}

TEST(TransportSearch, SharesOneNodeBudgetAcrossTheWholeWalk) {
    // root, then two empty branches, then the branch holding the bar: four visits.
    const Tree tree{"root", {leaf("e1"), leaf("e2"), bar("")}};
    const Found enough = search(tree, MediaCommand::next, 4);
    EXPECT_EQ(enough.name, "下一首");
    EXPECT_EQ(enough.budget_left, 0);
    EXPECT_EQ(search(tree, MediaCommand::next, 3).name, "");
    const Found none = search(tree, MediaCommand::next, 0);
    EXPECT_TRUE(none.visits.empty());

    // The default budget stops a walk of a tree larger than it.
    Tree big{"root", {}};
    for (int branch = 0; branch < 5; ++branch) {
        Tree b{"b", {}};
        for (int i = 0; i < 250; ++i) {
            b.children.push_back(leaf("x"));
        }
        big.children.push_back(std::move(b));
    }
    big.children.push_back(bar(""));
    const Found walked = search(big, MediaCommand::next);
    EXPECT_EQ(walked.name, "");
    EXPECT_EQ(walked.visits.size(), static_cast<std::size_t>(kAccessibleNodeBudget));
}

}  // namespace
}  // namespace vellora::media_control
