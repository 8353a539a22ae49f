// Pane creation and cloning in layout object memory.
#include "screenlayout/PaneMaker.h"

#include <cmath>
#include <cstring>
#include <new>

#include "screenlayout/BasicPanes.h"
#include "screenlayout/FunctionCurve.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutSystemLink.h"
#include "screenlayout/TextBoxPane.h"
#include "vxgl/dx11/GraphicsDevice.h"

namespace vxgl::scl::prvt {

namespace {

constexpr uint64_t roundUpPaneBlockBytes(uint64_t value) {
    return (value + 15u) & ~uint64_t(15);
}

template <typename P>
CPaneBase* buildLayoutPane(S_SHARED_MEMORY_ALLOCATOR* objectAllocator, const char* name, bool growable) {
    const uint64_t nameBytes = std::strlen(name) + 1;
    const uint64_t objectBytes = roundUpPaneBlockBytes(sizeof(P));
    const uint64_t matrixBytes = sizeof(Matrix4);
    S_OBJECT_MEMORY_OWNER owner;
    auto* block = static_cast<uint8_t*>(
        objectAllocator->allocateAligned(objectBytes + 2 * matrixBytes + nameBytes, 16, &owner));
    if (block == nullptr)
        return nullptr;
    auto* world = reinterpret_cast<Matrix4*>(block + objectBytes);
    auto* local = reinterpret_cast<Matrix4*>(block + objectBytes + matrixBytes);
    char* storedName = reinterpret_cast<char*>(block + objectBytes + 2 * matrixBytes);
    std::memcpy(storedName, name, nameBytes);
    return new (block) P(owner, storedName, world, local, growable, nullptr);
}

// The element of target that stands where element stands in its own layout: the same element
// within one layout, the element of the same registration id across layouts.
S_LAYOUT_TEXELEM* mapLayoutElement(S_LAYOUT_TEXELEM* element, CLayout* target) {
    if (element == nullptr || element->owner == target)
        return element;
    return target->getTextureElement(element->index);
}

void copyLayoutStage(S_TEXTURE_STAGE* to, const S_TEXTURE_STAGE* from, CLayout* target,
                     CMemoryAllocatorRes* resource) {
    if (to == nullptr || from == nullptr || to->property == nullptr || from->property == nullptr)
        return;
    CTextureStageProperty* property = to->property;
    property->colourBlendMode = from->property->colourBlendMode;
    property->alphaBlendMode = from->property->alphaBlendMode;
    if (property->getAllocator() == nullptr)
        property->setAllocator(resource);
    property->reserveElements(from->property->getElementCount());
    for (uint32_t i = 0; i < from->property->getElementCount(); ++i)
        property->addElement(mapLayoutElement(from->property->getElement(i), target));
    if (S_LAYOUT_TEXELEM* bound = from->property->getTextureHandle())
        property->setTextureHandle(mapLayoutElement(bound, target));
    // After the binding, which may have moved the corners onto a sheet.
    for (int corner = 0; corner < 4; ++corner)
        to->corners[corner] = from->corners[corner];
    to->transform = from->transform;
}

// Placement, colours, curves (cloned into the maker's memory), text and flags.
bool copyBaseState(S_PANE_MAKER& maker, CPaneBase* pane, CPaneBase* source, CMemoryAllocatorRes* resource) {
    pane->setPosition(source->getPosition());
    pane->setRotation(source->getRotation());
    pane->setSize(source->getSize()[0], source->getSize()[1]);
    pane->setScale(source->getScale()[0], source->getScale()[1]);
    pane->setOrigin(source->getOrigin());
    pane->setAnchor(source->getAnchor());
    pane->setFlag(CPaneBase::kFlagWorldValid, false);
    for (uint32_t corner = 0; corner < source->getVertexColourCount(); ++corner)
        pane->setVertexColour(corner, source->getVertexColour(corner));
    S_FUNCTION_CURVE_MAKER curves;
    curves.init(maker.objectAllocator);
    bool cloned = true;
    for (uint32_t i = 0; i < source->getBindingCount() && cloned; ++i) {
        const CPaneBase::S_ANIMATION_BOUND_INFO* binding = source->getBinding(i);
        if (binding->curve == nullptr)
            continue;
        CFunctionCurve* curve = curves.cloneFunctionCurve(binding->curve, resource);
        cloned = curve != nullptr;
        if (cloned) {
            pane->bindCurve(binding->kind, curve, true, binding->part);
            curve->release();
        }
    }
    curves.clear();
    if (!cloned)
        return false;
    if (const char16_t* text = source->getText()) {
        uint32_t length = 0;
        while (text[length] != 0)
            ++length;
        pane->setText(text, length + 1);
    }
    for (int32_t bit : {CPaneBase::kFlagAlphaToChildren, CPaneBase::kFlagBlendOff, CPaneBase::kFlagLayoutMode,
                        CPaneBase::kFlagHidden, CPaneBase::kFlagFullRebuild})
        pane->setFlag(bit, source->testFlag(bit));
    pane->setMaskWord((pane->getMaskWord() & ~3u) | (source->getMaskWord() & 3u));
    pane->setMaskIndex(source->getMaskIndex());
    return true;
}

// Blend blocks, interpolation colours and indirect texture scales of every part.
void copyPartRecords(CPaneBase* pane, CPaneBase* source) {
    for (uint32_t part = 0; part < source->getPartCount(); ++part) {
        S_BLEND_INFO* blend = pane->getBlendInfo(part);
        const S_BLEND_INFO* sourceBlend = source->getBlendInfo(part);
        if (blend != nullptr && sourceBlend != nullptr)
            *blend = *sourceBlend;
        uint32_t* colours = pane->getInterpolationColours(part);
        const uint32_t* sourceColours = source->getInterpolationColours(part);
        if (colours != nullptr && sourceColours != nullptr)
            std::memcpy(colours, sourceColours, 2 * sizeof(uint32_t));
        float* scale = pane->getIndirectTextureScale(part);
        const float* sourceScale = source->getIndirectTextureScale(part);
        if (scale != nullptr && sourceScale != nullptr)
            std::memcpy(scale, sourceScale, 2 * sizeof(float));
    }
}

// The parts of a pane that carry texture stages: part 0 of a picture, parts 1 to 9 of a window.
template <typename F> void forEachStagePart(CPaneBase* pane, F&& visit) {
    if (pane->getKind() == CPaneBase::KIND_PICTURE)
        visit(0u);
    else if (pane->getKind() == CPaneBase::KIND_WINDOW)
        for (uint32_t part = 1; part <= CWindowPane::kFrameParts; ++part)
            visit(part);
}

void copyWindowFrame(CWindowPane* window, CWindowPane* source) {
    *window->getWindowFrame() = *source->getWindowFrame();
    for (uint32_t part = 1; part <= CWindowPane::kFrameParts; ++part) {
        CWindowPane::CParts* to = window->getPart(part);
        const CWindowPane::CParts* from = source->getPart(part);
        if (to != nullptr && from != nullptr)
            std::memcpy(to->colours, from->colours, sizeof(to->colours));
    }
}

// The scroll control and the fitting control, set as the source's are.
void copyTextControls(S_PANE_MAKER& maker, CTextBoxPane* box, CTextBoxPane* source) {
    if (const S_TEXT_MARQUEE* from = source->getMarquee()) {
        if (auto* to = static_cast<S_TEXT_MARQUEE*>(
                box->ensureTextAddon(CTextBoxPane::kAddonMarquee, maker.objectAllocator))) {
            box->measureText(maker.textConverter);
            CTextBoxPane::refreshMarqueeSizes(box, to, true, true);
            to->setDirection(from->direction);
            to->setLoopMode(from->loopMode);
            to->speed = std::fabs(from->speed);
            to->startDelay = from->startDelay;
            to->onlyWhenOverflowing = from->onlyWhenOverflowing;
            to->gap = from->gap;
            to->recompute();
            if (from->running != 0)
                to->start(false);
        }
    }
    auto* fromPolicy =
        static_cast<const S_TEXT_OVERFLOW_POLICY*>(source->getTextAddon(CTextBoxPane::kAddonOverflowPolicy));
    if (fromPolicy == nullptr)
        return;
    auto* policy = static_cast<S_TEXT_OVERFLOW_POLICY*>(
        box->ensureTextAddon(CTextBoxPane::kAddonOverflowPolicy, maker.objectAllocator));
    if (policy == nullptr)
        return;
    policy->fitModeWhenFitting = fromPolicy->fitModeWhenFitting;
    box->setFlag(CTextBoxPane::kFlagOverflowPending, true);
    policy->tolerance = fromPolicy->tolerance;
    box->setFlag(CTextBoxPane::kFlagOverflowPending, true);
}

} // namespace

void copyClonedTextAttributes(S_TEXT_ATTRIBUTES* to, const S_TEXT_ATTRIBUTES& from) {
    const float offsetX = to->offsetX;
    const float offsetY = to->offsetY;
    const int32_t edgeMode = to->edgeMode;
    const uint32_t formattingFlags = to->formattingFlags;
    *to = from;
    to->offsetX = offsetX;
    to->offsetY = offsetY;
    to->edgeMode = edgeMode;
    to->formattingFlags = formattingFlags;
}

void S_PANE_MAKER::init(CDX11GraphicsDevice* graphics, S_SHARED_MEMORY_ALLOCATOR* allocator,
                        CTextConverter* converter, int32_t option) {
    device = graphics;
    objectAllocator = allocator;
    textConverter = converter;
    layoutOption = option;
}

void S_PANE_MAKER::clear() {
    device = nullptr;
    objectAllocator = nullptr;
    textConverter = nullptr;
    layoutOption = -1;
}

CPaneBase* S_PANE_MAKER::createPane(uint8_t kind, const char* name, int16_t width, int16_t height,
                                    bool growable) {
    if (objectAllocator == nullptr || name == nullptr)
        return nullptr;
    CPaneBase* pane = nullptr;
    switch (kind) {
    case CPaneBase::KIND_NULL:
        pane = buildLayoutPane<CNullPane>(objectAllocator, name, growable);
        break;
    case CPaneBase::KIND_PICTURE:
        pane = buildLayoutPane<CPicturePane>(objectAllocator, name, growable);
        break;
    case CPaneBase::KIND_TEXT_BOX:
        pane = buildLayoutPane<CTextBoxPane>(objectAllocator, name, growable);
        break;
    case CPaneBase::KIND_WINDOW:
        pane = buildLayoutPane<CWindowPane>(objectAllocator, name, growable);
        break;
    default:
        return nullptr;
    }
    if (pane == nullptr)
        return nullptr;
    pane->setSize(width, height);
    if (kind == CPaneBase::KIND_TEXT_BOX) {
        CDX11GraphicsDevice* graphics = device != nullptr ? device : getLayoutSystemLink().device;
        CDX11Texture* targets[3] = {};
        if (graphics != nullptr && width > 0 && height > 0)
            for (CDX11Texture*& target : targets)
                target = graphics->createRenderTarget(uint32_t(width), uint32_t(height), 1, 1, 0, 0);
        static_cast<CTextBoxPane*>(pane)->adoptRenderTargets(targets[0], targets[1], targets[2]);
    }
    pane->setFlag(CPaneBase::kFlagLayoutMode, layoutOption == 1);
    pane->addRef();
    return pane;
}

CPaneBase* S_PANE_MAKER::clonePane(CMemoryAllocatorRes* resource, CPaneBase* source, CLayout* layout,
                                   const char* name) {
    if (source == nullptr || layout == nullptr)
        return nullptr;
    CPaneBase* pane = createPane(source->getKind(), name, source->getSize()[0], source->getSize()[1],
                                 source->testFlag(CPaneBase::kFlagGrowable));
    if (pane == nullptr)
        return nullptr;
    // Texture events stay off while the copy is made.
    pane->setFlag(CPaneBase::kFlagTextureEvents, false);
    // Stage counts first: fixed storage holds the stage records.
    if (auto* picture = asPicturePane(pane))
        picture->setTextureStageCount(source->getTextureStageCount(0));
    if (auto* window = asWindowPane(pane))
        for (uint32_t part = 1; part <= CWindowPane::kFrameParts; ++part)
            window->setTextureStageCount(source->getTextureStageCount(part), part);
    if (!pane->prepareContainers(resource, source->getChildCount(), source->getBindingCount()) ||
        !copyBaseState(*this, pane, source, resource)) {
        pane->release();
        return nullptr;
    }
    copyPartRecords(pane, source);
    forEachStagePart(pane, [&](uint32_t part) {
        for (uint32_t stage = 0; stage < source->getTextureStageCount(part); ++stage)
            copyLayoutStage(pane->getTextureStage(stage, part), source->getTextureStage(stage, part), layout,
                            resource);
    });
    if (auto* window = asWindowPane(pane))
        copyWindowFrame(window, asWindowPane(source));
    if (auto* box = asTextBoxPane(pane)) {
        auto* sourceBox = asTextBoxPane(source);
        copyClonedTextAttributes(box->getTextAttributesRecord(0), *sourceBox->getTextAttributesRecord(0));
        copyTextControls(*this, box, sourceBox);
    }
    pane->setFlag(CPaneBase::kFlagTextureEvents, true);
    return pane;
}

} // namespace vxgl::scl::prvt
