// The framework characters' shared lock that AXCharacterBase.cpp keeps. Private to the framework:
// the characters' loads and updates take it, and the tests' reader (tests/support/framework) hands
// it to a test that holds it to show a character waiting.
#pragma once

#include "vxgl/system/SpinLock.h"

namespace ambrix::characterbaserecords {

extern SpinLock g_characterBaseLock;

} // namespace ambrix::characterbaserecords
