// The device the UI's scenes and texts draw with. This library sits below the frame loop, so the
// loop registers where a draw finds its frame's device; with nothing registered (this library's own
// tests, the tools) a draw takes the engine's one device.
#pragma once

namespace vxgl {
class CDX11GraphicsDevice;
}

using UIDrawDeviceSource = vxgl::CDX11GraphicsDevice* (*)();

// Null puts the engine's device back.
void setUIDrawDeviceSource(UIDrawDeviceSource source);
vxgl::CDX11GraphicsDevice* getUIDrawDevice();
