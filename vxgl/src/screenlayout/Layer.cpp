// Layers: the back-buffer-sized colour layer and the compositing layer with its view objects,
// view masks and saved render states.
#include "screenlayout/Layer.h"

#include <new>

#include "screenlayout/LayoutDisplayList.h"
#include "screenlayout/LayoutRenderUtil.h"
#include "screenlayout/LayoutRenderer.h"
#include "screenlayout/LayoutSystem.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "screenlayout/ViewMask.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"

namespace vxgl::scl {

namespace {

// 2D program kinds of the recording context: the plain colour program and the textured quad.
constexpr uint32_t kLayerDefaultProgram = 0;
constexpr uint32_t kLayerTexturedProgram = 3;
constexpr int kLayerPixelStage = 4;
// Used by beginDraw, so the stencil the view masks are written into starts cleared along with the
// colour and depth.
constexpr uint32_t kLayerClearAll = CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL;
constexpr float kLayerUnitSource[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// Hands out zeroed, 16-byte aligned memory for the placement new in the create methods. A null
// allocator yields null here, which makes create return null as well.
void* allocateLayer(IMemoryAllocator* allocator, uint64_t size) {
    return allocator != nullptr ? allocator->allocateAlignedZero(size, 16, prvt::layoutAllocTag()) : nullptr;
}

CDX11Surface* colorSurfaceOf(CDX11Texture* texture) { return texture != nullptr ? texture->getSurface(0) : nullptr; }

// Draws the whole texture at its own pixel size with its top left corner at x, y. A 256 by 128
// texture at (10, 20) fills the rectangle 10, 20, 266, 148. The program and the texture slot are
// set and not put back, so callers run this inside a pushed render state.
void fillTextured(CDX11GraphicsDevice* device, CDX11Texture* texture, int32_t x, int32_t y) {
    device->setShaderProgram(kLayerTexturedProgram, nullptr);
    device->setTexture(kLayerPixelStage, 0, &texture->getData());
    const float destination[4] = {float(x), float(y), float(x + int32_t(texture->getWidth())),
                                  float(y + int32_t(texture->getHeight()))};
    device->fillRect(destination, kLayerUnitSource, 0xFFFFFFFFu, 0.0f);
}

} // namespace

// ---- CLayer ----

CLayer* CLayer::create(IMemoryAllocator* allocator) {
    void* memory = allocateLayer(allocator, sizeof(CLayer));
    return memory != nullptr ? new (memory) CLayer(allocator) : nullptr;
}

// The allocator is read into a local first, because members must not be touched once the
// destructor has run. The layer is unusable after this call.
void CLayer::destroySelf() {
    IMemoryAllocator* owner = m_owner;
    this->~CLayer();
    if (owner != nullptr)
        owner->free(this);
}

// Starts with terminate, so a second call replaces the earlier target instead of adding to it. The
// members are set last: after a failure the layer holds neither a device nor a target, and begin
// returns false.
bool CLayer::initialize(CDX11GraphicsDevice* device, uint32_t shaderView, int32_t targetOption) {
    terminate();
    if (device == nullptr)
        return false;
    CDX11Texture* target = device->createRenderTarget(device->getBackBufferWidth(), device->getBackBufferHeight(), 1,
                                                      kLayerColorFormat, 0, targetOption);
    if (target == nullptr)
        return false;
    target->switchShaderView(shaderView);
    m_colorTarget = target;
    m_device = device;
    return true;
}

// True means the colour target was pushed, and end must then be called once to pop it. On false
// end must not be called, since it pops whatever target is on top.
bool CLayer::begin() {
    CDX11Surface* colors[1] = {colorSurfaceOf(m_colorTarget)};
    return m_device != nullptr && colors[0] != nullptr && m_device->pushColorTargets(colors, 1, true, 0, 0);
}

// The copy has to finish before begin, as it pushes and pops the same surface itself. When the
// copy fails nothing stays pushed, so the pairing with end is the same as for begin.
bool CLayer::beginWithCopy(CDX11Texture* texture, CLayoutRenderUtil* renderUtil) {
    if (m_device == nullptr || renderUtil == nullptr || texture == nullptr)
        return false;
    // The utility pushes the target cleared, fills it with the texture and pops it again.
    if (!renderUtil->copyTextureToTarget(colorSurfaceOf(m_colorTarget), &texture->getData()))
        return false;
    return begin();
}

void CLayer::end() {
    if (m_device != nullptr)
        m_device->popRenderTargets();
}

// Both pointers are cleared afterwards, so calling this again releases nothing twice. It leaves
// m_owner alone, which destroySelf still needs and which lets the layer be initialized again.
void CLayer::terminate() {
    if (m_owner != nullptr && m_colorTarget != nullptr)
        m_colorTarget->release();
    m_colorTarget = nullptr;
    m_device = nullptr;
}

// ---- CLayer2 ----

CLayer2* CLayer2::create(IMemoryAllocator* allocator) {
    void* memory = allocateLayer(allocator, sizeof(CLayer2));
    return memory != nullptr ? new (memory) CLayer2(allocator) : nullptr;
}

CLayer2::CLayer2(IMemoryAllocator* owner) {
    terminate();
    m_owner = owner;
}

CLayer2::~CLayer2() { terminate(); }

void CLayer2::destroySelf() {
    IMemoryAllocator* owner = m_owner;
    this->~CLayer2();
    if (owner != nullptr)
        owner->free(this);
}

// Shares targets that belong to the caller: one reference is added to each here and given back by
// terminate. The arguments are checked before the references are taken, so a rejected call leaves
// the counts as they were.
bool CLayer2::initialize(CLayoutSystem* system, CDX11GraphicsDevice* device, CDX11Texture* colorTarget,
                         CDX11Texture* depthTarget) {
    terminate();
    if (device == nullptr || colorTarget == nullptr || depthTarget == nullptr)
        return false;
    m_system = system;
    m_device = device;
    colorTarget->addRef();
    depthTarget->addRef();
    m_colorTarget = colorTarget;
    m_depthTarget = depthTarget;
    return prepareArrays();
}

// Makes the layer's own targets and keeps their creation references, so terminate can release them
// just as it does shared ones. If the depth target or the arrays fail, what was made so far stays
// in the members until the next terminate.
bool CLayer2::initializeWithSize(CLayoutSystem* system, CDX11GraphicsDevice* device, int32_t width, int32_t height,
                                 uint32_t shaderView, int32_t targetOption) {
    terminate();
    if (device == nullptr || width <= 0 || height <= 0)
        return false;
    m_system = system;
    m_device = device;
    m_colorTarget = device->createRenderTarget(uint32_t(width), uint32_t(height), 1, kLayerColorFormat, 0, targetOption);
    if (m_colorTarget == nullptr)
        return false;
    m_colorTarget->switchShaderView(shaderView);
    m_depthTarget = device->createRenderTarget(uint32_t(width), uint32_t(height), 1, kLayerDepthFormat, 0, 0);
    return m_depthTarget != nullptr && prepareArrays();
}

// Reserves the full limits up front, so that adding objects or masks later does not have to
// allocate. The add methods check the capacity again and refuse when this step did not succeed.
bool CLayer2::prepareArrays() {
    prvt::CMemoryAllocatorRes* resource = prvt::sclCreateAllocatorRes(m_owner, m_owner);
    if (resource == nullptr)
        return false;
    m_contexts.setAllocator(resource);
    m_activeContexts.setAllocator(resource);
    m_viewMasks.setAllocator(resource);
    m_maskRects.setAllocator(resource);
    // Gives up the creation reference while the arrays still have to allocate, so this relies on
    // setAllocator having kept the resource.
    prvt::sclReleaseRes(resource);
    if (!m_contexts.reserve(kMaxViewObjects) || !m_activeContexts.reserve(kMaxViewObjects) ||
        !m_viewMasks.reserve(kMaxViewMasks) || !m_maskRects.reserve(kMaxViewMasks))
        return false;
    // The context array is filled to its limit with empty entries. addContext then writes into
    // existing slots, and the pointers it stores stay valid because the array is not resized while
    // objects are held.
    m_contexts.setCount(kMaxViewObjects);
    for (uint32_t i = 0; i < kMaxViewObjects; ++i)
        m_contexts[i] = S_VIEW_OBJECT_CONTEXT{};
    return true;
}

// Returns the index of the new mask, or -1 when the system is missing, the limit is reached or no
// mask could be made. Masks and rectangles are added in pairs, so one index serves both arrays;
// beginDraw depends on that.
int32_t CLayer2::addViewMask(const S_INT_RECT& rect, int32_t maskParameter) {
    if (m_system == nullptr || m_viewMasks.getCount() >= kMaxViewMasks || m_viewMasks.getCapacity() < kMaxViewMasks)
        return -1;
    CViewMask* mask = m_system->createViewMask();
    if (mask == nullptr)
        return -1;
    mask->addRef();
    mask->setInverted(maskParameter != 0);
    m_viewMasks.add(mask);
    m_maskRects.add(rect);
    return int32_t(m_viewMasks.getCount()) - 1;
}

// Copies the context into the slot matching the number of active objects and lists its address.
// Objects are drawn in this order, so later ones land on top. References are left to the callers,
// which take them only when the index is not negative.
int32_t CLayer2::addContext(const S_VIEW_OBJECT_CONTEXT& context) {
    const uint32_t index = m_activeContexts.getCount();
    if (index >= kMaxViewObjects || m_contexts.getCount() < kMaxViewObjects ||
        m_activeContexts.getCapacity() < kMaxViewObjects)
        return -1;
    m_contexts[index] = context;
    m_activeContexts.add(&m_contexts[index]);
    return int32_t(index);
}

// The mask index travels as 32 unsigned bits: -1 is stored as 4294967295 and drawTextureObject
// turns it back into -1, meaning unmasked. The index is not checked here, so a mask may be added
// after the texture that uses it.
int32_t CLayer2::addTexture(CDX11Texture* texture, int32_t x, int32_t y, int32_t maskIndex) {
    if (texture == nullptr || m_activeContexts.getCount() >= kMaxViewObjects)
        return -1;
    const int32_t index = addContext(S_VIEW_OBJECT_CONTEXT{x, y, uint64_t(uint32_t(maskIndex)), VIEW_TEXTURE, texture});
    if (index >= 0)
        texture->addRef();
    return index;
}

// Reuses the context fields: first holds the projection mode and value the renderer's address. A
// reference is taken on the list but not on the renderer, so the renderer must stay alive until
// the view objects are released.
int32_t CLayer2::addDisplayList(CLayoutDisplayList* list, CLayoutRenderer* renderer, int32_t projectionMode) {
    if (list == nullptr || renderer == nullptr || m_activeContexts.getCount() >= kMaxViewObjects)
        return -1;
    const int32_t index = addContext(S_VIEW_OBJECT_CONTEXT{projectionMode, 0, reinterpret_cast<uintptr_t>(renderer),
                                                           VIEW_DISPLAY_LIST, list});
    // Display lists are shared with the render side: their count is a locked one.
    if (index >= 0)
        list->addRef();
    return index;
}

CViewMask* CLayer2::getViewMask(uint32_t index) const {
    return index < m_viewMasks.getCount() ? m_viewMasks[index] : nullptr;
}

// Gives back the reference each object took when it was added, choosing the type by kind, then
// empties the slot so that no stale pointer remains for the next round of adds.
void CLayer2::releaseViewObjects() {
    for (uint32_t i = 0; i < m_activeContexts.getCount(); ++i) {
        S_VIEW_OBJECT_CONTEXT* context = m_activeContexts[i];
        if (context->kind == VIEW_TEXTURE)
            static_cast<CDX11Texture*>(context->object)->release();
        else if (context->kind == VIEW_DISPLAY_LIST)
            static_cast<CLayoutDisplayList*>(context->object)->release();
        *context = S_VIEW_OBJECT_CONTEXT{};
    }
    m_activeContexts.clear();
}

void CLayer2::releaseViewMasks() {
    for (uint32_t i = 0; i < m_viewMasks.getCount(); ++i)
        m_viewMasks[i]->release();
    m_viewMasks.clear();
    m_maskRects.clear();
}

// True tells the caller that this call saved the state, and only then may it call popRenderState.
// The device must not be null; draw and drawAt check that before coming here.
bool CLayer2::pushRenderState() {
    // The context saves one render state at a time; a push while one is saved does nothing.
    if (m_device->isRenderState2D())
        return false;
    m_device->pushRenderState();
    return m_device->isRenderState2D();
}

// Pushes and clears both targets, then writes the masks into the stencil. True leaves the targets
// pushed for draw to pop; false means nothing is left pushed.
bool CLayer2::beginDraw() {
    CDX11Surface* colors[1] = {colorSurfaceOf(m_colorTarget)};
    CDX11Surface* depth = colorSurfaceOf(m_depthTarget);
    if (colors[0] == nullptr || depth == nullptr ||
        !m_device->pushRenderTargets(colors, depth, 1, true, kLayerClearAll, 0, 1.0f, 0))
        return false;
    if (!m_maskingEnabled || m_viewMasks.getCount() == 0)
        return true;
    if (!pushRenderState()) {
        // Nothing is drawn into targets whose masks could not be written: give them back.
        m_device->popRenderTargets();
        return false;
    }
    // Each mask's position in the array is also the number handed to the stencil set-up.
    // drawTextureObject tests with that same number, so the order of the masks must not change
    // between the two.
    for (uint32_t i = 0; i < m_viewMasks.getCount(); ++i) {
        setupViewMaskStencilWrite(m_device, int32_t(i));
        m_device->setShaderProgram(kLayerDefaultProgram, nullptr);
        const S_INT_RECT& rect = m_maskRects[i];
        const float destination[4] = {float(rect.left), float(rect.top), float(rect.right), float(rect.bottom)};
        m_device->fillRect(destination, kLayerUnitSource, 0u, 0.0f);
    }
    m_device->popRenderState();
    return true;
}

// Runs inside its own saved state, so the stencil, blend and alpha test settings made here do not
// reach the next object. The texture is skipped when a state is already saved.
void CLayer2::drawTextureObject(const S_VIEW_OBJECT_CONTEXT& context) {
    if (!pushRenderState())
        return;
    const int32_t mask = int32_t(uint32_t(context.value));
    if (mask >= 0 && uint32_t(mask) < m_viewMasks.getCount()) {
        setupViewMaskStencilTest(m_device, mask, m_viewMasks[uint32_t(mask)]->isInverted());
    } else if (m_device->getRecordCache().stencil) {
        // No mask, or one that does not exist: the texture is drawn unmasked.
        m_device->setRenderState25(false);
    }
    m_device->setBlendEnable(0, true);
    m_device->setAlphaTestEnable(false);
    fillTextured(m_device, static_cast<CDX11Texture*>(context.object), context.first, context.second);
    m_device->popRenderState();
}

// Switches the renderer to the projection mode stored with the object and puts the previous one
// back at the end, since the renderer may be shared with other objects.
void CLayer2::drawDisplayListObject(const S_VIEW_OBJECT_CONTEXT& context) {
    auto* list = static_cast<CLayoutDisplayList*>(context.object);
    auto* renderer = reinterpret_cast<CLayoutRenderer*>(uintptr_t(context.value));
    const int32_t mode = context.first;
    const int32_t previous = renderer->getProjectionMode();
    if (previous != mode)
        renderer->setProjectionMode(mode);
    // The drawing hold on the list has to be paired with releaseDrawing, so both sit in this
    // branch. The mask array on the stack is large enough because addViewMask stops at
    // kMaxViewMasks.
    if (CLayoutDisplayListMaster* master = list->acquireForDrawing(false)) {
        const ISpriteDrawInfo* masks[kMaxViewMasks];
        const uint32_t count = m_viewMasks.getCount();
        for (uint32_t i = 0; i < count; ++i)
            masks[i] = m_viewMasks[i]->getDrawInfo();
        renderer->renderWithMasks(master, masks, count);
        list->releaseDrawing();
    }
    if (previous != mode)
        renderer->setProjectionMode(previous);
}

bool CLayer2::draw() {
    if (m_device == nullptr)
        return false;
    // The cache is a reference to the device's live record, which the drawing below changes. The
    // values are therefore copied into m_saved first and set again at the end, also when beginDraw
    // fails.
    const CDX11SynergisticGraphicsContext::S_RECORD_CACHE& cache = m_device->getRecordCache();
    m_saved.blendEnable = cache.blendEnable[0] ? 1 : 0;
    m_saved.blendWord = cache.blendWords[0];
    m_saved.alphaTest = cache.alphaTest ? 1 : 0;
    m_saved.alphaFunction = cache.alphaFunc;
    m_saved.alphaReference = cache.alphaReference;
    m_saved.stencil = cache.stencil ? 1 : 0;
    m_saved.depthTest = cache.depthTest ? 1 : 0;
    if (beginDraw()) {
        for (uint32_t i = 0; i < m_activeContexts.getCount(); ++i) {
            const S_VIEW_OBJECT_CONTEXT& context = *m_activeContexts[i];
            if (context.kind == VIEW_TEXTURE)
                drawTextureObject(context);
            else if (context.kind == VIEW_DISPLAY_LIST)
                drawDisplayListObject(context);
        }
        m_device->popRenderTargets();
    }
    // Each setter records its command only when the value differs from the current one.
    m_device->setBlendEnable(0, m_saved.blendEnable != 0);
    m_device->setBlendMode(m_saved.blendWord);
    m_device->setAlphaTestEnable(m_saved.alphaTest != 0);
    m_device->setAlphaTestFunc(m_saved.alphaFunction, m_saved.alphaReference);
    m_device->setRenderState25(m_saved.stencil != 0);
    m_device->setDepthTestEnable(m_saved.depthTest != 0);
    return false;
}

// Draws this layer's colour target into whatever target is bound at the moment. The state is
// popped only if it was pushed here, so a caller already in 2D mode keeps its own saved state.
void CLayer2::drawAt(int32_t x, int32_t y) {
    if (m_device == nullptr || m_colorTarget == nullptr)
        return;
    // 2D fills run in the saved-state mode; a caller outside it gets one around the quad.
    const bool ownState = pushRenderState();
    if (!ownState && !m_device->isRenderState2D())
        return;
    fillTextured(m_device, m_colorTarget, x, y);
    if (ownState)
        m_device->popRenderState();
}

void CLayer2::end() {
    if (m_device != nullptr)
        m_device->popRenderTargets();
}

// The references on objects and masks are given back before the arrays listing them are freed.
// Every initialize method starts here, so the pointers are cleared even when there was nothing to
// release.
void CLayer2::terminate() {
    if (m_owner != nullptr) {
        releaseViewObjects();
        releaseViewMasks();
        m_contexts.release();
        m_activeContexts.release();
        m_viewMasks.release();
        m_maskRects.release();
        if (m_colorTarget != nullptr)
            m_colorTarget->release();
        if (m_depthTarget != nullptr)
            m_depthTarget->release();
    }
    m_system = nullptr;
    m_colorTarget = nullptr;
    m_depthTarget = nullptr;
    m_device = nullptr;
    m_maskingEnabled = false;
}

} // namespace vxgl::scl
