// The field transition's state that FieldTransition.cpp keeps: the start kind, the pending change
// and action, the last map entry, the member marks, the records and the gather holder. Private to
// the core: the transition works on it, and the tests' readers (tests/support/core) look at it.
#pragma once

#include <memory>
#include <vector>

#include "core/gamemode/FieldTransition.h"

namespace fieldtransitionrecords {

struct TransitionState {
    int32_t startKind = FIELD_START_NONE;
    int32_t change[3] = {-1, 0, 0};
    int32_t pendingAction = -1;
    uint8_t pendingFlag = 0;
    uint8_t lastMapEntry[FieldTransition::kMapEntryBytes] = {0xFF, 0xFF, 0xFF, 0xFF};
    bool npcBatch = false;
    uint8_t memberMarks[FieldTransition::kMemberCount] = {};
    int32_t indices[2] = {};
    std::unique_ptr<std::vector<FieldTransition::Record>> records;
    std::unique_ptr<FieldTransition::GatherHolder> gatherHolder;
    FieldTransition::GatherHolderFactory factory = nullptr;
};

extern TransitionState g_state;

} // namespace fieldtransitionrecords
