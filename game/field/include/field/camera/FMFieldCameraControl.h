// The controller's control flag as the field sets it (the conversation shot, the player's brain,
// the forced encounter's return): the camera data's steering. A controller without camera data is
// never given it, as the data steps must not run without data.
#pragma once

class CameraCFieldMap;

void setFieldCameraControl(CameraCFieldMap& controller, bool on);
