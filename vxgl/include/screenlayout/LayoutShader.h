// The shader the layout renderer draws panes and text with: an engine shader with seven
// parameters of its own (the blend modes of texture stages 1 and 2, the white and black
// interpolation colours, the indirect texture scale) and a parameter-set image of two selectors
// (per-element shader parameters, instanced vertices) from which the shader file's variant is
// chosen at the next apply. Passes, variants, parameter sets and parameter writes are the shader
// base's; the layout shader adds the selectors, the setters and the texture assignment of the
// element being drawn.
#pragma once

#include <cstdint>

#include "screenlayout/LayoutDisplayList.h"
#include "screenlayout/TextureStage.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderExtraDeclaration.h"

namespace vxgl {
class CDX11TexContext;
class CShaderStateManager;
struct S_TEXTURE_DATA;
} // namespace vxgl

namespace vxgl::scl {

// The parameter-set image: the shader-parameters selector, then the instanced selector.
struct S_LAYOUT_PARAMETER_SET {
    int32_t shaderParameters = 0;
    int32_t instanced = 0;
};
static_assert(sizeof(S_LAYOUT_PARAMETER_SET) == 8);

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
    static constexpr uint32_t kFlagParameterSetChanged = FLAG_PARAMETER_SET_EDITED;

    // A shader in one block from the allocator, given back at its last release; null on failure.
    static CLayoutShader* create(IMemoryAllocator* allocator);

    // The seven rows: name and code (2 | kind << 8).
    static const S_SHADER_EXTRA_DECL& getParameterTable();

    ~CLayoutShader() override;

    // Binds the shader to the recording context, its shader file (may be null) and the state
    // manager (null: a new one), with the storage the file's programs and parameter sets need.
    bool initialize(CDX11SynergisticGraphicsContext* context, CShaderFile* file, CShaderStateManager* manager);

    // ---- selectors and parameters ----
    // Both act only when the shader has a parameter-set image (its file has parameter sets).
    void setShaderParametersSelector(int32_t value);
    void setInstancedSelector(int32_t value);
    void setBlackColour(uint32_t rgba);
    void setWhiteColour(uint32_t rgba);
    void setStageBlendModes(const S_TEXTURE_STAGE_SETTINGS* stage1, const S_TEXTURE_STAGE_SETTINGS* stage2);
    void setIndirectTextureScale(float x, float y);
    // The image the selectors edit, and the one committed with the selected set; null without a
    // parameter-set image.
    const S_LAYOUT_PARAMETER_SET* getWorkingImage() const { return imageAt(m_liveSet); }
    const S_LAYOUT_PARAMETER_SET* getCommittedImage() const { return imageAt(m_workingSet); }
    bool isParameterSetChanged() const { return (getFlags() & kFlagParameterSetChanged) != 0; }
    int32_t getSelectedParameterSet() const { return getSelection(6); }

    // True when the base agrees and both selectors of the two images are equal.
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

    // ---- drawing ----
    // The base's apply, then each assigned stage's texture record (from its slot of the texture
    // context) bound to the pixel slot of its stage number; an empty slot unbinds it.
    void apply() override;
    void setSceneContext(const S_LAYOUT_TEXTURE_ASSIGNMENT& assignment, CDX11TexContext* textures);
    const S_LAYOUT_TEXTURE_ASSIGNMENT& getTextureAssignment() const { return m_assignment; }
    const S_TEXTURE_DATA* getAssignedTexture(int32_t stage) const;

protected:
    CLayoutShader() = default;

private:
    static const S_LAYOUT_PARAMETER_SET* imageAt(const uint8_t* bytes) {
        return reinterpret_cast<const S_LAYOUT_PARAMETER_SET*>(bytes);
    }
    S_LAYOUT_PARAMETER_SET* editableImage();
    void writeParameter(uint32_t index, int32_t kind, const void* value);

    // Binding arrays of the file's programs and the two parameter-set images, in one block.
    void* m_storage = nullptr;
    S_LAYOUT_TEXTURE_ASSIGNMENT m_assignment;
    CDX11TexContext* m_textures = nullptr;
};

// The shader table's creator: a decorated layout shader in one block (allocation category 6) whose
// parameter area also holds the seven rows of the layout shader's table; null on failure.
CLayoutShader* createDecoratedLayoutShader(IMemoryAllocator* allocator);

} // namespace vxgl::scl
