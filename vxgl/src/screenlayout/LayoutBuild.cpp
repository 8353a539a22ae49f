// The layout file loader's build phase: one container resource sized for everything the build
// places in it, then textures, panes and the pane tree, curves, groups and animation sections, in
// that order, from the loader's caches.
#include <cmath>
#include <cstring>

#include "screenlayout/AnimationSectionInfo.h"
#include "screenlayout/BasicPanes.h"
#include "screenlayout/FunctionCurve.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutFileLoader.h"
#include "screenlayout/List.h"
#include "screenlayout/PaneGroup.h"
#include "screenlayout/TextBoxPane.h"
#include "screenlayout/TextureStage.h"

namespace vxgl::scl {

namespace {

constexpr uint64_t buildRoundUp16(uint64_t value) { return (value + 15u) & ~uint64_t(15); }
// Every block of the container heap carries a header of this size.
constexpr uint64_t kHeapBlockHeader = 32;
// Room the heap keeps for itself beyond its blocks.
constexpr uint64_t kContainerSlack = 128;

// The heap bytes one allocation of size bytes takes; none for 0.
constexpr uint64_t heapBlock(uint64_t size) { return size != 0 ? buildRoundUp16(size) + kHeapBlockHeader : 0; }

uint32_t buildLargerOf(uint32_t minimum, uint32_t count) { return minimum > count ? minimum : count; }

} // namespace

uint64_t CVSCLFileLoader::getContainerBytes(bool growable, uint32_t minTextures, uint32_t minPanes,
                                            uint32_t minGroups, uint32_t minSections) const {
    using TexList = prvt::S_SCL_LIST<prvt::S_LAYOUT_TEXELEM>;
    using PaneList = prvt::S_SCL_LIST<CPaneBase*>;
    const uint64_t textures = buildLargerOf(minTextures, m_textures.getCount());
    const uint64_t panes = buildLargerOf(minPanes, m_panes.getCount());
    const uint64_t groups = buildLargerOf(minGroups, m_groups.getCount());
    const uint64_t tags = buildLargerOf(minSections, m_animationTags.getCount());
    uint64_t bytes = 0;
    // The layout's own containers (and its animator list, sized for one animator per tag).
    if (growable) {
        bytes += heapBlock(textures * sizeof(CLayout::S_TEXTURE_REGISTER_INFO)) + textures * heapBlock(TexList::nodeSize()) +
                 panes * heapBlock(PaneList::nodeSize()) + heapBlock(groups * sizeof(CPaneGroup*)) +
                 heapBlock(tags * sizeof(CAnimationSectionInfo*));
    } else {
        bytes += heapBlock(textures * (sizeof(CLayout::S_TEXTURE_REGISTER_INFO) + TexList::nodeSize()) +
                           panes * PaneList::nodeSize() + groups * sizeof(CPaneGroup*) +
                           tags * sizeof(CAnimationSectionInfo*));
    }
    bytes += heapBlock(tags * sizeof(void*));
    for (uint32_t i = 0; i < m_panes.getCount(); ++i) {
        const PANE_DATA_CACHE& pane = m_panes[i];
        uint64_t stages = 0;
        for (const auto& list : pane.stages) {
            stages += list.getCount();
            for (uint32_t j = 0; j < list.getCount(); ++j)
                bytes += heapBlock(uint64_t(list[j]->frames.getCount()) * sizeof(prvt::S_LAYOUT_TEXELEM*));
        }
        bytes += heapBlock(uint64_t(pane.text.getCount()) * sizeof(uint16_t));
        const uint64_t children = uint64_t(pane.childCapacity) * sizeof(CPaneBase*);
        const uint64_t bindings = uint64_t(pane.curveCapacity) * sizeof(CPaneBase::S_ANIMATION_BOUND_INFO);
        if (growable)
            bytes += stages * heapBlock(sizeof(S_TEXTURE_STAGE)) + heapBlock(children) + heapBlock(bindings);
        else
            bytes += heapBlock(buildRoundUp16(children + bindings) + stages * buildRoundUp16(sizeof(S_TEXTURE_STAGE)));
    }
    for (uint32_t i = 0; i < m_curves.getCount(); ++i)
        bytes += heapBlock(uint64_t(m_curves[i].keys.getCount()) * sizeof(CFunctionCurve::S_KEY_DATA));
    for (uint32_t i = 0; i < m_groups.getCount(); ++i) {
        const uint64_t list = uint64_t(m_groups[i].panes.getCount()) * sizeof(CPaneBase*);
        bytes += growable ? heapBlock(m_groups[i].name.getCount()) + heapBlock(list)
                          : heapBlock(list + CPaneGroup::kFixedNameBytes);
    }
    for (uint32_t i = 0; i < m_animationTags.getCount(); ++i) {
        const uint64_t list = uint64_t(m_animationTags[i].groups.getCount()) * sizeof(CPaneGroup*);
        bytes += growable ? heapBlock(m_animationTags[i].name.getCount()) + heapBlock(list)
                          : heapBlock(list + CAnimationSectionInfo::kFixedNameBytes);
    }
    return bytes;
}

bool CVSCLFileLoader::buildLayout(CLayout* layout, uint32_t minTextures, uint32_t minPanes, uint32_t minGroups,
                                  uint32_t minSections) {
    const bool growable = (layout->getFlags() & CLayout::kFlagGrowableContainers) != 0;
    const uint32_t textureCapacity = buildLargerOf(minTextures, m_textures.getCount());
    const uint32_t paneCapacity = buildLargerOf(minPanes, m_panes.getCount());
    const uint32_t groupCapacity = buildLargerOf(minGroups, m_groups.getCount());
    const uint32_t sectionCapacity = buildLargerOf(minSections, m_animationTags.getCount());
    const uint64_t size =
        getContainerBytes(growable, minTextures, minPanes, minGroups, minSections) + kContainerSlack;
    if (size > UINT32_MAX)
        return false;
    prvt::CMemoryAllocatorRes* resource = prvt::sclCreateHeapAllocatorRes(m_layoutAllocator, uint32_t(size));
    if (resource == nullptr)
        return false;
    if (!layout->setupMemory(resource, textureCapacity, paneCapacity, groupCapacity, sectionCapacity)) {
        prvt::sclReleaseRes(resource);
        return false;
    }
    layout->setContainerResBytes(uint32_t(size));

    // Textures: names without textures yet, each with its attribute byte; the framework binds them.
    for (uint32_t i = 0; i < m_textures.getCount(); ++i) {
        uint32_t parameters[CLayout::kTextureParameterCount] = {};
        parameters[0] = m_textures[i].attribute;
        prvt::S_TEXTURE_SOURCE none;
        layout->registerTexture(m_textures[i].name.data(), none, parameters, false);
    }

    // Panes, then the tree once every pane exists (a parent may come later in the list).
    for (uint32_t i = 0; i < m_panes.getCount(); ++i) {
        PANE_DATA_CACHE& cache = m_panes[i];
        CPaneBase* pane = cache.pane;
        pane->prepareContainers(resource, cache.childCapacity, cache.curveCapacity);
        if (cache.text.getCount() != 0)
            pane->setText(reinterpret_cast<const char16_t*>(cache.text.data()), cache.text.getCount() - 1);
        for (uint32_t part = 0; part < cache.partCount && part < kMaxParts; ++part) {
            for (uint32_t j = 0; j < cache.stages[part].getCount(); ++j) {
                const PANE_DATA_CACHE::TEX_STAGE* from = cache.stages[part][j];
                S_TEXTURE_STAGE* stage = pane->getTextureStage(j, part);
                if (stage == nullptr || stage->property == nullptr)
                    continue;
                CTextureStageProperty* property = stage->property;
                property->colourBlendMode = from->mode0;
                property->alphaBlendMode = from->mode1;
                if (property->getAllocator() == nullptr)
                    property->setAllocator(resource);
                property->setTextureHandle(layout->getTextureElement(from->textureIndex));
                for (uint32_t corner = 0; corner < 4; ++corner)
                    pane->setTexCoord(j, corner, from->rows.rows[corner][0], from->rows.rows[corner][1], part);
                if (from->frames.getCount() != 0) {
                    property->reserveElements(from->frames.getCount());
                    for (uint32_t f = 0; f < from->frames.getCount(); ++f)
                        property->addElement(layout->getTextureElement(from->frames[f]));
                }
            }
        }
        layout->addPane(pane);
        // As panes made in code do, the pane takes the layout's flag 9 setting.
        pane->setFlag(CPaneBase::kFlagFullRebuild, layout->getPaneBit9Clear() == 0);
        if (CTextBoxPane* box = asTextBoxPane(pane)) {
            if (cache.scrollEnabled != 0) {
                if (S_TEXT_MARQUEE* marquee =
                        static_cast<S_TEXT_MARQUEE*>(box->ensureTextAddon(CTextBoxPane::kAddonMarquee, &layout->getObjectMemory()))) {
                    marquee->setDirection(cache.scrollDirection);
                    marquee->setLoopMode(cache.scrollMode);
                    marquee->speed = std::fabs(cache.scrollSpeed);
                    marquee->startDelay = cache.scrollStartWait;
                    marquee->onlyWhenOverflowing = cache.scrollOnlyWhenNotFitting;
                    marquee->gap = cache.scrollValueB;
                    marquee->recompute();
                    marquee->start(false);
                }
            }
            if (cache.secondControlEnabled != 0) {
                if (auto* policy = static_cast<S_TEXT_OVERFLOW_POLICY*>(
                        box->ensureTextAddon(CTextBoxPane::kAddonOverflowPolicy, &layout->getObjectMemory()))) {
                    S_TEXT_ATTRIBUTES* attributes = box->getTextAttributesRecord(0);
                    policy->fitModeWhenFitting = int8_t(attributes->fitMode & 0xFF);
                    box->setFlag(CTextBoxPane::kFlagOverflowPending, true);
                    if (S_TEXT_MARQUEE* marquee = box->getMarquee())
                        marquee->speed = std::fabs(marquee->speed);
                    box->setFlag(CTextBoxPane::kFlagOverflowPending, true);
                    policy->tolerance = cache.secondControlValue;
                    box->setFlag(CTextBoxPane::kFlagOverflowPending, true);
                }
            }
        }
        cache.pane = nullptr;
        pane->release();
    }
    for (uint32_t i = 0; i < layout->getPaneCount() && i < m_panes.getCount(); ++i)
        if (m_panes[i].parent >= 0)
            CPaneBase::attachTo(layout->getPane(uint32_t(m_panes[i].parent)), layout->getPane(i), false);

    for (uint32_t i = 0; i < m_curves.getCount(); ++i) {
        FCURVE_DATA_CACHE& cache = m_curves[i];
        CFunctionCurve* curve = cache.curve;
        curve->allocateKeys(resource, cache.keys.getCount());
        for (uint32_t k = 0; k < cache.keys.getCount(); ++k) {
            const vscl::S_VSCL_FCURVE_KEY_DATA& key = cache.keys[k];
            curve->addKey({float(key.frame), float(key.outFrameOffset), float(key.outValueOffset),
                           float(key.inFrameOffset), float(key.inValueOffset), float(key.leavingValue),
                           float(key.arrivingValue), key.interpolation, {}});
        }
        // The first curve for a kind and component stays; later ones are not bound.
        if (cache.targetPane < layout->getPaneCount())
            layout->getPane(cache.targetPane)
                ->bindCurve(cache.attributeKind, curve, false, int32_t(cache.attributeComponent));
        cache.curve = nullptr;
        curve->release();
    }

    for (uint32_t i = 0; i < m_groups.getCount(); ++i) {
        GROUP_DATA_CACHE& cache = m_groups[i];
        CPaneGroup* group = cache.group;
        group->setupContainers(resource, cache.panes.getCount());
        group->setName(cache.name.data());
        for (uint32_t p = 0; p < cache.panes.getCount(); ++p)
            if (cache.panes[p] < layout->getPaneCount())
                group->addPane(layout->getPane(cache.panes[p]));
        layout->addPaneGroup(group);
        cache.group = nullptr;
        group->release();
    }

    for (uint32_t i = 0; i < m_animationTags.getCount(); ++i) {
        ANIMTAG_DATA_CACHE& cache = m_animationTags[i];
        CAnimationSectionInfo* section = cache.section;
        section->reserve(resource, cache.groups.getCount());
        section->setName(cache.name.data());
        for (uint32_t g = 0; g < cache.groups.getCount(); ++g)
            section->addGroup(layout->getPaneGroup(cache.groups[g]));
        layout->addSection(section);
        cache.section = nullptr;
        section->release();
    }

    prvt::sclReleaseRes(resource);
    return true;
}

} // namespace vxgl::scl
