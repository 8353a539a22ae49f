// The effect service's process-wide state and operations.
#include "ambrix/model/AXEffectService.h"

#include "EffectServiceRecords.h"

#include <cstdlib>
#include <cstring>

#include "ambrix/camera/AXCamera.h"
#include "ambrix/core/Framework.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/render/SharedRenderTargets.h"
#include "ambrix/shader/RenderResources.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/effect/EffectCollision.h"
#include "vxgl/effect/EffectRenderer.h"
#include "vxgl/effect/EffectSystem.h"

namespace ambrix {

// First words of the seven kinds, then their second words.
const vxgl::EffectBlendTable kServiceEffectBlendTable = {
    {0x550400, 0x110400, 0x110100, 0x110402, 0x110102, 0x100, 0},
    {0x551100, 0x111100, 0x110100, 0x110102, 0x110102, 0x100, 0},
};

namespace effectservicerecords {

// The state is a function-local static, built on the first call, and the language guarantees that
// concurrent first calls build it once. A reference comes back, so each operation below reads and
// writes the same object.
EffectServiceState& effectService() {
    static EffectServiceState state;
    return state;
}

// Answers null both for a number outside the range, such as -1 or kEffectGroupCount, and for a
// group whose list was not made. Callers therefore need just one null test before they use a
// group.
vxgl::CDX11EffectDisplayList* effectServiceGroup(int32_t group) {
    return group >= 0 && group < kEffectGroupCount ? effectService().groups[group] : nullptr;
}

} // namespace effectservicerecords

namespace {

using namespace effectservicerecords;

// The scene copy's sampling setting: one sample.
constexpr int32_t kSceneCopySampling = 0;
// How the effect shader decodes the shared depth target.
constexpr int32_t kSharedDepthKind = 3;
// The scene copy has the back buffer's format (code 1: four 8-bit channels).
constexpr int32_t kSceneCopyFormatCode = 1;


// Blocks of the C library's allocator, for a service started without the framework's heaps and
// without an engine system (the framework run on its own, as its tests do).
class LibraryHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        // A power of two shares no bit with the number below it: 32 & 31 is 0, while 24 & 23 is 16
        // and is refused. Zero passes this test and becomes 16 on the next line.
        if ((alignment & (alignment - 1)) != 0)
            return nullptr;
        alignment = alignment < 16 ? 16 : alignment;
        // The size is rounded up because aligned_alloc expects a multiple of the alignment. With
        // size 20 and alignment 16, (20 + 15) / 16 * 16 gives 32.
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
    bool isThreadSafe() override { return true; }
};

// The engine system's allocator for the effect system, its work pool and its lists.
vxgl::IMemoryAllocator* effectAllocator() {
    // Static, so the pointer handed out stays valid after the function returns; the service still
    // frees blocks when it stops.
    static LibraryHeap library;
    // The engine heap is looked up on each call and comes first; the library heap is the fallback
    // when that lookup gives null.
    if (vxgl::IMemoryAllocator* engine = getHeapByKind(HEAP_KIND_VXGL_GLOBAL))
        return engine;
    return &library;
}

// Covers kEffectGroupCount numbers from first on. With first 0 that is each group; with first 2,
// groups 0 and 1 keep their tables and the numbers past the end come back as null and are skipped.
void writeEffectBlendTables(int32_t first, const vxgl::EffectBlendTable& table) {
    for (int32_t i = first; i < first + kEffectGroupCount; ++i) {
        vxgl::CDX11EffectDisplayList* group = effectServiceGroup(i);
        if (group == nullptr)
            continue;
        for (int kind = 0; kind < vxgl::kEffectBlendKinds; ++kind) {
            group->blendTable()[0][kind] = table[0][kind];
            group->blendTable()[1][kind] = table[1][kind];
        }
    }
}

} // namespace

// A system that is already there means the service runs: the call answers true and leaves lists,
// statistics and frame mode alone. Otherwise the system comes first, because the lists are created
// through it.
bool startEffectService() {
    EffectServiceState& state = effectService();
    if (state.system != nullptr)
        return true;
    vxgl::S_EFFECT_SYSTEM_SETTINGS settings;
    settings.poolSize = kEffectWorkBytes;
    settings.gpuParticles = true;
    vxgl::IMemoryAllocator* allocator = effectAllocator();
    state.system = vxgl::CEffectSystem::CreateEffectSystem(vxgl::getGraphicsDevice(), &settings, allocator);
    // Nothing but the null system pointer has been written to the state at this point, so a later
    // call can try the start again.
    if (state.system == nullptr)
        return false;
    // Without a bounding-volume context effect particles pass through the scene.
    vxgl::CEffectSystem::initializeEffectCollision(nullptr);
    // The check looks the framework up each time it is asked and keeps no pointer, so it answers
    // false while there is no framework.
    vxgl::CEffectParticleManagerTable::setQuitCheck([] {
        const AXFramework* framework = AXFramework::getInstance();
        return framework != nullptr && framework->isQuitRequested();
    });
    // Kept in the state because setEffectCamera and setEffectShader both pass it on.
    state.sharedDepth = getSharedDepthTarget();
    // Counters are cleared here and not in stopEffectService, so the figures of a finished run can
    // be read until the next start.
    state.stats = {};
    if (const vxgl::S_EFFECT_BLOCK* pool = state.system->getEffectWorkPool())
        state.stats.poolBytes = pool->size;
    for (int32_t i = 0; i < kEffectGroupCount; ++i) {
        // A list that cannot be made leaves a null slot and does not fail the start. That group is
        // then skipped by the functions that go through effectServiceGroup, and listsMade ends
        // below kEffectGroupCount.
        state.groups[i] = state.system->createDisplayList(kEffectListBuckets, kEffectGroupCapacities[i],
                                                          kEffectListFrames, allocator, 0);
        state.stats.listsMade += state.groups[i] != nullptr ? 1 : 0;
    }
    applyEffectBlendTables(isEffectFrameSlow());
    // Has to follow the loop that makes the lists, since it writes into their blend tables. This
    // mode is not EFFECT_FRAME_NEVER_SLOW, so the groups hold the service's own set when the start
    // returns.
    setEffectFrameMode(EFFECT_FRAME_BY_TIME);
    // A stop leaves these marks as they are, so a new start clears those of the run before.
    for (bool& taken : state.taken)
        taken = false;
    // Each frame's light count takes the lights the groups' particles write after the listed ones.
    setEffectLightHandOver(gatherEffectGroupData);
    return true;
}

// Takes the service down in the reverse direction: the light hook, the open list, the groups, the
// scene copy, then the system that made the lists. Each step tests its pointer, so a stop without
// a start, or a second stop, does no harm to the state.
void stopEffectService() {
    EffectServiceState& state = effectService();
    // Unhooked first, so that no light count calls gatherEffectGroupData while the groups are
    // being released.
    setEffectLightHandOver(nullptr);
    if (state.system != nullptr)
        state.system->endDisplayList();
    for (vxgl::CDX11EffectDisplayList*& group : state.groups) {
        if (group == nullptr)
            continue;
        // The wait comes before the release, and the slot is cleared afterwards through the
        // reference, so the group reads as missing from then on.
        group->waitFrame();
        group->release();
        group = nullptr;
    }
    // This pointer is borrowed from whoever set it and is merely dropped, whereas the scene copy
    // was created here and has to be released.
    state.sceneTexture = nullptr;
    if (state.sceneCopy != nullptr) {
        state.sceneCopy->release();
        state.sceneCopy = nullptr;
    }
    if (state.system != nullptr) {
        state.system->release();
        state.system = nullptr;
    }
    state.shader = nullptr;
    // The shared depth target is the render targets' to release; a shader handed over after the
    // stop must not be given the one this start saw.
    state.sharedDepth = nullptr;
    // Until the next start, isEffectFrameSlow answers true whatever the frame time.
    state.frameMode = EFFECT_FRAME_ALWAYS_SLOW;
}

void setEffectCamera(const AXCamera* camera) {
    EffectServiceState& state = effectService();
    if (camera == nullptr || state.system == nullptr)
        return;
    // Has to come before the dispatch, which reads the camera block back from the system's copy.
    state.system->setCamera(camera->getCamera());
    // The graphics-processor particles collide with the shared depth target seen from this
    // camera, decoded as the effect shader decodes it (with the viewport's depth range); the
    // system's own copy of the camera outlives the frame's.
    state.system->dispatchGpuParticles(state.sharedDepth, nullptr, &state.system->camera().getBlock(),
                                       kSharedDepthKind, nullptr, nullptr, false, true);
}

// Draws a list that beginEffectGroupDraw and endEffectGroupDraw have filled. A group without a
// list draws nothing and leaves the context untouched.
void updateEffectGroup(vxgl::CDX11SynergisticGraphicsContext& context, int32_t group, uint32_t) {
    vxgl::CDX11EffectDisplayList* list = effectServiceGroup(group);
    if (list == nullptr)
        return;
    EffectServiceState& state = effectService();
    // The scene is a replacement texture if one is set, else the service's own copy, else null.
    const vxgl::CDX11Texture* scene = getEffectSceneTexture();
    context.setPixelTexture(0, scene != nullptr ? &scene->getData() : nullptr);
    if (state.system == nullptr)
        return;
    state.system->drawDisplayList(list, state.shader, nullptr, nullptr, nullptr);
    ++state.stats.listsDrawn;
    // Assigned and not added, unlike listsDrawn: the figure mirrors the renderer's own count as it
    // stands after this draw.
    state.stats.gpuElementDraws = state.system->renderer().getGpuElementDraws();
}

// Opens a group's list; drawEngineEffect then fills it and endEffectGroupDraw closes it. The two
// untyped pointers are cast without a check, so parameters must point to an S_FOG_RECORD and
// lightSet to an S_EFFECT_LIGHT_SET, or be null. On false no list was counted as begun.
bool beginEffectGroupDraw(int32_t group, const AXCamera* camera, const void* parameters, const void* lightSet) {
    EffectServiceState& state = effectService();
    vxgl::CDX11EffectDisplayList* target = effectServiceGroup(group);
    if (target == nullptr || state.system == nullptr || camera == nullptr)
        return false;
    if (!state.system->beginDisplayList(target, &camera->getCamera().getBlock(),
                                        static_cast<const vxgl::S_FOG_RECORD*>(parameters),
                                        static_cast<const vxgl::S_EFFECT_LIGHT_SET*>(lightSet)))
        return false;
    ++state.stats.listsBegun;
    return true;
}

// Works on whichever list is open in the system, so it takes no group number. Outside a begin and
// end pair the effect is dropped without a report.
void drawEngineEffect(vxgl::CEffectObject* effect) {
    EffectServiceState& state = effectService();
    if (effect == nullptr || state.system == nullptr || state.system->getCurrentDisplayList() == nullptr)
        return;
    state.system->registerEffectObject(effect);
    ++state.stats.objectsRegistered;
}

void endEffectGroupDraw() {
    EffectServiceState& state = effectService();
    if (state.system == nullptr)
        return;
    // Fetched before the list is closed, because the counts below are read from it afterwards.
    vxgl::CDX11EffectDisplayList* list = state.system->getCurrentDisplayList();
    if (list == nullptr)
        return;
    state.system->endDisplayList();
    ++state.stats.listsEnded;
    const uint32_t held = list->getItemsUsed();
    // Adds up over all closed lists while the peak keeps the largest single one: lists closing
    // with 5, 9 and 4 items give 18 held and a peak of 9.
    state.stats.drawablesHeld += held;
    if (held > state.stats.peakDrawables)
        state.stats.peakDrawables = held;
    state.stats.drawablesRefused += list->getRefusals();
}

// Null does not clear the shader; forgetEffectShader does that. Handing over the current shader
// again changes nothing, so the scene copy is made once per change of shader, at the back buffer's
// size at that moment.
void setEffectShader(vxgl::CVXGLEffectShaderBase* shader) {
    EffectServiceState& state = effectService();
    if (shader == nullptr || shader == state.shader)
        return;
    state.shader = shader;
    if (state.sceneCopy != nullptr) {
        state.sceneCopy->release();
        state.sceneCopy = nullptr;
    }
    if (vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice()) {
        state.sceneCopy =
            device->createRenderTarget(device->getBackBufferWidth(), device->getBackBufferHeight(), 1,
                                       kSceneCopyFormatCode, kSceneCopySampling, 0);
    }
    // Slot 1 is the scene's and slot 0 the effect's own texture, see bindEffectTexture. Without a
    // device the copy is null here.
    shader->bindTexture(1, state.sceneCopy);
    shader->setDepthTexture(state.sharedDepth, kSharedDepthKind, nullptr, false, true);
    // The resource slot layout follows the shader's passes from now on.
    shader->setSlotLayoutEnabled(true);
    // Comes after the bindings it reports; the other functions here that rebind a texture finish
    // the same way.
    shader->markTexturesChanged();
}

// Acts only when the given shader is the current one. If shader B has replaced A, a late call for
// A leaves B and its scene copy in place. The argument is compared and never dereferenced.
void forgetEffectShader(const vxgl::CVXGLEffectShaderBase* shader) {
    EffectServiceState& state = effectService();
    if (shader == nullptr || shader != state.shader)
        return;
    state.shader = nullptr;
    if (state.sceneCopy != nullptr) {
        state.sceneCopy->release();
        state.sceneCopy = nullptr;
    }
}

// The texture is not remembered in the state: without a shader the call has no effect, and a
// shader set later needs a new call.
void bindEffectTexture(const vxgl::CDX11Texture* texture) {
    EffectServiceState& state = effectService();
    if (state.shader == nullptr)
        return;
    state.shader->bindTexture(0, texture);
    state.shader->markTexturesChanged();
}

void bindEffectSceneCopy() {
    EffectServiceState& state = effectService();
    if (state.shader == nullptr)
        return;
    state.shader->bindTexture(1, state.sceneCopy);
    state.shader->markTexturesChanged();
}

void setEffectSceneTexture(const vxgl::CDX11Texture* texture) {
    EffectServiceState& state = effectService();
    if (texture == nullptr) {
        restoreEffectSceneTexture();
        return;
    }
    // Stored even when there is no shader, since updateEffectGroup reads it through
    // getEffectSceneTexture. The service takes no ownership, so the texture has to live until it
    // is replaced, restored or the service stops.
    state.sceneTexture = texture;
    if (state.shader == nullptr)
        return;
    state.shader->bindTexture(1, texture);
    state.shader->markTexturesChanged();
}

void restoreEffectSceneTexture() {
    effectService().sceneTexture = nullptr;
    bindEffectSceneCopy();
}

const vxgl::CDX11Texture* getEffectSceneTexture() {
    const EffectServiceState& state = effectService();
    return state.sceneTexture != nullptr ? state.sceneTexture : state.sceneCopy;
}

void setEffectShaderColor(const EffectShaderColor& color) {
    EffectServiceState& state = effectService();
    if (state.shader == nullptr)
        return;
    // A negative red is the mark for plain white, whatever green and blue hold: (-1, 0.2, 0.3)
    // gives (1, 1, 1, 1), while (0, 0.2, 0.3) is taken as it is. Alpha is 1 in both cases.
    if (color.r < 0.0f)
        state.shader->colorConstant().set(1.0f, 1.0f, 1.0f, 1.0f);
    else
        state.shader->colorConstant().set(color.r, color.g, color.b, 1.0f);
}

// Hooked up by startEffectService as the light hand-over. It returns how many entries the groups
// added, not the end position.
int32_t gatherEffectGroupData(void* a, void* b, void* c, const void* extra, int32_t start) {
    EffectServiceState& state = effectService();
    if (state.system == nullptr)
        return 0;
    // The extra record is the pass's output record, not a fourth buffer: the fourth compute output
    // stays unbound.
    vxgl::S_EFFECT_OUTPUT_PASS pass = vxgl::effectOutputPass(0, 0, false);
    // The record is copied over the default pass, so extra must have at least sizeof(pass)
    // readable bytes.
    if (extra != nullptr)
        std::memcpy(&pass, extra, sizeof(pass));
    int32_t total = 0;
    // Each group writes behind the one before it. With start 10 and groups that write 3, 0 and 2
    // entries, they begin at 10, 13 and 13, and the result is 5.
    for (vxgl::CDX11EffectDisplayList* group : state.groups)
        total += int32_t(vxgl::CEffectSystem::drawGpuParticles(group, a, b, c, nullptr, pass, start + total));
    return total;
}

void applyEffectBlendTables(bool useServiceSet) {
    if (useServiceSet)
        applyServiceEffectBlendTables(0);
    else
        applyDefaultEffectBlendTables(0);
}

void applyServiceEffectBlendTables(int32_t first) {
    writeEffectBlendTables(first, kServiceEffectBlendTable);
}

void applyDefaultEffectBlendTables(int32_t first) {
    writeEffectBlendTables(first, vxgl::effectDefaultBlendTable());
}

// The time counts in one mode only, and a frame of exactly kSlowEffectFrameSeconds is not yet
// slow. A mode without a case here counts as not slow.
bool isEffectFrameSlowAt(float lastFrameSeconds) {
    switch (effectService().frameMode) {
    case EFFECT_FRAME_BY_TIME:
        return lastFrameSeconds > kSlowEffectFrameSeconds;
    case EFFECT_FRAME_ALWAYS_SLOW:
        return true;
    default:
        return false;
    }
}

// Without a framework the last frame counts as having taken 0 seconds.
bool isEffectFrameSlow() {
    const AXFramework* framework = AXFramework::getInstance();
    return isEffectFrameSlowAt(framework != nullptr ? framework->getRawFrameDelta() : 0.0f);
}

// Both other modes select the service's set at once; the frame time is not consulted for it.
void setEffectFrameMode(int32_t mode) {
    applyEffectBlendTables(mode != EFFECT_FRAME_NEVER_SLOW);
    effectService().frameMode = mode;
}

int32_t getEffectFrameMode() {
    return effectService().frameMode;
}

// Null before a start and after a stop, so callers have to test it.
vxgl::CEffectSystem* getEffectSystem() {
    return effectService().system;
}

bool* getEffectGroupTaken() {
    return effectService().taken;
}

// Refers to the live counters, which go on changing under the caller; copy them to compare two
// moments.
const EffectServiceStats& getEffectServiceStats() {
    return effectService().stats;
}

} // namespace ambrix
