// The battle states' creators that BtlStateMgr.cpp keeps, one a state id (none: the built-in
// state). Private to the battle: the manager makes its states through them, and the tests' control
// (tests/support/battle) registers its own.
#pragma once

#include <cstdint>
#include "battle/flow/state/BtlStateMgr.h"

namespace battlestaterecords {

extern BtlStateMgr::StateCreator g_creators[BtlStateMgr::kStateIdCount];

// Ids with no state class at all.
inline bool isStatelessId(int32_t id) { return id == 3 || id == 4 || id == 21; }

} // namespace battlestaterecords
