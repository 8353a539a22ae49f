// The records the executable's run keeps of what its frames showed, for the run's summary.
#pragma once

#include <cstdint>

#include "ambrix/memory/Memory.h"
#include "battle/model/BtlTimeline.h"

// What the run saw of the battle it started. Plain storage: the heaps behind operator new are
// gone by the time the run is printed.
struct BattleRecord {
    int32_t frame = -1;
    int32_t party = 0;
    int32_t monsters = 0;
    int32_t orderCount = 0;
    int32_t order[BtlTimeline::kEntryCount] = {};
    // The frame the battle reached its close (-1: it had not when the run quit), and what the
    // return record then said.
    int32_t endFrame = -1;
    int32_t result = -1;
    bool memberFlags[3] = {};
    int32_t treasureItems = 0;
    // The boss type of a boss battle (-1: none) and the phases it reached (its chain count + 1).
    int32_t bossType = -1;
    int32_t bossPhases = 0;
    // The frame the title came back once the battle had popped (-1: it had not).
    int32_t titleAgainFrame = -1;
};

// What the run saw of the first field map it reached. Plain storage, as above.
struct FieldRecord {
    int32_t frame = -1;
    int32_t map = -1;
    char tag[48] = {};
    bool hasPlayer = false;
    float player[3] = {0.0f, 0.0f, 0.0f};
    int32_t npcs = 0;
    int32_t enemies = 0;
    int32_t state = -1;
    // The sky preset in force when the map was reached, and whether the map's environment table
    // was read (the sky then blends the live environment between its records).
    int32_t skyId = -1;
    bool environmentTable = false;
    // The map's environment block in force then: the preset it equals ([-1][-1]: none, between
    // presets), light 0's angles and the scene fog's range.
    int32_t envWeather = -1;
    int32_t envTime = -1;
    float envAzimuth = 0.0f;
    float envElevation = 0.0f;
    float envFogStart = 0.0f;
    float envFogEnd = 0.0f;
    // The camera areas of the map's camera data (-1 without a field-map camera).
    int32_t cameraAreas = -1;
    // The map's scene: its placed objects, those the clustered lights light ("xCS<k>_" names),
    // its placed lights and those shining at the time of day (-1 without a framework field).
    int32_t placedObjects = -1;
    // Those whose model loaded from the map's object container, and those looping its motion.
    int32_t modelObjects = 0;
    int32_t loopingObjects = 0;
    int32_t lightTargets = 0;
    int32_t placedLights = 0;
    int32_t shiningLights = 0;
    // The field's frame jobs in its "Animate" section.
    int32_t frameJobs = 0;
    // The map's height field (its ground's terrain collision): cells along x and z (0 without one)
    // and the cell size (field units).
    int32_t heightFieldCellsX = 0;
    int32_t heightFieldCellsZ = 0;
    float heightFieldCellSize = 0.0f;
    // How far the player went (horizontally, field units) in frames that began and ended in free
    // movement on the same map, and the map of the last such frame.
    double walked = 0.0;
    int32_t walkMap = -1;
    // Whether the player stood on the ground, and where, at the last such frame.
    bool walkGrounded = false;
    float walkEnd[3] = {0.0f, 0.0f, 0.0f};
};

// The field-map camera at the last frame of free movement: its yaw and pitch (degrees) and how far
// its eye stood from its look-at point (field units).
struct FieldCameraRecord {
    int32_t frame = -1;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float distance = 0.0f;
};

// The field world's calendar HUD over the run: the day its dial last showed, the weather image it
// last took, and in how many field frames it was shown (an event or a shop hides it).
struct CalendarRecord {
    bool recorded = false;
    int32_t dialDay = -1;
    int32_t weather = -1;
    int32_t shownFrames = 0;
    int32_t fieldFrames = 0;
};

// The first help line the button-help bar showed once the title was up: the frame and the line.
// Plain storage: it is printed after the heaps are gone.
struct ButtonHelpRecord {
    int32_t frame = -1;
    char line[256] = {};
};

// Where the field stood once it ran again after its first battle. Plain storage, as above.
struct FieldBattleReturn {
    bool back = false;
    int32_t map = -1;
    int32_t state = -1;
};

// The gimmicks of the field map at the last frame the field had one. Plain storage, as above.
struct GimmickRecord {
    int32_t map = -1;
    int32_t placed = 0;
    int32_t targetIndex = -1;
    char targetType[64] = {};
};

// The field's notices: the first frame the map-name banner came in and on which map, and the most
// commands the field world's executor had taken. Plain storage, as above.
struct NoticeRecord {
    int32_t bannerFrame = -1;
    char bannerTag[48] = {};
    int32_t commandsTaken = 0;
    // The first access icon: its frame, owner and kind.
    int32_t accessFrame = -1;
    int32_t accessOwner = -1;
    int32_t accessKind = -1;
};

// Bytes in use in each framework heap (kinds 1 to 6) at one moment; -1 where there is no heap.
// A run that keeps its heaps flat shows the same figures long after start-up as at the end.
struct HeapFigures {
    static constexpr int32_t kFrame = 10000; // the frame of the early figures
    bool taken = false;
    int64_t used[ambrix::HEAP_KIND_COUNT] = {};

    void take() {
        taken = true;
        for (int kind = ambrix::HEAP_KIND_VXGL_SYSTEM; kind < ambrix::HEAP_KIND_COUNT; ++kind) {
            vxgl::IMemoryAllocator* heap = getHeapByKind(kind);
            used[kind] = heap != nullptr ? int64_t(heap->getUsedSize()) : -1;
        }
    }
};

// The frames the frame-speed controller ran at its fast rate (message fast-forward): how many, the
// first and the last, and the game time the first of them and the last frame of the run stood
// for, beside the frame time they were given.
struct FrameSpeedRecord {
    int32_t fastFrames = 0;
    int32_t firstFast = -1;
    int32_t lastFast = -1;
    int32_t fastPercent = 0;
    float firstFastGiven = 0.0f;
    float firstFastStep = 0.0f;
    float lastGiven = 0.0f;
    float lastStep = 0.0f;
};
