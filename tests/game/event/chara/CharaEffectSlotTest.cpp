// A character's attached effects: slots from its effect records at set-up, the automatic ones
// started, play, stop and kill with their handles, the alpha that follows the character, and the
// release that removes them; characters hung on the model's nodes and the effect node; the effect
// manager a character plays with.
#include "event/chara/CharaEffectSlot.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CharaTestSupport.h"
#include "event/chara/EventExecChara.h"
#include "ambrix/model/AXEffectManager.h"
#include "ambrix/render/RenderManager.h"

namespace {

using namespace charatest;

// Hands out handles 100, 101, ... and writes down what it is asked.
class RecordingEffectHost final : public CharaEffectHost {
public:
    int32_t createNodeEffect(const Create& create) override {
        created.push_back(create);
        const int32_t handle = nextHandle++;
        alive.insert(handle);
        calls.push_back("create " + std::to_string(create.number) + " -> " + std::to_string(handle));
        return handle;
    }
    void startEffect(int32_t handle) override { calls.push_back("start " + std::to_string(handle)); }
    void setEffectValue(int32_t handle, float value) override {
        calls.push_back("value " + std::to_string(handle) + " " + std::to_string(int(value)));
    }
    void setEffectAlpha(int32_t handle, float alpha) override {
        calls.push_back("alpha " + std::to_string(handle) + " " + std::to_string(int(alpha)));
    }
    void fadeOutEffect(int32_t handle) override {
        alive.erase(handle);
        calls.push_back("fade " + std::to_string(handle));
    }
    void removeEffect(int32_t handle) override {
        alive.erase(handle);
        calls.push_back("remove " + std::to_string(handle));
    }
    bool isEffectAlive(int32_t handle) const override {
        ++aliveQueries;
        return alive.count(handle) != 0;
    }
    bool execEffectCommand(const EventCmdArgList& cmd, int32_t& cursor) override {
        calls.push_back("command " + std::to_string(cmd.getCode()) + " at " + std::to_string(cursor));
        return true;
    }
    bool isEffectCommandDone(const EventCmdArgList&, int32_t&) override { return true; }
    int32_t createPlacedEffect(ambrix::AXEffectNode*, int32_t, const Placement&) override { return -1; }
    void setEffectFollow(int32_t, const Matrix4&, const Matrix4*) override {}

    std::vector<Create> created;
    std::vector<std::string> calls;
    std::set<int32_t> alive;
    int32_t nextHandle = 100;
    mutable int aliveQueries = 0;
};

RecordingEffectHost* g_effectHost = nullptr;
CharaEffectHost* resolveRecordingHost(const Chara&) {
    return g_effectHost;
}

class CharaEffectSlotTest : public CharaFixtureTest {
protected:
    void SetUp() override {
        CharaFixtureTest::SetUp();
        g_effectHost = &host;
        Chara::setEffectHostResolver(&resolveRecordingHost);
    }
    void TearDown() override {
        Chara::setEffectHostResolver(nullptr);
        g_effectHost = nullptr;
        CharaFixtureTest::TearDown();
    }

    // Character 1 has an automatic effect 7 that follows its alpha and a manual effect 8; the
    // third record has no node, so character 1's record after it is not seen.
    void loadEffects() {
        CharaTableSet set;
        set.chara("", baseTag(0));
        set.chara("", baseTag(0));
        set.base("Pc00", "pc", "pc_MODEL");
        const std::string chara = charaTagOf(1);
        set[CHARA_EFFECT]
            .row()
            .set("CharaTag", chara)
            .set("Node", "B_Hand")
            .set("AddEffect", 1)
            .set("FollowAlpha", 1)
            .set("Number", 7)
            .set("Color", "1,0.5,0,1");
        set[CHARA_EFFECT].row().set("CharaTag", chara).set("Node", "B_Head").set("Number", 8).set("Type", 2);
        set[CHARA_EFFECT].row().set("CharaTag", chara).set("Number", 9);
        set[CHARA_EFFECT].row().set("CharaTag", chara).set("Node", "B_Foot").set("Number", 10);
        load(set);
    }
    static std::string charaTagOf(int32_t id) { return CharaDataTable::getCharaIdName(id); }

    RecordingEffectHost host;
};

TEST_F(CharaEffectSlotTest, SetUpBuildsASlotPerRecordAndStartsTheAutomaticOnes) {
    loadEffects();
    Chara* chara = Chara::create(0, 1, 0, nullptr, -1, true);
    ASSERT_NE(chara, nullptr);
    EXPECT_TRUE(chara->getEffectSlots().empty()) << "no slots before the set-up";
    chara->completeSetup();
    ASSERT_EQ(chara->getEffectSlots().size(), 2u) << "the record without a node ends the list";
    EXPECT_EQ(host.calls, (std::vector<std::string>{"create 7 -> 100", "start 100"}));
    ASSERT_EQ(host.created.size(), 1u);
    const CharaEffectHost::Create& made = host.created[0];
    EXPECT_EQ(made.colour[0], 255);
    EXPECT_EQ(made.colour[1], 127);
    EXPECT_EQ(made.colour[3], 255);
    EXPECT_FLOAT_EQ(made.value1, -1.0f);
    EXPECT_EQ(made.node, chara->getEffectSlots()[0]->getNode());
    EXPECT_EQ(made.node->attachment, 0u) << "without character data every slot sits on node 0";
    EXPECT_EQ(chara->getEffectSlots()[1]->getParams().group, 2);
    EXPECT_EQ(chara->getEffectSlots()[1]->getHandle(), -1);

    // Hiding the character hides the effect that follows its alpha.
    host.calls.clear();
    chara->setVisible(false);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"alpha 100 0"}));

    // A second set-up changes nothing; the release removes the playing effect and the slots.
    chara->completeSetup();
    EXPECT_EQ(host.created.size(), 1u);
    host.calls.clear();
    chara->releaseAll();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"remove 100"}));
    EXPECT_TRUE(chara->getEffectSlots().empty());
    delete chara;
}

// The part parameters get the effect manager at the set-up, run with the frames and start from
// nothing again once the character is released; a set-up that finds no manager hands none.
TEST_F(CharaEffectSlotTest, ThePartParametersTakeTheSetUpsManagerAndAreClearedOnRelease) {
    Chara chara(1, 0);
    PartParamSet* params = chara.getPartParams();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->getOwner(), &chara);
    EXPECT_EQ(params->getEffectManager(), nullptr) << "nothing before the set-up";
    chara.completeSetup();
    EXPECT_EQ(params->getEffectManager(), &host);
    chara.animate(0.25f);
    chara.animate(0.5f);
    EXPECT_FLOAT_EQ(params->getElapsed(), 0.75f) << "stepped once a frame";
    chara.releaseAll();
    EXPECT_EQ(params->getEffectManager(), nullptr);
    EXPECT_FLOAT_EQ(params->getElapsed(), 0.0f);

    g_effectHost = nullptr;
    chara.completeSetup();
    EXPECT_EQ(params->getEffectManager(), nullptr) << "no manager to hand over";
}

RecordingEffectHost* g_eventEffectHost = nullptr;
CharaEffectHost* recordingEventHost() {
    return g_eventEffectHost;
}

// The node-effect commands play on the game modes' event effect manager, not the character's own,
// and do nothing while none answers; the plain effect commands keep the character's own.
TEST_F(CharaEffectSlotTest, NodeEffectCommandsUseTheEventEffectManager) {
    loadEffects();
    Chara* chara = Chara::create(0, 1, 0, nullptr, -1, true);
    chara->completeSetup();
    chara->createEventExecs();
    RecordingEffectHost event;
    EventExecChara::setNodeEffectHostSource(&recordingEventHost);
    const auto run = [&](std::vector<uint32_t> words) {
        chara->getEventExec()->pushCommand(0.0f, EventCmdArgList(std::move(words)));
        chara->getEventExec()->processQueue(0.0f);
    };
    // ECT_CHARA_NODE_EFF_ADD on the automatic slot 0 with effect 12, then its kill.
    const std::vector<uint32_t> add = {0x7300002fu, 1, 0, 0, 0, 12};
    host.calls.clear();
    run(add);
    EXPECT_TRUE(event.created.empty() && host.calls.empty()) << "no event effect manager: nothing";
    g_eventEffectHost = &event;
    run(add);
    ASSERT_EQ(event.created.size(), 1u);
    EXPECT_EQ(event.created[0].number, 12);
    EXPECT_TRUE(host.calls.empty()) << "not the character's own manager";
    run({0x73000031u, 1, 0}); // ECT_CHARA_NODE_EFF_KILL
    EXPECT_EQ(event.calls.back(), "remove 100");
    run({0x7300002du, 1}); // ECT_CHARA_EFF_STOP: the character's own manager
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(host.calls.back().rfind("command ", 0), 0u);
    EventExecChara::setNodeEffectHostSource(nullptr);
    g_eventEffectHost = nullptr;
    delete chara;
}

TEST_F(CharaEffectSlotTest, PlayStopAndKillByIndex) {
    loadEffects();
    Chara* chara = Chara::create(0, 1, 0, nullptr, -1, true);
    chara->completeSetup();
    host.calls.clear();

    // Slot 1 is not automatic until parameters are played on it directly.
    chara->addNodeEffect(1, &host, nullptr);
    EXPECT_TRUE(host.calls.empty());
    CharaEffectParams params;
    params.number = 12;
    params.mode = 0;
    CharaEffectSlot* slot = chara->getEffectSlots()[1];
    slot->play(&host, &params);
    EXPECT_TRUE(params.automatic) << "the given block is marked automatic";
    EXPECT_EQ(slot->getHandle(), 101);
    EXPECT_EQ(host.created.back().drawGroup, 1) << "mode 0 draws with the manager's own group";
    // Playing again removes the held effect first.
    chara->addNodeEffect(1, &host, nullptr);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"create 12 -> 101", "start 101", "remove 101",
                                                    "create 12 -> 102", "start 102"}));
    EXPECT_TRUE(slot->isPlaying(&host));

    host.calls.clear();
    chara->stopNodeEffect(1, &host);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"value 102 0", "fade 102"}));
    EXPECT_EQ(slot->getHandle(), -1);
    const int queries = host.aliveQueries;
    EXPECT_FALSE(slot->isPlaying(&host));
    EXPECT_EQ(host.aliveQueries, queries) << "without a handle the manager is not asked";

    host.calls.clear();
    chara->killNodeEffect(0, &host);
    chara->killNodeEffect(0, &host);
    for (int32_t outside : {-1, 2})
        chara->stopNodeEffect(outside, &host);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"remove 100"})) << "once, and nothing outside the slots";

    // A negative number plays nothing.
    params.number = -1;
    slot->play(&host, &params);
    EXPECT_EQ(slot->getHandle(), -1);
    delete chara;
}

TEST_F(CharaEffectSlotTest, RebuildingTheSlotsRemovesTheEffectsTheOldSlotsPlay) {
    // The field builds the slots of a character it has not set up yet; the set-up builds them
    // again, and the first automatic effect must not play on without a slot.
    loadEffects();
    Chara* chara = Chara::create(0, 1, 0, nullptr, -1, true);
    chara->buildEffectSlots();
    ASSERT_EQ(host.alive, (std::set<int32_t>{100}));
    chara->completeSetup();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"create 7 -> 100", "start 100", "remove 100",
                                                    "create 7 -> 101", "start 101"}));
    EXPECT_EQ(host.alive, (std::set<int32_t>{101}));
    chara->releaseAll();
    EXPECT_TRUE(host.alive.empty()) << "the release reaches the effect the new slot plays";
    delete chara;
}

} // namespace

namespace {

using namespace charatest;

class CharaNodeTest : public CharaModelTest {};

// An effect manager of a renderer that also plays characters' effects.
class RendererEffects final : public ambrix::AXEffectManager, public CharaEffectHost {
public:
    int32_t createNodeEffect(const Create&) override { return -1; }
    void startEffect(int32_t) override {}
    void setEffectValue(int32_t, float) override {}
    void setEffectAlpha(int32_t, float) override {}
    void fadeOutEffect(int32_t) override {}
    void removeEffect(int32_t) override {}
    bool isEffectAlive(int32_t) const override { return false; }
    bool execEffectCommand(const EventCmdArgList&, int32_t&) override { return false; }
    bool isEffectCommandDone(const EventCmdArgList&, int32_t&) override { return true; }
    int32_t createPlacedEffect(ambrix::AXEffectNode*, int32_t, const Placement&) override { return -1; }
    void setEffectFollow(int32_t, const Matrix4&, const Matrix4*) override {}
};

CharaEffectHost* g_resolvedEffects = nullptr;

// A character in a renderer with an effect manager plays its effects there; without a renderer,
// or one without a manager, the installed resolver answers.
TEST_F(CharaNodeTest, TheRenderersEffectManagerComesBeforeTheResolver) {
    RendererEffects resolved;
    g_resolvedEffects = &resolved;
    Chara::setEffectHostResolver([](const Chara&) { return g_resolvedEffects; });
    Chara* chara = buildOnModel(-1, 0, namedNodeModel({}));
    EXPECT_EQ(chara->getEffectManager(), &resolved);
    ambrix::RenderManager renderer;
    chara->addToRenderer(&renderer);
    EXPECT_EQ(chara->getEffectManager(), &resolved) << "a renderer without an effect manager";
    RendererEffects own;
    renderer.setEffectManager(&own);
    EXPECT_EQ(chara->getEffectManager(), static_cast<CharaEffectHost*>(&own));
    chara->removeFromRenderer(&renderer);
    EXPECT_EQ(chara->getEffectManager(), &resolved);
    Chara::setEffectHostResolver(nullptr);
    g_resolvedEffects = nullptr;
}

TEST_F(CharaNodeTest, NodeCharactersHangOnTheModelAndTheEffectNodeFollowsTheNodeAsked) {
    Chara* holder = buildOnModel(-1, 0, namedNodeModel({"B_Hand"}));
    ambrix::RenderManager renderer;
    // The holder gives the carried character back to the registry, which deletes it.
    Chara* carried = new Chara(-1, -1);
    carried->m_request.model[0] =
        ambrix::registerResource("carried.g1m", vxgl::CModelData::create(namedNodeModel({})), 0);
    carried->build(nullptr);
    carried->setVisible(false);
    holder->attachNodeChara(nullptr, carried, 1);
    EXPECT_TRUE(holder->getNodeCharas().empty()) << "without a renderer nothing is attached";
    holder->attachNodeChara(&renderer, carried, -1);
    EXPECT_TRUE(holder->getNodeCharas().empty());
    holder->attachNodeChara(&renderer, carried, holder->findNodeIndex("B_Hand"));
    ASSERT_EQ(holder->getNodeCharas().size(), 1u);
    EXPECT_EQ(carried->getParent(), holder);
    EXPECT_TRUE(carried->isShown());
    EXPECT_EQ(carried->getRenderer(), &renderer);

    EXPECT_EQ(holder->getEffectNode(-1), nullptr);
    ambrix::AXEffectNode* node = holder->getEffectNode(1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(holder->getEffectNode(0), node) << "one node object, moved";
    EXPECT_EQ(node->attachment, 0u);
    // The release gives the carried character back (it is deleted: nobody registered it).
    holder->releaseAll();
    EXPECT_TRUE(holder->getNodeCharas().empty());
}

} // namespace
