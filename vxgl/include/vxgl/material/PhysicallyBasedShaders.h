// The physically based shader family: the template that makes a shader class physically based
// (image-based ambient light from one ambient specular map and up to eight weighted "multi" maps,
// the shared material scalars, and six ambient rows behind the class's own), the standard shader
// over the shader base, the deferred shading shader and the merge shader over it, and the
// framework's standard shader that adds the material colour.
//
// Ambient rows (own-table rows first .. first + 5, first = the rows of the class below):
// "vAmbParam" (source x, y scaled by the block, z mip levels - 1 and w 1 / width of multi map 0),
// "vAmbOccRat", "vAmbSpcWgt" (bound to the eight weights), "nAmbSpcNum", "vAmbDifScl",
// "vAmbSpcScl". The number of multi maps a file uses and whether its program loops over the live
// ones come from the file's option block "MultiAmbientSpecularMap" (options "Count", "Branch").
#pragma once

#include <cstdint>
#include <cstring>

#include "vxgl/dx11/Texture.h"
#include "vxgl/material/PhysicallyBasedShaderParameter.h"
#include "vxgl/material/TextureArray.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"

struct VxglProbe;

namespace vxgl {

// The six ambient rows ("vAmbParam" to "vAmbSpcScl") linked behind parent, starting where the
// parent's rows end (0 without a parent).
S_PARAM_SET_DESC makePhysicallyBasedDescription(const S_PARAM_SET_DESC* parent);

// Texture usage kinds of the family.
inline constexpr uint32_t kUsageEnvironmentMap = 6;
inline constexpr uint32_t kUsageAmbientSpecularMap = 26;
inline constexpr uint32_t kUsageMultiAmbientSpecularMap = 27;

// The multi map options of a shader file: count (1 when absent) and branch (false when absent).
struct S_MULTI_AMBIENT_OPTIONS {
    int32_t count;
    bool branch;
};
// Reads the file's "MultiAmbientSpecularMap" option block over the given defaults.
S_MULTI_AMBIENT_OPTIONS readMultiAmbientOptions(const CShaderFile* file, S_MULTI_AMBIENT_OPTIONS defaults);
// Mip levels - 1 and 1 / width of a binding; both 0 for null.
void ambientSourceOfBinding(const S_TEXTURE_DATA* binding, float* mipsMinusOne, float* inverseWidth);

// The environment side every physically based shader shares whatever class it is built over, so
// that a field can hand its environment maps to each shader of a list without knowing its class.
class IPhysicallyBasedShader {
public:
    // The ambient specular map (null: none), the owner retained while bound.
    virtual void setAmbientSpecularMapView(const S_TEXTURE_DATA* binding, CResource* texture) = 0;
    // Multi map element 0 .. 7 with its weight; the owner retained while bound.
    virtual void setMultiAmbientSpecularMapView(uint32_t element, const S_TEXTURE_DATA* binding, CResource* texture,
                                                float weight) = 0;
    // The shared material scalars (retained; null drops them).
    virtual void setParameterBlock(CPhysicallyBasedShaderParameter* block) = 0;

protected:
    ~IPhysicallyBasedShader() = default;
};

template <class T> class CPhysicallyBasedShaderBase : public T, public IPhysicallyBasedShader {
public:
    static constexpr uint32_t kMultiMaps = 8;
    enum AmbientRow : uint32_t {
        ROW_AMB_PARAM = 0,
        ROW_AMB_OCC_RATIO = 1,
        ROW_AMB_SPEC_WEIGHTS = 2,
        ROW_AMB_SPEC_COUNT = 3,
        ROW_AMB_DIFFUSE_SCALE = 4,
        ROW_AMB_SPEC_SCALE = 5,
    };

    static const S_PARAM_SET_DESC* getParameterDescription() {
        static const S_PARAM_SET_DESC description =
            makePhysicallyBasedDescription(T::getParameterDescription());
        return &description;
    }

    ~CPhysicallyBasedShaderBase() override {
        exchange(m_ambientTexture, nullptr);
        for (CResource*& texture : m_multiTextures)
            exchange(texture, nullptr);
        exchange(m_extraEnvironment, nullptr);
        if (m_parameterBlock != nullptr)
            m_parameterBlock->release();
        m_parameterBlock = nullptr;
    }

    // ---- ambient maps ----
    // Element index of the array (null array: the map is cleared).
    void setAmbientSpecularMap(CTextureArray* array, int32_t index) {
        if (array == nullptr)
            this->setTextureImpl(kUsageAmbientSpecularMap, nullptr, nullptr);
        else
            this->setTextureImpl(kUsageAmbientSpecularMap, array->binding(index), array);
    }
    void setMultiAmbientSpecularMap(CTextureArray* array, int32_t index, uint32_t element, float weight) {
        if (array == nullptr)
            setMultiAmbientSpecularMapView(element, nullptr, nullptr, 0.0f);
        else
            setMultiAmbientSpecularMapView(element, array->binding(index), array, weight);
    }
    void setAmbientSpecularMapView(const S_TEXTURE_DATA* binding, CResource* texture) override {
        this->setTextureImpl(kUsageAmbientSpecularMap, binding, texture);
    }
    // Elements past 7 are ignored.
    void setMultiAmbientSpecularMapView(uint32_t element, const S_TEXTURE_DATA* binding, CResource* texture,
                                        float weight) override {
        if (element >= kMultiMaps)
            return;
        // Source z and w follow element 0 only.
        if (element == 0 && binding != m_multiBindings[0])
            ambientSourceOfBinding(binding, &m_ambientSource[2], &m_ambientSource[3]);
        m_multiBindings[element] = binding;
        exchange(m_multiTextures[element], texture);
        if (weight != m_weights[element])
            m_weightsChanged = true;
        m_weights[element] = weight;
    }
    void setParameterBlock(CPhysicallyBasedShaderParameter* block) override {
        if (block != nullptr)
            block->addRef();
        if (m_parameterBlock != nullptr)
            m_parameterBlock->release();
        m_parameterBlock = block;
    }
    // The environment resource the deferred environment hands the shader (a reference kept).
    void setExtraEnvironment(CResource* resource) { exchange(m_extraEnvironment, resource); }

    // ---- observers ----
    const float* getAmbientSource() const { return m_ambientSource; }
    const float* getMultiWeights() const { return m_weights; }
    const S_TEXTURE_DATA* getAmbientSpecularBinding() const { return m_ambientBinding; }
    const S_TEXTURE_DATA* getMultiBinding(uint32_t element) const {
        return element < kMultiMaps ? m_multiBindings[element] : nullptr;
    }
    CResource* getMultiTexture(uint32_t element) const { return element < kMultiMaps ? m_multiTextures[element] : nullptr; }
    CResource* getExtraEnvironment() const { return m_extraEnvironment; }
    CPhysicallyBasedShaderParameter* getParameterBlock() const { return m_parameterBlock; }
    int32_t getMultiMapCount() const { return m_multiCount; }
    int32_t getWeightRegisterCount() const { return m_weightRegisters; }
    bool isBranching() const { return m_branch; }
    bool areWeightsChanged() const { return m_weightsChanged; }
    uint32_t getAmbientFirstRow() const { return m_firstRow; }

    // ---- shader operations ----
    bool begin() override {
        if (!T::begin())
            return false;
        CShaderParamBlock* table = this->m_ownTable;
        if (table == nullptr)
            return true;
        const uint32_t first = m_firstRow;
        const CPhysicallyBasedShaderParameter* block = m_parameterBlock;
        const float ambient[4] = {m_ambientSource[0] * (block != nullptr ? block->getAmbientScaleX() : 1.0f),
                                  m_ambientSource[1] * (block != nullptr ? block->getAmbientScaleY() : 1.0f),
                                  m_ambientSource[2], m_ambientSource[3]};
        table->setVector4(first + ROW_AMB_PARAM, ambient);
        const float r0 = block != nullptr ? block->getOcclusionRatio0() : 1.0f;
        const float r1 = block != nullptr ? block->getOcclusionRatio1() : 1.0f;
        const float ratios[4] = {r0, 1.0f - r0, r1, 1.0f - r1};
        table->setVector4(first + ROW_AMB_OCC_RATIO, ratios);
        const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        table->setVector4(first + ROW_AMB_DIFFUSE_SCALE,
                          block != nullptr ? block->getAmbientDiffuseScale().raw() : ones);
        table->setVector4(first + ROW_AMB_SPEC_SCALE, block != nullptr ? block->getAmbientSpecularScale().raw() : ones);
        if (m_weightsChanged) {
            table->markRangeDirty(first + ROW_AMB_SPEC_WEIGHTS, 0, uint32_t(m_weightRegisters));
            m_weightsChanged = false;
        }
        if (m_branch) {
            int32_t live = 0;
            for (int32_t i = 0; i < m_multiCount && i < int32_t(kMultiMaps); ++i)
                if (m_multiBindings[i] != nullptr)
                    live = i + 1;
            table->setInt(first + ROW_AMB_SPEC_COUNT, live);
        }
        return true;
    }

    void apply() override {
        commitAndRefresh();
        writeAmbientEntries();
        T::apply();
    }

    void setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* binding, CResource* texture) override {
        if (usageKind == kUsageAmbientSpecularMap)
            setSingleMap(binding, texture);
        else if (usageKind == kUsageMultiAmbientSpecularMap)
            setMultiAmbientSpecularMapView(0, binding, texture, 1.0f);
        else
            T::setTextureImpl(usageKind, binding, texture);
    }
    void setTexture(uint32_t usageKind, const S_TEXTURE_DATA* binding, CResource* texture) override {
        if (usageKind == kUsageEnvironmentMap || usageKind == kUsageMultiAmbientSpecularMap)
            setMultiAmbientSpecularMapView(0, binding, texture, 1.0f);
        else if (usageKind == kUsageAmbientSpecularMap)
            setSingleMap(binding, texture);
        else
            this->setTextureImpl(usageKind, binding, texture);
    }

    bool prepareTextureSlots() override {
        if (!T::prepareTextureSlots())
            return false;
        prepareAmbientRows();
        return true;
    }

protected:
    static void exchange(CResource*& slot, CResource* texture) {
        if (texture != nullptr)
            texture->addRef();
        if (slot != nullptr)
            slot->release();
        slot = texture;
    }
    void commitAndRefresh() {
        if ((this->m_flags & CShader::FLAG_PARAMETER_SET_EDITED) != 0)
            this->commitParameterSet();
        this->refreshTechnique();
    }
    // The single map into the per-draw entry of usage kind 26, the multi maps from the entry of
    // kind 27 on; a kind the pass has no slot for is skipped.
    void writeAmbientEntries() {
        const int32_t single = this->getRegisterEntry(kUsageAmbientSpecularMap);
        if (single >= 0 && single < int32_t(CShader::kSinkSlot))
            this->setPixelTextureEntry(uint32_t(single), m_ambientBinding);
        const int32_t multi = this->getRegisterEntry(kUsageMultiAmbientSpecularMap);
        if (multi >= 0 && multi < int32_t(CShader::kSinkSlot)) {
            for (int32_t i = 0; i < m_multiCount && i < int32_t(kMultiMaps); ++i)
                if (multi + i < int32_t(CShader::kPixelTextureSlots))
                    this->setPixelTextureEntry(uint32_t(multi + i), m_multiBindings[i]);
        }
    }
    void prepareAmbientRows() {
        m_firstRow = getParameterDescription()->firstRow;
        const S_MULTI_AMBIENT_OPTIONS options =
            readMultiAmbientOptions(this->m_file, S_MULTI_AMBIENT_OPTIONS{m_multiCount, m_branch});
        m_multiCount = options.count;
        m_weightRegisters = (options.count + 3) / 4;
        m_branch = options.branch;
        if (this->m_ownTable != nullptr && m_firstRow + ROW_AMB_SPEC_WEIGHTS < this->m_ownTable->rowCount)
            this->m_ownTable->bindArraySource(m_firstRow + ROW_AMB_SPEC_WEIGHTS, m_weights, sizeof m_weights);
    }

private:
    void setSingleMap(const S_TEXTURE_DATA* binding, CResource* texture) {
        m_ambientBinding = binding;
        exchange(m_ambientTexture, texture);
        m_ambientSource[0] = binding != nullptr ? 1.0f : 0.0f;
    }

    CResource* m_ambientTexture = nullptr;
    CResource* m_multiTextures[kMultiMaps] = {};
    const S_TEXTURE_DATA* m_ambientBinding = nullptr;
    const S_TEXTURE_DATA* m_multiBindings[kMultiMaps] = {};
    float m_ambientSource[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float m_weights[kMultiMaps] = {};
    uint32_t m_firstRow = 0;
    int32_t m_multiCount = 1;
    int32_t m_weightRegisters = 1;
    bool m_branch = false;
    bool m_weightsChanged = false;
    CPhysicallyBasedShaderParameter* m_parameterBlock = nullptr;
    CResource* m_extraEnvironment = nullptr;
};

// The standard shader: words 0 to 5 of its parameter set select the variant (words 4 and 5 only
// where the file's sets are 20 and 24 bytes long).
class CPhysicallyBasedStandardShader : public CPhysicallyBasedShaderBase<CShader> {
public:
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;
    // Words 0 and 4 are flags, the others integers; a word the file's sets do not hold is not
    // written. Each marks the set changed only when the word changes.
    void setWord0(bool flag) { setWord(0, flag ? 1 : 0); }
    void setWord1(int32_t value) { setWord(1, value); }
    void setWord2(int32_t value) { setWord(2, value); }
    void setWord3(int32_t value) { setWord(3, value); }
    void setWord4(bool flag) { setWord(4, flag ? 1 : 0); }
    void setWord5(int32_t value) { setWord(5, value); }
    int32_t getWord(uint32_t index) const;

protected:
    void setWord(uint32_t index, int32_t value);
};

// The full-screen deferred lighting shader: the scene depth (kind 8) and eight G-buffer inputs
// (kinds 128 + i) beside the ambient maps, and the matrices that rebuild positions from depth.
class CPhysicallyBasedDeferredShadingShader : public CPhysicallyBasedStandardShader {
public:
    static constexpr uint32_t kUsageDepthInput = 8;
    static constexpr uint32_t kUsageGBufferInput = 128;
    static constexpr uint32_t kGBufferInputs = 8;
    static const S_PARAM_SET_DESC* getParameterDescription();

    ~CPhysicallyBasedDeferredShadingShader() override;
    // Lets go of the inputs, both ambient maps and the parameter block (through the setters, so a
    // derived class sees them cleared) before the shader itself goes.
    void destroySelf() override;

    void setDeferredFlag(bool flag);
    // The shadow cascades the lighting reads, 1 to 4 (clamped), in word 1: files whose sets carry
    // the count keep a lighting program for each, so the cascades a map does not use are not read.
    // A file carries it when its sets are 8 bytes or more and every stored set's word 1 is a count
    // of 1 to 4; any other file ignores it and its sets are told apart by word 0 alone, so a word 1
    // that means something else to its programs never keeps the deferred flag from selecting.
    void setShadowCascades(uint32_t count);
    bool carriesCascadeCount() const { return m_cascadeCountWord; }
    void setDepthInput(CDX11Texture* resource);
    void setDepthInputTexture(const S_TEXTURE_DATA* binding, CResource* texture);
    // Inputs 0 .. count - 1 from the list, the others cleared.
    void setGBufferInputs(CDX11Texture* const* resources, uint32_t count);
    void setGBufferInputTextures(const S_TEXTURE_DATA* const* bindings, CResource* const* textures, uint32_t count);

    const S_TEXTURE_DATA* getInputBinding(uint32_t n) const { return n < 9 ? m_inputBindings[n] : nullptr; }
    CResource* getInputTexture(uint32_t n) const { return n < 9 ? m_inputTextures[n] : nullptr; }
    const float* getProjectionToWorld() const { return m_projectionToWorld; }
    const float* getViewToWorld() const { return m_viewToWorld; }

    bool begin() override;
    void apply() override;
    void setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* binding, CResource* texture) override;
    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

private:
    CResource* m_inputTextures[9] = {};
    const S_TEXTURE_DATA* m_inputBindings[9] = {};
    float m_projectionToWorld[16] = {};
    float m_viewToWorld[16] = {};
    bool m_cascadeCountWord = false;
};

// The merge of the screen-space reflection into the lit scene, over the deferred shading shader:
// three textures of its own (usage kinds 6, 17 and 9), row 8 "vMerge" and parameter-set words 1
// to 5. Only files of versions "1000" to "2000" are taken.
class CPhysicallyBasedMergeRLR2Shader : public CPhysicallyBasedDeferredShadingShader {
public:
    static constexpr uint32_t kUsageMergeEnvironment = 6;
    static constexpr uint32_t kUsageMergeReflection = 17;
    static constexpr uint32_t kUsageMergeExtra = 9;
    static constexpr uint32_t kRowMerge = 8;
    static const S_PARAM_SET_DESC* getParameterDescription();

    ~CPhysicallyBasedMergeRLR2Shader() override;

    // Words 1 and 3 and 5 take a byte, 2 and 4 an integer; word 5 only while the file's sets hold
    // 24 bytes. A word the sets do not hold is not written; each marks the set changed on a change.
    void setMergeWord1(uint8_t value) { setWord(1, value); }
    void setMergeWord2(int32_t value) { setWord(2, value); }
    void setMergeWord3(uint8_t value) { setWord(3, value); }
    void setMergeWord4(int32_t value) { setWord(4, value); }
    void setMergeWord5(uint8_t value);
    // One component of "vMerge" each; z is kept to [0, 0.9999].
    void setMergeX(float value) { setMergeComponent(0, value); }
    void setMergeY(float value) { setMergeComponent(1, value); }
    void setMergeZ(float value);
    void setMergeW(float value) { setMergeComponent(3, value); }
    const float* getMerge() const { return m_merge; }

    void apply() override;
    // Kinds 6, 17 and 9 are the merge's own textures (a reference kept); others go to the
    // deferred shading shader.
    void setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* binding, CResource* texture) override;
    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

private:
    // The tests' reader of the private state (tests/support/vxgl).
    friend struct ::VxglProbe;
    static int32_t mergeIndex(uint32_t usageKind);
    void setMergeComponent(uint32_t component, float value);

    CResource* m_mergeTextures[3] = {};
    const S_TEXTURE_DATA* m_mergeBindings[3] = {};
    float m_merge[4] = {1.0f, 1.0f, 0.5f, 1.0f};
};

// Row 6: the material colour "cvColor".
class AXPhysicallyBasedStandardShader : public CPhysicallyBasedStandardShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription();
};

} // namespace vxgl
