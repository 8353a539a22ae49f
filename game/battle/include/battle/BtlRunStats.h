// What the battles of a run did, for the run summary the executable prints: actions begun, hits
// dealt, and skill effect files found or replaced by the fallback. Plain counters, touched on the
// game thread only, kept outside the heaps so that they outlive the battle.
#pragma once

#include <cstdint>

class BtlRunStats {
public:
    static void countAction() { ++s_actions; }
    static void countHit() { ++s_hits; }
    static void countEffectFile(bool found) { ++(found ? s_filesFound : s_filesFellBack); }
    static int32_t getActions() { return s_actions; }
    static int32_t getHits() { return s_hits; }
    static int32_t getFilesFound() { return s_filesFound; }
    static int32_t getFilesFellBack() { return s_filesFellBack; }
    static void reset() { s_actions = s_hits = s_filesFound = s_filesFellBack = 0; }

private:
    static inline int32_t s_actions = 0;
    static inline int32_t s_hits = 0;
    static inline int32_t s_filesFound = 0;
    static inline int32_t s_filesFellBack = 0;
};
