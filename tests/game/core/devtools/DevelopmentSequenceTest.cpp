// The development sequences on the sequence manager: what each builds, its input step, the
// decisions of the memory-check list, and how each leaves the stack.
#include <string>
#include <vector>

#include "../../ui/UiSceneFixtures.h"
#include "ambrix/task/AXSequenceManager.h"
#include "core/gamemode/GameHost.h"
#include "core/devtools/SequenceHeapTest.h"
#include "core/devtools/SequenceMenuTest.h"
#include "core/devtools/SequenceSNS.h"
#include "ui/widgets/UIMenu.h"
#include "ui/text/UIText.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr uint32_t kOtherColour = 0xFF102030u;

// Keeps the colours in call order, so a test can tell a single call from repeated ones and see
// which step made it.
struct ColourHost final : IGameHost {
    std::vector<uint32_t> colours;
    void setClearColor(uint32_t color) override { colours.push_back(color); }
};

// A sequence that stays below the development screens.
struct BaseSequence final : ambrix::AXSequenceBase {};

class DevelopmentSequenceTest : public uitest::UiSceneTest {
protected:
    void SetUp() override {
        UiSceneTest::SetUp();
        // The host goes in before a screen is constructed, because the constructors already set
        // the clear colour.
        setGameHost(&host);
        manager.push(new BaseSequence);
    }
    void TearDown() override {
        // The stack is emptied, base included, while the host is still installed: SequenceSNS sets
        // the clear colour from its destructor.
        while (manager.getDepth() > 0)
            manager.pop();
        setGameHost(nullptr);
        UiSceneTest::TearDown();
    }
    // One frame of the manager with the named keys held.
    void frame(std::initializer_list<const char*> keys = {}) {
        // The held keys are replaced on each call, so frame() without arguments releases them and
        // the next press counts as a new one.
        holdKeys(keys);
        manager.updateSequences(kFrame);
        manager.animateSequences(kFrame);
        manager.renderSequences();
    }
    // Pushes sequence the way a sequence does: by its request, applied at the next update.
    void pushFromBase(ambrix::AXSequenceBase* sequence) {
        // The request is placed on whichever sequence is on top, so call this with only the base
        // on the stack. A failed ASSERT here leaves the helper but not the calling test.
        manager.getCurrent()->setNext(ambrix::AXSequenceBase::REQUEST_PUSH, sequence);
        frame();
        ASSERT_EQ(manager.getCurrent(), sequence);
    }

    // Declared before the manager and so destroyed after it.
    ColourHost host;
    ambrix::AXSequenceManager manager;
};

TEST_F(DevelopmentSequenceTest, MenuTestShowsTwentyCountedRowsAndLeavesOnR3) {
    auto* sequence = new SequenceMenuTest(manager);
    // The sequence has not been pushed yet, so this colour comes from its constructor.
    EXPECT_EQ(host.colours, std::vector<uint32_t>{0});
    pushFromBase(sequence);
    UIMenu* menu = sequence->getMenu().getMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getItemCount(), SequenceMenuTest::kItemCount);
    for (int32_t i = 0; i < SequenceMenuTest::kItemCount; ++i) {
        EXPECT_EQ(menu->getItemNode(i)->findText("label")->getString(), SequenceMenuTest::kItemText);
        EXPECT_EQ(menu->getItemNode(i)->findText("item_count")->getString(), "123");
    }
    // The cursor starts on row 0, so one press must give 1. The empty frame that follows releases
    // the key and shows that the screen stays open without R3.
    frame({"DOWN_ARROW"});
    EXPECT_EQ(menu->getCursor(), 1) << "the update runs the menu's input step";
    frame();
    EXPECT_EQ(manager.getDepth(), 2u);
    frame({"CTRL_L"}); // R3
    EXPECT_EQ(manager.getDepth(), 1u);
    EXPECT_NE(dynamic_cast<BaseSequence*>(manager.getCurrent()), nullptr);
}

TEST_F(DevelopmentSequenceTest, ChannelScreenAddsItsItemAndClearsTheColourBothWays) {
    // The menu in this layout has no items, so the one counted below was added by the sequence
    // itself. The file is written before the sequence that reads it is made.
    writeText(SequenceSNS::kScenePath, "<root><command load_style='Saves/ui/uis_common.xml'/>"
                                       "<node name='frame'><menu name='channel_menu'/></node></root>");
    auto* sequence = new SequenceSNS(manager);
    pushFromBase(sequence);
    UIMenu* menu = sequence->getScene().getRoot()->findMenu(SequenceSNS::kMenuName);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getItemCount(), 1);
    EXPECT_EQ(menu->getItemNode(0)->getFirstChild()->asText()->getString(), "123456");
    frame();
    // Comparing two neighbouring frames checks for exactly one scene render per frame, whatever
    // the count was after opening.
    const uint32_t renders = sequence->getScene().getRenderCount();
    frame();
    EXPECT_EQ(sequence->getScene().getRenderCount(), renders + 1);
    // Drops the colour set on construction, so the single 0 expected below can only come from
    // leaving.
    host.colours.clear();
    frame({"CTRL_L"});
    EXPECT_EQ(manager.getDepth(), 1u);
    EXPECT_EQ(host.colours, std::vector<uint32_t>{0}) << "the destructor sets the clear colour again";

    // Without its scene file the screen still runs and leaves.
    writeText(SequenceSNS::kScenePath, "<scene/>");
    pushFromBase(new SequenceSNS(manager));
    frame();
    frame({"CTRL_L"});
    EXPECT_EQ(manager.getDepth(), 1u);
}

// Plain actions are logged in calls, while the counter-break setters and destroyChara only change
// fields. A test can therefore toggle the break or edit its value without adding to the log.
struct RecordingServices final : HeapTestServices {
    std::vector<std::string> calls;
    bool counterBreak = false;
    int32_t counterBreakValue = 7;
    uint64_t freeSize = 1000;

    void dumpGpuHeap() override { calls.push_back("dumpGpuHeap"); }
    void clearGpuHeapCounter() override { calls.push_back("clearGpuHeapCounter"); }
    bool isGpuCounterBreak() const override { return counterBreak; }
    void setGpuCounterBreak(bool on) override { counterBreak = on; }
    int32_t getGpuCounterBreakValue() const override { return counterBreakValue; }
    // Moves the value from 7 to 42, so a rebuilt row text can be told from the old one.
    void breakToSetGpuCounterBreakValue() override { counterBreakValue = 42; }
    void freeResidentCharas() override { calls.push_back("freeResidentCharas"); }
    void createChara(int32_t index) override {
        // Takes 10 from the free size and destroyChara gives it back: 1000 becomes 990, then 1000
        // again.
        calls.push_back("createChara " + std::to_string(index));
        freeSize -= 10;
    }
    void destroyChara(int32_t) override { freeSize += 10; }
    uint64_t getFreeHeapSize() const override { return freeSize; }
    void loadMasterCharas() override { calls.push_back("loadMasterCharas"); }
    void dumpHeap(int32_t heap) override { calls.push_back("dumpHeap " + std::to_string(heap)); }
    void releaseEffectPacks() override { calls.push_back("releaseEffectPacks"); }
    void dumpResourceManager() override { calls.push_back("dumpResourceManager"); }
};

class HeapTestSequenceTest : public DevelopmentSequenceTest {
protected:
    // Moves the cursor to item and decides it.
    void decide(int32_t item) {
        // Each pass is one press and one release, moving the cursor a single row. The loop ends
        // only on a match, so item must be a row the cursor can reach by moving down.
        while (sequence->getMenu().getCursor() != item) {
            frame({"DOWN_ARROW"});
            frame();
        }
        frame({"ENTER"});
        // Releases ENTER and gives the list another update before the caller looks at the result.
        frame();
    }
    RecordingServices services;
    SequenceHeapTest* sequence = nullptr;
};

TEST_F(HeapTestSequenceTest, DecisionsRunTheItemAndOfferTheListAgain) {
    sequence = new SequenceHeapTest(manager, services);
    pushFromBase(sequence);
    ASSERT_EQ(sequence->getMenu().getEntryCount(), size_t(SequenceHeapTest::ITEM_COUNT));
    // Rows 2 and 3 are worded from the services' state: the break is off, so the row offers to
    // enable it, and the value is still 7.
    EXPECT_EQ(sequence->itemTexts()[2], "enable GPU heap counter-break");
    EXPECT_EQ(sequence->itemTexts()[3], "setup counter-break value (now: 7)");
    frame();

    struct Case {
        int32_t item;
        std::vector<std::string> calls;
    };
    // The last case expects two calls in this order: the resource manager dump comes before the
    // effect packs are released.
    const Case cases[] = {
        {SequenceHeapTest::ITEM_DUMP_GPU_HEAP, {"dumpGpuHeap"}},
        {SequenceHeapTest::ITEM_CLEAR_GPU_HEAP_COUNTER, {"clearGpuHeapCounter"}},
        {SequenceHeapTest::ITEM_FREE_FIX_CHARA, {"freeResidentCharas"}},
        {SequenceHeapTest::ITEM_LOAD_MASTER_CHARA, {"loadMasterCharas"}},
        {SequenceHeapTest::ITEM_DUMP_VXGL_SYSTEM_HEAP, {"dumpHeap 1"}},
        {SequenceHeapTest::ITEM_DUMP_SYSTEM_HEAP, {"dumpHeap 2"}},
        {SequenceHeapTest::ITEM_DUMP_USER_HEAP, {"dumpHeap 3"}},
        {SequenceHeapTest::ITEM_UNLOAD_EFFECT_PACK, {"releaseEffectPacks"}},
        {SequenceHeapTest::ITEM_DUMP_RESMGR, {"dumpResourceManager", "releaseEffectPacks"}},
    };
    for (const Case& k : cases) {
        // Without this, calls from earlier cases would pile up and the exact comparison would
        // fail.
        services.calls.clear();
        decide(k.item);
        EXPECT_EQ(services.calls, k.calls) << "item " << k.item;
    }
    EXPECT_EQ(manager.getDepth(), 2u);
}

TEST_F(HeapTestSequenceTest, CounterBreakItemsRebuildTheListAndCharaCheckRecordsHeapSizes) {
    sequence = new SequenceHeapTest(manager, services);
    pushFromBase(sequence);
    frame();
    decide(SequenceHeapTest::ITEM_TOGGLE_COUNTER_BREAK);
    EXPECT_TRUE(services.counterBreak);
    // The label is read from the menu node and not from itemTexts(), which proves that the
    // displayed row was rebuilt too.
    EXPECT_EQ(sequence->getMenu().getMenu()->getMenu()->getItemNode(2)->findText("label")->getString(),
              "disable GPU heap counter-break");
    EXPECT_EQ(sequence->getMenu().getCursor(), 2) << "the rebuilt list keeps the cursor";
    decide(SequenceHeapTest::ITEM_SET_COUNTER_BREAK_VALUE);
    EXPECT_EQ(sequence->getMenu().getMenu()->getMenu()->getItemNode(3)->findText("label")->getString(),
              "setup counter-break value (now: 42)");

    decide(SequenceHeapTest::ITEM_MEM_CHECK_CHARA);
    // The log was not cleared, yet it holds just one freeResidentCharas and one createChara per
    // character, since the two counter-break decisions above log nothing.
    ASSERT_EQ(services.calls.size(), 1u + SequenceHeapTest::kMemCheckCharaCount);
    EXPECT_EQ(services.calls.front(), "freeResidentCharas");
    EXPECT_EQ(services.calls.back(), "createChara 13");
    // Two heap sizes are kept for each character checked.
    EXPECT_EQ(sequence->getCharaHeapSizes().size(), 2u * SequenceHeapTest::kMemCheckCharaCount);
}

TEST_F(HeapTestSequenceTest, CancelEndsTheSequence) {
    sequence = new SequenceHeapTest(manager, services);
    pushFromBase(sequence);
    frame();
    // Cancelling leaves within the same frame and runs no item.
    frame({"ESC"});
    EXPECT_EQ(manager.getDepth(), 1u);
    EXPECT_TRUE(services.calls.empty());
}

} // namespace
