// The GPU side of light propagation volumes. The injection shader draws one point per texel of a
// reflective shadow map and injects its flux into a cascade's three spherical-harmonics volumes;
// the propagation shader is a compute shader that spreads the volume from cell to cell, optionally
// attenuated by a geometry volume or voxel information, and accumulates the iterations.
//
// Both keep their values in fixed 64-byte value slots, one per row, that the driver writes by row
// number (an int or float in the first four bytes, a matrix in all 64); apply copies them into the
// rows where they differ. Matrix rows read their slot directly. Textures are bound by the shaders
// themselves at the slots the shader file's texture-slot block gives binding ids 128 and up (slot
// 16, nothing bound, for an id without an entry).
#pragma once

#include <cstdint>

#include "vxgl/shader/Shader.h"

namespace vxgl {

class CDX11Buffer;
class CDX11Texture;
class CDX11TextureBase;

class CLPVInjectionShader : public CShader {
public:
    static constexpr uint32_t kSlots = 12;
    enum Row : uint32_t {
        ROW_RSM_TO_LPV = 0,
        ROW_RSM_WIDTH = 1,
        ROW_RSM_HEIGHT = 2,
        ROW_LPV_WIDTH = 3,
        ROW_LPV_HEIGHT = 4,
        ROW_LPV_DEPTH = 5,
        ROW_DISPLACEMENT = 6,
        ROW_FLUX_SCALE = 7,
        ROW_SCATTER_INJECTION = 8,
        ROW_CASCADE_LEVEL = 9,
        ROW_FACE = 10,
        ROW_ARRAY_SLICE = 11,
    };
    static const S_PARAM_SET_DESC* getParameterDescription();

    // The three RSM inputs (not owned; input 0's texture kind decides the layout).
    void setInputs(S_TEXTURE_DATA* input0, S_TEXTURE_DATA* input1, S_TEXTURE_DATA* input2);
    void setInputResources(CDX11Texture* resource0, CDX11Texture* resource1, CDX11Texture* resource2);
    S_TEXTURE_DATA* getInput(uint32_t n) const { return n < 3 ? m_inputs[n] : nullptr; }
    // Word 0: 0 for the flux injection, 1 for the geometry injection.
    void setInjectionFlag(bool flag) { writeLiveParameterSetWord(0, flag ? 1 : 0); }
    // Slot r (null past the rows).
    uint8_t* valueSlot(uint32_t r) { return r < kSlots ? m_slots[r] : nullptr; }

    bool begin() override;
    void apply() override;
    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

private:
    // The file's slot of binding id (16 when it names none).
    uint32_t bindingSlot(uint32_t id) const;

    S_TEXTURE_DATA* m_inputs[3] = {};
    alignas(16) uint8_t m_slots[kSlots][64] = {};
};

class CLPVPropagationShader : public CShader {
public:
    static constexpr uint32_t kSlots = 14;
    enum Row : uint32_t {
        ROW_FLUX_AMPLIFIER = 0,
        ROW_OCCLUSION_AMPLIFIER = 1,
        ROW_REFLECT_AMPLIFIER = 2,
        ROW_LPV_DEPTH = 3,
        ROW_CASCADE_LEVEL = 4,
        ROW_INTERPOLATE = 5,
        ROW_NEW_TO_OLD = 6,
        ROW_ITERATION = 7,
        ROW_ITERATION_MAX = 8,
        ROW_PREVIOUS_LEVEL = 9,
        ROW_LPV_TO_VOXEL = 10,
        ROW_USE_VOXEL_INFO = 11,
        ROW_PERIPHERAL_FADE_START = 12,
        ROW_PERIPHERAL_FADE_FACTOR = 13,
    };
    // Binding ids 128..134: sources 0..2, accumulation source, geometry volumes a and b, extra input.
    static constexpr uint32_t kFirstBindingId = 128;
    static constexpr uint32_t kVoxelOutput = 4;
    static const S_PARAM_SET_DESC* getParameterDescription();

    // Volumes are 2D or volume textures.
    void setSources(CDX11TextureBase* const* volumes, CDX11TextureBase* accumulationSource);
    void setDestinations(CDX11TextureBase* const* volumes, CDX11TextureBase* accumulationOutput);
    void setAlternativeSources(CDX11TextureBase* const* volumes, CDX11TextureBase* source);
    void setAlternativeDestinations(CDX11TextureBase* const* volumes, CDX11TextureBase* output);
    void setGeometryVolumes(CDX11TextureBase* a, CDX11TextureBase* b);
    void setExtraInput(CDX11TextureBase* texture) { m_extra = texture; }
    void setAlternativeExtraInput(CDX11TextureBase* texture) { m_alternativeExtra = texture; }
    void setVoxelBuffer(CDX11Buffer* buffer) { m_voxelBuffer = buffer; }
    // Words 0, 1, 5, 6 and 7 as flags.
    void setFlagWord(uint32_t index, bool flag);
    uint8_t* valueSlot(uint32_t r) { return r < kSlots ? m_slots[r] : nullptr; }
    uint32_t getBindingSlot(uint32_t k) const { return k < 7 ? m_bindingSlots[k] : 16; }

    // Groups of (source width, at least 32) / group size; the group size from words 2..4 when the
    // file's sets hold them, else (8, 8, 4). False without source volume 0 or with a zero group.
    using CShader::getDispatchSize;
    bool getDispatchSize(uint32_t* x, uint32_t* y, uint32_t* z) const;

    bool begin() override;
    void apply() override;
    void drawWith(CDX11SynergisticGraphicsContext* dispatch) override;
    void clearPass2() override;
    bool isComputeShader() override { return true; }
    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

private:
    void resetAddressing();
    void writeRows();
    void bindSource(uint32_t k, CDX11TextureBase* texture);

    CDX11TextureBase* m_sources[3] = {};
    CDX11TextureBase* m_destinations[3] = {};
    CDX11TextureBase* m_accumulationSource = nullptr;
    CDX11TextureBase* m_accumulationOutput = nullptr;
    CDX11TextureBase* m_geometry[2] = {};
    CDX11TextureBase* m_extra = nullptr;
    CDX11Buffer* m_voxelBuffer = nullptr;
    CDX11TextureBase* m_alternativeSource = nullptr;
    CDX11TextureBase* m_alternativeOutput = nullptr;
    CDX11TextureBase* m_alternativeExtra = nullptr;
    uint32_t m_bindingSlots[7] = {16, 16, 16, 16, 16, 16, 16};
    alignas(16) uint8_t m_slots[kSlots][64] = {};
};

} // namespace vxgl
