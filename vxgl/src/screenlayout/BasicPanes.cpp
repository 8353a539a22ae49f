// Null, picture and window panes: their stages, colours, drawing and the window frame layout.
#include "screenlayout/BasicPanes.h"

#include <cmath>
#include <cstring>
#include <new>

#include "screenlayout/Layout.h"
#include "screenlayout/LayoutDisplayList.h"
#include "screenlayout/LayoutRenderSettings.h"
#include "screenlayout/LayoutUtils.h"
#include "screenlayout/MemoryAllocatorRes.h"

namespace vxgl::scl {

namespace {

// Corners run left to right, then top to bottom, so corner 2 is (0, 1). A stage without a record
// falls back to these values and shows the whole texture.
constexpr S_UV kDefaultCornerUV[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
// Rounds up to a multiple of 16: 16 stays 16 and 17 becomes 32. The byte counts and the cursor
// steps over stage records both use it, so they must keep the same rounding.
constexpr uint64_t roundUpPaneBytes(uint64_t value) { return (value + 15u) & ~uint64_t(15); }

// The stride follows the current render settings, so a vertex byte count taken before
// instancedVertex changes no longer fits afterwards.
uint32_t layoutVertexStride() {
    return getLayoutRenderSettings().instancedVertex != 0 ? kLayoutInstancedVertexBytes : kLayoutVertexBytes;
}

// Effective alpha 0 is the byte 0: anything else lies outside the tolerance.
bool paneDrawGatePassed(const CPaneBase* pane) {
    // This flag bypasses the three tests below, so such a pane passes even when it is unprepared,
    // hidden or fully transparent.
    if (pane->testFlag(CPaneBase::kFlagDrawAlways))
        return true;
    return pane->testFlag(CPaneBase::kFlagPrepared) && pane->isVisibleInTree() && pane->getEffectiveAlpha() != 0;
}

// Stops at the first child that returns false, so later siblings are not offered in that pass.
// Empty child slots are skipped and do not count as failures.
bool drawPaneChildren(CPaneBase* pane, CLayoutDisplayListMaster* master) {
    for (uint32_t i = 0; i < pane->getChildCount(); ++i) {
        CPaneBase* child = pane->getChild(i);
        if (child != nullptr && !child->draw(master))
            return false;
    }
    return true;
}

// Window parts by index 1 to 9: position index, position code.
constexpr uint8_t kWindowPartCodes[9] = {0x00, 0x01, 0x02, 0x10, 0x11, 0x12, 0x20, 0x21, 0x22};

} // namespace

// ---- null pane ----

bool CNullPane::draw(CLayoutDisplayListMaster* master) {
    // A null pane adds no draw info of its own and applies no draw gate. It marks itself as
    // offered and its result is purely that of its children.
    setFlag(kFlagOffered, true);
    return drawPaneChildren(this, master);
}

// ---- picture pane ----

CPicturePane::CPicturePane(const prvt::S_OBJECT_MEMORY_OWNER& owner, const char* name, Matrix4* world,
                           Matrix4* local, bool growable, CLayout* layout)
    : CPaneBase(owner, name, KIND_PICTURE, world, local, growable, 1, layout) {
    // While kFlagFactoryMade is clear this destroys nothing; it just sets the pointers and counts
    // to a known empty state before the objects below are built.
    releaseOwnResources();
    m_drawInfo = new (m_drawInfoStorage) prvt::CPaneDrawInfo(this);
    // The resource reads supportsAnimationGroup(0, 4), true for pictures: stage transforms apply.
    m_resource = new (m_resourceStorage) prvt::CPaneGraphicsResource(this);
    // Raised last, once both objects exist in their member storage. releaseOwnResources takes this
    // flag as the sign that there is something to destroy.
    setFlag(kFlagFactoryMade, true);
}

CPicturePane::~CPicturePane() { releaseOwnResources(); }

// Runs from the constructor, the destructor and releaseResources. Clearing the pointers and counts
// at the end lets it run again without destroying the draw info or the resource twice.
void CPicturePane::releaseOwnResources() {
    if (testFlag(kFlagFactoryMade)) {
        // The draw info and the resource were built by placement new in storage inside the pane,
        // so they need explicit destructor calls and must not be deleted.
        if (m_drawInfo != nullptr)
            m_drawInfo->~CPaneDrawInfo();
        if (m_resource != nullptr)
            m_resource->~CPaneGraphicsResource();
        for (S_TEXTURE_STAGE*& stage : m_stages) {
            releaseTextureStage(stage);
            stage = nullptr;
        }
    }
    m_resource = nullptr;
    m_drawInfo = nullptr;
    for (S_TEXTURE_STAGE*& stage : m_stages)
        stage = nullptr;
    m_stageCount = 0;
    m_allocatedStageCount = 0;
}

// The pane's own objects go first, while the base part they refer to is still intact.
void CPicturePane::releaseResources() {
    releaseOwnResources();
    CPaneBase::releaseResources();
}

bool CPicturePane::draw(CLayoutDisplayListMaster* master) {
    (void)drawSelf(master);
    // The pane's own result is dropped: a failure to add its quad does not keep the children from
    // drawing, and the caller hears about child failures alone.
    return drawPaneChildren(this, master);
}

// True means there was nothing to draw or the quad was accepted. False means the pane passed the
// gate but had no display list or no draw objects, or the display list refused it.
bool CPicturePane::drawSelf(CLayoutDisplayListMaster* master) {
    // Set ahead of the gate, so a hidden or transparent pane also counts as offered.
    setFlag(kFlagOffered, true);
    if (!paneDrawGatePassed(this))
        return true;
    if (master == nullptr || m_resource == nullptr || m_drawInfo == nullptr)
        return false;
    return master->addDrawInfo(m_resource, m_drawInfo, testFlag(kFlagLayoutMode));
}

// Fails only for a null output or a corner above 3. A stage without a record still succeeds with
// the default corners, so true does not prove that the stage exists.
bool CPicturePane::getTexCoord(uint32_t stage, uint32_t corner, uint32_t, float* u, float* v) const {
    if (u == nullptr || v == nullptr || corner > 3)
        return false;
    S_UV uv = kDefaultCornerUV[corner];
    // Both counts are needed. m_stageCount can run ahead of the records while allocation is
    // deferred, and it can fall below m_allocatedStageCount when the count is lowered, since old
    // records are kept.
    if (stage < m_stageCount && stage < m_allocatedStageCount && m_stages[stage] != nullptr)
        uv = m_stages[stage]->corners[corner];
    *u = uv.u;
    *v = uv.v;
    return true;
}

// Writes to a stage without a record are dropped silently, so coordinates set before the records
// are allocated are lost.
void CPicturePane::setTexCoord(uint32_t stage, uint32_t corner, float u, float v, uint32_t) {
    if (corner > 3 || stage >= m_stageCount || stage >= m_allocatedStageCount || m_stages[stage] == nullptr)
        return;
    m_stages[stage]->corners[corner] = S_UV{u, v};
}

// Limited by the requested count, whereas getTextureStage is limited by the allocated count. After
// lowering the count from 3 to 1, stage 2 has no property here but its record can still be reached
// there.
CTextureStageProperty* CPicturePane::getTextureStageProperty(uint32_t stage, uint32_t part) const {
    S_TEXTURE_STAGE* record = part == 0 && stage < m_stageCount ? getTextureStage(stage, part) : nullptr;
    return record != nullptr ? record->property : nullptr;
}

S_TEXTURE_STAGE* CPicturePane::getTextureStage(uint32_t stage, uint32_t part) const {
    return part == 0 && stage < m_allocatedStageCount ? m_stages[stage] : nullptr;
}

prvt::CMemoryAllocatorRes* CPicturePane::stageResource() const {
    // The children container's preferred resource stands in for the layout's while it is not live.
    if (hasLiveLayout())
        return getLayout()->getAllocatorRes();
    return nullptr;
}

// Ties the property back to this pane: the handler gets the owner together with the stage and part
// numbers, so a record must be set up again if it moves to another index. A picture has one part,
// numbered 0.
void CPicturePane::setupStage(S_TEXTURE_STAGE* record, uint32_t index) {
    if (record == nullptr || record->property == nullptr)
        return;
    record->property->owner = this;
    record->property->handler = paneTextureStageChanged;
    record->property->ownerAdjustment = 0;
    record->property->stage = int32_t(index);
    record->property->part = 0;
}

// Records the wanted count, clamped to kMaxPaneTextureStages, and creates missing records if the
// pane is ready for them. With one record present and a count of 3, records 1 and 2 are added.
// Lowering the count frees nothing; surplus records stay until releaseOwnResources.
void CPicturePane::setTextureStageCount(uint32_t count) {
    if (count > kMaxPaneTextureStages)
        count = kMaxPaneTextureStages;
    m_stageCount = uint8_t(count);
    // Before the layout is live or the storage is prepared, the count alone is kept.
    // getExtraContainerBytes and prepareContainers read it later to size and create the records.
    if (!hasLiveLayout() && !testFlag(kFlagStoragePrepared))
        return;
    if (m_allocatedStageCount >= count)
        return;
    prvt::CMemoryAllocatorRes* resource = stageResource();
    for (uint32_t i = m_allocatedStageCount; i < count; ++i) {
        S_TEXTURE_STAGE* record = allocateTextureStage(this, resource);
        if (record == nullptr)
            return;
        setupStage(record, i);
        m_stages[i] = record;
    }
    m_allocatedStageCount = m_stageCount;
}

uint64_t CPicturePane::getVertexBytes() const { return uint64_t(kQuadVertices) * layoutVertexStride(); }

// Scratch memory for one copy of the resource plus one of the draw info. It is 0 once the pane has
// released them, when there is nothing to copy.
uint64_t CPicturePane::getCopyBytes() const {
    if (m_resource == nullptr || m_drawInfo == nullptr)
        return 0;
    return m_resource->getCopySize() + m_drawInfo->getCopySize();
}

// Must agree with the walk in onExtraContainerBytes. If a record took 40 bytes, two stages would
// need 96, with the second record starting at offset 48.
uint64_t CPicturePane::getExtraContainerBytes() const {
    return uint64_t(m_stageCount) * roundUpPaneBytes(sizeof(S_TEXTURE_STAGE));
}

// Builds the stage records inside a block handed in by the caller. The block must hold
// getExtraContainerBytes() bytes, and the stage count must not grow between that query and this
// call, or the cursor would run past the end.
void CPicturePane::onExtraContainerBytes(void* extra) {
    auto* cursor = static_cast<uint8_t*>(extra);
    for (uint32_t i = 0; i < m_stageCount; ++i) {
        m_stages[i] = constructTextureStage(cursor, nullptr, nullptr);
        setupStage(m_stages[i], i);
        cursor += roundUpPaneBytes(sizeof(S_TEXTURE_STAGE));
    }
}

bool CPicturePane::prepareContainers(prvt::CMemoryAllocatorRes* resource, uint32_t childCapacity,
                                     uint32_t bindingCapacity) {
    if (!CPaneBase::prepareContainers(resource, childCapacity, bindingCapacity))
        return false;
    // A growable pane allocates its records one by one. For other panes this loop is skipped, and
    // onExtraContainerBytes is the function that places records in a shared block.
    if (testFlag(kFlagGrowable)) {
        for (uint32_t i = 0; i < m_stageCount; ++i) {
            S_TEXTURE_STAGE* record = allocateTextureStage(this, resource);
            if (record == nullptr) {
                // Publishes just the records made so far. If stage 2 fails, the allocated count
                // becomes 2, so lookups stop short of the empty slot.
                m_allocatedStageCount = uint8_t(i);
                return false;
            }
            setupStage(record, i);
            m_stages[i] = record;
        }
    }
    // The records become visible to getTextureStage and the coordinate accessors at this point,
    // because those check the allocated count.
    m_allocatedStageCount = m_stageCount;
    return true;
}

// ---- window part resources ----

namespace prvt {

namespace {

CWindowPane::CParts* asPart(void* part) { return static_cast<CWindowPane::CParts*>(part); }

// Follows stage, property, texture element and handle in turn. A gap at any of these links gives a
// null texture, so a half-configured stage can be queried.
CDX11Texture* windowStageTexture(const S_TEXTURE_STAGE* stage) {
    if (stage == nullptr || stage->property == nullptr)
        return nullptr;
    const S_LAYOUT_TEXELEM* element = stage->property->getTextureHandle();
    const S_TEXTURE_HANDLE* handle = element != nullptr ? element->handle() : nullptr;
    return handle != nullptr ? handle->texture : nullptr;
}

// Row 1 swaps the upper and lower corner pairs, turning the image upside down: output corner 0
// then reads source corner 2. m_flip is used directly as the row index, so it must be 0 or 1.
constexpr uint32_t kWindowCornerOrder[2][4] = {{0, 1, 2, 3}, {2, 3, 0, 1}};

} // namespace

// The part and the snapshot are borrowed, so they are forgotten here and not freed.
CWindowPartGraphicsResource::~CWindowPartGraphicsResource() {
    m_part = nullptr;
    m_snapshot = nullptr;
    m_flags = 0;
    m_flip = 0;
}

// 80 bytes hold the resource and its snapshot, and each stage adds 32 for four corner coordinates;
// three stages come to 176. A copy answers from its snapshot, so its size does not follow later
// changes to the part.
uint64_t CWindowPartGraphicsResource::getCopySize() const {
    const uint32_t stages =
        m_snapshot != nullptr ? m_snapshot->stageCount : (m_part != nullptr ? asPart(m_part)->stageCount : 0);
    return 80 + 32 * uint64_t(stages);
}

// Freezes the part into one block: the resource first, the snapshot right behind it, and the
// coordinates from byte 80. The caller supplies getCopySize() bytes and keeps ownership; the copy
// points into that same block, so it cannot be moved bytewise to another address.
IGraphicsResource* CWindowPartGraphicsResource::copyTo(void* memory) const {
    static_assert(sizeof(CWindowPartGraphicsResource) + sizeof(S_SNAPSHOT) <= 80, "a copy takes 80 bytes");
    if (memory == nullptr || m_part == nullptr)
        return nullptr;
    const CWindowPane::CParts& part = *asPart(m_part);
    // Clearing must come before the placement new below, as it would otherwise wipe the freshly
    // built copy.
    std::memset(memory, 0, getCopySize());
    // The part pointer is carried over even though the values are frozen, because writeVertices
    // refuses a resource without a part.
    auto* copy = new (memory) CWindowPartGraphicsResource(m_part);
    copy->m_flags = kFlagCopy;
    copy->m_flip = m_flip;
    auto* snapshot = reinterpret_cast<S_SNAPSHOT*>(static_cast<uint8_t*>(memory) + sizeof(CWindowPartGraphicsResource));
    copy->m_snapshot = snapshot;
    snapshot->coords = reinterpret_cast<S_UV*>(static_cast<uint8_t*>(memory) + 80);
    snapshot->width = part.size[0];
    snapshot->height = part.size[1];
    snapshot->vertexColourCount = 4;
    snapshot->stageCount = part.stageCount;
    snapshot->positionCode = part.positionCode;
    std::memcpy(snapshot->colours, part.colours, sizeof(snapshot->colours));
    // The flip is applied while copying. writeVertices takes snapshot coordinates as they are, so
    // they are not flipped a second time.
    for (uint32_t stage = 0; stage < part.stageCount; ++stage)
        for (uint32_t corner = 0; corner < 4; ++corner)
            snapshot->coords[4 * stage + corner] = part.getCoord(stage, kWindowCornerOrder[m_flip][corner]);
    return copy;
}

// Gathers size, position code, colours and coordinates from the snapshot if there is one, else
// from the live part, and hands them to the display list as one quad. A copy therefore draws what
// the part held when it was copied.
bool CWindowPartGraphicsResource::writeVertices(CLayoutDisplayListMaster* master) {
    if (master == nullptr || m_part == nullptr)
        return false;
    const CWindowPane::CParts& part = *asPart(m_part);
    float size[2];
    uint8_t code;
    uint32_t colours[4];
    uint32_t vertexColourCount = 4;
    // Zeroed because appendQuad receives three rows whatever the stage count; rows without a stage
    // stay at (0, 0).
    S_UV coords[3][4] = {};
    if (m_snapshot != nullptr) {
        size[0] = float(m_snapshot->width);
        size[1] = float(m_snapshot->height);
        code = m_snapshot->positionCode;
        vertexColourCount = m_snapshot->vertexColourCount;
        std::memcpy(colours, m_snapshot->colours, sizeof(colours));
        for (uint32_t stage = 0; stage < m_snapshot->stageCount && stage < 3; ++stage)
            std::memcpy(coords[stage], m_snapshot->coords + 4 * stage, 4 * sizeof(S_UV));
    } else {
        size[0] = float(part.size[0]);
        size[1] = float(part.size[1]);
        code = part.positionCode;
        std::memcpy(colours, part.colours, sizeof(colours));
        for (uint32_t stage = 0; stage < part.stageCount && stage < 3; ++stage) {
            for (uint32_t corner = 0; corner < 4; ++corner)
                coords[stage][corner] = part.getCoord(stage, kWindowCornerOrder[m_flip][corner]);
            const S_TEXTURE_STAGE* record = part.stages[stage];
            const S_LAYOUT_TEXELEM* element =
                record != nullptr && record->property != nullptr ? record->property->getTextureHandle() : nullptr;
            const CSpriteSheetSubTexture* sub = element != nullptr ? element->subTexture() : nullptr;
            if (sub != nullptr && sub->isNoRemap())
                for (S_UV& uv : coords[stage])
                    sub->mapToSheet(&uv.u, &uv.v);
        }
    }
    if (vertexColourCount != 4)
        return false;
    return master->appendQuad(size, code, coords, colours);
}

// Bit 1 of the owner's mask word means a mask is used, and bit 0 means shader parameters are
// present. A word of 2 gives a mask without parameters; 3 gives both.
bool CWindowPanePartsDrawInfo::usesMask() const {
    const CWindowPane* owner = asPart(m_part)->owner;
    return owner != nullptr && (owner->getMaskWord() >> 1 & 1u) != 0;
}

int32_t CWindowPanePartsDrawInfo::getMaskIndex() const {
    const CWindowPane* owner = asPart(m_part)->owner;
    return owner != nullptr ? owner->getMaskIndex() : -1;
}

// The part's own matrix, which CWindowPane::updateWorldMatrix fills, and not the window's; that is
// what places the parts side by side.
const Matrix4* CWindowPanePartsDrawInfo::getWorldMatrix() const { return asPart(m_part)->world; }

bool CWindowPanePartsDrawInfo::hasShaderParameters() const {
    const CWindowPane* owner = asPart(m_part)->owner;
    return owner != nullptr && (owner->getMaskWord() & 1u) != 0;
}

uint32_t CWindowPanePartsDrawInfo::getTextureCount() const { return asPart(m_part)->stageCount; }

// Window parts do not read interpolation colours from the pane; they use this fixed pair, from all
// bits clear to all bits set.
void CWindowPanePartsDrawInfo::getInterpolationColours(uint32_t out[2]) const {
    out[0] = 0u;
    out[1] = 0xFFFFFFFFu;
}

void CWindowPanePartsDrawInfo::getBlendInfo(S_DRAW_BLEND_INFO* out) const {
    if (out == nullptr)
        return;
    const CWindowPane::CParts& part = *asPart(m_part);
    *out = S_DRAW_BLEND_INFO{};
    out->blendDescription = part.blend.blendDescription;
    out->alphaTestFunction = part.blend.alphaTestFunction;
    out->alphaTestReference = part.blend.alphaTestReference;
    if (part.owner != nullptr) {
        // The owner's effective alpha stands for the part's own, as a picture pane's does for its
        // blend block.
        out->alpha = part.owner->getEffectiveAlpha();
        out->blendOff = part.owner->testFlag(CPaneBase::kFlagBlendOff) ? 1 : 0;
    }
}

void CWindowPanePartsDrawInfo::getTexture(uint32_t stage, S_TEXTURE_ENTRY* out) const {
    if (out == nullptr)
        return;
    const CWindowPane::CParts& part = *asPart(m_part);
    const S_TEXTURE_STAGE* record = stage < part.stageCount && stage < 3 ? part.stages[stage] : nullptr;
    // Stage settings are written first and the texture last, so the texture found through the
    // handle, null included, is the one that stays in the entry.
    if (record != nullptr && record->property != nullptr)
        record->property->getStageSettings(out);
    out->texture = windowStageTexture(record);
}

void CWindowPanePartsDrawInfo::getShaderVector(float out[2]) const {
    out[0] = asPart(m_part)->indirectScale[0];
    out[1] = asPart(m_part)->indirectScale[1];
}

// The copy is an ordinary sprite draw info, so a copied window part draws like a picture and no
// longer depends on the part. The memory must be large enough and aligned for CSpriteDrawInfo.
IDrawInfo* CWindowPanePartsDrawInfo::copyTo(void* memory) const {
    if (memory == nullptr)
        return nullptr;
    auto* copy = new (memory) CSpriteDrawInfo();
    // Without a world matrix the copy keeps the identity set by its constructor.
    if (const Matrix4* world = getWorldMatrix())
        copy->matrix() = *world;
    copy->drawType = uint8_t(kDrawTypeGeometry);
    copy->kind = uint8_t(kDrawKindSprite);
    copy->shaderParameters = hasShaderParameters() ? 1 : 0;
    copy->maskUsed = usesMask() ? 1 : 0;
    copy->maskIndex = getMaskIndex();
    const uint32_t count = getTextureCount();
    copy->textureCount = uint8_t(count);
    getInterpolationColours(copy->interpolationColours);
    getBlendInfo(&copy->blendInfo);
    for (uint32_t stage = 0; stage < count && stage < 3; ++stage)
        getTexture(stage, &copy->textures[stage]);
    getShaderVector(copy->shaderVector);
    return copy;
}

} // namespace prvt

// ---- window pane ----

void CWindowPane::CParts::reset() {
    for (uint32_t& colour : colours)
        colour = 0xFFFFFFFFu;
    blend = S_BLEND_INFO{};
    indirectScale[0] = indirectScale[1] = 1.0f;
    size[0] = size[1] = 0;
    position[0] = position[1] = 0.0f;
    unused[0] = 0.0f;
    unused[1] = 1.0f;
    for (S_TEXTURE_STAGE*& stage : stages)
        stage = nullptr;
    // A null owner marks a part as not built; releaseOwnResources tests it before destroying
    // anything in the part.
    owner = nullptr;
    drawInfo = nullptr;
    resource = nullptr;
    world = nullptr;
    // Both indices lie outside the values buildParts hands out, 1 to 9 and 0 to 8, so a reset part
    // cannot be mistaken for a frame part.
    partIndex = 10;
    positionIndex = 9;
    stageCount = 0;
    positionCode = 0x11;
    enabled = 1;
}

// A corner above 3 gives (0, 0), while a missing stage gives the default corner, for instance (1,
// 1) for corner 3.
S_UV CWindowPane::CParts::getCoord(uint32_t stage, uint32_t corner) const {
    if (corner > 3)
        return S_UV{};
    if (stage < stageCount && stage < 3 && stages[stage] != nullptr)
        return stages[stage]->corners[corner];
    return kDefaultCornerUV[corner];
}

CWindowPane::CWindowPane(const prvt::S_OBJECT_MEMORY_OWNER& owner, const char* name, Matrix4* world,
                         Matrix4* local, bool growable, CLayout* layout)
    : CPaneBase(owner, name, KIND_WINDOW, world, local, growable, kPartCount, layout) {
    releaseOwnResources();
    // Must follow the release above, which clears m_parts and would otherwise drop the parts just
    // built.
    buildParts();
    setFlag(kFlagFactoryMade, true);
}

CWindowPane::~CWindowPane() { releaseOwnResources(); }

// Parts are numbered from 1 in the interface but stored from 0, so part 7 lives in slot 6. Slots
// are filled column by column.
void CWindowPane::buildParts() {
    for (uint32_t i = 0; i < kFrameParts; ++i) {
        CParts& part = m_partStorage[i];
        // Has to come first, since reset clears the pointers and indices assigned below.
        part.reset();
        part.partIndex = int32_t(i + 1);
        part.positionIndex = int32_t(i);
        part.positionCode = kWindowPartCodes[i];
        part.worldStorage = Matrix4::identity();
        // Points into the part itself, as do the draw info and resource pointers, so a CParts must
        // stay at its address once it is built.
        part.world = &part.worldStorage;
        part.drawInfo = new (part.drawInfoStorage) prvt::CWindowPanePartsDrawInfo(&part);
        part.resource = new (part.resourceStorage) prvt::CWindowPartGraphicsResource(&part);
        part.owner = this;
        m_parts[i] = &part;
    }
}

void CWindowPane::releaseOwnResources() {
    if (testFlag(kFlagFactoryMade)) {
        for (CParts& part : m_partStorage) {
            // Skips slots that were never built as well as those already released, because reset
            // clears the owner.
            if (part.owner != nullptr) {
                if (part.resource != nullptr)
                    part.resource->~CWindowPartGraphicsResource();
                if (part.drawInfo != nullptr)
                    part.drawInfo->~CWindowPanePartsDrawInfo();
                for (S_TEXTURE_STAGE* stage : part.stages)
                    releaseTextureStage(stage);
            }
            // Resetting after the destructor calls clears the owner and the pointers, so a later
            // release finds nothing left to destroy here.
            part.reset();
        }
    }
    for (CParts*& part : m_parts)
        part = nullptr;
}

void CWindowPane::releaseResources() {
    releaseOwnResources();
    CPaneBase::releaseResources();
}

bool CWindowPane::draw(CLayoutDisplayListMaster* master) {
    (void)drawSelf(master);
    return drawPaneChildren(this, master);
}

// Adds one draw info per enabled part. A refusal ends the loop with false, and parts added before
// it stay in the display list.
bool CWindowPane::drawSelf(CLayoutDisplayListMaster* master) {
    setFlag(kFlagOffered, true);
    if (!paneDrawGatePassed(this))
        return true;
    if (master == nullptr)
        return false;
    for (CParts* part : m_parts) {
        // layoutParts decides which parts are enabled; a part without texture stages has nothing
        // to show and is passed over.
        if (part == nullptr || part->enabled == 0 || part->stageCount == 0)
            continue;
        if (!master->addDrawInfo(part->resource, part->drawInfo, testFlag(kFlagLayoutMode)))
            return false;
    }
    return true;
}

uint32_t CWindowPane::getVertexColour(uint32_t corner) const {
    // Each window corner reads the corner part's own corner.
    static constexpr uint32_t kCornerPart[4] = {1, 7, 3, 9};
    // Window corner 1, the upper right, reads corner 1 of part 7. An index above 3 or a missing
    // part gives 0.
    const CParts* part = corner < 4 ? getPart(kCornerPart[corner]) : nullptr;
    return part != nullptr ? part->colours[corner] : 0;
}

void CWindowPane::setVertexColour(uint32_t corner, uint32_t colour) {
    struct Touch {
        uint32_t part;
        // Bit c stands for part corner c: 0x5 selects corners 0 and 2, the left edge, and 0x3
        // selects corners 0 and 1, the upper edge.
        uint8_t cornerMask;
    };
    // Every part corner that touches the window corner.
    static constexpr Touch kTouches[4][4] = {
        {{1, 0xF}, {2, 0x3}, {4, 0x5}, {5, 0x1}},
        {{7, 0xF}, {8, 0x3}, {4, 0xA}, {5, 0x2}},
        {{3, 0xF}, {2, 0xC}, {6, 0x5}, {5, 0x4}},
        {{9, 0xF}, {8, 0xC}, {6, 0xA}, {5, 0x8}},
    };
    if (corner > 3)
        return;
    // Setting corner 0 paints part 1 whole, the upper edge of part 2, the left edge of part 4 and
    // one corner of part 5. Neighbouring parts thus agree along their seams and the blend between
    // window corners runs across the middle parts.
    for (const Touch& touch : kTouches[corner]) {
        CParts* part = getPart(touch.part);
        if (part == nullptr)
            continue;
        for (uint32_t c = 0; c < 4; ++c)
            if (touch.cornerMask >> c & 1u)
                part->colours[c] = colour;
    }
}

bool CWindowPane::getTexCoord(uint32_t stage, uint32_t corner, uint32_t part, float* u, float* v) const {
    if (u == nullptr || v == nullptr || corner > 3)
        return false;
    const CParts* record = getPart(part);
    // An unknown part gives (0, 0) and still returns true, unlike a known part without that stage,
    // which gives the default corner.
    const S_UV uv = record != nullptr ? record->getCoord(stage, corner) : S_UV{};
    *u = uv.u;
    *v = uv.v;
    return true;
}

void CWindowPane::setTexCoord(uint32_t stage, uint32_t corner, float u, float v, uint32_t part) {
    CParts* record = getPart(part);
    if (record == nullptr || corner > 3 || stage >= record->stageCount || stage >= 3 || record->stages[stage] == nullptr)
        return;
    record->stages[stage]->corners[corner] = S_UV{u, v};
}

// Part 0 stands for the window's own block; the part draw infos read their own blocks instead, so
// a change meant for a frame part needs its part number.
S_BLEND_INFO* CWindowPane::getBlendInfo(uint32_t part) {
    if (part == 0)
        return &m_blend;
    CParts* record = getPart(part);
    return record != nullptr ? &record->blend : nullptr;
}

float* CWindowPane::getIndirectTextureScale(uint32_t part) {
    CParts* record = getPart(part);
    return record != nullptr ? record->indirectScale : nullptr;
}

CTextureStageProperty* CWindowPane::getTextureStageProperty(uint32_t stage, uint32_t part) const {
    S_TEXTURE_STAGE* record = getTextureStage(stage, part);
    return record != nullptr ? record->property : nullptr;
}

S_TEXTURE_STAGE* CWindowPane::getTextureStage(uint32_t stage, uint32_t part) const {
    const CParts* record = getPart(part);
    return record != nullptr && stage < record->stageCount && stage < 3 ? record->stages[stage] : nullptr;
}

uint32_t CWindowPane::getTextureStageCount(uint32_t part) const {
    const CParts* record = getPart(part);
    return record != nullptr ? record->stageCount : 0;
}

// The part number goes into the property as well, so that a change notice can be told apart from
// the same stage of another part.
void CWindowPane::setupStage(S_TEXTURE_STAGE* record, uint32_t stage, int32_t part) {
    if (record == nullptr || record->property == nullptr)
        return;
    record->property->owner = this;
    record->property->handler = paneTextureStageChanged;
    record->property->ownerAdjustment = 0;
    record->property->stage = int32_t(stage);
    record->property->part = part;
}

void CWindowPane::setTextureStageCount(uint32_t count, uint32_t part) {
    CParts* record = getPart(part);
    if (record == nullptr)
        return;
    if (count > kMaxPaneTextureStages)
        count = kMaxPaneTextureStages;
    record->stageCount = uint8_t(count);
    if (!hasLiveLayout() && !testFlag(kFlagStoragePrepared))
        return;
    // Counts filled slots from the front instead of trusting the old stage count. A call that ran
    // out of memory can be repeated and resumes at the first empty slot, and records kept after a
    // lowered count are reused.
    uint32_t existing = 0;
    while (existing < 3 && record->stages[existing] != nullptr)
        ++existing;
    prvt::CMemoryAllocatorRes* resource = hasLiveLayout() ? getLayout()->getAllocatorRes() : nullptr;
    for (uint32_t i = existing; i < count; ++i) {
        S_TEXTURE_STAGE* stage = allocateTextureStage(this, resource);
        if (stage == nullptr)
            return;
        setupStage(stage, i, record->partIndex);
        record->stages[i] = stage;
    }
}

// Splits the window into three columns and, in mode 0, three rows, storing positions relative to
// the window's centre with y pointing up. It returns false if the frame leaves no room for the
// middle.
bool CWindowPane::layoutParts() {
    const float w = float(getSize()[0]);
    const float h = float(getSize()[1]);
    const float t = m_frame.top, b = m_frame.bottom, l = m_frame.left, r = m_frame.right;
    // Modes other than 0 use parts 2, 5 and 8 alone: a left, a middle and a right piece over the
    // full height.
    const bool nine = m_frame.mode == 0;
    for (uint32_t i = 1; i <= kFrameParts; ++i)
        if (CParts* part = getPart(i))
            part->enabled = nine || i == 2 || i == 5 || i == 8 ? 1 : 0;
    // The middle must have a positive extent: a width of 30 with left and right at 15 is refused.
    // The enabled flags have changed by then, while positions and sizes keep their former values.
    if (!(l + r < w) || (nine && !(t + b < h)))
        return false;
    // Outer columns are anchored at the window edges and the middle one at its own centre,
    // matching the part position codes. With w = 100, l = 20 and r = 10 the positions are -50, 5
    // and 50, and the widths 20, 70 and 10.
    const float columnX[3] = {-w * 0.5f, (l - r) * 0.5f, w * 0.5f};
    const float columnW[3] = {l, w - l - r, r};
    // Rows work the same way from the upper edge down: h = 80, t = 10 and b = 30 give y of 40, 10
    // and -40 and heights of 10, 40 and 30.
    const float rowY[3] = {h * 0.5f, (b - t) * 0.5f, -h * 0.5f};
    const float rowH[3] = {t, h - t - b, b};
    for (uint32_t i = 1; i <= kFrameParts; ++i) {
        CParts* part = getPart(i);
        if (part == nullptr || part->enabled == 0)
            continue;
        // Parts run down each column: part 6 gives column 1 and row 2, in line with its position
        // code 0x12.
        const uint32_t column = (i - 1) / 3;
        const uint32_t row = (i - 1) % 3;
        part->position[0] = columnX[column];
        // The cast drops the fraction, so a width of 33.7 is stored as 33.
        part->size[0] = int16_t(columnW[column]);
        if (nine) {
            part->position[1] = rowY[row];
            part->size[1] = int16_t(rowH[row]);
        } else {
            part->position[1] = 0.0f;
            part->size[1] = int16_t(h);
        }
    }
    return true;
}

// Lays out the parts first, then lets the base class update the pane's matrix, and then derives
// the part matrices from both. Reading the pane's matrix before the base call would place the
// parts by its former value.
bool CWindowPane::updateWorldMatrix(const Matrix4* extra) {
    (void)layoutParts();
    const bool result = CPaneBase::updateWorldMatrix(extra);
    const Matrix4* paneWorld = getWorldMatrix();
    if (paneWorld == nullptr)
        return result;
    const float w = float(getSize()[0]);
    const float h = float(getSize()[1]);
    // The origin packs the horizontal choice in the high four bits and the vertical one in the low
    // four: 0 is left or top, 1 the centre, 2 right or bottom.
    const uint32_t horizontal = getOrigin() >> 4;
    const uint32_t vertical = getOrigin() & 0x0Fu;
    for (CParts* part : m_parts) {
        if (part == nullptr || part->enabled == 0 || part->world == nullptr)
            continue;
        float x = part->position[0];
        float y = part->position[1];
        // Part positions count from the window's centre, but the pane's matrix sits at its origin.
        // For a 100 wide window with a left origin, 50 is added to x, so part 1 moves from -50 to
        // 0.
        if (vertical == 0)
            y -= h * 0.5f;
        else if (vertical == 2)
            y += h * 0.5f;
        if (horizontal == 0)
            x += w * 0.5f;
        else if (horizontal == 2)
            x -= w * 0.5f;
        Matrix4 translation;
        Matrix4::makeTranslation(&translation, Vector3(x, y, 0.0f));
        Matrix4::multiply(part->world, translation, *paneWorld);
    }
    return result;
}

// Reserves room for nine quads even when the frame mode shows three, so a change of mode needs no
// larger buffer.
uint64_t CWindowPane::getVertexBytes() const { return 9ull * kQuadVertices * layoutVertexStride(); }

uint64_t CWindowPane::getCopyBytes() const {
    const CParts* first = getPart(1);
    if (first == nullptr || first->resource == nullptr || first->drawInfo == nullptr)
        return 0;
    return 9 * (first->resource->getCopySize() + first->drawInfo->getCopySize());
}

uint64_t CWindowPane::getExtraContainerBytes() const {
    uint64_t stages = 0;
    for (const CParts* part : m_parts)
        if (part != nullptr)
            stages += part->stageCount;
    return stages * roundUpPaneBytes(sizeof(S_TEXTURE_STAGE));
}

// Lays the records of successive parts one after another in the same rounded steps that
// getExtraContainerBytes sums up. Stage counts must stay as they were when the block was sized.
void CWindowPane::onExtraContainerBytes(void* extra) {
    auto* cursor = static_cast<uint8_t*>(extra);
    for (CParts* part : m_parts) {
        if (part == nullptr)
            continue;
        for (uint32_t i = 0; i < part->stageCount && i < 3; ++i) {
            part->stages[i] = constructTextureStage(cursor, nullptr, nullptr);
            setupStage(part->stages[i], i, part->partIndex);
            cursor += roundUpPaneBytes(sizeof(S_TEXTURE_STAGE));
        }
    }
}

bool CWindowPane::prepareContainers(prvt::CMemoryAllocatorRes* resource, uint32_t childCapacity,
                                    uint32_t bindingCapacity) {
    if (!CPaneBase::prepareContainers(resource, childCapacity, bindingCapacity))
        return false;
    if (!testFlag(kFlagGrowable))
        return true;
    for (CParts* part : m_parts) {
        if (part == nullptr)
            continue;
        for (uint32_t i = 0; i < part->stageCount && i < 3; ++i) {
            // Records that exist are kept, so calling this again after a failed allocation fills
            // the remaining gaps without replacing earlier ones.
            if (part->stages[i] != nullptr)
                continue;
            S_TEXTURE_STAGE* stage = allocateTextureStage(this, resource);
            if (stage == nullptr)
                return false;
            setupStage(stage, i, part->partIndex);
            part->stages[i] = stage;
        }
    }
    return true;
}

} // namespace vxgl::scl
