// The material shader classes as far as shader creation needs them: their class tree, their
// built-in parameter descriptions and what their constructors and destructors set up. Their own
// drawing behaviour comes with the material shaders themselves; until then they draw through the
// shader base.
#pragma once

#include <type_traits>

#include "vxgl/material/FurShaders.h"
#include "vxgl/material/WaterShaders.h"
#include "vxgl/shader/ConcreteShaders.h"
#include "vxgl/shader/ShaderParameterDescriptions.h"

namespace vxgl {

class CDX11Texture;
class CDX11VertexDeclaration;
class CDX11VertexStream;

class CMultiBRDFData;

// Shades with up to four reflectance functions from the BRDF atlas the shader file embeds. The
// material picks them by record index ("MBIdx") or by record name ("MBName", one name a line,
// turned into indices when its parameter list is bound); each apply copies the picked records'
// atlas place, scale and ambient into the pixel rows and binds the atlas texture. Without an atlas
// (none in the file, or a damaged block) the shader still draws, with no BRDF slots filled.
class CMultiBRDFShader : public CShader {
public:
    enum Row : uint32_t {
        ROW_COUNT = 0,
        ROW_INDICES = 1,
        ROW_DIRT = 2,
        ROW_OFFSETS = 3,
        ROW_SIZES = 4,
        ROW_SCALES = 5,
        ROW_AMBIENTS = 6,
        kRows = 7
    };
    static constexpr uint32_t kMaxBrdfs = 4;
    // Usage codes: the atlas texture's sampler, and the two material textures whose presence
    // selects parameter-set words 2 and 1.
    static constexpr int16_t kAtlasTextureCode = 130;
    static constexpr uint32_t kSecondVariantCode = 128;
    static constexpr uint32_t kFirstVariantCode = 129;

    static const S_PARAM_SET_DESC* getParameterDescription() { return getMultiBRDFParameterDescription(); }

    ~CMultiBRDFShader() override;
    bool prepareTextureSlots() override;
    void registerTextureSlots(S_TEXTURE_REGISTER_MAP& map) override;
    void apply() override;
    uint32_t getNameCount(const void* record) override;
    uint32_t getNameAt(char* destination, uint32_t size, const void* record, uint32_t n) override;
    void bindParameterList(S_SHADER_PARAMETER_LIST* list) override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

    const CMultiBRDFData* getBrdfData() const { return m_brdfData; }
    int32_t getBrdfTextureSlot() const { return m_brdfTextureSlot; }
    const float* getBrdfOffset(uint32_t s) const { return m_brdfOffsets[s % kMaxBrdfs]; }
    const float* getBrdfSize(uint32_t s) const { return m_brdfSizes[s % kMaxBrdfs]; }
    const float* getBrdfScale(uint32_t s) const { return m_brdfScales[s % kMaxBrdfs]; }
    const float* getBrdfAmbient(uint32_t s) const { return m_brdfAmbients[s % kMaxBrdfs]; }

protected:
    // Refills the BRDF slots when "MBNum" or "MBIdx" changed since the last fill.
    void refreshBrdfSlots();
    // Parameter-set word for a variant texture code: 1 needs the variant, 0 not, -1 no texture.
    int32_t variantWord(uint32_t code) const;

    CMultiBRDFData* m_brdfData = nullptr;
    int32_t m_brdfTextureSlot = 0;
    bool m_brdfFilled = false;
    int32_t m_filledCount = 0;
    int32_t m_filledIndices[kMaxBrdfs] = {};
    alignas(16) float m_brdfOffsets[kMaxBrdfs][4] = {};
    alignas(16) float m_brdfSizes[kMaxBrdfs][4] = {};
    alignas(16) float m_brdfScales[kMaxBrdfs][4] = {};
    alignas(16) float m_brdfAmbients[kMaxBrdfs][4] = {};
};

// How a normal-map instance compares one parameter-set word: exactly, by truth, loosely (equal,
// or a set with the normal map serving a request without it: candidate 1, request 0), or exactly
// unless both sets hold -1 in word 2.
enum class SetWordRule : uint8_t { Equal, Boolean, Loose, EqualUnlessBothMinusOneInWord2 };
struct S_SET_WORD_RULE {
    uint32_t word;
    SetWordRule rule;
};
// True when every rule holds for the words that lie inside setBytes.
bool parameterSetsMatch(const uint8_t* candidate, const uint8_t* requested, uint32_t setBytes,
                        const S_SET_WORD_RULE* rules, uint32_t count);
// The material entry of usage kind 3 as (value, secondary code); (0, 0) without one.
void findNormalMapEntry(const S_MATERIAL_TEXTURE_LIST& list, uint32_t* value, uint32_t* secondary);


// Keeps the selected parameter set in step with the material's normal map, so that a file with
// variants with and without normal mapping always runs the right one. Only files with more than
// one set change words. The positions of the normal-map and code-2 words and the comparison rules
// depend on the base.
template <class T> class CNormalMapShaderTemplate : public T {
public:
    static constexpr uint32_t kNormalMapKind = 3;

    static constexpr uint32_t normalMapWord() {
        if constexpr (std::is_same_v<T, CStandardShader>)
            return 1;
        else if constexpr (std::is_same_v<T, CNDFShader>)
            return 3;
        else
            return 4;
    }
    static constexpr uint32_t codeTwoWord() { return normalMapWord() + 1; }

    void apply() override {
        if (this->m_file != nullptr && this->m_file->getParameterSetCount() > 1) {
            if ((this->m_flags & CShader::FLAG_PARAMETER_SET_EDITED) != 0)
                this->commitParameterSet();
            this->refreshTechnique();
            uint32_t value = 0;
            uint32_t secondary = 0;
            findNormalMapEntry(this->m_textureList, &value, &secondary);
            const uint32_t n = normalMapWord();
            const int32_t current = this->readParameterSetWord(this->m_workingSet, n);
            if (value != 0) {
                if (current != 1)
                    this->writeLiveParameterSetWord(n, 1);
            } else if (current == 1 && !keepsNormalMapSet()) {
                this->writeLiveParameterSetWord(n, 0);
            }
            const uint32_t c = codeTwoWord();
            const int32_t codeTwo = secondary == 2 ? 1 : 0;
            if (codeTwo != this->readParameterSetWord(this->m_workingSet, c) &&
                codeTwo != this->readParameterSetWord(this->m_liveSet, c))
                this->writeLiveParameterSetWord(c, codeTwo);
        }
        T::apply();
    }

    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override {
        if (!CShader::isParameterSetEqual(a, b))
            return false;
        using R = SetWordRule;
        const uint32_t bytes = this->parameterSetBytes();
        if constexpr (std::is_same_v<T, CStandardShader>) {
            static constexpr S_SET_WORD_RULE rules[] = {{0, R::Equal}, {2, R::Boolean}, {1, R::Loose}};
            return parameterSetsMatch(a, b, bytes, rules, 3);
        } else if constexpr (std::is_same_v<T, CNDFShader>) {
            static constexpr S_SET_WORD_RULE rules[] = {
                {0, R::Equal}, {1, R::Equal}, {2, R::Equal}, {4, R::Boolean}, {3, R::Loose}};
            return parameterSetsMatch(a, b, bytes, rules, 5);
        } else if constexpr (std::is_same_v<T, CMultiBRDFShader>) {
            static constexpr S_SET_WORD_RULE rules[] = {{0, R::EqualUnlessBothMinusOneInWord2},
                                                        {1, R::Loose},
                                                        {2, R::Loose},
                                                        {3, R::Equal},
                                                        {5, R::Boolean},
                                                        {4, R::Loose}};
            return parameterSetsMatch(a, b, bytes, rules, 6);
        } else {
            static constexpr S_SET_WORD_RULE rules[] = {{1, R::Boolean}, {0, R::Equal},   {2, R::Loose},
                                                        {3, R::Equal},   {5, R::Boolean}, {4, R::Loose}};
            return parameterSetsMatch(a, b, bytes, rules, 6);
        }
    }

private:
    // Bit 3 of the selected texture-layout record's first word keeps a normal-mapped set when the
    // material has no normal map; a file without such records keeps nothing.
    bool keepsNormalMapSet() const {
        constexpr uint32_t kLayoutPresent = 1u << 8;
        return (this->m_tablePresence & kLayoutPresent) != 0 && (this->m_textureLayout.flags & 8u) != 0;
    }
};


class CMultiBRDFNormalMapShader : public CNormalMapShaderTemplate<CMultiBRDFShader> {};
class CNDFNormalMapShader : public CNormalMapShaderTemplate<CNDFShader> {};
class CNormalMapShader : public CNormalMapShaderTemplate<CStandardShader> {};

// Skin drawn in two visible passes with a screen-space blur between them: pass 0 renders the lit
// surface into the source texture, a horizontal and a vertical Gaussian pass (a width per colour
// channel) soften it through the intermediate into the result, and the final pass (file pass 3)
// samples the result through the slot of usage kind 64. Rows: 0 "gbDis" (variance per channel),
// 1 "gbPix" (half a source texel), 2 "gbOff" (tap offsets, read in place), 3 "gbW" (tap weights,
// read in place), 4 "vLMOf" (half a result texel). Parameter-set words: 0 the taps per side
// (1 to 7), 1 a switch, 2 set while the material has a kind-64 value.
class CSkinShader : public CShader {
public:
    enum Row : uint32_t { ROW_VARIANCE = 0, ROW_HALF_TEXEL = 1, ROW_OFFSETS = 2, ROW_WEIGHTS = 3, ROW_RESULT_TEXEL = 4 };
    static constexpr uint32_t kBlurResultKind = 64;
    static constexpr int32_t kMaxTaps = 7;
    static const S_PARAM_SET_DESC* getParameterDescription() { return getSkinParameterDescription(); }

    CSkinShader() { m_flags |= FLAG_CLASS_OPTION; }
    ~CSkinShader() override;

    // Refused (nothing changes) when the intermediate is the source or the result. Each texture
    // gets clamped bilinear sampling; the result's size gives "vLMOf".
    bool setBlurTextures(CDX11Texture* source, CDX11Texture* intermediate, CDX11Texture* result);
    // The result written back into the source.
    bool setBlurTextures(CDX11Texture* source, CDX11Texture* intermediate) {
        return setBlurTextures(source, intermediate, source);
    }
    // Clamped to 1..7.
    void setTapCount(int32_t taps);
    // Taps between two texels (1.5, 3.5, ...) for bilinear filtering; the offsets are rebuilt.
    void setLinearTaps(bool on);
    int32_t getTapCount() const { return readParameterSetWord(m_workingSet, 0); }
    bool getLinearTaps() const { return m_linearTaps; }
    bool getSwitch() const { return readParameterSetWord(m_workingSet, 1) != 0; }
    int32_t getBlurResultWord() const { return readParameterSetWord(m_workingSet, 2); }
    const float* getTapWeights() const { return &m_weights[0][0]; }
    const float* getTapOffsets(int direction) const { return &m_offsets[direction & 1][0][0]; }
    CDX11Texture* getSourceTexture() const { return m_source; }

    // Frees every pixel slot the context holds something in; two visible passes.
    uint32_t getPassCountCommitted() override;
    // 0: the lit surface into the source texture (required), with the depth, blend, alpha and
    // cull states switched off; 1: the final pass (file pass 3).
    bool setPass(int32_t pass) override;
    // Ending pass 0 runs both blur passes and puts the states back.
    void clearPass2() override;
    void apply() override;
    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

private:
    struct S_SAVED_STATE {
        bool alphaTest;
        bool blend;
        bool depthTest;
        bool depthWrite;
        uint32_t cullMode;
        // Sampler stage 0's filter switches and code.
        uint8_t filterSwitches;
        uint8_t filterCode;
    };

    void computeOffsets();
    void computeWeights();
    bool blurPass(int32_t pass, CDX11Texture* from, CDX11Texture* to);
    void runBlur();
    void switchStatesOff();

    CDX11Texture* m_source = nullptr;
    CDX11Texture* m_intermediate = nullptr;
    CDX11Texture* m_result = nullptr;
    CDX11VertexDeclaration* m_quadDeclaration = nullptr;
    CDX11VertexStream* m_quadVertices = nullptr;
    bool m_linearTaps = false;
    int32_t m_sourceWidth = 0;
    int32_t m_sourceHeight = 0;
    float m_weights[8][4] = {};
    float m_offsets[2][8][2] = {};
    S_SAVED_STATE m_saved{};
};
class CSkinNormalMapShader : public CNormalMapShaderTemplate<CSkinShader> {};

// Sways vegetation: trunk, leaves and wind rows (0-7) derived from three input rows and a shared
// animation table (one per animated model, shared by the colour, depth and shadow passes).
// Parameter-set words: 0 the animation mode (0 trunk only, 1 leaves only, else both), 1 a switch.
class CWavingAnimationShader : public CShader {
public:
    enum Row : uint32_t {
        ROW_TRUNK = 0,
        ROW_LEAVES = 1,
        ROW_LEAF_UV = 2,
        ROW_MARGIN = 3,
        ROW_WIND = 4,
        ROW_TRUNK_INPUT = 5,
        ROW_LEAF_INPUT = 6,
        ROW_LEAF_RECT = 7,
    };
    enum AnimationRow : uint32_t {
        ANIM_WIND = 0,
        ANIM_PHASE = 1,
        ANIM_FRAMES = 2,
        ANIM_OSCILLATION = 3,
        ANIM_MASK = 4,
        ANIM_CYCLE = 5,
    };
    // Behind the animation table's rows: 16 float4 of "animF", 16 of "osciF", the time float4.
    static constexpr uint32_t kAnimationExtraBytes = 528;
    static const S_PARAM_SET_DESC* getParameterDescription() { return getWavingAnimationParameterDescription(); }

    // Own rows to their defaults; the animation table is the one among the stage tables, else a
    // new one is made and attached. False when neither works.
    bool prepareTextureSlots() override;
    void apply() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

    CShaderParamBlock* getAnimationTable() const { return m_animation; }

    // "waPhs" from the state manager's timer when the cycle is not zero; the time is stored.
    void updateTime();
    // The derived rows for animation mode (changed rows only, as marked on entry).
    void updateWaving(int32_t mode);

protected:
    bool prepareWavingRows(bool createTable);

private:
    CShaderParamBlock* m_animation = nullptr;
};

// Attribute 0 of a texture: a flag word and a float. True, with the float, when the attribute is
// there with flag bit 0 set.
bool readReflectionScale(const S_TEXTURE_DATA* binding, float* scale);

// Adds an environment (reflection) map to T: rows 0-6 behind T's ("cRefl", "cF0", "mW2E",
// "cRefr", "rRefIdx", "cRefIdx", "cRl"), Fresnel terms derived from the refractive indices, a
// world-to-environment matrix the "mW2E" row reads in place, the texture of usage kind 6 and a
// reflection scale read from that texture's attribute 0. Parameter-set words: over the standard
// shader w0, w1 exact, w2 and w3 (reflection scale present) by truth; over the normal-map shader
// w0 exact, w1 loose, w2 by truth, w3, w4 exact, w5 and w6 (reflection scale present) by truth.
template <class T> class CEnvironmentMapShaderTemplate : public T {
public:
    static constexpr uint32_t kEnvironmentKind = 6;
    enum Row : uint32_t {
        ROW_REFLECTION = 0,
        ROW_F0 = 1,
        ROW_WORLD_TO_ENVIRONMENT = 2,
        ROW_REFRACTION = 3,
        ROW_INVERSE_INDEX = 4,
        ROW_INDEX = 5,
        ROW_REFLECTION_SCALED = 6,
    };
    static const S_PARAM_SET_DESC* getParameterDescription() { return getEnvironmentMapParameterDescription(); }
    static constexpr bool overNormalMap() { return std::is_same_v<T, CNormalMapShader>; }
    static constexpr uint32_t scaleWord() { return overNormalMap() ? 6 : 3; }

    CEnvironmentMapShaderTemplate() {
        for (int i = 0; i < 16; ++i)
            m_matrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
    }
    ~CEnvironmentMapShaderTemplate() override {
        if (m_texture != nullptr)
            m_texture->release();
        m_texture = nullptr;
        m_binding = nullptr;
    }

    void setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* binding, CResource* texture) override {
        if (usageKind != kEnvironmentKind)
            return;
        if (texture != nullptr)
            texture->addRef();
        if (m_texture != nullptr)
            m_texture->release();
        m_texture = texture;
        m_binding = binding;
        refreshReflectionScale();
    }

    bool prepareTextureSlots() override {
        if (!T::prepareTextureSlots())
            return false;
        m_value = 1.0f;
        CShaderParamBlock* table = this->m_ownTable;
        if (table != nullptr && table->rowCount >= 7) {
            const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            const float index[4] = {1.4f, 1.4f, 1.4f, 1.0f};
            table->bindBufferSource(ROW_WORLD_TO_ENVIRONMENT, m_matrix, sizeof(m_matrix));
            table->setVector4(ROW_REFLECTION, ones);
            table->setVector4(ROW_REFRACTION, ones);
            table->setVector4(ROW_INDEX, index);
            table->setVector4(ROW_REFLECTION_SCALED, ones);
        }
        return true;
    }

    void apply() override {
        if ((this->m_flags & CShader::FLAG_PARAMETER_SET_EDITED) != 0)
            this->commitParameterSet();
        this->refreshTechnique();
        CShaderParamBlock* table = this->m_ownTable;
        if (table != nullptr && table->rowCount >= 7) {
            if (table->isUsed(ROW_F0) && table->isDirty(ROW_INDEX))
                writeFresnelRows(table, table->isUsed(ROW_INVERSE_INDEX));
            const float* reflection = reinterpret_cast<const float*>(table->row(ROW_REFLECTION).elements());
            const float scaled[4] = {reflection[0], reflection[1], reflection[2], m_value};
            table->setVector4(ROW_REFLECTION_SCALED, scaled);
        }
        const int32_t slot = this->getRegisterEntry(kEnvironmentKind);
        if (slot >= 0 && slot < int32_t(CShader::kSinkSlot))
            this->setPixelTextureEntry(uint32_t(slot), m_binding);
        T::apply();
    }

    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override {
        if (!CShader::isParameterSetEqual(a, b))
            return false;
        using R = SetWordRule;
        if constexpr (overNormalMap()) {
            static constexpr S_SET_WORD_RULE rules[] = {{0, R::Equal}, {2, R::Boolean}, {1, R::Loose},  {3, R::Equal},
                                                        {4, R::Equal}, {5, R::Boolean}, {6, R::Boolean}};
            return parameterSetsMatch(a, b, this->parameterSetBytes(), rules, 7);
        } else {
            static constexpr S_SET_WORD_RULE rules[] = {
                {0, R::Equal}, {1, R::Equal}, {2, R::Boolean}, {3, R::Boolean}};
            return parameterSetsMatch(a, b, this->parameterSetBytes(), rules, 4);
        }
    }

    void setReflectionScale(float scale) { m_value = scale; }
    // One word of the requested set; the request is marked only when the word changes.
    void requestParameterSetWord(uint32_t index, int32_t value) { this->writeLiveParameterSetWord(index, value); }
    // Words of the current set: w1 compared with 1, w2 and w3 as truth values.
    bool isCurrentWord1One() const { return this->readParameterSetWord(this->m_workingSet, 1) == 1; }
    bool isCurrentWord2Set() const { return this->readParameterSetWord(this->m_workingSet, 2) != 0; }
    bool isCurrentWord3Set() const { return this->readParameterSetWord(this->m_workingSet, 3) != 0; }
    // The selected texture-layout record (state block 4); null when the file has none.
    const S_TEXTURE_LAYOUT_RECORD* getSelectedTextureLayout() const {
        constexpr uint32_t kLayoutPresent = 1u << 8;
        return (this->m_tablePresence & kLayoutPresent) != 0 ? &this->m_textureLayout : nullptr;
    }
    float* environmentMatrix() { return m_matrix; }
    const float* getEnvironmentMatrix() const { return m_matrix; }
    CResource* getEnvironmentTexture() const { return m_texture; }
    const S_TEXTURE_DATA* getEnvironmentBinding() const { return m_binding; }
    // The reflection scale ("cRl".w).
    float getEnvironmentValue() const { return m_value; }

private:
    // Attribute 0 with bit 0 set gives the scale and asks for the set with a reflection scale;
    // otherwise the scale is 1 and the set without. Nothing while no texture is set.
    void refreshReflectionScale() {
        if (m_binding == nullptr)
            return;
        float scale = 1.0f;
        const bool present = readReflectionScale(m_binding, &scale);
        m_value = present ? scale : 1.0f;
        this->writeLiveParameterSetWord(scaleWord(), present ? 1 : 0);
    }
    static void writeFresnelRows(CShaderParamBlock* table, bool inverse) {
        const float* n = reinterpret_cast<const float*>(table->row(ROW_INDEX).elements());
        float f0[4];
        if (n[3] != 1.0f) {
            const float k = (n[3] - 1.0f) / (n[3] + 1.0f);
            f0[0] = f0[1] = f0[2] = k;
            f0[3] = 1.0f / n[3];
        } else {
            for (int c = 0; c < 3; ++c)
                f0[c] = (n[c] - 1.0f) / (n[c] + 1.0f);
            f0[3] = 3.0f / (n[0] + n[1] + n[2]);
        }
        table->setVector4(ROW_F0, f0);
        if (inverse) {
            const float r[4] = {1.0f / n[0], 1.0f / n[1], 1.0f / n[2], f0[3]};
            table->setVector4(ROW_INVERSE_INDEX, r);
        }
    }

    float m_matrix[16];
    CResource* m_texture = nullptr;
    const S_TEXTURE_DATA* m_binding = nullptr;
    float m_value = 1.0f;
};


class CNormalMapEnvMapShader : public CEnvironmentMapShaderTemplate<CNormalMapShader> {};
class CPerPixelEnvMapShader : public CEnvironmentMapShaderTemplate<CStandardShader> {};
class CStandardEnvMapShader : public CEnvironmentMapShaderTemplate<CStandardShader> {};

} // namespace vxgl
