// The still an effect works on: a render target of the screen size whose texture the effect binds
// as its input, registered with the application's screen-capture list so the next render step
// copies the finished frame into it once. Releasing unregisters the target while it still waits.
#pragma once

namespace vxgl {
class CDX11Texture;
}

class PostEffectCapture {
public:
    PostEffectCapture() = default;
    ~PostEffectCapture() { release(); }
    PostEffectCapture(const PostEffectCapture&) = delete;
    PostEffectCapture& operator=(const PostEffectCapture&) = delete;

    // Creates the target (nothing without a graphics device) and registers it.
    void create();
    void release();
    vxgl::CDX11Texture* getTarget() const { return m_target; }

private:
    vxgl::CDX11Texture* m_target = nullptr;
};
