// The GPU particle programs: their containers, creation in pass order with the constant lookups,
// the depth source with its decoding vectors, and the GPU pass fan-out over a block's nodes.
#include "vxgl/effect/GpuParticleShaderManager.h"

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/ParticleEffect.h"

#include "platform/gpu/GpuProgram.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace vxgl {

namespace {

constexpr int kGpuComputeStage = 5;

// Every named constant of the programs, with its byte size and array elements.
struct S_GPU_CONSTANT {
    const char* name;
    uint32_t size;
    uint32_t elements;
};

const S_GPU_CONSTANT kGpuConstants[] = {
    {"nMaxParticleNum", 4, 0},
    {"nCounterOffset", 4, 0},
    {"prototype", 32, 2},
    {"nCreateNum", 4, 0},
    {"nStartIndex", 4, 0},
    {"nSourceAddress", 4, 0},
    {"nFactoryAddress", 4, 0},
    {"nParticleManagerAddress", 4, 0},
    {"nRandomNumber", 4, 0},
    {"nMaxMainParticleNum", 4, 0},
    {"nMainParticleManagerAddress", 4, 0},
    {"fProbability", 4, 0},
    {"vScreenSize", 8, 0},
    {"vRecipScreenSize", 8, 0},
    {"fProbabilityScale", 4, 0},
    {"matC2W", 64, 0},
    {"matW2C", 64, 0},
    {"matW2V", 64, 0},
    {"matV2W", 64, 0},
    {"matLookAt", 64, 0},
    {"nDepthFormat", 4, 0},
    {"vDDot", 16, 0},
    {"vDPort", 16, 0},
    {"dt", 4, 0},
    {"vViewZ", 16, 0},
    {"fFadeParam", 4, 0},
    {"matP2W", 64, 0},
    {"matW2P", 64, 0},
    {"matVelocity", 64, 0},
    {"fSubDistance", 4, 0},
    {"nIndirectOffset", 4, 0},
    {"vecCameraClipScale", 8, 0},
    {"clrSpriteNormal", 16, 0},
    {"clrSpriteTangent", 16, 0},
    {"clrSpriteVolumeNormal", 16, 0},
    {"clrSpriteVolumeNormal2", 16, 0},
    {"clrSpriteDir", 16, 0},
    {"nExAttrFlags", 4, 0},
    {"nExAttrNum", 4, 0},
    {"nAttType", 4, 0},
    {"fOccRate", 4, 0},
    {"vScatterAttr", 8, 0},
};

const S_GPU_CONSTANT* findGpuConstant(const char* name) {
    for (const S_GPU_CONSTANT& constant : kGpuConstants)
        if (std::strcmp(constant.name, name) == 0)
            return &constant;
    return nullptr;
}

// Lookup orders (the first table, then the second where a pass has one).
const char* const kInitialiseNames[] = {"nMaxParticleNum", "nCounterOffset", "prototype"};
const char* const kEmitNames[] = {"nMaxParticleNum", "nCreateNum",          "nStartIndex",
                                  "nSourceAddress",  "nFactoryAddress",     "nParticleManagerAddress",
                                  "nRandomNumber",   "nMaxMainParticleNum", "nMainParticleManagerAddress",
                                  "nCounterOffset",  "fProbability"};
const char* const kScreenEmitNames[] = {"nMaxParticleNum",
                                        "nCounterOffset",
                                        "vScreenSize",
                                        "vRecipScreenSize",
                                        "fProbabilityScale",
                                        "nSourceAddress",
                                        "nFactoryAddress",
                                        "nParticleManagerAddress",
                                        "matC2W",
                                        "nDepthFormat",
                                        "vDDot",
                                        "vDPort",
                                        "nRandomNumber"};
const char* const kUpdateNames[] = {"nMaxParticleNum",
                                    "dt",
                                    "nParticleManagerAddress",
                                    "vViewZ",
                                    "fFadeParam",
                                    "matP2W",
                                    "matW2P",
                                    "matVelocity",
                                    "fSubDistance",
                                    "nMaxMainParticleNum",
                                    "nMainParticleManagerAddress"};
const char* const kDepthCollisionNames[] = {"nMaxParticleNum", "dt",     "nParticleManagerAddress",
                                            "matW2V",          "matV2W", "matW2C",
                                            "nDepthFormat",    "vDDot",  "vDPort"};
const char* const kIndirectNames[] = {"nIndirectOffset"};
const char* const kVertexNames[] = {"nMaxParticleNum",
                                    "nIndirectOffset",
                                    "matW2C",
                                    "vecCameraClipScale",
                                    "matLookAt",
                                    "clrSpriteNormal",
                                    "clrSpriteTangent",
                                    "clrSpriteVolumeNormal",
                                    "clrSpriteVolumeNormal2",
                                    "clrSpriteDir"};
const char* const kLightNames[] = {"nMaxParticleNum",
                                   "nParticleManagerAddress",
                                   "nMaxMainParticleNum",
                                   "nMainParticleManagerAddress",
                                   "nExAttrFlags",
                                   "nExAttrNum",
                                   "nAttType",
                                   "fOccRate",
                                   "vScatterAttr",
                                   "nStartIndex"};

struct S_NAME_LIST {
    const char* const* names;
    uint32_t count;
};
template <size_t N> constexpr S_NAME_LIST nameList(const char* const (&names)[N]) {
    return {names, uint32_t(N)};
}

S_NAME_LIST namesOf(GpuParticleProgram program) {
    switch (program) {
    case GpuParticleProgram::Initialise:
        return nameList(kInitialiseNames);
    case GpuParticleProgram::Emit:
        return nameList(kEmitNames);
    case GpuParticleProgram::ScreenEmit:
        return nameList(kScreenEmitNames);
    case GpuParticleProgram::LinkedUpdate:
        return nameList(kUpdateNames);
    case GpuParticleProgram::Update1:
    case GpuParticleProgram::Update2:
    case GpuParticleProgram::Update3:
        return {kUpdateNames, 9};
    case GpuParticleProgram::DepthCollision:
        return nameList(kDepthCollisionNames);
    case GpuParticleProgram::IndirectArguments:
        return nameList(kIndirectNames);
    case GpuParticleProgram::VertexBuilding:
        return nameList(kVertexNames);
    case GpuParticleProgram::LightAttributes:
        return nameList(kLightNames);
    case GpuParticleProgram::ClearCount:
        break;
    }
    return {nullptr, 0};
}

// Kinds with a program (bit per kind; none: one program serves every kind); shared01: kinds 0
// and 1 share one program.
struct S_PROGRAM_KINDS {
    uint32_t kinds;
    bool shared01;
};
constexpr uint32_t kindBit(int32_t kind) {
    return 1u << kind;
}
constexpr uint32_t kSingleProgram = 0;

S_PROGRAM_KINDS kindsOf(GpuParticleProgram program) {
    switch (program) {
    case GpuParticleProgram::Emit:
        return {kindBit(0) | kindBit(1) | kindBit(2) | kindBit(10) | kindBit(11), true};
    case GpuParticleProgram::ScreenEmit:
    case GpuParticleProgram::Update1:
    case GpuParticleProgram::Update2:
    case GpuParticleProgram::Update3:
        return {kindBit(0) | kindBit(1) | kindBit(2), true};
    case GpuParticleProgram::LinkedUpdate:
    case GpuParticleProgram::LightAttributes:
        return {kindBit(10) | kindBit(11), false};
    case GpuParticleProgram::VertexBuilding:
        return {kindBit(0) | kindBit(1) | kindBit(2), false};
    default:
        return {kSingleProgram, false};
    }
}

bool isLinkedKind(int32_t kind) {
    return kind == 10 || kind == 11;
}

// Whether a program declares a name: the update programs declare none of the parent-motion names,
// only update 1 reads the camera block, and only the linked kinds read a main node.
bool declaresConstant(GpuParticleProgram program, int32_t kind, const char* name) {
    const std::string n = name;
    const bool mainNode = n == "nMaxMainParticleNum" || n == "nMainParticleManagerAddress";
    switch (program) {
    case GpuParticleProgram::Emit:
        return isLinkedKind(kind) || !(mainNode || n == "fProbability" || n == "nCounterOffset");
    case GpuParticleProgram::Update1:
    case GpuParticleProgram::Update2:
    case GpuParticleProgram::Update3:
        if (n == "matP2W" || n == "matW2P" || n == "matVelocity" || n == "fSubDistance")
            return false;
        return program == GpuParticleProgram::Update1 || (n != "vViewZ" && n != "fFadeParam");
    default:
        return true;
    }
}

bool inCameraBlock(const char* name) {
    return std::strcmp(name, "vViewZ") == 0 || std::strcmp(name, "fFadeParam") == 0;
}

// Lays a constant at the next offset the register packing allows: arrays and values of 16 bytes
// or more start a register, smaller ones never straddle one.
uint32_t packConstant(uint32_t& cursor, const S_GPU_CONSTANT& constant) {
    if (constant.size >= 16 || constant.elements != 0 || cursor % 16 + constant.size > 16)
        cursor = (cursor + 15) / 16 * 16;
    const uint32_t at = cursor;
    cursor += constant.size;
    return at;
}

struct S_GPU_RESOURCE {
    const char* name;
    uint32_t type;
    uint32_t bindPoint;
};

std::vector<S_GPU_RESOURCE> resourcesOf(GpuParticleProgram program, int32_t kind) {
    using namespace platform::gpu;
    const S_GPU_RESOURCE particles{"ParticleBuffer", kInputUavRwTyped, 0};
    const S_GPU_RESOURCE objects{"EffectObjectBuffer", kInputStructured, 0};
    const S_GPU_RESOURCE permutation{"_permutation_table", kInputStructured, 125};
    switch (program) {
    case GpuParticleProgram::Initialise:
        return {particles};
    case GpuParticleProgram::Emit:
        if (isLinkedKind(kind))
            return {particles, objects, {"MainParticleBuffer", kInputStructured, 1}, permutation};
        return {particles, objects, permutation};
    case GpuParticleProgram::ScreenEmit:
        return {particles,
                objects,
                {"texSource", kInputTexture, 1},
                {"smplSource", kInputSampler, 1},
                {"texDepth", kInputTexture, 2},
                {"smplDepth", kInputSampler, 2},
                permutation};
    case GpuParticleProgram::LinkedUpdate:
        return {particles, objects, {"MainParticleBuffer", kInputStructured, 1}};
    case GpuParticleProgram::Update2:
        return {particles,
                objects,
                {"ParticleCountBuffer", kInputUavRwTyped, 1},
                permutation,
                {"_tableValueNoise", kInputStructured, 126},
                {"_tableVectorNoise", kInputStructured, 127}};
    case GpuParticleProgram::Update1:
    case GpuParticleProgram::Update3:
        return {particles, objects};
    case GpuParticleProgram::DepthCollision:
        return {particles,
                objects,
                {"texDepth", kInputTexture, 1},
                {"smplDepth", kInputSampler, 1},
                {"texNormal", kInputTexture, 2},
                {"smplNormal", kInputSampler, 2}};
    case GpuParticleProgram::IndirectArguments:
        return {{"VertexBuffer", kInputUavRwTyped, 0}};
    case GpuParticleProgram::VertexBuilding:
        return {{"VertexBuffer", kInputUavRwTyped, 0}, {"ParticleBuffer", kInputUavRwTyped, 1}};
    case GpuParticleProgram::LightAttributes:
        return {
            {"LightCullingBuffer", kInputUavRwTyped, 0},     {"LightAttributeBuffer", kInputUavRwTyped, 1},
            {"LightExAttributeBuffer", kInputUavRwTyped, 2}, {"ScatterAttributeBuffer", kInputUavRwTyped, 3},
            {"ParticleBuffer", kInputStructured, 1},         {"MainParticleBuffer", kInputStructured, 2}};
    case GpuParticleProgram::ClearCount:
        return {{"ParticleCountBuffer", kInputUavRwTyped, 0}};
    }
    return {};
}

// The container of one program: the names it declares in "$Globals" (b0), the camera values in
// "CameraConstBuf" (b1), then its resources.
std::vector<uint8_t> gpuParticleProgram(GpuParticleProgram program, int32_t kind) {
    platform::gpu::ProgramBuilder builder(kGpuComputeStage);
    const S_NAME_LIST names = namesOf(program);
    // The indirect-arguments program reads the offset and the instance count as one pair.
    const bool pairedOffset = program == GpuParticleProgram::IndirectArguments;
    struct Placed {
        const char* name;
        uint32_t offset;
        uint32_t size;
        uint32_t elements;
    };
    std::vector<Placed> globals, camera;
    uint32_t globalBytes = 0, cameraBytes = 0;
    for (uint32_t i = 0; i < names.count; ++i) {
        const char* name = names.names[i];
        if (!declaresConstant(program, kind, name))
            continue;
        S_GPU_CONSTANT constant = *findGpuConstant(name);
        if (pairedOffset)
            constant.size = 8;
        if (inCameraBlock(name))
            camera.push_back({name, packConstant(cameraBytes, constant), constant.size, constant.elements});
        else
            globals.push_back({name, packConstant(globalBytes, constant), constant.size, constant.elements});
    }
    if (!globals.empty()) {
        builder.constantBuffer("$Globals", (globalBytes + 15) / 16 * 16, 0);
        for (const Placed& p : globals)
            builder.variable(p.name, p.offset, p.size, p.elements);
    }
    if (!camera.empty()) {
        builder.constantBuffer("CameraConstBuf", (cameraBytes + 15) / 16 * 16, 1);
        for (const Placed& p : camera)
            builder.variable(p.name, p.offset, p.size, p.elements);
    }
    for (const S_GPU_RESOURCE& resource : resourcesOf(program, kind))
        builder.resource(resource.name, resource.type, resource.bindPoint);
    return builder.build();
}

} // namespace

const char* const* CDX11GPUParticleShaderManager::constantNames(GpuParticleProgram program, uint32_t* count) {
    const S_NAME_LIST names = namesOf(program);
    if (count != nullptr)
        *count = names.count;
    return names.names;
}

uint32_t CDX11GPUParticleShaderManager::threadGroupSize(GpuParticleProgram program) {
    switch (program) {
    case GpuParticleProgram::IndirectArguments:
    case GpuParticleProgram::ClearCount:
        return 1;
    case GpuParticleProgram::VertexBuilding:
        return 32;
    default:
        return 64;
    }
}

CDX11GPUParticleShaderManager::CDX11GPUParticleShaderManager(CDX11GraphicsDevice* device,
                                                             IMemoryAllocator* allocator)
    : m_device(device), m_allocator(allocator) {}

CDX11GPUParticleShaderManager::~CDX11GPUParticleShaderManager() = default;

CDX11GPUParticleShaderManager* CDX11GPUParticleShaderManager::create(CDX11GraphicsDevice* device,
                                                                     IMemoryAllocator* allocator) {
    if (device == nullptr)
        return nullptr;
    if (allocator == nullptr)
        allocator = device->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    void* memory = allocator->allocateAlignedZero(
        sizeof(CDX11GPUParticleShaderManager),
        alignof(CDX11GPUParticleShaderManager) > 16 ? alignof(CDX11GPUParticleShaderManager) : 16,
        S_ALLOC_TAG{kEffectAllocCategory, 0, nullptr});
    if (memory == nullptr)
        return nullptr;
    auto* manager = new (memory) CDX11GPUParticleShaderManager(device, allocator);
    device->addRef();
    manager->addRef();
    if (!manager->initialize()) {
        manager->release();
        return nullptr;
    }
    return manager;
}

bool CDX11GPUParticleShaderManager::initialize() {
    for (int32_t p = 0; p < kGpuParticlePrograms; ++p) {
        const auto program = GpuParticleProgram(p);
        const S_PROGRAM_KINDS kinds = kindsOf(program);
        const S_NAME_LIST names = namesOf(program);
        for (int32_t kind = 0; kind < kGpuParticleKinds; ++kind) {
            const bool single = kinds.kinds == kSingleProgram;
            if (single ? kind != 0 : (kinds.kinds & kindBit(kind)) == 0)
                continue;
            S_SLOT& slot = m_slots[p][kind];
            if (kind == 1 && kinds.shared01) {
                slot = m_slots[p][0];
                if (slot.shader != nullptr)
                    slot.shader->addRef();
                continue;
            }
            const std::vector<uint8_t> container = gpuParticleProgram(program, kind);
            slot.shader = createComputeShader(m_device, container.data(), container.size());
            if (slot.shader == nullptr)
                return false;
            for (uint32_t i = 0; i < names.count; ++i)
                slot.constants[i] = slot.shader->getConstantHandle(names.names[i]);
        }
    }
    return true;
}

void CDX11GPUParticleShaderManager::destroySelf() {
    for (auto& row : m_slots)
        for (S_SLOT& slot : row)
            if (slot.shader != nullptr)
                slot.shader->release();
    if (m_depthTexture != nullptr)
        m_depthTexture->release();
    if (m_normalTexture != nullptr)
        m_normalTexture->release();
    CDX11GraphicsDevice* device = m_device;
    IMemoryAllocator* allocator = m_allocator;
    this->~CDX11GPUParticleShaderManager();
    allocator->free(this);
    device->release();
}

CDX11HLComputeShader* CDX11GPUParticleShaderManager::getShader(GpuParticleProgram program,
                                                               int32_t kind) const {
    const uint32_t* constants = getConstants(program, kind);
    if (constants == nullptr)
        return nullptr;
    const int32_t p = int32_t(program);
    return m_slots[p][kindsOf(program).kinds == kSingleProgram ? 0 : kind].shader;
}

const uint32_t* CDX11GPUParticleShaderManager::getConstants(GpuParticleProgram program, int32_t kind) const {
    const int32_t p = int32_t(program);
    if (p < 0 || p >= kGpuParticlePrograms || kind < 0 || kind >= kGpuParticleKinds)
        return nullptr;
    return m_slots[p][kindsOf(program).kinds == kSingleProgram ? 0 : kind].constants;
}

void CDX11GPUParticleShaderManager::setDepthSource(CDX11TextureBase* depth, CDX11TextureBase* normal,
                                                   const S_CAMERA* camera, int32_t depthFormat,
                                                   const S_GPU_DEPTH_RECT* rect,
                                                   const S_GPU_DEPTH_VIEWPORT* viewport, bool wholeView,
                                                   bool depthRange) {
    replaceReference(m_depthTexture, depth);
    replaceReference(m_normalTexture, normal);
    m_camera = camera;
    m_depthFormat = depthFormat;
    if (rect != nullptr)
        m_rect = *rect;
    else if (depth != nullptr)
        m_rect = S_GPU_DEPTH_RECT{0, 0, depth->getWidth(), depth->getHeight()};
    else
        m_rect = S_GPU_DEPTH_RECT{0, 0, 1, 1};
    if (viewport != nullptr)
        m_viewport = *viewport;
    else
        m_viewport = S_GPU_DEPTH_VIEWPORT{int32_t(m_device->getBackBufferWidth()),
                                          int32_t(m_device->getBackBufferHeight()),
                                          0,
                                          0,
                                          0.0f,
                                          1.0f};
    m_flags = (wholeView ? kGpuDepthWholeView : 0u) | (depthRange ? kGpuDepthRange : 0u);
    computeDepthVectors();
}

void CDX11GPUParticleShaderManager::computeDepthVectors() {
    std::memset(m_dDot, 0, sizeof m_dDot);
    if (m_camera != nullptr) {
        const float n = m_camera->nearPlane;
        const float f = m_camera->farPlane;
        float N = 1.0f / n;
        const float F = 1.0f / f;
        float E = F - N;
        float A = f - n;
        if ((m_flags & kGpuDepthRange) != 0) {
            const float z0 = m_viewport.minDepth;
            const float g = 1.0f / (m_viewport.maxDepth - z0);
            A *= g;
            E *= g;
            N *= z0 * A * F + 1.0f;
        }
        const float fine = 255.0f / 256.0f, middle = 255.0f / 65536.0f, coarse = 256.0f / 16777216.0f;
        const float table[8][4] = {
            {E * fine, E * middle, E * coarse, N},
            {N, E * coarse, E * middle, E * fine},
            {E, 0.0f, 0.0f, N},
            {N, 0.0f, 0.0f, E},
            {A * fine, A * middle, A * coarse, F},
            {F, A * coarse, A * middle, A * fine},
            {A, 0.0f, 0.0f, F},
            {F, 0.0f, 0.0f, A},
        };
        if (m_depthFormat >= 1 && m_depthFormat <= 8)
            std::memcpy(m_dDot, table[m_depthFormat - 1], sizeof m_dDot);
    }
    std::memset(m_dPort, 0, sizeof m_dPort);
    if (m_depthTexture != nullptr) {
        float sx = 0.5f, ox = 0.5f, sy = -0.5f, oy = 0.5f;
        if ((m_flags & kGpuDepthWholeView) == 0) {
            const float W = float(m_device->getBackBufferWidth());
            const float H = float(m_device->getBackBufferHeight());
            const float vw = float(m_viewport.width), vh = float(m_viewport.height);
            sx = vw / 2.0f / W;
            ox = (float(m_viewport.left) + vw / 2.0f) / W;
            sy = -vh / 2.0f / H;
            oy = (float(m_viewport.top) + vh / 2.0f) / H;
        }
        const float tw = float(m_depthTexture->getWidth()), th = float(m_depthTexture->getHeight());
        const float rx = float(m_rect.left), ry = float(m_rect.top);
        const float rw = float(m_rect.width), rh = float(m_rect.height);
        m_dPort[0] = sx * rw / tw;
        m_dPort[1] = (rw * ox + rx) / tw;
        m_dPort[2] = sy * rh / th;
        m_dPort[3] = (rh * oy + ry) / th;
    }
}

namespace {

bool isGpuParticleNode(const uint8_t* node) {
    return (elementFlags(node) & kElementFlagGpu) != 0;
}

} // namespace

bool anyGpuNodeNeedsPass(S_PARTICLE_SYSTEM* system, void* context, float, int32_t pass) {
    // The nodes decide from their own state; the frame time does not enter the decision.
    bool any = false;
    const uint32_t count = particleListCount(system, ParticleList::Nodes);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* node = particleElement(system, ParticleList::Nodes, i);
        if (isGpuParticleNode(node) &&
            effectElementOps(elementKind(node)).prepareGpuPass(node, context, pass))
            any = true;
    }
    return any;
}

bool recordGpuNodePass(S_PARTICLE_SYSTEM* system, void* displayList, float dt, int32_t pass) {
    bool any = false;
    const uint32_t count = particleListCount(system, ParticleList::Nodes);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* node = particleElement(system, ParticleList::Nodes, i);
        if (isGpuParticleNode(node) &&
            effectElementOps(elementKind(node)).recordGpuPass(node, displayList, dt, pass))
            any = true;
    }
    return any;
}

} // namespace vxgl
