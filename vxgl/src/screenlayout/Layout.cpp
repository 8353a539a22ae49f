// The layout object: memory set-up, panes, groups, sections, animators and textures.
#include "screenlayout/Layout.h"

#include <cmath>
#include <cstring>
#include <new>

#include "screenlayout/AnimatorBase.h"
#include "screenlayout/BasicPanes.h"
#include "screenlayout/LayoutSystem.h"
#include "screenlayout/LayoutSystemLink.h"
#include "screenlayout/LayoutUtils.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/PaneGroup.h"
#include "screenlayout/TextBoxPane.h"

namespace vxgl::scl {

namespace {

constexpr uint64_t kLayoutBlockAlignment = 16;

// A null name equals nothing, not even another null. The find methods lean on this: looking up a
// null name returns null instead of the first unnamed entry.
bool sameLayoutName(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// Depth order for the pane sort: 0 equal (within the tolerance), 1 a deeper, 2 a nearer.
int compareLayoutPaneDepth(CPaneBase* const& a, CPaneBase* const& b) {
    const float da = a->getDepthKey();
    const float db = b->getDepthKey();
    if (std::fabs(da - db) <= kLayoutTolerance)
        return 0;
    return da > db ? 1 : 2;
}

// Points an element at a new source. Texture objects and sub-textures gain a reference, raw
// handles do not. What the element held before is not released here, so the caller does that
// first. The index is carried over because it is the texture's id in the registry.
void fillLayoutElement(prvt::S_LAYOUT_TEXELEM* element, const prvt::S_TEXTURE_SOURCE& source, CLayout* owner) {
    const int16_t index = element->index;
    element->kind = source.kind();
    element->source = source.resource;
    if (element->kind == prvt::kTexElemObject || element->kind == prvt::kTexElemSubTexture)
        static_cast<CResource*>(element->source)->addRef();
    element->owner = owner;
    element->index = index;
}

// The raw handle an element stands for, for matching elements of other layouts.
const S_TEXTURE_HANDLE* layoutElementHandle(const prvt::S_LAYOUT_TEXELEM* element) {
    if (element->kind == prvt::kTexElemHandle)
        return static_cast<const S_TEXTURE_HANDLE*>(element->source);
    if (element->kind == prvt::kTexElemObject)
        return static_cast<CTextureObject*>(element->source)->getHandle();
    return nullptr;
}

// Elements of one kind match when their sources are the same pointer. A raw handle and a texture
// object match when the object wraps that very handle. Pending elements match nothing, and a
// sub-texture never matches another kind, as layoutElementHandle gives null for it.
bool sameLayoutTexture(const prvt::S_LAYOUT_TEXELEM* a, const prvt::S_LAYOUT_TEXELEM* b) {
    if (a->kind == prvt::kTexElemNone || b->kind == prvt::kTexElemNone)
        return false;
    if (a->kind == b->kind)
        return a->source == b->source;
    const S_TEXTURE_HANDLE* ha = layoutElementHandle(a);
    return ha != nullptr && ha == layoutElementHandle(b);
}

} // namespace

// Rounds up to a multiple of 16, the block alignment, so the arena data behind the object starts
// aligned. A size of 1000 gives 1015 with the low four bits cleared, which is 1008.
uint64_t CLayout::getObjectSize() { return (sizeof(CLayout) + 15u) & ~uint64_t(15); }

uint64_t CLayout::getArenaDataSize() const { return m_sharedMemory != nullptr ? m_sharedMemory->getDataSize() : 0; }

// Places the layout at the start of a shared block that also holds extraBytes for its later
// objects. The overflow test runs before the sizes are added, so a huge extraBytes cannot wrap
// round to a small block. The caller receives one reference on the layout.
CLayout* CLayout::create(IMemoryAllocator* allocator, CDX11GraphicsDevice* createContext, CLayoutSystem* system,
                         uint64_t extraBytes, bool growable) {
    if (allocator == nullptr || extraBytes > UINT64_MAX - getObjectSize())
        return nullptr;
    prvt::CSharedMemory* block =
        prvt::CSharedMemory::create(allocator, getObjectSize() + extraBytes, kLayoutBlockAlignment);
    if (block == nullptr)
        return nullptr;
    void* memory = block->allocate(getObjectSize(), kLayoutBlockAlignment);
    if (memory == nullptr) {
        block->release();
        return nullptr;
    }
    auto* layout = new (memory) CLayout(block, allocator, createContext, system, growable);
    // The layout holds its own reference on the block.
    block->release();
    layout->addRef();
    return layout;
}

CLayout::CLayout(prvt::CSharedMemory* sharedMemory, IMemoryAllocator* allocator, CDX11GraphicsDevice* createContext,
                 CLayoutSystem* system, bool growable)
    : m_sharedMemory(sharedMemory), m_createContext(createContext), m_system(system),
      m_layoutMode(system != nullptr ? system->getLayoutMode() : 0) {
    m_sharedMemory->addRef();
    if (m_system != nullptr)
        m_system->addRef();
    m_objectMemory.init(sharedMemory, allocator);
    if (growable)
        m_flags |= kFlagGrowableContainers;
}

CLayout::~CLayout() {
    releaseContents();
    m_paneBit9Clear = 1;
    m_fileSettings[0] = m_fileSettings[1] = 0;
    m_flags = 0;
    m_objectMemory.release();
}

// The layout lives inside the shared block, so the block pointer is kept in a local and released
// last. Giving it up before the destructor has finished could free the memory the destructor is
// working on.
void CLayout::destroyInPlace() {
    prvt::CSharedMemory* block = m_sharedMemory;
    m_sharedMemory = nullptr;
    this->~CLayout();
    if (block != nullptr)
        block->release();
}

void CLayout::releaseContents() {
    if (m_sharedMemory == nullptr)
        return;
    // Sources are released through the registry records while their elements still exist. The
    // element nodes themselves go later, with m_texElements.
    for (uint32_t i = 0; i < m_textures.getCount(); ++i)
        if (m_textures[i].element != nullptr)
            m_textures[i].element->release();
    m_textures.release();
    // The walk ends at the tail node, which marks the end of the list and holds no pane. Each
    // entry is cleared before its pane is released, so the list never holds a pointer to a pane it
    // has given up.
    for (auto* node = m_panes.firstNode(); node != m_panes.tailNode(); node = node->next) {
        CPaneBase* pane = node->value;
        node->value = nullptr;
        if (pane != nullptr) {
            // Somebody else may still hold a reference on the pane, and its node is freed with the
            // list below. Without this the pane would keep a pointer into freed memory.
            pane->setListNode(nullptr);
            pane->release();
        }
    }
    m_panes.release();
    for (uint32_t i = 0; i < m_sections.getCount(); ++i) {
        CAnimationSectionInfo* section = m_sections[i];
        m_sections[i] = nullptr;
        if (section != nullptr) {
            section->clear();
            section->release();
        }
    }
    m_sections.release();
    for (uint32_t i = 0; i < m_groups.getCount(); ++i) {
        CPaneGroup* group = m_groups[i];
        m_groups[i] = nullptr;
        if (group != nullptr)
            group->release();
    }
    for (uint32_t i = 0; i < m_animators.getCount(); ++i) {
        CAnimatorBase* animator = m_animators[i];
        m_animators[i] = nullptr;
        if (animator != nullptr)
            animator->release();
    }
    m_groups.release();
    m_animators.release();
    m_texElements.release();
    // The fixed containers point into this block, so it is freed after they have been released. It
    // must go back to the allocator it came from, which is why the holder resource is let go only
    // afterwards.
    if (m_containerBlock != nullptr && m_containerBlockRes != nullptr)
        m_containerBlockRes->getAllocator()->free(m_containerBlock);
    m_containerBlock = nullptr;
    prvt::sclReleaseRes(m_containerBlockRes);
    m_containerBlockRes = nullptr;
    prvt::sclReleaseRes(m_allocatorRes);
    m_allocatorRes = nullptr;
    // The member is cleared before the reference is dropped, so the layout no longer points at the
    // system if this was the last one.
    CLayoutSystem* system = m_system;
    m_system = nullptr;
    if (system != nullptr)
        system->release();
}

// Panes use the converter of the layout's own system; a layout made without a system falls back to
// the one in the global system link.
CTextConverter* CLayout::paneTextConverter() const {
    return m_system != nullptr ? m_system->getTextConverter() : getLayoutSystemLink().textConverter;
}

// Prepares the containers in one of two ways. A growable layout reserves them separately, and the
// counts are starting sizes. Otherwise one block is cut up for them and the counts are hard
// limits. Works once per layout: as soon as an allocator resource is held, further calls return
// false, including after a failure further down.
bool CLayout::setupMemory(prvt::CMemoryAllocatorRes* resource, uint32_t textureCount, uint32_t paneCount,
                          uint32_t groupCount, uint32_t sectionCount) {
    if (m_allocatorRes != nullptr || resource == nullptr)
        return false;
    if (paneCount > prvt::kListMaxNodes || textureCount > prvt::kListMaxNodes)
        return false;
    resource->addRef();
    m_allocatorRes = resource;
    m_animators.setAllocator(resource);
    if ((m_flags & kFlagGrowableContainers) != 0) {
        m_textures.setAllocator(resource);
        m_texElements.setAllocator(resource);
        m_panes.setAllocator(resource);
        m_sections.setAllocator(resource);
        m_groups.setAllocator(resource);
        m_textures.reserve(textureCount);
        m_texElements.reserve(textureCount);
        m_panes.reserve(paneCount);
        m_sections.reserve(sectionCount);
        m_groups.reserve(groupCount);
    } else {
        using TexList = prvt::S_SCL_LIST<prvt::S_LAYOUT_TEXELEM>;
        using PaneList = prvt::S_SCL_LIST<CPaneBase*>;
        // The counts are widened to 64 bits before multiplying, so large counts cannot wrap to a
        // small total. If all counts are zero no block is taken and the containers stay without
        // memory.
        const uint64_t textureBytes = uint64_t(textureCount) * sizeof(S_TEXTURE_REGISTER_INFO);
        const uint64_t elementBytes = uint64_t(textureCount) * TexList::nodeSize();
        const uint64_t paneBytes = uint64_t(paneCount) * PaneList::nodeSize();
        const uint64_t sectionBytes = uint64_t(sectionCount) * sizeof(CAnimationSectionInfo*);
        const uint64_t groupBytes = uint64_t(groupCount) * sizeof(CPaneGroup*);
        const uint64_t total = textureBytes + elementBytes + paneBytes + sectionBytes + groupBytes;
        if (total != 0) {
            prvt::CMemoryAllocatorRes* holder =
                pickAllocatorResForSize(resource, prvt::sclGetSharedLayoutAllocatorRes(), total);
            if (holder == nullptr)
                return false;
            m_containerBlock = holder->getAllocator()->allocateAlignedZero(total, 16, prvt::layoutAllocTag());
            if (m_containerBlock == nullptr)
                return false;
            // The block may come from a different resource than the one passed in, so its holder
            // is kept with a reference of its own until releaseContents frees the block.
            holder->addRef();
            m_containerBlockRes = holder;
            auto* block = static_cast<uint8_t*>(m_containerBlock);
            // The block is cut in the order textures, elements, panes, sections, groups, matching
            // the byte counts above. With 4 textures the pane nodes begin after 4 register records
            // and 4 element nodes. A new container needs both a share in the total and a step
            // here.
            m_textures.attachBuffer(block, textureBytes);
            block += textureBytes;
            m_texElements.attachNodeMemory(block, elementBytes);
            block += elementBytes;
            m_panes.attachNodeMemory(block, paneBytes);
            block += paneBytes;
            m_sections.attachBuffer(block, sectionBytes);
            block += sectionBytes;
            m_groups.attachBuffer(block, groupBytes);
        }
    }
    // Animators allocate from the resource in both modes, because they are created at run time and
    // their number is not known here. One per section is only a first guess; addAnimator enlarges
    // the array.
    m_animators.reserve(sectionCount);
    return true;
}

// ---- panes ----

CPaneBase* CLayout::getPane(uint32_t index) const { return *m_panes.at(index); }

// The first pane in the list stands for the whole layout. A layout without panes, or with an empty
// first entry, reports 0 by 0.
void CLayout::getDesignSize(int32_t& width, int32_t& height) const {
    const CPaneBase* root = getPaneCount() > 0 ? getPane(0) : nullptr;
    width = root != nullptr ? root->getSize()[0] : 0;
    height = root != nullptr ? root->getSize()[1] : 0;
}

// Returns the first match in list order, so with duplicate names the pane nearer the front wins.
// The pointer is borrowed: no reference is added for the caller.
CPaneBase* CLayout::findPane(const char* name) const {
    if (name == nullptr)
        return nullptr;
    for (auto* node = m_panes.firstNode(); node != m_panes.tailNode(); node = node->next)
        if (node->value != nullptr && sameLayoutName(node->value->getName(), name))
            return node->value;
    return nullptr;
}

// Only a list in allocated mode can grow, so only the other modes count as full. The create
// methods ask this first, to avoid building a pane that would have to be thrown away.
bool CLayout::paneListFull() const {
    return m_panes.getMode() != prvt::S_SCL_LIST<CPaneBase*>::kModeAllocated && m_panes.getCount() >= m_panes.getCapacity();
}

// Takes a reference of its own on success; on failure the pane is left untouched and the caller
// still owns what it had. The list may refuse without reporting it, so the count before and after
// is compared.
bool CLayout::addPane(CPaneBase* pane) {
    if (pane == nullptr)
        return false;
    const uint32_t before = m_panes.getCount();
    m_panes.add(pane);
    // A full list drops the pane: it must not take another pane's entry.
    if (m_panes.getCount() == before)
        return false;
    pane->addRef();
    pane->setLayout(this);
    pane->setListIndex(int16_t(before));
    // The pane was just appended, so its node is the one before the tail marker. The pane
    // remembers it so that insertPaneNextTo can find its place without a search.
    pane->setListNode(m_panes.tailNode()->prev);
    pane->onAddedToLayout();
    return true;
}

// Appends the pane and then moves its node beside the neighbour. A neighbour that is null, from
// another layout or not in a list is no error: the pane simply stays at the end.
bool CLayout::insertPaneNextTo(CPaneBase* pane, CPaneBase* neighbour, bool after) {
    if (neighbour == nullptr || neighbour->getLayout() != this || neighbour->getListNode() == nullptr)
        return addPane(pane);
    if (!addPane(pane))
        return false;
    m_panes.moveLastNextTo(static_cast<prvt::S_SCL_LIST_NODE<CPaneBase*>*>(neighbour->getListNode()), after);
    return true;
}

// Builds a pane in the layout's object memory, gives it its containers and lists it. The returned
// pointer is borrowed and lives as long as the layout keeps the pane. The pane starts with one
// reference, addPane makes it two, and the release at the end leaves the list's.
CPaneBase* CLayout::createPane(const char* name, uint8_t kind, int16_t width, int16_t height, uint32_t childCapacity,
                               uint32_t bindingCapacity) {
    if (name == nullptr || paneListFull())
        return nullptr;
    prvt::S_PANE_MAKER maker;
    maker.init(m_createContext, &m_objectMemory, paneTextConverter(), m_layoutMode);
    CPaneBase* pane = maker.createPane(kind, name, width, height, (m_flags & kFlagGrowableContainers) != 0);
    maker.clear();
    if (pane == nullptr)
        return nullptr;
    // The containers are prepared before the pane is listed, so a failure in either step needs
    // just the one release here and the layout never shows a half-built pane.
    if (!pane->prepareContainers(m_allocatorRes, childCapacity, bindingCapacity) || !addPane(pane)) {
        pane->release();
        return nullptr;
    }
    pane->setFlag(CPaneBase::kFlagFullRebuild, m_paneBit9Clear == 0);
    // The pane list keeps the only reference.
    pane->release();
    return pane;
}

// Copies a pane of this same layout and places the copy directly behind its source, so it follows
// the source in list order. References are handled as in createPane: the list ends up with the one
// that remains.
CPaneBase* CLayout::clonePane(const char* name, CPaneBase* source) {
    if (name == nullptr || source == nullptr || source->getLayout() != this || paneListFull())
        return nullptr;
    prvt::S_PANE_MAKER maker;
    maker.init(m_createContext, &m_objectMemory, paneTextConverter(), m_layoutMode);
    CPaneBase* pane = maker.clonePane(m_allocatorRes, source, this, name);
    maker.clear();
    if (pane == nullptr)
        return nullptr;
    if (!insertPaneNextTo(pane, source, true)) {
        pane->release();
        return nullptr;
    }
    pane->release();
    return pane;
}

// Counts the position by walking the list. insertPaneNextTo and the depth sort move nodes after
// addPane has stored a list index, so that stored number need not be the present position. Returns
// -1 for a pane that is not listed.
int32_t CLayout::findPaneIndex(const CPaneBase* pane) const {
    int32_t index = 0;
    for (auto* node = m_panes.firstNode(); node != m_panes.tailNode(); node = node->next, ++index)
        if (node->value == pane)
            return index;
    return -1;
}

// Starts from panes without a parent only, since the tree calls are made on roots and visiting
// listed children too would update them again.
void CLayout::updatePanes(const Vector3* eye) {
    for (auto* node = m_panes.firstNode(); node != m_panes.tailNode(); node = node->next) {
        CPaneBase* pane = node->value;
        if (pane == nullptr || pane->getParent() != nullptr)
            continue;
        pane->updateTree(nullptr);
        pane->updateDrawStateTree(eye);
    }
    // Sorting relinks the list, so it waits until the walk above is done. The flag decides whether
    // the list order follows depth or stays as built.
    if ((m_flags & kFlagSortPanesByDepth) != 0)
        m_panes.sortList(compareLayoutPaneDepth, true);
}

void CLayout::applyAnimationsAt(double time) {
    const bool enables[CAnimatorBase::kEnableCount] = {true, true, true, true, true, true,
                                                       true, true, true, true, true, true};
    for (auto* node = m_panes.firstNode(); node != m_panes.tailNode(); node = node->next)
        if (node->value != nullptr)
            node->value->applyAnimation(time, enables);
}

// The flag is the inverse of the value: 0 sets full rebuild on the panes, anything else clears it.
// The value is stored as well, and createPane applies the same rule to panes made later.
void CLayout::setPaneBit9Clear(uint32_t value) {
    m_paneBit9Clear = value;
    for (auto* node = m_panes.firstNode(); node != m_panes.tailNode(); node = node->next)
        if (node->value != nullptr)
            node->value->setFlag(CPaneBase::kFlagFullRebuild, value == 0);
}

namespace {

// Adds up one pane and, by recursion, the tree below it. The totals are added to out, which the
// caller must have zeroed. Copy bytes are counted on request only, and each text box adds 3
// textures of its own.
void addLayoutPaneCounts(const CPaneBase* pane, bool withCopies, CLayout::S_RESOURCE_COUNTS* out) {
    out->vertexBytes += pane->getVertexBytes();
    out->indexBytes += pane->getIndexBytes();
    out->drawParts += pane->getDrawPartCount();
    if (withCopies)
        out->copyBytes += pane->getCopyBytes();
    if (pane->getKind() == CPaneBase::KIND_TEXT_BOX)
        out->textures += 3;
    for (uint32_t i = 0; i < pane->getChildCount(); ++i)
        addLayoutPaneCounts(pane->getChild(i), withCopies, out);
}

} // namespace

void CLayout::getResourceCounts(S_RESOURCE_COUNTS* out) const {
    *out = S_RESOURCE_COUNTS{};
    if (const CPaneBase* root = getPane(0))
        addLayoutPaneCounts(root, m_layoutMode == 1, out);
    // Registered textures that have a source are added to those of the text boxes; pending ones
    // are not. A tree with one text box in a layout with 2 resolved textures reports 5.
    out->textures += m_resolvedTextureCount;
}

// ---- groups ----

CPaneGroup* CLayout::createPaneGroup(const char* name, uint32_t paneCapacity) {
    if (m_groups.getMode() != prvt::S_SCL_ARRAY_EX<CPaneGroup*>::kModeAllocated && m_groups.isFull())
        return nullptr;
    prvt::S_PANE_GROUP_MAKER maker;
    maker.init(&m_objectMemory);
    CPaneGroup* group = maker.createPaneGroup(this, (m_flags & kFlagGrowableContainers) != 0);
    maker.clear();
    if (group == nullptr)
        return nullptr;
    if (!group->setupContainers(m_allocatorRes, paneCapacity)) {
        group->release();
        return nullptr;
    }
    group->setName(name);
    const int32_t index = addPaneGroup(group);
    group->release();
    // If the array refused the group, the release above gave up the last reference held here, so
    // the pointer must not be handed out.
    return index >= 0 ? group : nullptr;
}

CPaneGroup* CLayout::findPaneGroup(const char* name) const {
    for (uint32_t i = 0; i < m_groups.getCount(); ++i)
        if (m_groups[i] != nullptr && sameLayoutName(m_groups[i]->getName(), name))
            return m_groups[i];
    return nullptr;
}

// Returns the group's index in the array, or -1 if it is null or did not fit. A reference is taken
// and the index stored in the group only after the count shows that it was really added.
int32_t CLayout::addPaneGroup(CPaneGroup* group) {
    if (group == nullptr)
        return -1;
    const uint32_t before = m_groups.getCount();
    m_groups.add(group);
    if (m_groups.getCount() == before)
        return -1;
    group->addRef();
    group->setIndex(int16_t(before));
    return int32_t(before);
}

// ---- sections and animators ----

CAnimationSectionInfo* CLayout::addAnimationSection(const char* name, uint32_t groupCapacity) {
    if (m_sections.getMode() != prvt::S_SCL_ARRAY_EX<CAnimationSectionInfo*>::kModeAllocated && m_sections.isFull())
        return nullptr;
    CAnimationSectionInfo* section =
        CAnimationSectionInfo::create(&m_objectMemory, this, (m_flags & kFlagGrowableContainers) != 0);
    if (section == nullptr)
        return nullptr;
    if (!section->reserve(m_allocatorRes, groupCapacity)) {
        section->release();
        return nullptr;
    }
    section->setName(name);
    const bool added = addSection(section);
    section->release();
    return added ? section : nullptr;
}

CAnimationSectionInfo* CLayout::findAnimationSection(const char* name) const {
    for (uint32_t i = 0; i < m_sections.getCount(); ++i)
        if (m_sections[i] != nullptr && sameLayoutName(m_sections[i]->getName(), name))
            return m_sections[i];
    return nullptr;
}

// Adds a reference only when the array took the section, so a false result leaves the caller's
// count unchanged.
bool CLayout::addSection(CAnimationSectionInfo* section) {
    if (section == nullptr)
        return false;
    const uint32_t before = m_sections.getCount();
    m_sections.add(section);
    if (m_sections.getCount() == before)
        return false;
    section->addRef();
    return true;
}

// Grows the array by 10 places when it is full: one reserved for 4 sections goes to 14 at the
// fifth animator. If growing fails the animator is not kept and no reference is taken, which
// callers detect by comparing getAnimatorCount.
void CLayout::addAnimator(CAnimatorBase* animator) {
    if (animator == nullptr)
        return;
    if (m_animators.isFull())
        m_animators.reserve(m_animators.getCapacity() + 10);
    const uint32_t before = m_animators.getCount();
    m_animators.add(animator);
    if (m_animators.getCount() != before)
        animator->addRef();
}

namespace {

// Registers a fresh animator with the layout and gives up the creation reference.
CAnimatorBase* keepLayoutAnimator(CLayout* layout, CAnimatorBase* animator) {
    if (animator == nullptr)
        return nullptr;
    const uint32_t before = layout->getAnimatorCount();
    layout->addAnimator(animator);
    const bool kept = layout->getAnimatorCount() != before;
    animator->release();
    return kept ? animator : nullptr;
}

} // namespace

namespace {

// Runs make with an animator maker over layout's memory and keeps the animator it makes.
template <typename Make>
CAnimatorBase* makeLayoutAnimator(CLayout* layout, Make&& make) {
    prvt::S_ANIMATOR_MAKER maker;
    maker.init(&layout->getObjectMemory(), layout->getAllocatorRes());
    CAnimatorBase* animator = make(maker);
    maker.release();
    return keepLayoutAnimator(layout, animator);
}

} // namespace

// Animates with the named section as a whole. As in the other create methods, an unknown section
// name gives null before anything is allocated, and the returned animator is borrowed from the
// layout.
CAnimatorBase* CLayout::createAnimator(const char* sectionName) {
    CAnimationSectionInfo* section = findAnimationSection(sectionName);
    if (section == nullptr)
        return nullptr;
    return makeLayoutAnimator(this, [&](prvt::S_ANIMATOR_MAKER& maker) { return maker.createSectionAnimator(section); });
}

// Both names are looked up in this layout, and both have to exist; the animator is then bound to
// the single pane found.
CAnimatorBase* CLayout::createAnimatorForPane(const char* sectionName, const char* paneName) {
    CAnimationSectionInfo* section = findAnimationSection(sectionName);
    CPaneBase* pane = findPane(paneName);
    if (section == nullptr || pane == nullptr)
        return nullptr;
    return makeLayoutAnimator(this,
                              [&](prvt::S_ANIMATOR_MAKER& maker) { return maker.createPaneAnimator(section, pane); });
}

CAnimatorBase* CLayout::createAnimatorForGroup(const char* sectionName, const char* groupName) {
    CAnimationSectionInfo* section = findAnimationSection(sectionName);
    CPaneGroup* group = findPaneGroup(groupName);
    if (section == nullptr || group == nullptr)
        return nullptr;
    return makeLayoutAnimator(this,
                              [&](prvt::S_ANIMATOR_MAKER& maker) { return maker.createGroupAnimator(section, group); });
}

// Only the section is checked here. The group names go to the maker as they are, so how an unknown
// name is treated is decided there.
CAnimatorBase* CLayout::createAnimatorForGroups(const char* sectionName, const char* const* groupNames,
                                                uint32_t count) {
    CAnimationSectionInfo* section = findAnimationSection(sectionName);
    if (section == nullptr)
        return nullptr;
    return makeLayoutAnimator(this, [&](prvt::S_ANIMATOR_MAKER& maker) {
        return maker.createGroupArrayAnimator(section, groupNames, count);
    });
}

// Each animator first applies its present state and then moves on by dt. The panes therefore show
// the time before the step, and the new time becomes visible with the next apply.
void CLayout::update(float dt) {
    for (uint32_t i = 0; i < m_animators.getCount(); ++i) {
        m_animators[i]->apply();
        m_animators[i]->step(dt);
    }
}

// Applies the present animation state without moving time, for use when panes must be current
// before the next update.
void CLayout::preUpdateAnimators() {
    for (uint32_t i = 0; i < m_animators.getCount(); ++i)
        m_animators[i]->apply();
}

// Steps by zero seconds, so the animators go through their step handling without being given any
// time.
void CLayout::refreshAnimators() {
    for (uint32_t i = 0; i < m_animators.getCount(); ++i)
        m_animators[i]->step(0.0f);
}

// ---- textures ----

prvt::S_LAYOUT_TEXELEM* CLayout::registerTexture(const char* name, const prvt::S_TEXTURE_SOURCE& source,
                                                 const uint32_t* parameters, bool replace) {
    // The length must leave room for the terminating zero, since strlen + 1 bytes are copied into
    // the record. With a 64-byte field the longest accepted name would have 63 characters.
    if (name == nullptr || std::strlen(name) >= kTextureNameBytes)
        return nullptr;
    for (uint32_t i = 0; i < m_textures.getCount(); ++i) {
        S_TEXTURE_REGISTER_INFO& info = m_textures[i];
        if (!sameLayoutName(info.name, name))
            continue;
        prvt::S_LAYOUT_TEXELEM* element = info.element;
        // The name is already known, so an empty source brings nothing new. The entry stays as it
        // is, whether pending or filled.
        if (source.isEmpty())
            return nullptr;
        if (element->kind != prvt::kTexElemNone) {
            if (!replace)
                return nullptr;
            // Replacing keeps the same element, so panes that point to it see the new texture. The
            // index is put back after the release because it is the id used by getTextureElement.
            // The counters stay the same, as the entry was already resolved.
            const int16_t index = element->index;
            element->release();
            element->index = index;
            fillLayoutElement(element, source, this);
            if (parameters != nullptr)
                std::memcpy(info.parameters, parameters, sizeof(info.parameters));
            return element;
        }
        // The entry was pending: it receives its source for the first time and moves from the
        // pending count to the resolved one. Null parameters leave those given at the first
        // registration in place.
        fillLayoutElement(element, source, this);
        if (parameters != nullptr)
            std::memcpy(info.parameters, parameters, sizeof(info.parameters));
        ++m_resolvedTextureCount;
        // Sub-texture coordinates are applied once the last pending texture has arrived. With 2
        // pending, the first arrival lowers the count to 1 and does nothing more; the second
        // reaches 0 and visits the panes. The zero test first keeps the unsigned count from
        // wrapping.
        if (m_pendingTextureCount != 0 && --m_pendingTextureCount == 0)
            for (auto* node = m_panes.firstNode(); node != m_panes.tailNode(); node = node->next)
                if (node->value != nullptr)
                    node->value->applySubTextureCoords();
        return element;
    }
    if (m_textures.getMode() != prvt::S_SCL_ARRAY_EX<S_TEXTURE_REGISTER_INFO>::kModeAllocated && m_textures.isFull())
        return nullptr;
    // The next record index also becomes the element's id, so records must stay in registration
    // order.
    const uint32_t index = m_textures.getCount();
    const uint32_t elementsBefore = m_texElements.getCount();
    m_texElements.add(prvt::S_LAYOUT_TEXELEM(int16_t(index)));
    if (m_texElements.getCount() == elementsBefore)
        return nullptr;
    // The new element is the node before the tail marker. Its address is stored in the record and
    // handed out, which works because list nodes stay where they are.
    prvt::S_LAYOUT_TEXELEM* element = &m_texElements.tailNode()->prev->value;
    S_TEXTURE_REGISTER_INFO info{};
    info.element = element;
    std::memcpy(info.name, name, std::strlen(name) + 1);
    if (parameters != nullptr)
        std::memcpy(info.parameters, parameters, sizeof(info.parameters));
    m_textures.add(info);
    // The element was added but its record was not. The element is removed again so that the two
    // containers keep equal counts and later ids still match.
    if (m_textures.getCount() == index) {
        m_texElements.remove(elementsBefore);
        return nullptr;
    }
    // A pending entry gets its owner at once, so findTextureBySource recognises it as belonging to
    // this layout although it has no source yet.
    if (source.isEmpty()) {
        element->owner = this;
        ++m_pendingTextureCount;
    } else {
        fillLayoutElement(element, source, this);
        ++m_resolvedTextureCount;
    }
    return element;
}

// Makes room for n more textures in both containers, since each texture needs a record and an
// element. Layouts with fixed or attached memory refuse, but n of 0 succeeds for them too. The sum
// is formed in 64 bits so that a large n cannot wrap past the limit.
bool CLayout::growTextureRegistry(uint32_t n) {
    if (n == 0)
        return true;
    if ((m_flags & kFlagGrowableContainers) == 0 || m_textures.getMode() == prvt::S_SCL_ARRAY_EX<S_TEXTURE_REGISTER_INFO>::kModeAttached)
        return false;
    if (m_textures.getCount() + uint64_t(n) > prvt::kListMaxNodes)
        return false;
    // Records never move (list nodes), so growing the registry leaves every handed-out record valid.
    return m_textures.expand(n) && m_texElements.expand(n);
}

// Wraps a raw handle for registerTexture without parameters. The temporary source is cleared
// afterwards; the element has its own copy of the pointer by then. The layout takes no reference
// on a raw handle, so its owner must keep it valid while it is registered.
prvt::S_LAYOUT_TEXELEM* CLayout::registerTextureHandle(const char* name, S_TEXTURE_HANDLE* handle, bool replace) {
    prvt::S_TEXTURE_SOURCE source = prvt::S_TEXTURE_SOURCE::fromHandle(handle);
    prvt::S_LAYOUT_TEXELEM* element = registerTexture(name, source, nullptr, replace);
    source.clear();
    return element;
}

// Unlike a raw handle, a texture object gains a reference from the element when it is registered,
// which the element's release gives back.
prvt::S_LAYOUT_TEXELEM* CLayout::registerTextureObject(const char* name, CTextureObject* texture, bool replace) {
    prvt::S_TEXTURE_SOURCE source = prvt::S_TEXTURE_SOURCE::fromObject(texture);
    prvt::S_LAYOUT_TEXELEM* element = registerTexture(name, source, nullptr, replace);
    source.clear();
    return element;
}

// The element refers to the sub-texture itself, not to the sheet's texture, so
// resolveTextureHandle and getTextureObject can refuse it when the caller does not allow
// sub-textures.
prvt::S_LAYOUT_TEXELEM* CLayout::registerSubTexture(const char* name, CSpriteSheetSubTexture* subTexture,
                                                    bool replace) {
    prvt::S_TEXTURE_SOURCE source = prvt::S_TEXTURE_SOURCE::fromSubTexture(subTexture);
    prvt::S_LAYOUT_TEXELEM* element = registerTexture(name, source, nullptr, replace);
    source.clear();
    return element;
}

// A pending texture is found as well, so a result that is not null does not mean that there is a
// source to draw with.
prvt::S_LAYOUT_TEXELEM* CLayout::findTexture(const char* name) const {
    for (uint32_t i = 0; i < m_textures.getCount(); ++i)
        if (sameLayoutName(m_textures[i].name, name))
            return m_textures[i].element;
    return nullptr;
}

// Finds this layout's counterpart of an element that may come from another layout. An element
// already owned here is returned at once, without looking at the name. Otherwise the sources are
// compared, and a name, if given, has to match too, which separates entries that share one
// texture.
const prvt::S_LAYOUT_TEXELEM* CLayout::findTextureBySource(const prvt::S_LAYOUT_TEXELEM* element,
                                                           const char* name) const {
    if (element == nullptr)
        return nullptr;
    if (element->owner == this)
        return element;
    for (uint32_t i = 0; i < m_textures.getCount(); ++i) {
        const S_TEXTURE_REGISTER_INFO& info = m_textures[i];
        if (sameLayoutTexture(info.element, element) && (name == nullptr || sameLayoutName(info.name, name)))
            return info.element;
    }
    return nullptr;
}

// The id is the registration order, starting at 0. Negative ids are rejected before the cast,
// which would otherwise turn them into large unsigned values.
prvt::S_LAYOUT_TEXELEM* CLayout::getTextureElement(int32_t id) const {
    if (id < 0 || uint32_t(id) >= m_textures.getCount())
        return nullptr;
    return m_textures[uint32_t(id)].element;
}

bool CLayout::getTextureInfo(uint32_t index, S_TEXTURE_INFO* out) const {
    if (index >= m_textures.getCount())
        return false;
    out->name = m_textures[index].name;
    out->element = m_textures[index].element;
    return true;
}

// Lets a loader work through the missing textures: ask, load, register under that name, ask again.
// When none is pending, out keeps its default values, which is how the caller sees the end.
void CLayout::getFirstPendingTexture(S_PENDING_TEXTURE* out) const {
    *out = S_PENDING_TEXTURE{};
    for (uint32_t i = 0; i < m_textures.getCount(); ++i) {
        const S_TEXTURE_REGISTER_INFO& info = m_textures[i];
        if (info.element->kind == prvt::kTexElemNone) {
            out->name = info.name;
            std::memcpy(out->parameters, info.parameters, sizeof(out->parameters));
            return;
        }
    }
}

// Accepts only elements owned by this layout; one from another layout has to go through
// findTextureBySource first. On false, out is not written, so the caller's earlier value stays.
bool CLayout::resolveTextureHandle(const prvt::S_LAYOUT_TEXELEM* element, S_TEXTURE_HANDLE** out,
                                   bool allowSubTexture) const {
    if (element == nullptr || element->owner != this)
        return false;
    if (element->kind == prvt::kTexElemSubTexture && !allowSubTexture)
        return false;
    S_TEXTURE_HANDLE* handle = element->handle();
    if (handle == nullptr)
        return false;
    *out = handle;
    return true;
}

// Raw handles and pending elements have no texture object and give null. No owner check is made,
// unlike in resolveTextureHandle, and the returned object is borrowed without an added reference.
CTextureObject* CLayout::getTextureObject(const prvt::S_LAYOUT_TEXELEM* element, bool allowSubTexture) const {
    if (element == nullptr)
        return nullptr;
    if (element->kind == prvt::kTexElemObject)
        return static_cast<CTextureObject*>(element->source);
    if (element->kind == prvt::kTexElemSubTexture && allowSubTexture)
        return static_cast<CSpriteSheetSubTexture*>(element->source)->getTextureObject();
    return nullptr;
}

// The kind is compared before the static cast, because that cast does no check of its own. Null
// and panes of another kind both give null, so the result must be tested before use. The three
// functions below work the same way.
CNullPane* asNullPane(CPaneBase* pane) {
    return pane != nullptr && pane->getKind() == CPaneBase::KIND_NULL ? static_cast<CNullPane*>(pane) : nullptr;
}

CPicturePane* asPicturePane(CPaneBase* pane) {
    return pane != nullptr && pane->getKind() == CPaneBase::KIND_PICTURE ? static_cast<CPicturePane*>(pane) : nullptr;
}

CTextBoxPane* asTextBoxPane(CPaneBase* pane) {
    return pane != nullptr && pane->getKind() == CPaneBase::KIND_TEXT_BOX ? static_cast<CTextBoxPane*>(pane) : nullptr;
}

CWindowPane* asWindowPane(CPaneBase* pane) {
    return pane != nullptr && pane->getKind() == CPaneBase::KIND_WINDOW ? static_cast<CWindowPane*>(pane) : nullptr;
}

} // namespace vxgl::scl
