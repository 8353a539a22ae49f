// What the post effects ask of the running game, which sits above this library: the event camera
// (query 0x76000003), the translation of a target id (query 0x76000007), the field camera, the
// quit flag and the application's screen-capture list. The game installs the answers; until then
// the cameras are missing, no id is translated (-1), the quit flag is the framework's and capture
// targets are not registered (they keep whatever they hold).
#pragma once

#include <cstdint>

namespace ambrix {
class AXCamera;
}
namespace vxgl {
class CDX11Texture;
}
class Camera;

struct PostEffectServices {
    Camera* (*eventCamera)() = nullptr;
    // True with the answer when a receiver translated the id.
    bool (*translateTargetId)(int32_t id, int32_t* answer) = nullptr;
    ambrix::AXCamera* (*fieldCamera)() = nullptr;
    bool (*quitRequested)() = nullptr;
    // The next render step copies the finished frame into a registered target once.
    void (*addCaptureTarget)(vxgl::CDX11Texture* target) = nullptr;
    // Nothing when the target is no longer registered.
    void (*removeCaptureTarget)(vxgl::CDX11Texture* target) = nullptr;
};

// Replaces the installed services; a null entry falls back to the default above.
void setPostEffectServices(const PostEffectServices& services);
const PostEffectServices& getPostEffectServices();

Camera* queryPostEffectEventCamera();
// -1 when no receiver answers.
int32_t queryPostEffectTargetId(int32_t id);
ambrix::AXCamera* getPostEffectFieldCamera();
bool isPostEffectQuitRequested();
void addPostEffectCaptureTarget(vxgl::CDX11Texture* target);
void removePostEffectCaptureTarget(vxgl::CDX11Texture* target);
