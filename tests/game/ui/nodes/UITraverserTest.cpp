// The scene's walks: what the animation, input and dirty-primitive passes visit (hidden subtrees,
// transparent nodes, nodes of another scene, the animate and input flags), the walk protocol
// itself, cloning and deletion walks, the flag setter and playing controllers by name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/scene/UIAnimCtrl.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UINode.h"
#include "ui/nodes/UITraverser.h"

namespace {

// A node that writes down which passes reached it.
class ProbeNode final : public UINode {
public:
    // The owner is the scene the node belongs to, which need not be the scene whose tree it hangs
    // in; the test with a foreign node depends on that difference.
    ProbeNode(UIDataBase* owner, std::vector<std::string>* log) : UINode(owner), m_log(log) {}
    void update(float) override { m_log->push_back("update " + getName()); }
    void handleInput(float) override { m_log->push_back("input " + getName()); }
    void updateDirtyPrim() override { m_log->push_back("prim " + getName()); }

private:
    std::vector<std::string>* m_log;
};

// Writes the enter and leave calls; answers a chosen value at one node.
class RecordingTraverser final : public UITraverser {
public:
    // Logs before it answers, so the node that skips or stops the walk is itself in the log.
    int32_t enter(UINode* node) override {
        log.push_back("enter " + node->getName());
        return node->getName() == answerAt ? answer : kWalkChildren;
    }
    int32_t leave(UINode* node) override {
        log.push_back("leave " + node->getName());
        return kWalkChildren;
    }
    std::vector<std::string> log;
    std::string answerAt;
    // By default the answer equals the normal one, so a traverser left unconfigured walks the
    // whole tree.
    int32_t answer = kWalkChildren;
};

class UITraverserTest : public ::testing::Test {
protected:
    // Gives scene its root but leaves other without one; the deletion test resets other itself
    // because it creates a node there.
    void SetUp() override { scene.reset(true); }
    // With no owner given the probe belongs to scene. It is attached under parent in either case,
    // so a foreign owner yields a node of one scene inside the tree of another.
    UINode* probe(UINode* parent, const char* name, UIDataBase* owner = nullptr) {
        m_probes.push_back(std::make_unique<ProbeNode>(owner != nullptr ? owner : &scene, &log));
        m_probes.back()->setName(name);
        m_probes.back()->attachTo(parent, true);
        return m_probes.back().get();
    }
    // Taking a member pointer lets update and handleInputs share this helper; updateDirtyPrims has
    // no float parameter and is called directly. The log is cleared first, so the answer holds one
    // pass alone.
    std::vector<std::string> passLog(void (UIDataBase::*pass)(float)) {
        log.clear();
        (scene.*pass)(0.01f);
        return log;
    }

    UIDataBase scene;
    UIDataBase other;
    std::vector<std::string> log;
    // Declared last, so the probes are destroyed first, while the log and both scenes still exist.
    std::vector<std::unique_ptr<ProbeNode>> m_probes;
};

TEST_F(UITraverserTest, PassesSkipWhatIsNotShownAndWhatBelongsElsewhere) {
    UINode* a = probe(scene.getRoot(), "a");
    UINode* hidden = probe(a, "hidden");
    probe(hidden, "under_hidden");
    UINode* clear = probe(a, "clear");
    probe(clear, "under_clear");
    UINode* faded = probe(a, "faded");
    probe(faded, "under_faded");
    // Hangs in scene's tree but belongs to other. The passes turn back here, so under_foreign is
    // not reached either, although scene owns it.
    UINode* foreign = probe(a, "foreign", &other);
    probe(foreign, "under_foreign");
    hidden->setVisible(false);
    // Two kinds of transparency with different outcomes: zero in channel 3 of the node's own
    // colour stops the passes at clear and its child, while an animation colour with alpha 0 lets
    // them go on through faded.
    clear->setColourChannel(3, 0);
    faded->setAnimColor(ColorRGBA8(255, 255, 255, 0));

    const std::vector<std::string> updated = {"update a", "update faded", "update under_faded"};
    EXPECT_EQ(passLog(&UIDataBase::update), updated);
    const std::vector<std::string> input = {"input a", "input faded", "input under_faded"};
    EXPECT_EQ(passLog(&UIDataBase::handleInputs), input);
    log.clear();
    scene.updateDirtyPrims();
    const std::vector<std::string> prims = {"prim a", "prim faded", "prim under_faded"};
    EXPECT_EQ(log, prims);
}

// Each flag cuts off the node together with what lies below it: still_child keeps its own flag and
// yet is not updated, while input still reaches both still and still_child. For deaf it is the
// other way round.
TEST_F(UITraverserTest, TheAnimateAndInputFlagsStopOnlyTheirOwnPass) {
    UINode* still = probe(scene.getRoot(), "still");
    probe(still, "still_child");
    UINode* deaf = probe(scene.getRoot(), "deaf");
    probe(deaf, "deaf_child");
    still->setAnimateEnabled(false);
    deaf->setInputEnabled(false);
    const std::vector<std::string> updated = {"update deaf", "update deaf_child"};
    EXPECT_EQ(passLog(&UIDataBase::update), updated);
    const std::vector<std::string> input = {"input still", "input still_child"};
    EXPECT_EQ(passLog(&UIDataBase::handleInputs), input);
}

TEST_F(UITraverserTest, SkipStillLeavesAndStopEndsTheWalkAtOnce) {
    UINode* a = probe(scene.getRoot(), "a");
    probe(a, "a1");
    UINode* b = probe(scene.getRoot(), "b");
    probe(b, "b1");
    // Skipping at a leaves out a1 but still calls leave for a, so work that enter and leave do in
    // pairs stays balanced. The skip is not passed up either: the walk goes on to b and traverse
    // answers 0.
    RecordingTraverser skip;
    skip.answerAt = "a";
    skip.answer = UITraverser::kSkipChildren;
    EXPECT_EQ(scene.getRoot()->traverse(skip), 0);
    const std::vector<std::string> skipped = {"enter root", "enter a",  "leave a",    "enter b",
                                              "enter b1",   "leave b1", "leave b", "leave root"};
    EXPECT_EQ(skip.log, skipped);

    // A stop at a1 drops the leave calls of a1, a and root as well, and the value comes back out
    // of traverse. A traverser that undoes in leave what it did in enter cannot count on that
    // after a stop.
    RecordingTraverser stop;
    stop.answerAt = "a1";
    stop.answer = UITraverser::kStop;
    EXPECT_EQ(scene.getRoot()->traverse(stop), UITraverser::kStop);
    const std::vector<std::string> stopped = {"enter root", "enter a", "enter a1"};
    EXPECT_EQ(stop.log, stopped);

    // Siblings come last to first, but a parent is still entered before its children and left
    // after them.
    RecordingTraverser reverse;
    scene.getRoot()->traverseReverse(reverse);
    const std::vector<std::string> backwards = {"enter root", "enter b", "enter b1", "leave b1", "leave b",
                                                "enter a",    "enter a1", "leave a1", "leave a", "leave root"};
    EXPECT_EQ(reverse.log, backwards);
}

TEST_F(UITraverserTest, TheFlagSetterLeavesItsExceptedNodeAlone) {
    UINode* a = scene.createNodeOfKind(UI_NODE_KIND_NODE);
    a->attachTo(scene.getRoot(), true);
    UINode* b = scene.createNodeOfKind(UI_NODE_KIND_TEXT);
    b->attachTo(a, true);
    UINode* c = scene.createNodeOfKind(UI_NODE_KIND_NODE);
    c->attachTo(b, true);
    // The excepted node is passed over, not cut off: the walk starts at a, leaves its flag alone
    // and still marks b and c below it.
    UIFlagSetTraverser set(UINode::kFlagInsideWidgetTemplate, true, a);
    a->traverse(set);
    EXPECT_FALSE(a->testFlags(UINode::kFlagInsideWidgetTemplate));
    EXPECT_TRUE(b->testFlags(UINode::kFlagInsideWidgetTemplate));
    EXPECT_TRUE(c->testFlags(UINode::kFlagInsideWidgetTemplate));
    // Two flags cleared in one walk, and without an excepted node the start node is changed too,
    // so a loses its input flag. Flags outside the mask stay, as the visibility of a shows.
    UIFlagSetTraverser clear(UINode::kFlagInsideWidgetTemplate | UINode::kFlagInput, false, nullptr);
    a->traverse(clear);
    EXPECT_FALSE(c->testFlags(UINode::kFlagInsideWidgetTemplate));
    EXPECT_FALSE(a->isInputEnabled());
    EXPECT_TRUE(a->isVisible());
}

TEST_F(UITraverserTest, PlayingByNameTakesExactNamesAndTheStartNode) {
    // Controllers are nodes of the tree and can be parents themselves: three of the four made here
    // hang below start.
    auto controller = [&](UINode* parent, const char* name) {
        UIAnimCtrl* ctrl = scene.newAnimCtrl();
        ctrl->setName(name);
        ctrl->attachTo(parent, true);
        return ctrl;
    };
    UIAnimCtrl* start = controller(scene.getRoot(), "on_ok");
    UIAnimCtrl* below = controller(start, "on_ok");
    // The next two names rule out a prefix match in both directions: on_ok_2 begins with the
    // wanted name, and on_o is the beginning of it.
    UIAnimCtrl* longer = controller(start, "on_ok_2");
    UIAnimCtrl* shorter = controller(start, "on_o");
    playAnimByName(start, "on_ok");
    EXPECT_TRUE(start->isPlaying());
    EXPECT_TRUE(below->isPlaying());
    EXPECT_FALSE(longer->isPlaying());
    EXPECT_FALSE(shorter->isPlaying());
    // A null start node is accepted; the call only has to return.
    playAnimByName(nullptr, "on_ok");

    TrvPlayingAnimCtrl playing;
    scene.getRoot()->traverse(playing);
    // The controllers are gathered in walk order, so the parent start stands before below.
    const std::vector<UIAnimCtrl*> expected = {start, below};
    EXPECT_EQ(playing.getPlaying(), expected);
}

TEST_F(UITraverserTest, ClonesCopyHiddenNodesAndAppendAfterTheTargetsChildren) {
    UINode* source = scene.createNodeOfKind(UI_NODE_KIND_NODE);
    source->setName("source");
    source->attachTo(scene.getRoot(), true);
    UINode* hidden = scene.createNodeOfKind(UI_NODE_KIND_TEXT);
    hidden->setName("hidden");
    hidden->setVisible(false);
    hidden->attachTo(source, true);
    UINode* target = scene.createNodeOfKind(UI_NODE_KIND_NODE);
    target->attachTo(scene.getRoot(), true);
    UINode* existing = scene.createNodeOfKind(UI_NODE_KIND_NODE);
    existing->attachTo(target, true);

    UINode* copy = scene.cloneTree(source, target);
    ASSERT_NE(copy, nullptr);
    // Index 1, because existing already holds index 0.
    EXPECT_EQ(target->getChild(1), copy);
    ASSERT_EQ(copy->getChildCount(), 1);
    EXPECT_EQ(copy->getFirstChild()->getKind(), UI_NODE_KIND_TEXT);
    // The update passes turn back at a hidden node, but the clone walk has to go through it and
    // carry the hidden state over.
    EXPECT_FALSE(copy->getFirstChild()->isVisible());

    // Without a target the copy has no parent, yet it belongs to the scene and is counted there.
    UINode* loose = scene.cloneTree(source, nullptr);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->getParent(), nullptr);
    // Root, source, hidden, target and existing are 5 nodes; each of the two clones adds a node
    // and its child, 5 + 2 + 2 = 9.
    EXPECT_EQ(scene.getNodeCount(), 9u);
}

TEST_F(UITraverserTest, DeletingASubtreeLeavesNodesOfAnotherSceneDetached) {
    UINode* doomed = scene.createNodeOfKind(UI_NODE_KIND_NODE);
    doomed->attachTo(scene.getRoot(), true);
    UINode* inner = scene.createNodeOfKind(UI_NODE_KIND_NODE);
    inner->attachTo(doomed, true);
    other.reset(true);
    UINode* guest = other.createNodeOfKind(UI_NODE_KIND_NODE);
    // The guest hangs two levels below doomed but was created by other, and that ownership is why
    // it outlives the deletion.
    guest->attachTo(inner, true);
    scene.deleteNode(doomed);
    EXPECT_EQ(scene.getNodeCount(), 1u);
    EXPECT_EQ(scene.getRoot()->getFirstChild(), nullptr);
    EXPECT_EQ(guest->getParent(), nullptr) << "no link into destroyed nodes";
    // The guest must not keep a deletion mark from the walk over the doomed subtree, since it
    // lives on in its own scene.
    EXPECT_FALSE(guest->testFlags(UINode::kFlagMarkedForDelete));
    // The root made by reset and the guest: deleting in scene takes nothing away from other.
    EXPECT_EQ(other.getNodeCount(), 2u);
}

} // namespace
