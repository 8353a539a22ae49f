// The effect shaders. An effect shader is an effect interface first and a shader second: the
// interface part starts the object and the shader part (vxgl::CShader) is its second base, so
// code that holds the shader converts back with a dynamic_cast. The effect interface and its base
// are in vxgl/effect/EffectShaderBase.h.
//
// CVXGLEffectShader draws what the effect renderer prepared from a display list. Its begin works
// out its own parameters (depth decoding, the depth and scene textures' viewports, the colour
// scale, the timer, the lights packed into the light arrays); then each draw record's program
// number selects one of its draw routines (beginProgram), which binds the record's textures, its
// vertex layout and its alpha and stencil state and records the draw. Programs that read the
// scene copy it into the second texture first, as often as the scene-copy mode allows. Its
// physically based form adds the family's six ambient rows behind the effect shader's eleven.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/effect/EffectShaderBase.h"
#include "vxgl/material/PhysicallyBasedShaders.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"
#include "vxgl/shader/Shader.h"

namespace vxgl {

class CDX11Texture;
struct S_EFFECT_DRAW_RECORD;
struct S_TEXTURE_DATA;

// "vDDot": how the effect programs turn the depth texture's value into a distance. n and f are the
// view's near and far distances, exchanged for a reversed-depth view; depthRange (z0, z1), when
// given, scales the terms to a viewport depth range. Formats 1 to 8 have terms, any other gives
// zeros.
Vector4 effectDepthDecoding(int32_t format, float nearPlane, float farPlane, bool reversed,
                            const float* depthRange = nullptr);
// "zbias": f / (f - n) for a nonzero decoding mode, else (n + f) / (f - n).
float effectZBias(int32_t decodingMode, float nearPlane, float farPlane);

// The viewport a program samples a texture through ("vDPort", "vSPort"): the render target's size,
// the viewport (width, height, x, y), the texture's size and the rectangle of it in use; whole
// maps the viewport onto the whole rectangle.
struct S_EFFECT_PORT {
    float targetWidth = 1.0f;
    float targetHeight = 1.0f;
    float viewport[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    float textureWidth = 1.0f;
    float textureHeight = 1.0f;
    float offset[2] = {};
    float size[2] = {1.0f, 1.0f};
    bool whole = false;
};
Vector4 effectTexturePort(const S_EFFECT_PORT& port);

// Programs that bind the depth texture, programs that bind the scene (second) texture, and the
// programs before whose draw the scene is copied.
bool isEffectDepthProgram(uint32_t program);
bool isEffectSceneProgram(uint32_t program);
bool effectProgramCopiesScene(uint32_t program);

// "fxdof" of a view: h = height x scale / (2 tan(fov / 2)) and (h / |target - eye|, h). A view
// whose eye and target coincide gives (0, h).
Vector4 effectDepthOfField(const S_CAMERA& camera, float height, float scale);

// What a program's draw routine does.
enum EffectDrawWord : uint8_t {
    // Draws nothing (programs 62 and 98 on, and programs the shader's passes lack).
    EFFECT_DRAW_NONE = 0,
    // Bits 0-2 operand, 3-5 vertex layout, 6-7 stencil mode, 8-19 texture, 20-31 vertex count.
    EFFECT_DRAW_PLAIN = 1,
    // Bits 0-2 vertex layout, 3 rasterizer option, 4-5 topology mode, 6-17 texture; the record's
    // index-stream word is the effect mesh entry drawn (its mesh's streams, index count and first
    // index), bits 18-39 of its first 64 bits the instance record's offset in 32-byte units.
    EFFECT_DRAW_INDEXED = 2,
};
enum EffectRoutineTexture : uint8_t {
    EFFECT_TEXTURE_SECOND = 1,
    EFFECT_TEXTURE_THIRD = 2,
    EFFECT_TEXTURE_EXTRA = 4,
};
enum EffectRoutineLayout : uint8_t {
    EFFECT_LAYOUT_NONE = 0,
    EFFECT_LAYOUT_FIRST = 1,
    // The second layout set (7 to 13).
    EFFECT_LAYOUT_SECOND = 2,
};
struct S_EFFECT_DRAW_ROUTINE {
    EffectDrawWord word = EFFECT_DRAW_NONE;
    uint8_t textures = 0;
    uint8_t layout = EFFECT_LAYOUT_NONE;
    // Alpha test from the record's reference; false: alpha test off.
    bool alphaTest = false;
    // Plain draws with a stencil form when the batch has a stencil mode.
    bool stencilForm = false;
    // Program 33: pass 32 blended 0x554400, then pass 33 blended 0x114400.
    bool twoPasses = false;
};
S_EFFECT_DRAW_ROUTINE effectDrawRoutine(uint32_t program);

// The light arrays of the effect programs: array 0 the ambient colour, arrays 3 to 8 the light
// vectors, array 9 the per-light scalars, each filled up to the shader's capacity per light kind.
struct S_EFFECT_LIGHT_CAPACITY {
    uint32_t directional = 0;
    uint32_t point = 0;
    uint32_t spot = 0;
    uint32_t fourth = 0;
};
struct S_EFFECT_LIGHT_ARRAYS {
    std::vector<Vector4> arrays[10];
    // Bits of the arrays written (8 for array 3 up to 512 for array 9).
    uint32_t dirty = 0;
};
// defaultColour: the light parameter table's default colour (point and spot colour words).
void packEffectLights(const S_EFFECT_LIGHT_SET* lights, const S_EFFECT_LIGHT_CAPACITY& capacity,
                      const Vector4& defaultColour, S_EFFECT_LIGHT_ARRAYS* out);

class CVXGLEffectShader : public CVXGLEffectShaderBase {
public:
    static constexpr uint32_t kRowCount = 11;
    static const S_PARAM_SET_DESC* getParameterDescription();

    // Scene-copy modes: never, once per batch, once until allowSceneCopy, before every draw that
    // needs it.
    enum SceneCopy : int32_t { SCENE_COPY_NEVER = 0, SCENE_COPY_BATCH = 1, SCENE_COPY_ONCE = 2, SCENE_COPY_ALWAYS = 3 };

    CVXGLEffectShader();
    ~CVXGLEffectShader() override;

    using CVXGLEffectShaderBase::begin;
    using CVXGLEffectShaderBase::end;
    // Records begin's own state, then the base set-up; false when the base refuses.
    bool begin(CEffectRenderer* renderer, const S_CAMERA* camera, const S_FOG_RECORD* parameters,
               const S_EFFECT_LIGHT_SET* lightSet, void* user, uint32_t value) override;
    // Works out begin's own terms for the view on the renderer's context: the view-to-world
    // matrix, the depth decoding (scaled by the viewport's depth range when the depth texture
    // asks for it), the z bias and reversal, the two texture ports and the timer.
    void computeTerms(CEffectRenderer* renderer, const S_CAMERA* camera);
    // Writes what begin worked out (the view-to-world matrix, depth decoding, z bias and
    // reversal, the two texture ports, the colour scale, the shading correction, the timer) into
    // the parameter rows of those names.
    void writeTermRows();
    // Selects the program's pass and routine; a pass the shader lacks selects the empty routine.
    bool beginProgram(CEffectRenderer* renderer, uint32_t program, uint32_t strideHint) override;
    // Switches off a stencil the batch turned on, forgets the bound stream and ends the pass.
    void endProgram(CEffectRenderer* renderer) override;

    // The second texture (one reference), the rectangle in use {left, top, right, bottom} (null:
    // the whole texture) and whether the viewport maps onto the whole rectangle.
    void setSecondTexture(CDX11Texture* texture, int32_t kind, const int32_t* rect, bool whole);
    CDX11Texture* getSecondTexture() const { return m_second; }
    // A second view of the second texture and the resource that owns it (one reference held);
    // programs that read the scene bind it beside the second texture.
    void setSecondView(const S_TEXTURE_DATA* view, CResource* owner);
    const S_TEXTURE_DATA* getSecondView() const { return m_secondView; }
    void setSceneCopyMode(int32_t mode) { m_sceneCopyMode = mode; }
    int32_t getSceneCopyMode() const { return m_sceneCopyMode; }
    // In the once-until mode, lets the next program that needs it copy the scene again.
    void allowSceneCopy() { m_sceneCopied = false; }
    uint32_t getSceneCopies() const { return m_sceneCopies; }
    void setColourScale(const Vector4& scale) { m_colourScale = scale; }
    void setShadingCorrection(bool on) { m_shadingCorrection = on; }
    // Writes "fxdof" for the view (effectDepthOfField with the scale 1 unless given).
    void setDepthOfFieldParameters(const S_CAMERA& camera, float height, float scale = 1.0f);
    // Usage 6 is the environment texture (one reference held): "envscale" becomes the texture's
    // reflection scale, 1.0 when it carries none. Other usages go to the shader base.
    void setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* binding, CResource* owner) override;
    const S_TEXTURE_DATA* getEnvironmentTexture() const { return m_environment; }
    float getEnvironmentScale() const { return m_environmentScale; }
    // The base's slots, then "fxdof" = (1, 0) for shader files of version 5200 or later.
    bool prepareTextureSlots() override;
    // The reference and mask the stencil forms use; the batch's stencil mode comes with begin.
    void setStencilReference(uint32_t reference, uint32_t mask) {
        m_stencilReference = reference;
        m_stencilMask = mask;
    }
    uint32_t getStencilMode() const { return m_stencilMode; }
    void setLightCapacity(const S_EFFECT_LIGHT_CAPACITY& capacity) { m_lightCapacity = capacity; }

    // What begin worked out.
    const Vector4& getDepthDecoding() const { return m_depthDecoding; }
    float getZBias() const { return m_zBias; }
    bool getZReverse() const { return m_zReverse; }
    const Vector4& getDepthPort() const { return m_depthPort; }
    const Vector4& getScenePort() const { return m_scenePort; }
    const Matrix4& getViewToWorld() const { return m_viewToWorld; }
    const Vector4& getTimer() const { return m_timer; }
    const S_EFFECT_LIGHT_ARRAYS& getLightArrays() const { return m_lights; }
    const S_EFFECT_DRAW_ROUTINE& getRoutine() const { return m_routine; }
    uint32_t getProgram() const { return m_program; }

protected:
    // Selects the shader pass of the program; false when the shader has none.
    virtual bool selectProgramPass(uint32_t program) { return setPass(int32_t(program)); }
    // Copies the current viewport of the render target into the second texture's rectangle.
    virtual void copyScene(CEffectRenderer* renderer);

private:
    static void drawNothing(IEffectShader* shader, CEffectRenderer* renderer, const S_EFFECT_DRAW_RECORD& record);
    static void drawPlain(IEffectShader* shader, CEffectRenderer* renderer, const S_EFFECT_DRAW_RECORD& record);
    static void drawIndexed(IEffectShader* shader, CEffectRenderer* renderer, const S_EFFECT_DRAW_RECORD& record);
    void bindRecordTextures(CEffectRenderer* renderer, const S_EFFECT_DRAW_RECORD& record, uint32_t textureIndex);
    void applyAlphaTest(CEffectRenderer* renderer, const S_EFFECT_DRAW_RECORD& record);
    void drawPlainOnce(CEffectRenderer* renderer, const S_EFFECT_DRAW_RECORD& record, bool stencil);
    // The program's shared textures: the depth texture (white without one) at the depth input's
    // slot for programs of the depth set, the second texture and its second view at the scene
    // slots for programs of the scene set, the environment texture at its slot.
    void bindSharedTextures(CEffectRenderer* renderer, uint32_t program);

    CDX11Texture* m_second = nullptr;
    int32_t m_secondKind = 0;
    int32_t m_secondRect[4] = {};
    bool m_secondWhole = true;
    const S_TEXTURE_DATA* m_secondView = nullptr;
    CResource* m_secondViewResource = nullptr;
    int32_t m_sceneCopyMode = SCENE_COPY_NEVER;
    bool m_sceneCopied = false;
    uint32_t m_sceneCopies = 0;
    const S_TEXTURE_DATA* m_environment = nullptr;
    CResource* m_environmentResource = nullptr;
    float m_environmentScale = 1.0f;
    Vector4 m_colourScale{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_shadingCorrection = false;
    uint32_t m_stencilMode = 0;
    uint32_t m_stencilReference = 0;
    uint32_t m_stencilMask = 0xFF;
    S_EFFECT_LIGHT_CAPACITY m_lightCapacity{4, 4, 4, 4};
    S_EFFECT_DRAW_ROUTINE m_routine;
    uint32_t m_program = 0;
    uint64_t m_lastStream = 0;
    Vector4 m_depthDecoding{0.0f, 0.0f, 0.0f, 0.0f};
    float m_zBias = 0.0f;
    bool m_zReverse = false;
    Vector4 m_depthPort{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_scenePort{0.0f, 0.0f, 0.0f, 0.0f};
    Matrix4 m_viewToWorld = Matrix4::identity();
    Vector4 m_timer{0.0f, 0.0f, 0.0f, 0.0f};
    S_EFFECT_LIGHT_ARRAYS m_lights;
};

// Rows 11-16 are the ambient rows of the physically based template.
class CVXGLPhysicallyBasedEffectShader : public CPhysicallyBasedShaderBase<CVXGLEffectShader> {};

} // namespace vxgl
