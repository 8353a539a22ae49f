// The tile light list accessory, its buffers and the extra attribute layout of tiled lights.
#include "vxgl/accessory/TileLightListAccessory.h"

#include <new>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/RenderTargetSet.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/shader/Shader.h"

namespace vxgl {

namespace {

const S_PARAM_ROW_DESC kTileRows[] = {{"nTileNumX", kRowPixel, PARAM_TYPE_INT, 0, 0}};

constexpr int kTilePixelStage = 4;

// One set of buffers for the whole program, shared by every tile light accessory; the instances
// differ only in the shader slots they bind these to.
CDX11Buffer* g_tileBuffers[CTileLightListAccessory::kSlotCount] = {};

// All the public setters come through here. A new buffer is seen at the next begin; shaders
// already begun keep the binding they have.
void exchangeTileBuffer(uint32_t n, CDX11Buffer* buffer) {
    replaceReference(g_tileBuffers[n], buffer);
}

// P: the curve carries its own vector; Q: a second curve vector follows.
bool curveHasVector(int32_t curve) { return curve == 0 || (curve & 0x80) != 0; }
// Curve 3 is the special case with a second vector but no first one. Otherwise bit 0x8 counts only
// together with the first vector: 0x88 has both, 0x08 has neither.
bool curveHasSecondVector(int32_t curve) { return curve == 3 || (curveHasVector(curve) && (curve & 0x8) != 0); }

// The extra attribute slot of one light kind: read (and then required) only when its lights carry
// at least one extra vector; -1 otherwise. False when a required slot is missing.
bool readExtraSlot(const S_SHADER_ACCESSORY_RECORD* record, const char* curveKey, const char* occlusionKey,
                   const char* slotKey, int32_t* slot) {
    // The default curve 1 carries no vector, so a record that mentions neither option needs no
    // extra slot.
    const int32_t curve = accessoryOption(record, curveKey, 1);
    const bool occlusion = accessoryOption(record, occlusionKey, 0) != 0;
    *slot = -1;
    if (tileLightExtraVectorCount(curve, occlusion) == 0)
        return true;
    // Presence is tested separately because the default of -1 would otherwise look the same as a
    // slot deliberately stored as -1.
    if (!hasAccessoryOption(record, slotKey))
        return false;
    *slot = accessoryOption(record, slotKey, -1);
    return true;
}

} // namespace

int32_t tileLightCurveVectorIndex(int32_t curve) { return curveHasVector(curve) ? 0 : -1; }

int32_t tileLightOcclusionVectorIndex(int32_t curve, bool occlusion) {
    if (!occlusion)
        return -1;
    return curveHasVector(curve) ? 1 : 0;
}

// The extra vectors of a light are packed without gaps in the order curve, occlusion, second
// curve, so each index is the number of vectors present before it. Curve 0x88 with occlusion gives
// 0, 1 and 2; curve 3 without occlusion has its second curve vector at 0.
int32_t tileLightSecondCurveVectorIndex(int32_t curve, bool occlusion) {
    if (!curveHasSecondVector(curve))
        return -1;
    return (curveHasVector(curve) ? 1 : 0) + (occlusion ? 1 : 0);
}

// Must count the same vectors that the three index functions place, as it tells readExtraSlot
// whether a slot is needed at all.
int32_t tileLightExtraVectorCount(int32_t curve, bool occlusion) {
    return (curveHasVector(curve) ? 1 : 0) + (occlusion ? 1 : 0) + (curveHasSecondVector(curve) ? 1 : 0);
}

void setTileLightIndicesBuffer(CDX11Buffer* buffer) { exchangeTileBuffer(CTileLightListAccessory::INDICES, buffer); }
void setTileLightPositionsBuffer(CDX11Buffer* buffer) {
    exchangeTileBuffer(CTileLightListAccessory::POSITIONS, buffer);
}
void setTileLightAttributesBuffer(CDX11Buffer* buffer) {
    exchangeTileBuffer(CTileLightListAccessory::ATTRIBUTES, buffer);
}
void setTileLightExAttributesBuffer(CDX11Buffer* buffer) {
    exchangeTileBuffer(CTileLightListAccessory::EX_ATTRIBUTES, buffer);
}
void setTileLightSpotAttributesBuffer(CDX11Buffer* buffer) {
    exchangeTileBuffer(CTileLightListAccessory::SPOT_ATTRIBUTES, buffer);
}
void setTileLightSpotExAttributesBuffer(CDX11Buffer* buffer) {
    exchangeTileBuffer(CTileLightListAccessory::SPOT_EX_ATTRIBUTES, buffer);
}

void CTileLightListAccessory::registerCreator() {
    static CTileLightListAccessoryCreator creator;
    (void)creator;
}

// Every option is read and checked before the object is built, so a failure returns null with
// nothing to destroy in the caller's memory.
CTileLightListAccessory* CTileLightListAccessory::construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record) {
    if (memory == nullptr)
        return nullptr;
    // A slot left at -1 is skipped by both begin and end.
    int32_t slots[kSlotCount] = {-1, -1, -1, -1, -1, -1};
    const char* const required[3] = {"IndicesSlot", "PositionsSlot", "AttributesSlot"};
    // The loop index doubles as the slot index, so the names above must follow the order of the
    // indices, positions and attributes slots.
    for (uint32_t i = 0; i < 3; ++i) {
        if (!hasAccessoryOption(record, required[i]))
            return nullptr;
        slots[i] = accessoryOption(record, required[i], -1);
    }
    if (!readExtraSlot(record, "AttCurv", "OccRate", "ExAttributesSlot", &slots[EX_ATTRIBUTES]))
        return nullptr;
    // The spot attributes are optional: without the option the slot stays -1 and no buffer is
    // bound for it, and construction goes on.
    slots[SPOT_ATTRIBUTES] = accessoryOption(record, "SptAttributesSlot", -1);
    if (!readExtraSlot(record, "SptAttCurv", "SptOccRate", "SptExAttributesSlot", &slots[SPOT_EX_ATTRIBUTES]))
        return nullptr;
    // A tile edge of zero or less would divide by zero when the tiles per row are counted.
    const int32_t tileSize = accessoryOption(record, "TileSize", 0);
    if (!hasAccessoryOption(record, "TileSize") || tileSize <= 0)
        return nullptr;
    auto* accessory = new (memory) CTileLightListAccessory();
    for (uint32_t i = 0; i < kSlotCount; ++i)
        accessory->m_slots[i] = slots[i];
    accessory->m_tileSize = tileSize;
    return accessory;
}

CTileLightListAccessory::~CTileLightListAccessory() { m_texture.drop(); }

const S_PARAM_SET_DESC* CTileLightListAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, 1, kTileRows);
}

bool CTileLightListAccessory::begin(CShader* shader) {
    CDX11SynergisticGraphicsContext* context = shader != nullptr ? shader->getContext() : nullptr;
    if (context == nullptr)
        return true;
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        // The slot alone decides. If no buffer has been set, null is bound, which replaces
        // whatever the slot held before.
        if (m_slots[i] >= 0)
            context->setShaderResourceBuffer(kTilePixelStage, uint32_t(m_slots[i]), g_tileBuffers[i]);
    }
    const S_VIEWPORT viewport = context->getViewport();
    // Rounds up so that a partly covered tile at the right edge counts: width 1920 with tiles of
    // 16 gives 120, width 1930 gives 121. The viewport is read on each begin, so a changed width
    // is picked up there.
    const uint32_t tiles = (uint32_t(viewport.width) + uint32_t(m_tileSize) - 1) / uint32_t(m_tileSize);
    if (CShaderParamBlock* table = accessoryTable(shader))
        table->setInt(m_declaration.firstRow, int32_t(tiles));
    return true;
}

// Clears exactly the slots that begin filled. Direct3D 11 does not allow a resource to be bound
// for reading and for writing at once, so buffers left here would get in the way of a later pass
// that writes them.
void CTileLightListAccessory::end(CShader* shader) {
    CDX11SynergisticGraphicsContext* context = shader != nullptr ? shader->getContext() : nullptr;
    if (context == nullptr)
        return;
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        if (m_slots[i] >= 0)
            context->setShaderResourceBuffer(kTilePixelStage, uint32_t(m_slots[i]), nullptr);
    }
}

void CTileLightListAccessory::applyTextures(CShader* shader) {
    const int32_t entry = usageEntry(shader, kLightListKind);
    // Both a negative entry and the sink slot mean that the shader has no real place for the light
    // list texture, so nothing is set.
    if (entry >= 0 && entry != int32_t(CShader::kSinkSlot))
        shader->setPixelTextureEntry(uint32_t(entry), m_texture.binding);
}

void CTileLightListAccessory::setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader*) {
    if (kind == int32_t(kLightListKind))
        m_texture.take(texture, binding);
}

} // namespace vxgl
