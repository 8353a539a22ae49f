// The UI sample and the empty test sequence.
#include "debug/sequence/TestSequences.h"

#include <vector>

#include "ambrix/input/Input.h"
#include "ambrix/task/AXSequenceManager.h"
#include "core/gamemode/GameHost.h"
#include "vxgl/system/Stopwatch.h"

SequenceUISample::SequenceUISample(ambrix::AXSequenceManager& manager) : m_manager(manager) {
    getGameHost().setClearColor(0);
}

// Leaving is tested first, so neither the timing test nor the scene sees input in the frame that
// pops the sequence. This step only feeds input to the scene; animate advances it and render draws
// it.
bool SequenceUISample::update(float dt) {
    if (ambrix::isButtonInput(ambrix::INPUT_R3, 1, "PAD_R3") || ambrix::isRawKeyInput(kLeaveKey, 1)) {
        // The pop deletes this sequence: nothing of it may be touched afterwards.
        m_manager.popSequence();
        return false;
    }
    if (ambrix::isButtonInput(ambrix::INPUT_CIRCLE, 1, "PAD_R3"))
        runTimingTest();
    m_scene.handleInputs(dt);
    return true;
}

// Measures push_back of s_timingCount numbers. No space is reserved, so the regrowth of the vector
// is part of the time.
void SequenceUISample::runTimingTest() {
    Stopwatch watch;
    watch.start();
    std::vector<int32_t> values;
    for (int32_t i = 0; i < s_timingCount; ++i)
        values.push_back(i);
    values.clear();
    watch.lap();
    // Whole milliseconds, with the fraction dropped: 1999 microseconds count as 1.
    m_lastTiming = int64_t(watch.elapsedMicroseconds() / 1000);
    ++m_timingRuns;
}

bool SequenceUISample::animate(float dt) {
    m_scene.update(dt);
    return true;
}

bool SequenceUISample::render() {
    m_scene.render(0, 0);
    return true;
}

SequenceDLCTest::SequenceDLCTest(ambrix::AXSequenceManager& manager) : m_manager(manager) {}

// Shares its leave key with SequenceUISample and, like it, returns at once after the pop without
// touching a member.
bool SequenceDLCTest::update(float) {
    if (ambrix::isButtonInput(ambrix::INPUT_CROSS, 1, "PAD_CROSS") || ambrix::isRawKeyInput(SequenceUISample::kLeaveKey, 1)) {
        m_manager.popSequence();
        return false;
    }
    return true;
}
