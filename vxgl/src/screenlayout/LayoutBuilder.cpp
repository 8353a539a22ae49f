// Making empty layouts and copying built ones.
#include "screenlayout/LayoutBuilder.h"

#include "screenlayout/AnimationSectionInfo.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutSystem.h"
#include "screenlayout/LayoutSystemLink.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/PaneGroup.h"
#include "screenlayout/PaneMaker.h"
#include "screenlayout/TextBoxPane.h"

namespace vxgl::scl::prvt {

namespace {

// The size of the container resource a copy of source gets.
uint32_t containerBytesOf(const CLayout* source) {
    if (source->getContainerResBytes() != 0)
        return source->getContainerResBytes();
    const CMemoryAllocatorRes* resource = source->getAllocatorRes();
    const uint64_t total = resource != nullptr && resource->getAllocator() != nullptr
                               ? resource->getAllocator()->getTotalSize()
                               : 0;
    return total != 0 && total <= UINT32_MAX ? uint32_t(total) : S_LAYOUT_BUILDER::kDefaultContainerBytes;
}

// Textures in registration order under the same names and attribute blocks, so that elements
// keep their ids; pending names stay pending.
bool cloneTextures(CLayout* layout, const CLayout* source) {
    for (uint32_t i = 0; i < source->getTextureCount(); ++i) {
        const CLayout::S_TEXTURE_REGISTER_INFO* info = source->getTextureRegistration(i);
        S_TEXTURE_SOURCE texture = S_TEXTURE_SOURCE::fromElement(*info->element);
        S_LAYOUT_TEXELEM* element = layout->registerTexture(info->name, texture, info->parameters, false);
        texture.clear();
        if (element == nullptr || element->index != info->element->index)
            return false;
    }
    return true;
}

bool clonePanes(const S_LAYOUT_BUILDER& builder, CLayout* layout, CLayout* source,
                CMemoryAllocatorRes* resource) {
    S_PANE_MAKER maker;
    CLayoutSystem* system = source->getLayoutSystem();
    maker.init(builder.device, &layout->getObjectMemory(),
               system != nullptr ? system->getTextConverter() : getLayoutSystemLink().textConverter,
               builder.layoutOption);
    bool cloned = true;
    for (uint32_t i = 0; i < source->getPaneCount() && cloned; ++i) {
        CPaneBase* from = source->getPane(i);
        CPaneBase* pane =
            from != nullptr ? maker.clonePane(resource, from, layout, from->getName()) : nullptr;
        cloned = pane != nullptr && layout->addPane(pane);
        if (cloned && from->testFlag(CTextBoxPane::kFlagDirectText)) {
            if (CTextBoxPane* box = CTextBoxPane::asTextBoxPane(pane)) {
                int32_t size[2];
                S_LAYOUT_BUILDER::getDesignSize(from, size);
                box->switchToDirectText(size[0], size[1], true);
            }
        }
        if (pane != nullptr)
            pane->release();
    }
    maker.clear();
    return cloned;
}

// The copy's pane at the position source's pane has in source's list; null when there is none.
CPaneBase* paneOfCopy(CLayout* layout, const CLayout* source, const CPaneBase* sourcePane) {
    const int32_t index = source->findPaneIndex(sourcePane);
    return index >= 0 && uint32_t(index) < layout->getPaneCount() ? layout->getPane(uint32_t(index))
                                                                  : nullptr;
}

bool cloneGroups(CLayout* layout, const CLayout* source) {
    for (uint32_t g = 0; g < source->getPaneGroupCount(); ++g) {
        const CPaneGroup* from = source->getPaneGroup(g);
        CPaneGroup* group = layout->createPaneGroup(from->getName(), from->getPaneCount());
        if (group == nullptr)
            return false;
        for (uint32_t i = 0; i < from->getPaneCount(); ++i) {
            CPaneBase* pane = paneOfCopy(layout, source, from->getPane(i));
            if (pane == nullptr)
                return false;
            group->addPane(pane);
        }
    }
    return true;
}

// Bits 0-6 of from copied into to, the other bits of to kept.
uint32_t withLowSevenBits(uint32_t to, uint32_t from) {
    return (to & ~0x7Fu) | (from & 0x7Fu);
}

bool cloneSections(CLayout* layout, const CLayout* source) {
    for (uint32_t s = 0; s < source->getAnimationSectionCount(); ++s) {
        const CAnimationSectionInfo* from = source->getAnimationSection(s);
        const uint32_t groupCount = from->getGroups().getCount();
        CAnimationSectionInfo* section = layout->addAnimationSection(from->getName(), groupCount);
        if (section == nullptr)
            return false;
        section->setFrames(from->getStartFrame(), from->getEndFrame());
        section->setSectionValue(from->getSectionValue());
        section->setOptionBits(withLowSevenBits(section->getOptionBits(), from->getOptionBits()));
        section->setTargetBits(withLowSevenBits(section->getTargetBits(), from->getTargetBits()));
        for (uint32_t i = 0; i < groupCount; ++i) {
            const CPaneGroup* group = from->getGroups()[i];
            const int16_t index = group != nullptr ? group->getIndex() : int16_t(-1);
            if (index < 0 || uint32_t(index) >= layout->getPaneGroupCount())
                return false;
            section->addGroup(layout->getPaneGroup(uint32_t(index)));
        }
    }
    return true;
}

bool cloneHierarchy(CLayout* layout, const CLayout* source) {
    for (uint32_t i = 0; i < source->getPaneCount(); ++i) {
        const CPaneBase* from = source->getPane(i);
        for (uint32_t c = 0; c < from->getChildCount(); ++c) {
            CPaneBase* child = paneOfCopy(layout, source, from->getChild(c));
            if (child == nullptr || CPaneBase::attachTo(layout->getPane(i), child, false) == nullptr)
                return false;
        }
    }
    return true;
}

} // namespace

CLayout* S_LAYOUT_BUILDER::makeLayout(CLayoutSystem* system, uint64_t objectBytes, bool growable) const {
    return CLayout::create(layoutAllocator, device, system, objectBytes, growable);
}

CLayout* S_LAYOUT_BUILDER::makeLayoutWithArena(CLayoutSystem* system, uint32_t textures, uint32_t panes,
                                               uint32_t groups, uint32_t sections) const {
    CLayout* layout = makeLayout(system, kDefaultObjectBytes, true);
    if (layout == nullptr)
        return nullptr;
    CMemoryAllocatorRes* resource = sclCreateHeapAllocatorRes(layoutAllocator, kDefaultContainerBytes);
    const bool ready =
        resource != nullptr && layout->setupMemory(resource, textures, panes, groups, sections);
    sclReleaseRes(resource);
    if (!ready) {
        layout->release();
        return nullptr;
    }
    layout->setContainerResBytes(kDefaultContainerBytes);
    return layout;
}

CLayout* S_LAYOUT_BUILDER::cloneLayout(CLayout* source) const {
    if (source == nullptr)
        return nullptr;
    CLayout* layout = makeLayout(source->getLayoutSystem(), source->getArenaDataSize(),
                                 (source->getFlags() & CLayout::kFlagGrowableContainers) != 0);
    if (layout == nullptr)
        return nullptr;
    const uint32_t containerBytes = containerBytesOf(source);
    CMemoryAllocatorRes* resource = sclCreateHeapAllocatorRes(layoutAllocator, containerBytes);
    bool cloned = resource != nullptr &&
                  layout->setupMemory(resource, source->getTextureCount(), source->getPaneCount(),
                                      source->getPaneGroupCount(), source->getAnimationSectionCount());
    if (cloned) {
        layout->setContainerResBytes(containerBytes);
        layout->setPaneBit9Clear(source->getPaneBit9Clear());
        layout->setFlags((layout->getFlags() & ~CLayout::kFlagSortPanesByDepth) |
                         (source->getFlags() & CLayout::kFlagSortPanesByDepth));
        layout->setFileSettings(source->getFileSettings()[0], source->getFileSettings()[1]);
        cloned = cloneTextures(layout, source) && clonePanes(*this, layout, source, resource) &&
                 cloneGroups(layout, source) && cloneSections(layout, source) &&
                 cloneHierarchy(layout, source);
    }
    sclReleaseRes(resource);
    if (!cloned) {
        layout->release();
        return nullptr;
    }
    layout->applyAnimationsAt(0.0);
    layout->updatePanes(nullptr);
    return layout;
}

void S_LAYOUT_BUILDER::getDesignSize(const CPaneBase* pane, int32_t out[2]) {
    out[0] = kDesignWidth;
    out[1] = kDesignHeight;
    const CTextBoxPane* box = pane != nullptr && pane->getKind() == CPaneBase::KIND_TEXT_BOX
                                  ? static_cast<const CTextBoxPane*>(pane)
                                  : nullptr;
    if (box != nullptr && box->isDirectText() && box->getRenderLists() != nullptr) {
        out[0] = box->getRenderLists()->screenSize[0];
        out[1] = box->getRenderLists()->screenSize[1];
    }
}

} // namespace vxgl::scl::prvt
