// The engine device of the frame being drawn. The application's frame sets it for the length of
// its render; the game-mode manager's pass draws with it, and takes the engine's one device only
// when no frame is running on this thread (a pass run outside the frame loop).
#pragma once

namespace vxgl {
class CDX11GraphicsDevice;
}

// The frame's device on this thread, or null outside a frame.
vxgl::CDX11GraphicsDevice* getFrameDevice();
// What a draw made on this thread draws with: the frame's device, or the engine's one device when
// no frame runs here (the loading thread, a pass outside the frame loop).
vxgl::CDX11GraphicsDevice* getDrawingDevice();

// Holds a frame's device while it lives; puts the outer one back when it ends.
class FrameDeviceScope {
public:
    explicit FrameDeviceScope(vxgl::CDX11GraphicsDevice* device);
    ~FrameDeviceScope();
    FrameDeviceScope(const FrameDeviceScope&) = delete;
    FrameDeviceScope& operator=(const FrameDeviceScope&) = delete;

private:
    vxgl::CDX11GraphicsDevice* m_outer;
};
