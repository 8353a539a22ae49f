// The lights of a scene: up to four groups of light records (directional, point, spot and
// hemisphere), an optional ambient colour and optional per-light factors, in one block whose
// capacity a 32-bit descriptor fixes at creation. The game refills it through the setters; a
// scene copies its counts and record addresses into the state table the shader state manager
// reads, and while a scene is open it can switch to another context: the lights in the table are
// replaced (applyOver) or, for an overlay context, added after the base lights (applyAdditive) and
// later taken out again (removeAdditive).
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/system/Resource.h"

struct VxglProbe;

namespace vxgl {

class CShaderStateManager;
class IMemoryAllocator;

class CSceneContext : public CResource {
public:
    // Descriptor: capacity of each group (bits 0-3 directional, 4-7 point, 8-11 spot, 12-14
    // hemisphere), bit 15 an ambient colour, bit 24 per-light factors of the first three groups.
    static constexpr uint32_t kAmbientBit = 1u << 15;
    static constexpr uint32_t kFactorsBit = 1u << 24;
    static constexpr uint32_t descriptor(uint32_t directional, uint32_t point, uint32_t spot, uint32_t hemisphere,
                                         bool ambient, bool factors = false) {
        return (directional & 15u) | (point & 15u) << 4 | (spot & 15u) << 8 | (hemisphere & 7u) << 12 |
               (ambient ? kAmbientBit : 0u) | (factors ? kFactorsBit : 0u);
    }
    // The descriptor from its fields, each masked to its width (4, 4, 4, 3, 1, 8 bits); the byte
    // value sits in bits 16-23 and extraFloats sets bit 24 when its low byte is not zero.
    static constexpr uint32_t packLayout(uint32_t directional, uint32_t point, uint32_t spot, uint32_t further,
                                         uint32_t ambient, uint32_t byteValue, uint32_t extraFloats) {
        return (directional & 15u) | (point & 15u) << 4 | (spot & 15u) << 8 | (further & 7u) << 12 |
               (ambient & 1u) << 15 | (byteValue & 255u) << 16 | ((extraFloats & 255u) != 0 ? kFactorsBit : 0u);
    }
    // Kinds: a base context replaces the lights it is switched over; an overlay adds to them.
    static constexpr uint32_t kKindBase = 0;
    static constexpr uint32_t kKindOverlay = 1;

    // A zero-filled context of reference count 1 (allocator null: the engine system's); every
    // factor starts at 1.0. Null when the allocation fails.
    static CSceneContext* create(uint32_t descriptor, IMemoryAllocator* allocator);
    void destroySelf() override;

    // Each stores min(count, capacity) as the group's count and copies that many records; a
    // count of 0 (or no records) keeps the records and sets the count 0. The forms with factors
    // also copy the factors when the context has factor arrays.
    void setDirLights(int32_t count, const S_DIRECTIONAL_LIGHT* records);
    void setDirLightsWithFactors(int32_t count, const S_DIRECTIONAL_LIGHT* records, const float* factors);
    void setPointLights(int32_t count, const S_POINT_LIGHT* records);
    void setPointLightsWithFactors(int32_t count, const S_POINT_LIGHT* records, const float* factors);
    void setSpotLights(int32_t count, const S_SPOT_LIGHT* records);
    void setSpotLightsWithFactors(int32_t count, const S_SPOT_LIGHT* records, const float* factors);
    void setHemiLights(int32_t count, const S_HEMISPHERE_LIGHT* records);
    // The active count of a group becomes min(n, capacity) (negative: 0) over the records already
    // held; the count is answered.
    int32_t setActiveDirectionalCount(int32_t n) { return setActiveCount(LIGHT_KIND_DIRECTIONAL, n); }
    int32_t setActivePointCount(int32_t n) { return setActiveCount(LIGHT_KIND_POINT, n); }
    int32_t setActiveSpotCount(int32_t n) { return setActiveCount(LIGHT_KIND_SPOT, n); }
    // The box (hemisphere) section's count: n, at most the section's capacity (compared
    // unsigned); only bits 12-14 of the count word change. The count stored is answered.
    uint32_t setBoxCount(uint32_t n);
    // The directional records when the context holds at least one directional light, else null.
    const S_DIRECTIONAL_LIGHT* directionalLightData() const {
        return getCapacity(LIGHT_KIND_DIRECTIONAL) != 0 ? getDirLights() : nullptr;
    }
    // Only on a context with an ambient slot; otherwise nothing happens.
    void setAmbient(const Vector4& colour);

    uint32_t getDescriptor() const { return m_capacity; }
    uint32_t getCapacity(int group) const;
    int32_t getCount(int group) const;
    int32_t getDirLightCount() const { return getCount(LIGHT_KIND_DIRECTIONAL); }
    int32_t getPointLightCount() const { return getCount(LIGHT_KIND_POINT); }
    int32_t getSpotLightCount() const { return getCount(LIGHT_KIND_SPOT); }
    int32_t getHemiLightCount() const { return getCount(LIGHT_KIND_HEMISPHERE); }
    bool hasAmbientSlot() const { return (m_capacity & kAmbientBit) != 0; }
    bool hasAmbient() const { return (m_current & kAmbientBit) != 0; }
    uint32_t getKind() const { return m_current >> 25; }
    // Overlay contexts are made by their owner: the kind is not part of the descriptor.
    void setKind(uint32_t kind) { m_current = (m_current & 0x01FFFFFFu) | kind << 25; }

    const S_DIRECTIONAL_LIGHT* getDirLights() const { return reinterpret_cast<const S_DIRECTIONAL_LIGHT*>(groupData(0)); }
    const S_POINT_LIGHT* getPointLights() const { return reinterpret_cast<const S_POINT_LIGHT*>(groupData(1)); }
    const S_SPOT_LIGHT* getSpotLights() const { return reinterpret_cast<const S_SPOT_LIGHT*>(groupData(2)); }
    const S_HEMISPHERE_LIGHT* getHemiLights() const { return reinterpret_cast<const S_HEMISPHERE_LIGHT*>(groupData(3)); }
    // The ambient slot (null without one), and its colour (zeros without a slot).
    const Vector4* getAmbient() const;
    Vector4 getAmbientColor() const;

    // Counts and record addresses of the four groups into the table; the ambient colour when set,
    // else zeros. The form with factors also stores the three factor arrays (null without them).
    void fillStateTable(S_SHADER_STATE_TABLE& table) const;
    void fillStateTableWithFactors(S_SHADER_STATE_TABLE& table) const;
    // Puts this context's lights into the table in place of previous's: every group either has
    // lights in is written and its count told to the manager; the ambient colour likewise.
    void applyOver(S_SHADER_STATE_TABLE& table, CShaderStateManager* manager, const CSceneContext* previous) const;
    // An overlay's lights as additional lights after the table's own; its ambient colour adds.
    void applyAdditive(S_SHADER_STATE_TABLE& table, CShaderStateManager* manager) const;
    // Takes an overlay's lights out again; the base context's colour slot returns to the table.
    void removeAdditive(S_SHADER_STATE_TABLE& table, CShaderStateManager* manager, const CSceneContext* base) const;
    // Hands an ambient colour to the manager and marks it changed.
    static void setStateAmbient(CShaderStateManager* manager, const Vector4& colour);

private:
    // The tests' reader of the private state (tests/support/vxgl).
    friend struct ::VxglProbe;
    CSceneContext(IMemoryAllocator* allocator, uint8_t* data, uint32_t descriptor);
    ~CSceneContext() override = default;
    uint8_t* groupData(int group) const;
    float* factorData(int group) const;
    void setGroup(int group, int32_t count, const void* records, const float* factors);
    int32_t setActiveCount(int group, int32_t n);

    IMemoryAllocator* m_allocator;
    uint8_t* m_data;
    uint32_t m_capacity;
    uint32_t m_current = 0;
};

// The layout word a scene context is created from (CSceneContext::packLayout).
constexpr uint32_t packSceneContextLayout(uint32_t directional, uint32_t point, uint32_t spot, uint32_t further,
                                          uint32_t ambient, uint32_t byteValue, uint32_t extraFloats) {
    return CSceneContext::packLayout(directional, point, spot, further, ambient, byteValue, extraFloats);
}

} // namespace vxgl
