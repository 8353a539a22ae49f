// Records shared by the path engine's parts: found paths and their nodes, queued requests, search
// nodes and the record a link-cost callback receives.
#pragma once

#include <cstdint>

namespace vxgl {

class CPathEngine;
class CPathTracker;

// A path node, from the start to the goal. cell: the cell the route continues in (-1 for the
// final node and for the entry node of a warp link); link: the link the node stands on, or -1.
struct S_PATH_NODE {
    S_PATH_NODE* previous;
    S_PATH_NODE* next;
    float x;
    float y;
    uint8_t floor;
    int16_t cell;
    int16_t link;
};
static_assert(sizeof(S_PATH_NODE) <= 32);

// A found path. Each one holds a reference on its engine.
struct S_PATH {
    CPathEngine* engine;
    S_PATH_NODE* first;
    float length;
    float cost;
    int16_t nodeCount;
    uint8_t graph; // 1: from the link-graph search
};
static_assert(sizeof(S_PATH) <= 32);

enum : uint8_t {
    PATH_TASK_FINISHED = 0,
    PATH_TASK_SEARCHING = 2,
    PATH_TASK_GOAL_REACHED = 3,
};

inline constexpr uint8_t kPathTaskSearch = 1;

struct S_PATH_FIND_TASK {
    S_PATH_FIND_TASK* previous;
    S_PATH_FIND_TASK* next;
    uint8_t kind;
    uint8_t priority;
    uint8_t state;
    CPathTracker* holder;
    float startX, startY;
    float goalX, goalY;
    int16_t startNode;
    int16_t goalNode;
    int16_t startCell;
    int16_t goalCell;
    uint8_t startFloor;
    uint8_t goalFloor;
};
static_assert(sizeof(S_PATH_FIND_TASK) <= 64);

struct S_PATH_SEARCH_NODE {
    float distance;
    float cost;
    int16_t previous;
    uint8_t side;
    uint8_t done;
};
static_assert(sizeof(S_PATH_SEARCH_NODE) == 12);

struct S_PATH_COST_INFO {
    float fromX, fromY;
    float toX, toY;
    int32_t fromFloor;
    int32_t fromAttribute;
    int32_t toAttribute;
    int32_t toFarAttribute;
    const uint32_t* fromRecord;
    const uint32_t* toRecord;
    const uint32_t* toFarRecord;
    float baseCost;
    float costSoFar;
    float distanceSoFar;
};

// The extra cost of one move; user is the requesting tracker's user pointer.
using PathCostCallback = float (*)(const S_PATH_COST_INFO* info, void* user);

} // namespace vxgl
