// The field camera controller's steering flag.
#include "field/camera/FMFieldCameraControl.h"

#include "camera/CameraCFieldMap.h"

void setFieldCameraControl(CameraCFieldMap& controller, bool on) {
    controller.setFollowEnabled(on && controller.getCameraData() != nullptr);
}
