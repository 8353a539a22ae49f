// The framework object's root layer.
#include "ambrix/core/FrameworkBase.h"

namespace ambrix {

AXFrameworkBase::AXFrameworkBase() : m_deviceParams(&getDeviceParams()) {}

AXFrameworkBase::~AXFrameworkBase() = default;

} // namespace ambrix
