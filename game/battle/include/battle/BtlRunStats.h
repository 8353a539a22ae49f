// What the battles of a run did, for the run summary the executable prints: actions begun, hits
// dealt, skill effect files found or replaced by the fallback, and how the last battle ended. Plain counters, touched on the
// game thread only, kept outside the heaps so that they outlive the battle.
#pragma once

#include <cstdint>

class BtlRunStats {
public:
    static void countAction() { ++s_actions; }
    static void countHit() { ++s_hits; }
    static void countEffectFile(bool found) { ++(found ? s_filesFound : s_filesFellBack); }
    // The last battle reached its close with the return record's result and its treasure.
    static void noteOutcome(int32_t result, int32_t treasureItems) {
        s_ended = true;
        s_result = result;
        s_treasureItems = treasureItems;
    }
    static bool hasOutcome() { return s_ended; }
    static int32_t getOutcome() { return s_result; }
    static int32_t getTreasureItems() { return s_treasureItems; }
    static int32_t getActions() { return s_actions; }
    static int32_t getHits() { return s_hits; }
    static int32_t getFilesFound() { return s_filesFound; }
    static int32_t getFilesFellBack() { return s_filesFellBack; }
    static void reset() {
        s_actions = s_hits = s_filesFound = s_filesFellBack = 0;
        s_ended = false;
        s_result = -1;
        s_treasureItems = 0;
    }

private:
    static inline int32_t s_actions = 0;
    static inline int32_t s_hits = 0;
    static inline int32_t s_filesFound = 0;
    static inline int32_t s_filesFellBack = 0;
    static inline bool s_ended = false;
    static inline int32_t s_result = -1;
    static inline int32_t s_treasureItems = 0;
};
