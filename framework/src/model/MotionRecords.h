// The motion controllers' process-wide switch that MotionController.cpp keeps and tests read back:
// whether layer 4 joins the pose. Private to the framework: the event code writes it, pose
// evaluation reads it, and the tests' reader (tests/support/framework) looks at it.
#pragma once

#include <atomic>

namespace ambrix::motionrecords {

// Written by the game thread's event code, read by pose evaluation on any thread.
extern std::atomic<bool> g_layer4Enabled;

} // namespace ambrix::motionrecords
