// Shader objects of the six stages and their creation.
#include "vxgl/dx11/ShaderObjects.h"

#include "vxgl/dx11/DeviceServices.h"
#include "vxgl/dx11/InputLayoutSet.h"
#include "vxgl/shader/ShaderConstantExclusions.h"
#include "vxgl/system/Refusal.h"
#include "platform/gpu/GpuProgram.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace vxgl {

namespace {

// Turns bytecode into shader objects for six stages, numbered 0 vertex, 1 hull, 2 domain, 3
// geometry, 4 pixel and 5 compute. create makes the GPU program and wrap puts an object around it:
// build reads the reflection, allocates the object and makes its constant buffers, then wrap fills
// the handles and, for a vertex program, the bytecode copy and input-layout set. The object keeps
// the reflection, so constants, samplers and textures can be looked up by name later. The device
// services supply the allocator, the shared sets and the constant-buffer sizes, and carry out the
// destruction.
constexpr const char kClipPlaneName[] = "vsgClipPlane";
constexpr const char kPointSizeName[] = "vxglPointSize";
constexpr const char kPointScaleName[] = "vxglPointScale";
constexpr const char kPointSpriteEnableName[] = "vxglPointSpriteEnable";
constexpr const char kAlphaTestName[] = "vATest";

// Names the context writes itself; getConstantHandle answers them with 0, as if they did not
// exist. The lengths 1, 4 and 1 are written out at the calls, so a name added here is checked only
// if the count there is raised too.
constexpr const char* kVertexRefused[] = {kClipPlaneName};
constexpr const char* kGeometryRefused[] = {kPointSizeName, kPointScaleName, kPointSpriteEnableName, kClipPlaneName};
constexpr const char* kPixelRefused[] = {kAlphaTestName};

// Rounds up to a multiple of step: 20 with step 16 gives 35 / 16 * 16 = 32, and 32 stays 32.
uint32_t roundUpShaderSize(uint32_t value, uint32_t step) { return (value + step - 1) / step * step; }

// Must name the same class for a stage as ShaderObjectBuilder::construct, which builds the object
// in memory of this size.
size_t shaderClassSize(int stage) {
    switch (stage) {
    case 0:
        return sizeof(CDX11HLVertexShader);
    case 1:
        return sizeof(CDX11HLHullShader);
    case 2:
        return sizeof(CDX11HLDomainShader);
    case 3:
        return sizeof(CDX11HLGeometryShader);
    case 4:
        return sizeof(CDX11HLPixelShader);
    default:
        return sizeof(CDX11HLComputeShader);
    }
}

} // namespace

// Ordinary programs enter at create, stream-output ones at wrap with a program already made. The
// object from wrap carries one reference for the caller, the one from build none.
struct ShaderObjectBuilder {
    static CDX11ShaderConstTable* construct(void* memory, int stage) {
        switch (stage) {
        case 0:
            return new (memory) CDX11HLVertexShader();
        case 1:
            return new (memory) CDX11HLHullShader();
        case 2:
            return new (memory) CDX11HLDomainShader();
        case 3:
            return new (memory) CDX11HLGeometryShader();
        case 4:
            return new (memory) CDX11HLPixelShader();
        default:
            return new (memory) CDX11HLComputeShader();
        }
    }

    static S_CLIP_PLANES lookupClipPlanes(CDX11ShaderConstTable* shader) {
        S_CLIP_PLANES planes;
        // Uses lookupConstant because getConstantHandle refuses this name. A handle of 0 means the
        // program has no clip planes, and count then keeps its default.
        planes.location = shader->lookupConstant(kClipPlaneName);
        if (planes.location != 0)
            planes.count = std::min(getConstantHandleCount(planes.location), kMaxClipPlanes);
        return planes;
    }

    // The locations the context writes itself, read after construction.
    static void fillHandles(CDX11ShaderConstTable* shader) {
        switch (shader->getStage()) {
        case 0:
            static_cast<CDX11HLVertexShader*>(shader)->m_clipPlanes = lookupClipPlanes(shader);
            break;
        case 1: {
            platform::gpu::ShaderDesc desc{};
            shader->getReflection()->GetDesc(&desc);
            static_cast<CDX11HLHullShader*>(shader)->m_controlPoints = desc.InputControlPoints;
            break;
        }
        case 2:
            static_cast<CDX11HLDomainShader*>(shader)->m_clipPlanes = lookupClipPlanes(shader);
            break;
        case 3: {
            auto* geometry = static_cast<CDX11HLGeometryShader*>(shader);
            geometry->m_pointSize = shader->lookupConstant(kPointSizeName);
            geometry->m_pointScale = shader->lookupConstant(kPointScaleName);
            geometry->m_pointSpriteEnable = shader->lookupConstant(kPointSpriteEnableName);
            geometry->m_clipPlanes = lookupClipPlanes(shader);
            break;
        }
        case 4:
            static_cast<CDX11HLPixelShader*>(shader)->m_alphaTest = shader->lookupConstant(kAlphaTestName);
            break;
        default:
            break;
        }
    }

    static CDX11ShaderConstTable* build(CDX11DeviceServices* services, const void* bytecode, size_t length,
                                        platform::gpu::Shader* shader, int stage, size_t extraBytes, void** extra);

    static CDX11ShaderConstTable* create(CDX11DeviceServices* services, int stage, const void* bytecode, size_t length) {
        if (services == nullptr || services->getGpuDevice() == nullptr || stage < 0 || stage >= kShaderStageCount)
            return nullptr;
        platform::gpu::Shader* program = nullptr;
        if (!platform::gpu::succeeded(services->getGpuDevice()->CreateShader(stage, bytecode, length, &program))) {
            // Whoever read the program's file names it with this reason.
            const std::string why = platform::gpu::describeProgramRefusal(bytecode, length, stage);
            // An empty description is replaced by a general sentence, so the noted reason is never
            // blank.
            noteRefusal(why.empty() ? std::string("the graphics device did not make the program") : why);
            return nullptr;
        }
        return wrap(services, stage, bytecode, length, program);
    }

    // The stage object over a GPU program made from the bytecode (its reference is taken).
    static CDX11ShaderConstTable* wrap(CDX11DeviceServices* services, int stage, const void* bytecode, size_t length,
                                       platform::gpu::Shader* program) {
        void* extra = nullptr;
        // Only the vertex stage asks for extra room, as large as its bytecode. If this fails, the
        // program's reference has already been released.
        CDX11ShaderConstTable* shader =
            createShaderObject(services, bytecode, length, program, stage, stage == 0 ? length : 0, &extra);
        if (shader == nullptr)
            return nullptr;
        // Must come after build: a handle contains the slot of its block, which build reads from
        // the bindings.
        fillHandles(shader);
        if (stage == 0) {
            auto* vertex = static_cast<CDX11HLVertexShader*>(shader);
            // Input layouts are made later, on demand, and Direct3D checks them against the
            // bytecode, so the shader keeps a copy that does not depend on the caller's buffer.
            std::memcpy(extra, bytecode, length);
            vertex->m_bytecode = extra;
            vertex->m_bytecodeLength = length;
            // Programs with equal input signatures can share one set. A new set is registered so
            // that later programs can find it. The shader's reference to the set is dropped in its
            // destructor.
            CDX11InputLayoutSet* set = services->shareInputLayoutSet(shader->getReflection());
            if (set == nullptr) {
                set = CDX11InputLayoutSet::create(services, shader->getReflection());
                if (set == nullptr) {
                    // The object has no reference yet. Taking one and dropping it sends it through
                    // the normal release path, which ends in destroySelf.
                    shader->addRef();
                    shader->release();
                    return nullptr;
                }
                services->addInputLayoutSet(set);
            }
            vertex->m_inputLayoutSet = set;
        }
        shader->addRef();
        return shader;
    }
};

void CDX11ShaderConstTable::setDebugName(const char* name) {
    // Longer names are cut to kShaderDebugNameLength - 1 characters, which leaves room for the
    // terminator.
    const size_t length = name != nullptr ? strnlen(name, kShaderDebugNameLength - 1) : 0;
    std::memcpy(m_debugName, name, length);
    m_debugName[length] = '\0';
}

CDX11ShaderConstTable::~CDX11ShaderConstTable() {
    // m_blocks itself is not freed: it lies in the object's own allocation, as does the vertex
    // bytecode. m_blockCount grows only after a buffer was made, so this also works on a
    // half-built object.
    for (uint32_t i = 0; i < m_blockCount; ++i)
        if (m_blocks[i].buffer != nullptr)
            m_blocks[i].buffer->Release();
    if (m_reflection != nullptr)
        m_reflection->Release();
    if (m_shader != nullptr)
        m_shader->Release();
}

CDX11HLVertexShader::~CDX11HLVertexShader() {
    if (m_inputLayoutSet != nullptr)
        m_inputLayoutSet->release();
}

void CDX11ShaderConstTable::destroySelf() {
    if (m_services != nullptr)
        m_services->destroyShaderObject(this);
}

// Goes through the blocks in order and returns the first variable of that name, or 0. only limits
// the search to one block, skip leaves one out, and a negative value turns either off.
uint32_t CDX11ShaderConstTable::lookupConstantIn(const char* name, int32_t only, int32_t skip) {
    if (m_reflection == nullptr || name == nullptr)
        return 0;
    for (uint32_t i = 0; i < m_blockCount; ++i) {
        if ((only >= 0 && int32_t(i) != only) || int32_t(i) == skip)
            continue;
        platform::gpu::ShaderVariableReflection* variable =
            m_reflection->GetConstantBufferByIndex(i)->GetVariableByName(name);
        platform::gpu::ShaderVariableDesc desc{};
        platform::gpu::ShaderTypeDesc type{};
        // A block without the variable shows up as a failing GetDesc, not as a null pointer, so a
        // failure just moves the search to the next block.
        if (!platform::gpu::succeeded(variable->GetDesc(&desc)) || !platform::gpu::succeeded(variable->GetTypeDesc(&type)))
            continue;
        // Reflection gives 0 elements for a variable that is not an array, which counts as 1 here.
        // A single vector at byte 32 of the block in slot 2 gives (2, 32, 1), an array of four
        // there (2, 32, 4).
        return makeConstantHandle(uint32_t(m_blocks[i].slot), desc.StartOffset, type.Elements == 0 ? 1 : type.Elements);
    }
    return 0;
}

uint32_t CDX11ShaderConstTable::lookupConstant(const char* name) {
    // Without a pixel-stage block the index is negative and matches no block, so nothing is
    // skipped.
    return lookupConstantIn(name, -1, m_pixelStageBlock);
}

uint32_t CDX11ShaderConstTable::getPixelStageConstantHandle(const char* name) {
    // The test is needed because lookupConstantIn takes a negative block index as a search through
    // all blocks.
    return m_pixelStageBlock >= 0 ? lookupConstantIn(name, m_pixelStageBlock, -1) : 0;
}

uint32_t CDX11ShaderConstTable::getConstantHandle(const char* name) { return lookupConstant(name); }

uint32_t CDX11ShaderConstTable::getConstantHandleExcept(const char* name, const char* const* names, uint32_t count) {
    if (name != nullptr)
        for (uint32_t i = 0; i < count; ++i)
            if (std::strcmp(name, names[i]) == 0)
                return 0;
    return lookupConstant(name);
}

bool CDX11ShaderConstTable::findSamplerSlot(const char* name, uint32_t* slot) {
    return findResourceSlot(name, platform::gpu::kInputSampler, slot);
}

bool CDX11ShaderConstTable::findTextureSlot(const char* name, uint32_t* slot) {
    return findResourceSlot(name, platform::gpu::kInputTexture, slot);
}

bool CDX11ShaderConstTable::findResourceSlot(const char* name, uint32_t type, uint32_t* slot) {
    platform::gpu::ShaderDesc desc{};
    if (m_reflection == nullptr || name == nullptr || !platform::gpu::succeeded(m_reflection->GetDesc(&desc)))
        return false;
    for (uint32_t i = 0; i < desc.BoundResources; ++i) {
        platform::gpu::ShaderInputBindDesc bind{};
        // The type is compared as well, since a texture and a sampler may share a name. slot is
        // written only on a match and may be null when just the presence matters.
        if (platform::gpu::succeeded(m_reflection->GetResourceBindingDesc(i, &bind)) && bind.Type == type &&
            std::strcmp(bind.Name, name) == 0) {
            if (slot != nullptr)
                *slot = bind.BindPoint;
            return true;
        }
    }
    return false;
}

// A missing constant still comes back as 0, so callers must handle that; the miss is also counted
// under the shader's debug name.
uint32_t CDX11ShaderConstTable::requireConstantHandle(const char* name) {
    const uint32_t handle = getConstantHandle(name);
    if (handle == 0 && m_services != nullptr)
        m_services->countMissedConstant(m_debugName, name);
    return handle;
}

bool CDX11ShaderConstTable::requireSamplerOrTextureSlot(const char* sampler, const char* texture, uint32_t* slot) {
    // The sampler wins: the texture is looked up only when the sampler is not found. A miss of
    // both is counted once, under the sampler's name.
    const bool found = findSamplerSlot(sampler, slot) || findTextureSlot(texture, slot);
    if (!found && m_services != nullptr)
        m_services->countMissedConstant(m_debugName, sampler);
    return found;
}

uint32_t CDX11HLVertexShader::getConstantHandle(const char* name) {
    return getConstantHandleExcept(name, kVertexRefused, 1);
}
uint32_t CDX11HLDomainShader::getConstantHandle(const char* name) {
    // The domain stage's exclusion list answers before its constant tables are consulted.
    if (isExcludedDomainShaderConstant(name))
        return 0;
    return getConstantHandleExcept(name, kVertexRefused, 1);
}
uint32_t CDX11HLGeometryShader::getConstantHandle(const char* name) {
    return getConstantHandleExcept(name, kGeometryRefused, 4);
}
uint32_t CDX11HLPixelShader::getConstantHandle(const char* name) {
    return getConstantHandleExcept(name, kPixelRefused, 1);
}

// Takes over the caller's reference to the GPU program, also when it fails. The object comes back
// with no reference added, and extra receives the room behind the blocks, or null.
CDX11ShaderConstTable* createShaderObject(CDX11DeviceServices* services, const void* bytecode, size_t length,
                                          platform::gpu::Shader* shader, int stage, size_t extraBytes, void** extra) {
    return ShaderObjectBuilder::build(services, bytecode, length, shader, stage, extraBytes, extra);
}

// Goes over the reflection twice. The first pass counts and checks the blocks, because one
// allocation must hold the object, its blocks and the extra bytes; the second makes the buffers
// and assigns the slots.
CDX11ShaderConstTable* ShaderObjectBuilder::build(CDX11DeviceServices* services, const void* bytecode, size_t length,
                                                  platform::gpu::Shader* shader, int stage, size_t extraBytes,
                                                  void** extra) {
    if (extra != nullptr)
        *extra = nullptr;
    if (services == nullptr || shader == nullptr || stage < 0 || stage >= kShaderStageCount) {
        if (shader != nullptr)
            shader->Release();
        return nullptr;
    }
    platform::gpu::ShaderReflection* reflection = nullptr;
    platform::gpu::ShaderDesc desc{};
    if (!platform::gpu::succeeded(platform::gpu::Reflect(bytecode, length, &reflection)) ||
        !platform::gpu::succeeded(reflection->GetDesc(&desc))) {
        if (reflection != nullptr)
            reflection->Release();
        shader->Release();
        return nullptr;
    }
    // Constant blocks in reflection order; the container bounds their number.
    uint32_t blockCount = 0;
    // One block or binding beyond the limits refuses the whole program before the object is
    // allocated.
    bool acceptable = true;
    for (uint32_t i = 0; i < desc.ConstantBuffers; ++i) {
        platform::gpu::ShaderBufferDesc buffer{};
        reflection->GetConstantBufferByIndex(i)->GetDesc(&buffer);
        if (buffer.Type != platform::gpu::kCBufferType)
            continue;
        ++blockCount;
        acceptable = acceptable && buffer.Size <= kMaxConstantBlockBytes;
    }
    for (uint32_t i = 0; i < desc.BoundResources; ++i) {
        platform::gpu::ShaderInputBindDesc bind{};
        reflection->GetResourceBindingDesc(i, &bind);
        if (bind.Type == platform::gpu::kInputCBuffer)
            acceptable = acceptable && bind.BindPoint <= kMaxConstantBindPoint;
    }
    // Rounded up so that the block array behind the object starts on a multiple of 16: an object
    // of 200 bytes has its blocks at 208.
    const size_t objectBytes = (shaderClassSize(stage) + 15) / 16 * 16;
    S_ALLOC_TAG tag;
    tag.category = kGraphicsAllocCategory;
    void* memory = acceptable ? services->getAllocator()->allocateAlignedZero(
                                    objectBytes + sizeof(S_CONSTANT_BLOCK) * blockCount + extraBytes, 16, tag)
                              : nullptr;
    if (memory == nullptr) {
        reflection->Release();
        shader->Release();
        return nullptr;
    }
    CDX11ShaderConstTable* object = ShaderObjectBuilder::construct(memory, stage);
    object->m_services = services;
    object->m_stage = stage;
    // From here the object owns the program and the reflection. Later failures go through
    // destroyPartial, whose destructor call releases both, and must not release them by hand.
    object->m_shader = shader;
    object->m_reflection = reflection;
    object->m_blocks = reinterpret_cast<S_CONSTANT_BLOCK*>(static_cast<uint8_t*>(memory) + objectBytes);
    auto destroyPartial = [&]() {
        object->~CDX11ShaderConstTable();
        services->getAllocator()->free(memory);
        return nullptr;
    };
    for (uint32_t i = 0; i < desc.ConstantBuffers; ++i) {
        platform::gpu::ShaderBufferDesc buffer{};
        reflection->GetConstantBufferByIndex(i)->GetDesc(&buffer);
        if (buffer.Type != platform::gpu::kCBufferType)
            continue;
        S_CONSTANT_BLOCK& block = object->m_blocks[object->m_blockCount];
        // Direct3D wants the size of a constant buffer in multiples of 16 bytes and above 0: a
        // block of 20 bytes becomes 32, an empty one 16.
        block.size = int32_t(roundUpShaderSize(std::max(buffer.Size, 1u), 16));
        platform::gpu::BufferDesc bufferDesc;
        bufferDesc.ByteWidth = uint32_t(block.size);
        bufferDesc.Usage = platform::gpu::kUsageDynamic;
        bufferDesc.BindFlags = platform::gpu::kBindConstantBuffer;
        bufferDesc.CPUAccessFlags = platform::gpu::kCpuAccessWrite;
        if (!platform::gpu::succeeded(services->getGpuDevice()->CreateBuffer(&bufferDesc, nullptr, &block.buffer)))
            return static_cast<CDX11ShaderConstTable*>(destroyPartial());
        // Only a vertex program reads the pixel stage's values.
        if (stage == 0 && object->m_pixelStageBlock < 0 && buffer.Name != nullptr &&
            std::strcmp(buffer.Name, kPixelStageBlockName) == 0)
            object->m_pixelStageBlock = int32_t(object->m_blockCount);
        ++object->m_blockCount;
    }
    uint32_t next = 0;
    for (uint32_t i = 0; i < desc.BoundResources && next < object->m_blockCount; ++i) {
        platform::gpu::ShaderInputBindDesc bind{};
        reflection->GetResourceBindingDesc(i, &bind);
        if (bind.Type != platform::gpu::kInputCBuffer)
            continue;
        // The n-th block takes the bind point of the n-th constant-buffer binding, so this relies
        // on both lists running in the same order.
        S_CONSTANT_BLOCK& block = object->m_blocks[next++];
        block.slot = int32_t(bind.BindPoint);
        const uint32_t size = uint32_t(block.size);
        // The services keep a size for each stage and slot. It is raised only when this block does
        // not fit, rounded up to kConstantSizeGranule, so a later block within that size needs no
        // change.
        if (services->getConstantBufferSize(stage, block.slot) < size &&
            !services->setConstantBufferSize(stage, block.slot, roundUpShaderSize(size, kConstantSizeGranule)))
            return static_cast<CDX11ShaderConstTable*>(destroyPartial());
    }
    // Both passes use the same type test, so m_blockCount equals blockCount here and this is the
    // first byte after the block array.
    if (extra != nullptr && extraBytes != 0)
        *extra = object->m_blocks + object->m_blockCount;
    return object;
}

// In this and the next five functions the stage number and the cast must agree: construct picks
// the class by the number, and the cast is not checked at run time. A null result passes through.
CDX11HLVertexShader* createVertexShader(CDX11DeviceServices* services, const void* bytecode, size_t length) {
    return static_cast<CDX11HLVertexShader*>(ShaderObjectBuilder::create(services, 0, bytecode, length));
}
CDX11HLHullShader* createHullShader(CDX11DeviceServices* services, const void* bytecode, size_t length) {
    return static_cast<CDX11HLHullShader*>(ShaderObjectBuilder::create(services, 1, bytecode, length));
}
CDX11HLDomainShader* createDomainShader(CDX11DeviceServices* services, const void* bytecode, size_t length) {
    return static_cast<CDX11HLDomainShader*>(ShaderObjectBuilder::create(services, 2, bytecode, length));
}
CDX11HLGeometryShader* createGeometryShader(CDX11DeviceServices* services, const void* bytecode, size_t length) {
    return static_cast<CDX11HLGeometryShader*>(ShaderObjectBuilder::create(services, 3, bytecode, length));
}
CDX11HLPixelShader* createPixelShader(CDX11DeviceServices* services, const void* bytecode, size_t length) {
    return static_cast<CDX11HLPixelShader*>(ShaderObjectBuilder::create(services, 4, bytecode, length));
}
CDX11HLComputeShader* createComputeShader(CDX11DeviceServices* services, const void* bytecode, size_t length) {
    return static_cast<CDX11HLComputeShader*>(ShaderObjectBuilder::create(services, 5, bytecode, length));
}

// Makes the GPU program itself, because the device needs the stream-output declaration at that
// point, then joins the common path at wrap. The entries and strides are checked before the device
// is asked, and a bad one gives null.
CDX11HLGeometryShader* createGeometryShaderWithStreamOutput(CDX11DeviceServices* services, const void* bytecode,
                                                            size_t length, const S_STREAM_OUT_ENTRY* entries,
                                                            uint32_t entryCount, const uint32_t* strides,
                                                            uint32_t strideCount) {
    if (services == nullptr || services->getGpuDevice() == nullptr || entries == nullptr || entryCount == 0 ||
        entryCount > kStreamOutMaxEntries || strides == nullptr || strideCount == 0 ||
        strideCount > kStreamOutSlotCount)
        return nullptr;
    // Strides are in bytes, and Direct3D wants them in multiples of 4.
    for (uint32_t i = 0; i < strideCount; ++i)
        if (strides[i] == 0 || strides[i] % 4 != 0)
            return nullptr;
    // The declaration is built in a fixed array of Direct3D's own limit.
    platform::gpu::SODeclarationEntry declaration[kStreamOutMaxEntries];
    // No stream is rasterized unless an entry uses semantic number 0. Then that entry's stream is,
    // and with several such entries the last one decides.
    uint32_t rasterizedStream = platform::gpu::kNoRasterizedStream;
    for (uint32_t i = 0; i < entryCount; ++i) {
        const S_STREAM_OUT_ENTRY& e = entries[i];
        // An output slot must have a stride, and the components must stay within one register of
        // four: start 1 with 3 components ends at 4 and passes, start 2 with 3 gives 5 and is
        // refused.
        if (e.semanticName >= kStreamOutSemanticCount || e.stream >= kStreamOutSlotCount ||
            e.outputSlot >= strideCount || e.componentCount == 0 || e.startComponent + e.componentCount > 4)
            return nullptr;
        declaration[i].Stream = e.stream;
        declaration[i].SemanticName = kStreamOutSemanticNames[e.semanticName];
        declaration[i].SemanticIndex = e.semanticIndex;
        declaration[i].StartComponent = e.startComponent;
        declaration[i].ComponentCount = e.componentCount;
        declaration[i].OutputSlot = e.outputSlot;
        if (e.semanticName == 0)
            rasterizedStream = e.stream;
    }
    platform::gpu::Shader* program = nullptr;
    if (!platform::gpu::succeeded(services->getGpuDevice()->CreateGeometryShaderWithStreamOutput(
            bytecode, length, declaration, entryCount, strides, strideCount, rasterizedStream, nullptr, &program)))
        return nullptr;
    return static_cast<CDX11HLGeometryShader*>(ShaderObjectBuilder::wrap(services, 3, bytecode, length, program));
}

} // namespace vxgl
