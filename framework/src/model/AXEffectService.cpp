// The effect service's process-wide state and operations.
#include "ambrix/model/AXEffectService.h"

#include "ambrix/camera/AXCamera.h"
#include "ambrix/core/Framework.h"
#include "ambrix/render/SharedRenderTargets.h"
#include "vxgl/graphics/PassContext.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/effect/EffectCollision.h"
#include "vxgl/effect/EffectCollisionSystem.h"

namespace ambrix {

const vxgl::EffectBlendTable kServiceEffectBlendTable = {
    {0x550400, 0x551100}, {0x110400, 0x111100}, {0x110100, 0x110100}, {0x110402, 0x110102},
    {0x110102, 0x110102}, {0x100, 0x100},       {0, 0},
};

namespace {

// The scene copy's sampling setting: one sample.
constexpr int32_t kSceneCopySampling = 0;
// How the effect shader decodes the shared depth target.
constexpr int32_t kSharedDepthKind = 3;
// The scene copy has the back buffer's format (code 1: four 8-bit channels).
constexpr int32_t kSceneCopyFormatCode = 1;

struct EffectServiceState {
    vxgl::CEffectSystem* system = nullptr;
    vxgl::CDX11EffectDisplayList* groups[kEffectGroupCount] = {};
    bool taken[kEffectGroupCount] = {};
    vxgl::CDX11Texture* sceneCopy = nullptr;
    vxgl::CDX11Texture* sharedDepth = nullptr;
    vxgl::CVXGLEffectShaderBase* shader = nullptr;
    vxgl::CDX11EffectDisplayList* pending = nullptr;
    int32_t frameMode = EFFECT_FRAME_ALWAYS_SLOW;
};

EffectServiceState& effectService() {
    static EffectServiceState state;
    return state;
}

vxgl::CDX11EffectDisplayList* effectServiceGroup(int32_t group) {
    return group >= 0 && group < kEffectGroupCount ? effectService().groups[group] : nullptr;
}

void writeEffectBlendTables(int32_t first, const vxgl::EffectBlendTable& table) {
    for (int32_t i = first; i < first + kEffectGroupCount; ++i) {
        vxgl::CDX11EffectDisplayList* group = effectServiceGroup(i);
        if (group == nullptr)
            continue;
        for (int kind = 0; kind < vxgl::kEffectBlendKinds; ++kind) {
            group->blendTable()[kind][0] = table[kind][0];
            group->blendTable()[kind][1] = table[kind][1];
        }
    }
}

} // namespace

bool startEffectService() {
    EffectServiceState& state = effectService();
    if (state.system != nullptr)
        return true;
    vxgl::S_EFFECT_SYSTEM_DESC desc;
    desc.workBytes = kEffectWorkBytes;
    desc.option = 1;
    state.system = vxgl::CEffectSystem::create(vxgl::getGraphicsDevice(), desc, nullptr);
    if (state.system == nullptr)
        return false;
    vxgl::CEffectCollisionSystem::initialize();
    vxgl::CEffectParticleManagerTable::setQuitCheck([] {
        const AXFramework* framework = AXFramework::getInstance();
        return framework != nullptr && framework->isQuitRequested();
    });
    state.sharedDepth = getSharedDepthTarget();
    for (int32_t i = 0; i < kEffectGroupCount; ++i)
        state.groups[i] = state.system->createGroup(4096, kEffectGroupCapacities[i], 0, 2, nullptr);
    applyEffectBlendTables(isEffectFrameSlow());
    setEffectFrameMode(EFFECT_FRAME_BY_TIME);
    for (bool& taken : state.taken)
        taken = false;
    return true;
}

void stopEffectService() {
    EffectServiceState& state = effectService();
    if (state.pending != nullptr) {
        state.pending->release();
        state.pending = nullptr;
    }
    for (vxgl::CDX11EffectDisplayList*& group : state.groups) {
        if (group == nullptr)
            continue;
        group->releaseEngineData();
        group->release();
        group = nullptr;
    }
    if (state.sceneCopy != nullptr) {
        state.sceneCopy->release();
        state.sceneCopy = nullptr;
    }
    if (state.system != nullptr) {
        state.system->destroy();
        state.system = nullptr;
    }
    state.shader = nullptr;
    state.frameMode = EFFECT_FRAME_ALWAYS_SLOW;
}

void setEffectCamera(const AXCamera* camera) {
    EffectServiceState& state = effectService();
    if (camera != nullptr && state.system != nullptr)
        state.system->camera() = camera->getCamera();
}

void updateEffectGroup(vxgl::CDX11PassContext& context, int32_t group, uint32_t value) {
    if (group < 0 || group >= kEffectGroupCount)
        return;
    EffectServiceState& state = effectService();
    context.setPixelTexture(0, state.sceneCopy);
    if (state.system != nullptr)
        state.system->updateGroup(state.groups[group], state.shader, value);
}

bool beginEffectGroupDraw(int32_t group, const AXCamera* camera, const void* firstRecord, const void* secondRecord) {
    EffectServiceState& state = effectService();
    vxgl::CDX11EffectDisplayList* target = effectServiceGroup(group);
    if (target == nullptr || state.system == nullptr || camera == nullptr)
        return false;
    if (!state.system->prepareGroup(target, camera->getCamera(), firstRecord, secondRecord))
        return false;
    // A group left pending by a draw that never ended is submitted now.
    endEffectGroupDraw();
    target->addRef();
    state.pending = target;
    return true;
}

void drawEngineEffect(vxgl::CEffectObject* effect) {
    EffectServiceState& state = effectService();
    if (effect != nullptr && state.pending != nullptr && state.system != nullptr)
        state.system->drawEffect(state.pending, effect);
}

void endEffectGroupDraw() {
    EffectServiceState& state = effectService();
    if (state.pending == nullptr)
        return;
    if (state.system != nullptr)
        state.system->submitGroup(state.pending);
    state.pending->release();
    state.pending = nullptr;
}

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
    shader->bindTexture(1, state.sceneCopy);
    shader->setDepthTexture(state.sharedDepth, kSharedDepthKind, nullptr, false, true);
    shader->markTexturesChanged();
}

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

void setEffectShaderColor(const EffectShaderColor& color) {
    EffectServiceState& state = effectService();
    if (state.shader == nullptr)
        return;
    if (color.r < 0.0f)
        state.shader->colorConstant().set(1.0f, 1.0f, 1.0f, 1.0f);
    else
        state.shader->colorConstant().set(color.r, color.g, color.b, 1.0f);
}

int32_t gatherEffectGroupData(void* a, void* b, void* c, const void* extra, int32_t start) {
    EffectServiceState& state = effectService();
    if (state.system == nullptr)
        return 0;
    int32_t total = 0;
    for (vxgl::CDX11EffectDisplayList* group : state.groups)
        total += state.system->writeGroupData(group, a, b, c, extra, start + total);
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
    writeEffectBlendTables(first, vxgl::CEffectSystem::defaultBlendTable());
}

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

bool isEffectFrameSlow() {
    const AXFramework* framework = AXFramework::getInstance();
    return isEffectFrameSlowAt(framework != nullptr ? framework->getRawFrameDelta() : 0.0f);
}

void setEffectFrameMode(int32_t mode) {
    applyEffectBlendTables(mode != EFFECT_FRAME_NEVER_SLOW);
    effectService().frameMode = mode;
}

int32_t getEffectFrameMode() {
    return effectService().frameMode;
}

vxgl::CEffectSystem* getEffectSystem() {
    return effectService().system;
}

vxgl::CDX11EffectDisplayList* getEffectGroup(int32_t group) {
    return effectServiceGroup(group);
}

bool* getEffectGroupTaken() {
    return effectService().taken;
}

vxgl::CDX11Texture* getEffectSceneCopy() {
    return effectService().sceneCopy;
}

} // namespace ambrix
