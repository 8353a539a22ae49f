// The shader the layout renderer draws panes and text with: an engine shader with seven
// parameters of its own (the blend modes of texture stages 1 and 2, the white and black
// interpolation colours, the indirect texture scale) and a parameter-set image of two selectors
// (per-element shader parameters, instanced vertices) from which the shader file's variant is
// chosen at the next apply.
//
// Until the shader base class draws, the layout shader keeps here what the renderer drives it
// through: the pass, the skinning and format variants, the texture assignment and the values
// written through parameter handles; apply commits the parameter set and the state manager.
#pragma once

#include <cstdint>

#include "screenlayout/LayoutDisplayList.h"
#include "screenlayout/TextureStage.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderExtraDeclaration.h"

namespace vxgl {
class CShaderStateManager;
}

namespace vxgl::scl {

// The parameter-set image: the shader-parameters selector, then the instanced selector.
struct S_LAYOUT_PARAMETER_SET {
    int32_t shaderParameters = 0;
    int32_t instanced = 0;
};

// The textures of one element: per stage its slot in the master's texture context and the stage
// number.
struct S_LAYOUT_TEXTURE_ASSIGNMENT {
    struct S_STAGE {
        int32_t slot;
        int32_t stage;
    };
    int32_t stageCount = 0;
    S_STAGE stages[3] = {};
};

// A value written through a parameter handle: kind 5 one integer, 4 four floats, 2 two floats.
struct S_LAYOUT_PARAMETER_VALUE {
    int32_t kind = 0;
    union {
        int32_t integer;
        float floats[4];
    };
    S_LAYOUT_PARAMETER_VALUE() : floats{} {}
};

class CLayoutShader : public CShader {
public:
    enum Parameter : uint32_t {
        PARAM_BLEND1_COLOUR = 0,
        PARAM_BLEND1_ALPHA = 1,
        PARAM_BLEND2_COLOUR = 2,
        PARAM_BLEND2_ALPHA = 3,
        PARAM_WHITE = 4,
        PARAM_BLACK = 5,
        PARAM_INDIRECT_SCALE = 6,
        kParameterCount = 7,
    };
    enum ParameterKind : int32_t { KIND_FLOAT2 = 2, KIND_FLOAT4 = 4, KIND_INTEGER = 5 };
    // Shader flag: the working parameter-set image differs from the committed one.
    static constexpr uint32_t kFlagParameterSetChanged = 0x20;

    // A shader in one block from the allocator, given back at its last release; null on failure.
    static CLayoutShader* create(IMemoryAllocator* allocator);

    // The seven rows: name and code (2 | kind << 8).
    static const S_SHADER_EXTRA_DECL& getParameterTable();

    // ---- selectors and parameters ----
    void setShaderParametersSelector(int32_t value);
    void setInstancedSelector(int32_t value);
    void setBlackColour(uint32_t rgba);
    void setWhiteColour(uint32_t rgba);
    void setStageBlendModes(const S_TEXTURE_STAGE_SETTINGS* stage1, const S_TEXTURE_STAGE_SETTINGS* stage2);
    void setIndirectTextureScale(float x, float y);
    const S_LAYOUT_PARAMETER_SET& getWorkingImage() const { return m_working; }
    const S_LAYOUT_PARAMETER_SET& getCommittedImage() const { return m_committed; }
    bool isParameterSetChanged() const { return (getFlags() & kFlagParameterSetChanged) != 0; }
    // What a parameter handle last received (tests and the upload).
    const S_LAYOUT_PARAMETER_VALUE& getHandleValue(uint32_t handle) const { return m_handleValues[handle % kParameterCount]; }

    // ---- parameter sets of the shader file ----
    void setParameterSets(const S_LAYOUT_PARAMETER_SET* sets, uint32_t count);
    int32_t getSelectedParameterSet() const { return m_selectedSet; }
    // Selects the file's set equal to the working image; without one the working image goes back
    // to the committed one. Clears the changed flag.
    void commitParameterSet();
    virtual bool isParameterSetEqual(const S_LAYOUT_PARAMETER_SET& set) const;
    uint32_t getUnmatchedCommits() const { return m_unmatchedCommits; }

    // ---- drawing ----
    void setStateManager(CShaderStateManager* manager) { m_stateManager = manager; }
    CShaderStateManager* getStateManager() const { return m_stateManager; }
    // False when the shader cannot draw (set up failed, or a test said so).
    bool begin() override;
    uint32_t getPassCountCommitted() override;
    // False for a pass the shader does not have.
    bool setPass(int32_t pass) override;
    void clearPass() override { m_pass = -1; }
    void end() override { m_begun = false; }
    // Commits a changed parameter set, then the state manager's dirty rows.
    void apply() override;
    bool prepareTextureSlots() override { return true; }
    void selectSkinningVariant(int32_t bones) { m_skinningBones = bones; }
    void selectFormatVariant(uint32_t mask, const float colour[4]);
    void setSceneContext(const S_LAYOUT_TEXTURE_ASSIGNMENT& assignment, const S_LAYOUT_TEXTURE_SLOTS* textures);

    int32_t getSkinningBones() const { return m_skinningBones; }
    uint32_t getFormatMask() const { return m_formatMask; }
    const float* getFormatColour() const { return m_formatColour; }
    const S_LAYOUT_TEXTURE_ASSIGNMENT& getTextureAssignment() const { return m_assignment; }
    CDX11Texture* getAssignedTexture(int32_t stage) const;
    uint32_t getApplyCount() const { return m_applies; }
    void setDrawable(bool drawable) { m_drawable = drawable; }
    void setPassCount(int32_t count) { m_passCount = count; }

protected:
    CLayoutShader() = default;

private:
    void writeParameter(uint32_t index, int32_t kind, const void* value);
    void markChanged() { setFlags(getFlags() | kFlagParameterSetChanged); }

    S_LAYOUT_PARAMETER_SET m_working;
    S_LAYOUT_PARAMETER_SET m_committed;
    const S_LAYOUT_PARAMETER_SET* m_sets = nullptr;
    uint32_t m_setCount = 0;
    int32_t m_selectedSet = -1;
    uint32_t m_unmatchedCommits = 0;
    S_LAYOUT_PARAMETER_VALUE m_handleValues[kParameterCount];
    CShaderStateManager* m_stateManager = nullptr;
    bool m_drawable = true;
    bool m_begun = false;
    int32_t m_passCount = 1;
    int32_t m_pass = -1;
    int32_t m_skinningBones = 0;
    uint32_t m_formatMask = 0;
    float m_formatColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    S_LAYOUT_TEXTURE_ASSIGNMENT m_assignment;
    const S_LAYOUT_TEXTURE_SLOTS* m_textures = nullptr;
    uint32_t m_applies = 0;
};

// The shader table's creator: a decorated layout shader in one block (allocation category 6) whose
// parameter area also holds the seven rows of the layout shader's table; null on failure.
CLayoutShader* createDecoratedLayoutShader(IMemoryAllocator* allocator);

} // namespace vxgl::scl
