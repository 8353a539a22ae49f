// The motion controllers' reader that only tests call: whether layer 4 joins the pose.
#include "MotionRecords.h"

#include "ambrix/model/MotionController.h"

namespace ambrix {

bool MotionController::isLayer4Enabled() { return motionrecords::g_layer4Enabled.load(std::memory_order_relaxed); }

} // namespace ambrix
