// Game-mode sequences on a real sequence manager: the title sequence starts with the TITLE mode
// on layer 0, changeMode replaces layer 0 at once, and a sequence whose layer 0 empties pops itself.
#include <gtest/gtest.h>

#include "../GameModeTestSupport.h"
#include "ambrix/task/AXSequenceManager.h"
#include "core/app/SequenceGameMode.h"
#include "core/title/Title.h"

namespace {

using modetest::GameModeTest;

TEST_F(GameModeTest, TitleSequenceStartsTheTitleModeOnLayerZero) {
    registerCoreGameModes();
    auto* sequence = new SequenceTitle();
    // The manager and its top mode are checked right after construction, so the constructor itself
    // has to start the title; no update has run yet.
    ASSERT_NE(sequence->getModeManager(), nullptr);
    const IGameMode* top = sequence->getModeManager()->getTopMode(0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top, getTitle());
    EXPECT_EQ(top->getTypeId(), GAME_MODE_TYPE_TITLE);
    EXPECT_STREQ(top->getTypeName(), "GAME_MODE_TYPE_INFO_TITLE");
    EXPECT_EQ(top->getLayer(), 0);
    EXPECT_TRUE(getTitle()->isStarted());
    EXPECT_EQ(sequence->getEventManager(), sequence->getModeManager()->getEventManager());

    // Two uneven steps show that the title adds up the time it is given: 0.5 + 0.25 = 0.75. A
    // title that kept only the last step would read 0.25.
    sequence->animate(0.5f);
    sequence->animate(0.25f);
    EXPECT_FLOAT_EQ(getTitle()->getTime(), 0.75f);
    EXPECT_EQ(sequence->getRequest(), ambrix::AXSequenceBase::REQUEST_NONE);
    // Deleting the sequence must take its title mode with it, and getTitle() must then answer
    // null, not a dangling pointer.
    delete sequence;
    EXPECT_EQ(getTitle(), nullptr);
}

TEST_F(GameModeTest, ChangeModeReplacesTheModeOfLayerZeroAtOnce) {
    modetest::FakeSpec& first = spec("first");
    modetest::FakeSpec& second = spec("second");
    SequenceGameMode sequence;
    EXPECT_TRUE(sequence.getModeManager()->isLayerEmpty(0));
    sequence.changeMode(data(GAME_MODE_TYPE_MENU, first));
    EXPECT_EQ(sequence.getModeManager()->getTopMode(0)->getTypeId(), GAME_MODE_TYPE_MENU);
    sequence.changeMode(data(GAME_MODE_TYPE_FIELDMAP, second));
    EXPECT_EQ(sequence.getModeManager()->getTopMode(0)->getTypeId(), GAME_MODE_TYPE_FIELDMAP);
    // The order matters as much as the entries: the old mode is destroyed before the new one
    // starts, so the two never share layer 0.
    EXPECT_EQ(take(), (std::vector<std::string>{"first start layer 0", "first destroy", "second start layer 0"}));
}

TEST_F(GameModeTest, SequenceWhoseLayerZeroEmptiesPopsItself) {
    modetest::FakeSpec& leaving = spec("leaving");
    // The mode pops its own layer from inside its update, so the layer empties while the sequence
    // is running it.
    leaving.onUpdate = [](modetest::RecordingMode& mode) { mode.popMode(0); };
    ambrix::AXSequenceManager sequences;
    sequences.push(new SequenceGameMode(GAME_MODE_TYPE_MENU));
    auto* sequence = static_cast<SequenceGameMode*>(sequences.getCurrent());
    sequence->changeMode(data(GAME_MODE_TYPE_MENU, leaving));

    int frames = 0;
    // The cap of 10 frames makes a sequence that never pops fail the checks below, not hang the
    // test.
    while (sequences.getDepth() > 0 && frames < 10) {
        sequences.updateSequences(0.1f);
        sequences.animateSequences(0.1f);
        ++frames;
    }
    EXPECT_EQ(sequences.getDepth(), 0u);
    // The pop is asked for on the frame layer 0 empties and applied at the next update.
    EXPECT_LE(frames, 3);
}

} // namespace
