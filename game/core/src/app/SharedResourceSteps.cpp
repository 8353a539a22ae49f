// Loading and holding the shared resources of the application's loading sequence.
#include "core/app/SharedResourceSteps.h"

#include <iterator>

#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/TypedLoaders.h"
#include "core/app/AppSteps.h"

namespace {

using Loader = ambrix::AXResourceHandle* (*)(const char* path);

// A fixed list of resources loaded one after another and held as a set.
template <size_t Count>
struct HeldSet {
    // Each non-null handle is held until release(), which must be called explicitly because the
    // set has no destructor.
    ambrix::AXResourceHandle* handles[Count] = {};

    // A container (the motion set) holds its sections as children, not as its own resource.
    static bool loaded(const ambrix::AXResourceHandle* handle) {
        // Being settled is not enough: a handle with neither a resource nor a first child counts
        // as not loaded.
        return handle != nullptr && handle->isSettled() &&
               (handle->getResource() != nullptr || handle->getChildResource(0) != nullptr);
    }
    // Blocks the calling thread until each resource has settled before starting the next. Both
    // arrays are taken by reference with the same Count, so path and loader lists of different
    // lengths do not compile.
    bool load(const char* const (&paths)[Count], const Loader (&loaders)[Count]) {
        release();
        bool all = true;
        for (size_t index = 0; index < Count; ++index) {
            ambrix::AXResourceHandle* handle = loaders[index](paths[index]);
            if (handle != nullptr)
                handle->waitUntilSettled();
            // Stored even when the load failed, so that release() still lets go of it.
            handles[index] = handle;
            // A failure does not stop the rest: if one of four fails, the other three stay held,
            // the result is false and count() gives 3.
            all = all && loaded(handle);
        }
        return all;
    }
    void release() {
        for (ambrix::AXResourceHandle*& handle : handles) {
            if (handle == nullptr)
                continue;
            // A handle may still be loading, so it is cancelled or waited for before being let go.
            handle->cancelOrWaitUntilSettled();
            handle->release();
            // Clearing the slot makes a repeated release harmless, and also one for a set that was
            // never loaded.
            handle = nullptr;
        }
    }
    int32_t count() const {
        int32_t n = 0;
        for (const ambrix::AXResourceHandle* handle : handles)
            n += loaded(handle) ? 1 : 0;
        return n;
    }
};

ambrix::AXResourceHandle* texture(const char* path) { return ambrix::loadTexture(path, 0, 0); }
ambrix::AXResourceHandle* model(const char* path) { return ambrix::loadModel(path, 0, 0); }
ambrix::AXResourceHandle* motion(const char* path) { return ambrix::loadMotion(path, 0, 0); }

constexpr size_t kTextureCount = std::size(kSharedTexturePaths);
// The three models plus the motion set give four entries.
constexpr size_t kModelCount = std::size(kSharedModelPaths) + 1;
constexpr const char* kModelStepPaths[kModelCount] = {kSharedModelPaths[0], kSharedModelPaths[1],
                                                      kSharedModelPaths[2], kSharedMotionPath};
static_assert(std::size(kSharedModelPaths) == 3, "the model step's list names every shared model");

HeldSet<kTextureCount> g_textures;
HeldSet<kModelCount> g_models;

bool loadSharedTextures() {
    // Paired with the paths by index. A new texture path needs a loader here as well, since a
    // missing initialiser would be a null pointer that load() calls.
    static constexpr Loader kLoaders[kTextureCount] = {texture, texture, texture, texture, texture, texture};
    return g_textures.load(kSharedTexturePaths, kLoaders);
}

bool loadSharedModels() {
    // The motion loader must stay last, matching kSharedMotionPath in kModelStepPaths.
    static constexpr Loader kLoaders[kModelCount] = {model, model, model, motion};
    return g_models.load(kModelStepPaths, kLoaders);
}

} // namespace

void installSharedTextureStep() { setAppStep(APP_STEP_LOAD_SHARED_TEXTURES, &loadSharedTextures); }
void installSharedModelStep() { setAppStep(APP_STEP_LOAD_SHARED_MODELS, &loadSharedModels); }

// TernApp::finalize() calls both releases directly, not as application steps.
void releaseSharedTextures() { g_textures.release(); }
void releaseSharedModels() { g_models.release(); }

// Counted from the handles on each call, so it drops to 0 after the release.
int32_t getLoadedSharedTextureCount() { return g_textures.count(); }
int32_t getLoadedSharedModelCount() { return g_models.count(); }
