// A loaded post-effect package: the header, the string block and tables of a ".vps" file, and one
// binding record per pass that ties the pass to its shaders, parameters and samplers. The package
// is file data, so the reader checks every count, offset and index before anything uses it and
// refuses the whole package on the first fault; queries answer false or null out of range.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/posteffect/PostEffectFile.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11GraphicsDevice;
class CDX11HLPixelShader;
class CDX11SynergisticGraphicsContext;
class CDX11Texture;
class CPostEffectFunctor;
class CPostEffectParamContainer;
class CPostEffectTextureList;
class CPostEffectVertexShader;
class IInputStream;

struct S_PE_PARAMETER_BINDING {
    uint16_t parameter;
    uint16_t registerWord;
    uint32_t typeCode;
    uint32_t pixelLocation;
    uint32_t vertexLocation;
};
static_assert(sizeof(S_PE_PARAMETER_BINDING) == 16);

struct S_PE_SAMPLER_BINDING {
    uint16_t sampler;
    uint8_t found;
    uint8_t padding;
    uint32_t pixelSlot;
};
static_assert(sizeof(S_PE_SAMPLER_BINDING) == 8);

struct S_PE_PASS_BINDING {
    void* passUse[2];
    CDX11HLPixelShader* pixelShader;
    uint32_t parameterCount;
    uint32_t samplerCount;
    S_PE_PARAMETER_BINDING* parameters;
    S_PE_SAMPLER_BINDING* samplers;
    CPostEffectVertexShader* vertexShader;
};

struct S_PE_PARAMETER_DESC {
    const char* name;
    const char* semantic;
    uint32_t userWord;
    uint32_t typeCode;
    uint8_t userBytes[4]; // record bytes 24-27 (26 is the element count)
    bool hasAnnotation;
    uint32_t valueSize;
};
struct S_PE_ANNOTATION_DESC {
    const char* strings[3];
    uint32_t values[13];
};
struct S_PE_TEXTURE_DESC {
    const char* name;
    const char* semantic;
    uint32_t kind;
    bool hasRenderTarget;
};
struct S_PE_RENDER_TARGET_DESC {
    uint32_t format;
    uint32_t width;
    uint32_t height;
    float widthScale;
    float heightScale;
    uint8_t optionA;
};
struct S_PE_SAMPLER_DESC {
    const char* name;
    const char* secondName;
    const S_PE_SAMPLER_STATE* state;
};
// A rectangle in pixels: left, top, right, bottom.
struct S_PE_RECT {
    int32_t x0, y0, x1, y1;
};

struct S_PE_TECHNIQUE_DESC {
    const char* name;
    uint32_t passCount;
};
struct S_PE_PASS_DESC {
    const char* name;
    uint16_t value;
};

class CPostEffectShader : public CResource {
public:
    // What the pass code keeps while a pass runs: the open pass and the context it records on,
    // the functor that opened it and the targets it pushed (both held), whether it turned the
    // scissor test on, and the blend and alpha-test overrides the next pass takes in place of its
    // render-state record.
    struct PassState {
        int32_t currentPass = -1;
        CDX11SynergisticGraphicsContext* context = nullptr;
        CPostEffectFunctor* functor = nullptr;
        uint32_t targetCount = 0;
        CDX11Texture* textures[4] = {};
        bool scissorSet = false;
        bool blendOverride = false;
        uint8_t blendEnable = 0;
        uint32_t blendWord = 0x00554400;
        bool alphaOverride = false;
        uint8_t alphaEnable = 0;
        uint8_t alphaReference = 0;
        uint32_t alphaFunction = 0;
    };

    // Reads the header and body from stream into a new package (one reference) made from
    // allocator, holding device (may be null for a package that is only inspected). Null when the
    // read or an allocation fails or the file is malformed; *error (when given) then names why.
    // The stream is left at the start of the shader section.
    static CPostEffectShader* create(IMemoryAllocator* allocator, CDX11GraphicsDevice* device, IInputStream* stream,
                                     const char** error = nullptr);

    void destroySelf() override;

    const S_PE_HEADER& getHeader() const { return m_header; }
    bool isVersion3100() const { return m_header.version == kPostEffectVersion3100; }
    IMemoryAllocator* getAllocator() const { return m_allocator; }
    CDX11GraphicsDevice* getDevice() const { return m_device; }

    uint32_t getParameterCount() const { return m_parameterCount; }
    uint32_t getAnnotationCount() const { return m_annotationCount; }
    uint32_t getTextureCount() const { return m_textureCount; }
    uint32_t getRenderTargetCount() const { return m_renderTargetCount; }
    uint32_t getSamplerCount() const { return m_samplerCount; }
    uint32_t getPassCount() const { return m_passCount; }
    uint32_t getFunctorCount() const { return m_functorCount; }
    uint32_t getTechniqueCount() const { return m_techniqueCount; }

    // ---- descriptions by index and by name ----
    bool getParameterDesc(uint32_t index, S_PE_PARAMETER_DESC* desc) const;
    bool findParameterDesc(const char* name, S_PE_PARAMETER_DESC* desc) const;
    // The default value in the value block (also for unexposed parameters); null out of range.
    const void* getParameterValue(uint32_t index, uint32_t* size) const;
    const void* findParameterValue(const char* name, uint32_t* size) const;
    bool getParameterAnnotation(uint32_t index, S_PE_ANNOTATION_DESC* desc) const;
    bool findParameterAnnotation(const char* name, S_PE_ANNOTATION_DESC* desc) const;
    bool getTextureDesc(uint32_t index, S_PE_TEXTURE_DESC* desc) const;
    bool findTextureDesc(const char* name, S_PE_TEXTURE_DESC* desc) const;
    bool getRenderTargetDesc(uint32_t textureIndex, S_PE_RENDER_TARGET_DESC* desc) const;
    bool findRenderTargetDesc(const char* textureName, S_PE_RENDER_TARGET_DESC* desc) const;
    bool getSamplerDesc(uint32_t index, S_PE_SAMPLER_DESC* desc) const;
    bool findSamplerDesc(const char* name, S_PE_SAMPLER_DESC* desc) const;
    bool getTechniqueDesc(uint32_t index, S_PE_TECHNIQUE_DESC* desc) const;
    bool findTechniqueDesc(const char* name, S_PE_TECHNIQUE_DESC* desc) const;
    bool getPassDesc(uint32_t globalPass, S_PE_PASS_DESC* desc) const;
    bool findPassDesc(const char* name, S_PE_PASS_DESC* desc) const;

    // ---- passes and functors ----
    // The functor record the pass record names; null without one or out of range.
    const S_PE_FUNCTOR* getPassFunctorRecord(uint32_t technique, uint32_t pass) const;
    // Functor record (first pass + pass): its argument bytes and its type name (null when absent).
    const void* getFunctorArguments(uint32_t technique, uint32_t pass) const;
    const char* getFunctorTypeName(uint32_t technique, uint32_t pass) const;
    // -1 out of range.
    int32_t getGlobalPassNumber(uint32_t technique, uint32_t pass) const;
    uint32_t getTechniquePassCount(uint32_t technique) const;
    // Sum of the value sizes of the exposed parameters; *count their number.
    uint32_t getExposedParameterSize(uint32_t* count) const;
    uint32_t countTexturesOfKind(uint32_t kind) const;
    static bool isPassUsing(const S_PE_USAGE& usage, uint32_t pass) {
        return pass < kPostEffectMaxPasses && (usage.mask[pass / 32] >> (pass % 32) & 1) != 0;
    }
    void setSizeOverride(int32_t width, int32_t height);
    bool getSizeOverride(int32_t* width, int32_t* height) const;

    // ---- records and strings by index (null out of range) ----
    const char* getString(uint32_t offset) const;
    const S_PE_PARAMETER* getParameter(uint32_t index) const;
    const S_PE_ANNOTATION* getAnnotation(uint32_t index) const;
    const S_PE_TEXTURE* getTexture(uint32_t index) const;
    const S_PE_RENDER_TARGET* getRenderTarget(uint32_t index) const;
    const S_PE_SAMPLER* getSampler(uint32_t index) const;
    const S_PE_SAMPLER_STATE* getSamplerState(uint32_t index) const;
    const S_PE_TECHNIQUE* getTechnique(uint32_t index) const;
    const S_PE_PASS* getPass(uint32_t index) const;
    const S_PE_FUNCTOR* getFunctor(uint32_t index) const;
    const S_PE_PASS_STATE* getPassState(uint32_t index) const;
    const S_PE_USAGE* getParameterUsage(uint32_t technique, uint32_t parameter) const;
    const S_PE_USAGE* getSamplerUsage(uint32_t technique, uint32_t sampler) const;
    S_PE_PASS_BINDING* getPassBinding(uint32_t globalPass) const;
    const S_PE_SAMPLER_BINDING* getSamplerBinding(uint32_t globalPass, uint32_t index) const;
    CDX11Texture** getTextureSlots() const { return m_textureSlots; }
    PassState& getPassState() { return m_passState; }

    // ---- running a pass: begin, parameters and textures, rectangles, commit, draw, end ----
    // Opens pass `pass` of `technique` for functor on the context: pushes the targets (1 to 4,
    // none null; null or a count of 0 keeps the current target), clearing them when the functor
    // record asks for it and clearAllowed (a clear-once record clears on its first use only),
    // records blend and alpha-test state, binds the pass's shaders. False for a null functor or
    // context, a pass that does not exist, bad targets or a refused push (nothing stays bound then).
    bool beginPass(CDX11SynergisticGraphicsContext* context, CPostEffectFunctor* functor, int32_t technique,
                   int32_t pass, CDX11Texture* const* targets, uint32_t count, bool clearAllowed);
    // The target of the pass's target key in the functor's texture list, or none.
    bool beginFunctorPass(CDX11SynergisticGraphicsContext* context, CPostEffectFunctor* functor, int32_t technique,
                          int32_t pass);
    bool beginPassWithTarget(CDX11SynergisticGraphicsContext* context, CPostEffectFunctor* functor,
                             int32_t technique, int32_t pass, CDX11Texture* target, bool clearAllowed);
    // Copies the container's dirty values and textures into the package (clearing their flags).
    void uploadParameters(CPostEffectParamContainer* container);
    // Binds the list's texture of each texture index (but external inputs) that has one. True.
    bool bindListTextures(const CPostEffectTextureList* list);
    // Scales the pass's sampling offsets (pixels) by the size into texture units for its vertex
    // shader; nothing without a sampling-offset parameter.
    void setSamplingScale(uint32_t width, uint32_t height);
    // The quad's texture-coordinate rectangle and scissor from the given rectangles or the functor
    // record's margins.
    void setDrawRectangles(const S_PE_RECT* target, const S_PE_RECT* source);
    // Records the vertex shader's constants, the pass's constants and its textures.
    void commitPass();
    void drawPass();
    // Turns its scissor off, pops its targets, unbinds its textures and clears the overrides. True.
    bool endPass();
    // Copies length bytes into every parameter whose name (semantic) hash matches and whose value
    // holds at least length bytes; true when one did.
    bool setParameterByName(const char* name, const void* data, uint32_t length);
    bool setParameterBySemantic(const char* semantic, const void* data, uint32_t length);
    // -1 when the pass has no functor record.
    int32_t getTargetKey(int32_t technique, int32_t pass) const;
    // The texture index behind the pass's sampler binding n; -1 without one.
    int32_t getSamplerTextureIndex(uint32_t binding, int32_t technique, int32_t pass) const;
    // Texture slot index (not held); false out of range.
    bool setBoundTexture(uint32_t index, CDX11Texture* texture);
    CDX11Texture* getBoundTexture(uint32_t index) const {
        return index < m_textureCount && m_textureSlots != nullptr ? m_textureSlots[index] : nullptr;
    }
    // count float4 registers of tap offsets for the open pass's vertex shader.
    void setSamplingOffsets(const float (*offsets)[4], uint32_t count);
    void setBlendOverride(uint8_t enable, uint32_t word);
    // Records value as constants of the pixel (stage 1) or vertex (stage 0) program at location:
    // integer types as 4-byte words, 4x4 floats (code 41) as 64-byte elements, other float types
    // as one element per row of 4 x columns bytes (16 from four columns on); count elements of the
    // type. Bytes past valueBytes are recorded as zeros. False for a type code without a layout.
    static bool writeConstants(CDX11SynergisticGraphicsContext* context, int stage, uint32_t location,
                               const void* value, uint32_t valueBytes, uint32_t typeCode, uint32_t count);

    // Holds the shaders of pass k (either may be null), releasing what the record held.
    void setPassShaders(uint32_t globalPass, CPostEffectVertexShader* vertexShader, CDX11HLPixelShader* pixelShader);
    // Resolves every pass binding's constant locations and sampler slots on its shaders.
    bool bindPassResources();
    // Pushes the targets (their first surfaces; a null entry keeps the current set's target there)
    // with the depth target (null keeps the current one) on the context, unchecked, with the
    // viewport values of the context's push: the whole-target flag, clear flags, colour, depth and
    // stencil. False when the context refuses the set (or there is no context or target list).
    static bool pushRenderTargets(CDX11SynergisticGraphicsContext* context, CDX11Texture* const* targets,
                                  CDX11Texture* depth, uint32_t count, bool wholeTarget = true,
                                  uint32_t clearFlags = 0, uint32_t clearColor = 0, float clearDepth = 1.0f,
                                  uint32_t stencil = 0);
    // Pushes the targets on the context after checking them: at least one, all present, one
    // common format among 2, 3, 4, 11, 12 and 13. False (nothing pushed) otherwise.
    static bool pushRenderTargetsChecked(CDX11SynergisticGraphicsContext* context, CDX11Texture* const* targets,
                                         CDX11Texture* depth, uint32_t count);

private:
    CPostEffectShader() = default;
    ~CPostEffectShader() override = default;
    bool read(IInputStream* stream, const char** error);
    bool placeTables(const uint8_t* body, uint32_t bodySize, const char** error);
    bool checkTables(const char** error) const;
    bool buildPassBindings(const char** error);
    template <typename T> const T* findByName(const T* records, uint32_t count, const char* name,
                                              uint32_t* index) const;
    // The package's own copies of file data that running passes change (value block, functor
    // records); the tables live in the package's block.
    uint8_t* writableValue(uint32_t parameter, uint32_t* size);
    S_PE_FUNCTOR* writableFunctorRecord(int32_t technique, int32_t pass);
    const S_PE_FUNCTOR* currentFunctorRecord() const;
    void releasePassTargets();

    IMemoryAllocator* m_allocator = nullptr;
    CDX11GraphicsDevice* m_device = nullptr;
    uint8_t* m_body = nullptr;
    uint8_t* m_bindingBuffer = nullptr;
    S_PE_HEADER m_header{};
    uint32_t m_stringBlockSize = 0;
    const char* m_strings = nullptr;
    uint32_t m_parameterCount = 0;
    uint32_t m_annotationCount = 0;
    const S_PE_PARAMETER* m_parameters = nullptr;
    const S_PE_ANNOTATION* m_annotations = nullptr;
    const uint8_t* m_values = nullptr;
    uint32_t m_textureCount = 0;
    uint32_t m_renderTargetCount = 0;
    const S_PE_TEXTURE* m_textures = nullptr;
    const S_PE_RENDER_TARGET* m_renderTargets = nullptr;
    CDX11Texture** m_textureSlots = nullptr;
    uint32_t m_samplerCount = 0;
    const S_PE_SAMPLER* m_samplers = nullptr;
    const S_PE_SAMPLER_STATE* m_samplerStates = nullptr;
    uint32_t m_passCount = 0;
    uint32_t m_functorCount = 0;
    uint32_t m_passStateCount = 0;
    S_PE_PASS_BINDING* m_passBindings = nullptr;
    const S_PE_PASS* m_passes = nullptr;
    const S_PE_FUNCTOR* m_functors = nullptr;
    const S_PE_PASS_STATE* m_passStates = nullptr;
    uint32_t m_techniqueCount = 0;
    const S_PE_TECHNIQUE* m_techniques = nullptr;
    const S_PE_USAGE* m_parameterUsage = nullptr;
    const S_PE_USAGE* m_samplerUsage = nullptr;

    PassState m_passState;

    bool m_hasSizeOverride = false;
    int32_t m_overrideWidth = 0;
    int32_t m_overrideHeight = 0;
};

} // namespace vxgl
