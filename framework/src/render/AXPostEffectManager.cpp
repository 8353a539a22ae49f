// The post-effect manager's lists and its passes over the shared render targets.
#include "ambrix/render/AXPostEffectManager.h"

#include "ambrix/render/SharedRenderTargets.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/posteffect/PostEffectSystem.h"

namespace ambrix {

// Keeps lists of post effects and runs them over the shared render targets. beginScene and
// beginPost push a set of targets and note in m_setOpen whether that worked, and the matching end
// calls pop only then. Those end calls leave m_source at target 2; renderList feeds it through a
// list's effects one after another, and present draws the last result with the base effect.
// initialize has to run before effects can be added, and the manager deletes the effects it holds.
AXPostEffectManager::~AXPostEffectManager() {
    finalize();
}

void AXPostEffectManager::initialize() {
    // Each part is made only when absent, so a repeated call keeps the lists and their effects.
    if (m_lists == nullptr)
        m_lists = new std::vector<AXPostEffectObject*>[kLists];
    if (m_baseEffect == nullptr) {
        m_baseEffect = new AXPostEffectObject(-1.0f, kBaseName);
        m_baseEffect->loadPackage(kBasePackage);
    }
}

void AXPostEffectManager::finalize() {
    // The lists hold raw pointers, so the effects must be deleted before the array goes. Nulling
    // both members lets the destructor run this again after an explicit call.
    clearAll();
    delete m_baseEffect;
    m_baseEffect = nullptr;
    delete[] m_lists;
    m_lists = nullptr;
}

// On true the manager owns the object and will delete it; on false it stays with the caller. An
// object must not be added twice, since each entry is deleted separately.
bool AXPostEffectManager::addEffect(AXPostEffectObject* object, int32_t list) {
    if (object == nullptr || m_lists == nullptr || list < 0 || list >= kLists)
        return false;
    object->start();
    m_lists[list].push_back(object);
    return true;
}

template <class Predicate>
void AXPostEffectManager::removeWhere(Predicate predicate) {
    if (m_lists == nullptr)
        return;
    for (int32_t i = 0; i < kLists; ++i) {
        std::vector<AXPostEffectObject*>& list = m_lists[i];
        // j moves on only past a kept effect, because erase shifts the next one into the same
        // slot.
        for (size_t j = 0; j < list.size();) {
            AXPostEffectObject* object = list[j];
            if (!predicate(*object)) {
                ++j;
                continue;
            }
            object->stop();
            delete object;
            list.erase(list.begin() + std::ptrdiff_t(j));
        }
    }
}

void AXPostEffectManager::removeFinished() {
    removeWhere([](const AXPostEffectObject& object) { return object.isFinished(); });
}

void AXPostEffectManager::removeUnlimited() {
    // A negative duration marks an effect without a time limit. The base effect has one too, but
    // it is in no list and so stays.
    removeWhere([](const AXPostEffectObject& object) { return object.getDuration() < 0.0f; });
}

void AXPostEffectManager::clearAll() {
    if (m_lists == nullptr)
        return;
    for (int32_t i = 0; i < kLists; ++i) {
        for (AXPostEffectObject* object : m_lists[i])
            delete object;
        m_lists[i].clear();
    }
}

bool AXPostEffectManager::isEmpty() const {
    if (m_lists == nullptr)
        return true;
    for (int32_t i = 0; i < kLists; ++i) {
        if (!m_lists[i].empty())
            return false;
    }
    return true;
}

// The vector is a copy, but its pointers still belong to the manager and dangle once an effect is
// removed.
std::vector<AXPostEffectObject*> AXPostEffectManager::getList(int32_t list) const {
    if (m_lists == nullptr || list < 0 || list >= kLists)
        return {};
    return m_lists[list];
}

void AXPostEffectManager::update(float dt) {
    if (!m_enabled)
        return;
    // Removal comes before animation, so an effect that finishes during this step stays in its
    // list until the next update.
    removeFinished();
    if (m_lists == nullptr)
        return;
    for (int32_t i = 0; i < kLists; ++i) {
        for (AXPostEffectObject* object : m_lists[i])
            object->animate(dt);
    }
}

namespace {

vxgl::CDX11Surface* postEffectSurface(vxgl::CDX11Texture* texture) {
    return texture != nullptr ? texture->getSurface(0) : nullptr;
}

} // namespace

// The result is 0 on every path, so it does not tell whether anything was drawn.
int32_t AXPostEffectManager::renderList(vxgl::CDX11SynergisticGraphicsContext& context, int32_t list) {
    if (!m_enabled || m_lists == nullptr || list < 0 || list >= kLists)
        return 0;
    // The list's draws under one event, so a capture (or the run's count of draws by event) tells
    // post effects apart from the scene.
    const bool named = !m_lists[list].empty();
    if (named)
        context.beginEventf("PostEffectList %d", int(list));
    for (AXPostEffectObject* object : m_lists[list]) {
        // Target 1 is looked up again for each effect because the swap below changes which texture
        // it is. With effects A and B, A writes target 1, the swap makes that target 2, and B
        // reads it while writing the new target 1.
        vxgl::CDX11Surface* target = postEffectSurface(getSharedRenderTarget(1));
        if (target != nullptr && context.pushColorTargets(&target, 1, true, vxgl::CLEAR_COLOR, 0)) {
            object->render(m_source);
            context.popRenderTargets(0);
        }
        // The target just written becomes target 2, the next effect's source.
        swapSceneTargets();
        m_source = getSceneRenderTarget(2);
    }
    if (named)
        context.endEvent();
    return 0;
}

bool AXPostEffectManager::beginScene(vxgl::CDX11SynergisticGraphicsContext& context, uint32_t clearColor) {
    if (!m_enabled)
        return false;
    vxgl::CDX11Surface* target = postEffectSurface(getSharedRenderTarget(0));
    m_setOpen = target != nullptr && context.pushRenderTargets(&target, postEffectSurface(getSharedDepthTarget()), 1,
                                                               true, vxgl::CLEAR_ALL, clearColor, 1.0f, 0);
    return m_setOpen;
}

bool AXPostEffectManager::beginPost(vxgl::CDX11SynergisticGraphicsContext& context, bool clearColor) {
    if (!m_enabled)
        return false;
    context.setDepthTestEnable(false);
    context.setDepthWriteEnable(false);
    vxgl::CDX11Surface* target = postEffectSurface(getSharedRenderTarget(2));
    // Without clearColor only depth and stencil are cleared, so the colour already in target 2
    // stays under what is drawn next. Depth comes from the context's frame depth, not from the
    // shared depth target as in beginScene.
    m_setOpen = target != nullptr &&
                context.pushRenderTargets(&target, context.getFrameDepth(), 1, true,
                                          clearColor ? vxgl::CLEAR_ALL : vxgl::CLEAR_DEPTH_STENCIL, 0, 1.0f, 0);
    return m_setOpen;
}

void AXPostEffectManager::endPost(vxgl::CDX11SynergisticGraphicsContext& context) {
    endPostCopying(context, true);
}

// True means the scene copy was skipped because the given list replaces the source itself; target
// 2 then does not receive the scene. When disabled, the answer is false and nothing is popped.
bool AXPostEffectManager::endPostBefore(vxgl::CDX11SynergisticGraphicsContext& context, int32_t list) {
    if (m_enabled && listReplacesSource(list)) {
        endPostCopying(context, false);
        return true;
    }
    endPost(context);
    return false;
}

void AXPostEffectManager::copySceneIntoSource(vxgl::CDX11SynergisticGraphicsContext& context) {
    if (!m_enabled)
        return;
    vxgl::CDX11Surface* scene = postEffectSurface(getSharedRenderTarget(0));
    vxgl::CDX11Surface* source = postEffectSurface(getSharedRenderTarget(2));
    // The clear flags are 0, so binding target 0 keeps the scene that is about to be copied.
    if (scene != nullptr && source != nullptr && context.pushColorTargets(&scene, 1, true, 0, 0)) {
        context.copyRenderTarget(0, nullptr, source, nullptr);
        context.popRenderTargets(0);
    }
    m_source = getSceneRenderTarget(2);
}

void AXPostEffectManager::endPostCopying(vxgl::CDX11SynergisticGraphicsContext& context, bool copyScene) {
    if (!m_enabled)
        return;
    // Popping after a failed push would take off a set that belongs to someone else.
    if (m_setOpen)
        context.popRenderTargets(kEndPostPopFlags);
    m_setOpen = false;
    // The scene drawn into target 0 is copied into target 2, the post effects' source.
    if (copyScene)
        copySceneIntoSource(context);
    // When copyScene is false this is the only place here that sets the source.
    m_source = getSceneRenderTarget(2);
}

// Closes the set and points the source at target 2 without copying the scene there;
// copySceneIntoSource does that.
void AXPostEffectManager::endScene(vxgl::CDX11SynergisticGraphicsContext& context) {
    if (!m_enabled)
        return;
    if (m_setOpen)
        context.popRenderTargets(0);
    m_setOpen = false;
    m_source = getSceneRenderTarget(2);
}

int32_t AXPostEffectManager::presentTechnique(const vxgl::CPostEffect* package, const vxgl::CDX11Texture* source,
                                              const vxgl::CDX11SynergisticGraphicsContext& context) {
    constexpr int32_t kFilteredCopy = 0, kTexelCopy = 1;
    const vxgl::CDX11Surface* target = context.getRenderTarget(0);
    // The texel copy has index 1, so a package with a single technique falls back to index 0.
    if (package == nullptr || package->getTechniqueCount() <= uint32_t(kTexelCopy) || source == nullptr ||
        target == nullptr)
        return kFilteredCopy;
    // Each pixel's place is then the middle of its own texel of the source, which the filtered
    // read gives as it is.
    const vxgl::S_VIEWPORT viewport = context.getViewport();
    const bool sameSize = int32_t(source->getWidth()) == target->getWidth() &&
                          int32_t(source->getHeight()) == target->getHeight();
    // A 1280x720 source and target with a full viewport at 0,0 choose the texel copy; moving the
    // viewport to x 160 shifts the pixels off their own texels and chooses the filtered one.
    const bool wholeTarget = viewport.x == 0 && viewport.y == 0 && viewport.width == target->getWidth() &&
                             viewport.height == target->getHeight();
    return sameSize && wholeTarget ? kTexelCopy : kFilteredCopy;
}

void AXPostEffectManager::present() {
    if (!m_enabled || m_baseEffect == nullptr)
        return;
    // The presentation under a scope of its own, as the device records it.
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    if (device != nullptr) {
        device->beginEventf("%s", kPresentEvent);
        // The technique is chosen anew at each present, since the source, the bound target and the
        // viewport can change between calls. Without a device the last chosen technique stays set.
        m_baseEffect->setTechnique(presentTechnique(m_baseEffect->getPackage(), m_source, *device));
    }
    m_baseEffect->render(m_source);
    if (device != nullptr)
        device->endEvent();
}

} // namespace ambrix
