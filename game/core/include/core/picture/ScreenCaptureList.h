// Surfaces that want a copy of the finished screen: the picture display and the post-effect layer
// register texture surfaces here, and the application copies the screen into each of them at the
// start of its next render (the loading screen does the same between its frames), then forgets
// them. The drawing itself is the graphics layer's: it installs a blitter; without one the render
// target cannot be pushed and the entries wait.
#pragma once

#include <cstddef>

// The graphics layer's part of a capture.
class IScreenCaptureBlitter {
public:
    virtual ~IScreenCaptureBlitter() = default;
    // Pushes the framework's shared render target 2 as the only colour target; false when it
    // cannot be pushed.
    virtual bool pushTarget() = 0;
    // Records a copy of the whole surface into the pushed target.
    virtual void blit(void* surface) = 0;
    virtual void popTarget() = 0;
};

// The blitter on the graphics device: the listed surfaces are textures (vxgl::CDX11Texture), and
// each gets a copy of the framework's shared render target 2, which holds the last frame's screen
// until the next frame draws into it. Without a device or that target nothing can be pushed.
class DeviceScreenCaptureBlitter final : public IScreenCaptureBlitter {
public:
    bool pushTarget() override;
    void blit(void* surface) override;
    void popTarget() override;

private:
    bool m_pushed = false;
};

class ScreenCaptureList {
public:
    // The list exists between create and release (the application's initialise and finalise).
    static void create();
    static void release();
    static bool exists();
    // Both do nothing while the list does not exist. remove erases the first equal entry.
    static void add(void* surface);
    static void remove(void* surface);
    static std::size_t size();
    // Copies the screen into every listed non-null surface in list order and clears the list. An
    // empty or missing list does nothing; a target that cannot be pushed leaves the entries.
    static void blitAll();
    // The blitter in use (not owned; null: none).
    static void setBlitter(IScreenCaptureBlitter* blitter);
};
