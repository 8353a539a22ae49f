// The step the support escape and return states share: the support member is shown as a battle
// character of its own (made when it is not present) and plays one of its macros, which the
// calling state then waits on.
#pragma once

#include <cstdint>

class BtlChara;
class BtlState;
class BtlSupportChara;

// The support member's character, or null when the manager refused to make one (then no macro
// plays and the state does not wait).
BtlChara* showSupportMacro(BtlState& state, const BtlSupportChara& member, int32_t macro);
