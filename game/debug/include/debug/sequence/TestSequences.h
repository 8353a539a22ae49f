// Two top-level sequences for trying things out on the application's sequence stack: one shows
// an empty UI scene and leaves on R3, the other does nothing until Cross ends it. Each removes
// itself through the manager's pop, which deletes it. Nothing in the game pushes them.
#pragma once

#include <cstdint>

#include "ambrix/task/AXSequenceBase.h"
#include "ui/scene/UIDataBase.h"

namespace ambrix {
class AXSequenceManager;
}

class SequenceUISample final : public ambrix::AXSequenceBase {
public:
    // Keyboard code that also leaves (a query that answers false on this platform's keyboard).
    static constexpr int kLeaveKey = 88;
    // Integers the timing test appends.
    static inline int32_t s_timingCount = 10000;

    // Sets the clear colour 0.
    explicit SequenceUISample(ambrix::AXSequenceManager& manager);

    // R3 (or the leave key) pops the sequence and returns at once; Circle runs the timing test;
    // otherwise the scene handles input.
    bool update(float dt) override;
    bool animate(float dt) override;
    bool render() override;

    UIDataBase& getScene() { return m_scene; }
    // Thousandths of a second the last timing test took; -1 before the first.
    int64_t getLastTimingResult() const { return m_lastTiming; }
    int32_t getTimingRuns() const { return m_timingRuns; }

private:
    void runTimingTest();

    ambrix::AXSequenceManager& m_manager;
    UIDataBase m_scene;
    int64_t m_lastTiming = -1;
    int32_t m_timingRuns = 0;
};

class SequenceDLCTest final : public ambrix::AXSequenceBase {
public:
    explicit SequenceDLCTest(ambrix::AXSequenceManager& manager);

    // Cross (or the leave key) pops the sequence and returns at once.
    bool update(float dt) override;

    UIDataBase& getScene() { return m_scene; }

private:
    ambrix::AXSequenceManager& m_manager;
    UIDataBase m_scene;
};
