// Loading the camera-shake pattern table during the application's resource loading and releasing
// it at shut-down.
#include "core/app/CameraAppSteps.h"

#include "camera/CameraQuakeData.h"
#include "core/app/AppSteps.h"

namespace {

bool releaseCameraQuake() {
    releaseCameraQuakeData();
    return true;
}

} // namespace

void installCameraAppSteps() {
    setAppStep(APP_STEP_LOAD_CAMERA_QUAKE, &loadCameraQuakeData);
    setAppStep(APP_STEP_RELEASE_CAMERA_QUAKE, &releaseCameraQuake);
}
