// Loading and holding the shared textures of the application's loading sequence.
#include "core/SharedTextureSteps.h"

#include <iterator>

#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/TypedLoaders.h"
#include "core/AppSteps.h"

namespace {

constexpr int32_t kSharedTextureCount = int32_t(std::size(kSharedTexturePaths));
ambrix::AXResourceHandle* g_textures[kSharedTextureCount] = {};

// Settling alone does not mean success: a handle can settle without a resource.
bool loaded(const ambrix::AXResourceHandle* handle) {
    return handle != nullptr && handle->isSettled() && handle->getResource() != nullptr;
}

// Lets go of any earlier set first, so running the step again does not lose the old handles when
// the slots are overwritten.
bool loadSharedTextures() {
    releaseSharedTextures();
    bool all = true;
    for (int32_t index = 0; index < kSharedTextureCount; ++index) {
        ambrix::AXResourceHandle* handle = ambrix::loadTexture(kSharedTexturePaths[index], 0, 0);
        // Blocks until this texture has settled, so the check below sees a final result.
        if (handle != nullptr)
            handle->waitUntilSettled();
        g_textures[index] = handle;
        // A failure makes the step report false but does not stop the loop; the remaining textures
        // are still loaded and held.
        all = all && loaded(handle);
    }
    return all;
}

} // namespace

void installSharedTextureStep() { setAppStep(APP_STEP_LOAD_SHARED_TEXTURES, &loadSharedTextures); }

void releaseSharedTextures() {
    for (ambrix::AXResourceHandle*& handle : g_textures) {
        if (handle == nullptr)
            continue;
        // The handle must be settled before it is released; nulling the slot makes a second call
        // harmless.
        handle->cancelOrWaitUntilSettled();
        handle->release();
        handle = nullptr;
    }
}

int32_t getLoadedSharedTextureCount() {
    int32_t count = 0;
    for (const ambrix::AXResourceHandle* handle : g_textures)
        count += loaded(handle) ? 1 : 0;
    return count;
}
