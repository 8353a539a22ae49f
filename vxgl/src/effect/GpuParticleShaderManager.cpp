// The GPU particle programs: their compiled containers (data/shaders/particle), creation in pass
// order with the constant lookups, the depth source with its decoding vectors, and the GPU pass
// fan-out over a block's nodes.
#include "vxgl/effect/GpuParticleShaderManager.h"
#include "vxgl/effect/GpuParticlePrograms.h"

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/ParticleEffect.h"

#include "shaderprograms/ShaderPrograms.h"

#include <array>
#include <cstring>
#include <iterator>
#include <new>
#include <span>

namespace vxgl {

namespace {

// The names of a pass's constants in lookup order, taken from its table; a slot keeps a handle
// for each.
template <const auto& Table> struct S_NAMES_OF {
    // Stops the build when a table outgrows the fixed handle array of a slot, which initialize()
    // fills without a range check.
    static_assert(std::size(Table) <= kGpuParticleMaxConstants);
    // Built at compile time with static storage, so the pointers nameList() hands out stay valid
    // for the whole run.
    static constexpr auto names = [] {
        std::array<const char*, std::size(Table)> out{};
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = Table[i].name;
        return out;
    }();
};

struct S_NAME_LIST {
    const char* const* names;
    uint32_t count;
};
// A smaller count exposes only the first names of the table; the order is unchanged, so handle
// indices still match.
template <const auto& Table> constexpr S_NAME_LIST nameList(uint32_t count = uint32_t(std::size(Table))) {
    return {S_NAMES_OF<Table>::names.data(), count};
}

S_NAME_LIST namesOf(GpuParticleProgram program) {
    switch (program) {
    case GpuParticleProgram::Initialise:
        return nameList<kGpuParticleInitialiseConstants>();
    case GpuParticleProgram::Emit:
        return nameList<kGpuParticleEmitConstants>();
    case GpuParticleProgram::ScreenEmit:
        return nameList<kGpuParticleScreenEmitConstants>();
    // The linked update looks up the whole update table, while the three ordinary updates stop
    // after its first kGpuParticleUpdateLookups names. Constants used only by the linked update
    // therefore belong at the end of that table.
    case GpuParticleProgram::LinkedUpdate:
        return nameList<kGpuParticleUpdateConstants>();
    case GpuParticleProgram::Update1:
    case GpuParticleProgram::Update2:
    case GpuParticleProgram::Update3:
        return nameList<kGpuParticleUpdateConstants>(kGpuParticleUpdateLookups);
    case GpuParticleProgram::DepthCollision:
        return nameList<kGpuParticleDepthCollisionConstants>();
    case GpuParticleProgram::IndirectArguments:
        return nameList<kGpuParticleIndirectConstants>();
    case GpuParticleProgram::VertexBuilding:
        return nameList<kGpuParticleVertexConstants>();
    case GpuParticleProgram::LightAttributes:
        return nameList<kGpuParticleLightConstants>();
    case GpuParticleProgram::ClearCount:
        break;
    }
    return {nullptr, 0};
}

// Kinds with a program (bit per kind; none: one program serves every kind); shared01: kinds 0
// and 1 share one program.
struct S_PROGRAM_KINDS {
    // A mask of 0 stands for one program for every kind, kept in the slot of kind 0. Other masks
    // name the kinds that have a slot filled.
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
        // The mask is 0xC07: bits 0, 1, 2, 10 and 11. Kind 1 takes the program of kind 0, while
        // the vertex building further down has separate programs for these two.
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

} // namespace

// The order returned here is the one initialize() stores handles in, so a caller can pair names[i]
// with getConstants()[i].
const char* const* CDX11GPUParticleShaderManager::constantNames(GpuParticleProgram program, uint32_t* count) {
    const S_NAME_LIST names = namesOf(program);
    if (count != nullptr)
        *count = names.count;
    return names.names;
}

// These sizes have to equal the group sizes compiled into the programs. A larger number here would
// dispatch too few groups and leave particles at the end unprocessed.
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
    // Falls back to the device's own allocator; destroySelf() has to take that into account when
    // it releases the device.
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
    // The device reference is taken before initialize(), because the release() after a failure
    // ends in destroySelf(), which gives it back along with the shaders created so far.
    device->addRef();
    manager->addRef();
    if (!manager->initialize()) {
        manager->release();
        return nullptr;
    }
    return manager;
}

// Fills the slots program by program and stops at the first failure. Slots already filled are left
// as they are, since create() then releases the whole manager.
bool CDX11GPUParticleShaderManager::initialize() {
    for (int32_t p = 0; p < kGpuParticlePrograms; ++p) {
        const auto program = GpuParticleProgram(p);
        const S_PROGRAM_KINDS kinds = kindsOf(program);
        const S_NAME_LIST names = namesOf(program);
        for (int32_t kind = 0; kind < kGpuParticleKinds; ++kind) {
            const bool single = kinds.kinds == kSingleProgram;
            // Kinds without a program are skipped and keep a null shader, which is how
            // hasProgram() in the pass recorder recognises them.
            if (single ? kind != 0 : (kinds.kinds & kindBit(kind)) == 0)
                continue;
            S_SLOT& slot = m_slots[p][kind];
            // Kinds run upwards, so slot 0 is already complete when kind 1 copies it. Each slot
            // holds its own shader reference, because destroySelf() releases them slot by slot.
            if (kind == 1 && kinds.shared01) {
                slot = m_slots[p][0];
                if (slot.shader != nullptr)
                    slot.shader->addRef();
                continue;
            }
            // The entry's declared mask follows the order of the names: a mask of binary 101 makes
            // the first and third constant required and leaves the second optional.
            const GpuParticleProgramEntry* entry = findGpuParticleProgram(program, kind);
            const std::span<const uint8_t> container =
                entry != nullptr ? shaderprograms::findProgram(entry->name) : std::span<const uint8_t>{};
            if (container.empty())
                return false;
            slot.shader = createComputeShader(m_device, container.data(), container.size());
            if (slot.shader == nullptr)
                return false;
            slot.shader->setDebugName(entry->name);
            // The constants the program declares are required (a missing one is counted and named
            // with the program); the rest of the pass's names are optional and answer handle 0.
            for (uint32_t i = 0; i < names.count; ++i)
                slot.constants[i] = (entry->declared >> i & 1) != 0
                                        ? slot.shader->requireConstantHandle(names.names[i])
                                        : slot.shader->getConstantHandle(names.names[i]);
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
    // Copied to locals because members must not be read once the destructor has run. The device
    // goes last, as the allocator that frees this memory may belong to it.
    CDX11GraphicsDevice* device = m_device;
    IMemoryAllocator* allocator = m_allocator;
    this->~CDX11GPUParticleShaderManager();
    allocator->free(this);
    device->release();
}

CDX11HLComputeShader* CDX11GPUParticleShaderManager::getShader(GpuParticleProgram program,
                                                               int32_t kind) const {
    // Borrows the range check of getConstants(), so a bad program or kind gives null here too.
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
    // For a kind the program does not serve this still returns the slot's array, not null. Only
    // the shader pointer tells whether there is a program.
    return m_slots[p][kindsOf(program).kinds == kSingleProgram ? 0 : kind].constants;
}

// Takes references on both textures but only stores the camera pointer, so the camera must stay
// alive as long as passes may read it. Calling it again replaces the whole state; nothing of the
// earlier source is kept.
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
    // The default covers the full back buffer with the depth range 0 to 1.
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
    // Must come last, since it reads the textures, camera, rectangle, viewport and flags set
    // above.
    computeDepthVectors();
}

// Derives two vectors: m_dDot turns a stored depth sample into a depth term, and m_dPort maps
// clip-space x and y to texture coordinates as scale and offset pairs.
void CDX11GPUParticleShaderManager::computeDepthVectors() {
    // Cleared first, so without a camera or with a format outside 1 to 8 the vector is zero and
    // not left over from an earlier source.
    std::memset(m_dDot, 0, sizeof m_dDot);
    if (m_camera != nullptr) {
        const float n = m_camera->nearPlane;
        const float f = m_camera->farPlane;
        float N = 1.0f / n;
        const float F = 1.0f / f;
        // E and N make depth linear in 1/z. With near 1 and far 100, E is -0.99 and N is 1, so
        // depth 0 gives 1 (1/near) and depth 1 gives 0.01 (1/far).
        float E = F - N;
        float A = f - n;
        if ((m_flags & kGpuDepthRange) != 0) {
            const float z0 = m_viewport.minDepth;
            const float g = 1.0f / (m_viewport.maxDepth - z0);
            // A has to be scaled before N uses it. Near 1, far 100 and a range of 0.5 to 1 give g
            // = 2, A = 198, E = -1.98 and N = 1.99; stored depth 0.5 then gives 1 and stored depth
            // 1 gives 0.01, as without a range.
            A *= g;
            E *= g;
            N *= z0 * A * F + 1.0f;
        }
        // For an 8-bit channel read as byte/255, fine turns it into byte/256 and middle into
        // byte/65536.
        const float fine = 255.0f / 256.0f, middle = 255.0f / 65536.0f, coarse = 256.0f / 16777216.0f;
        // Rows come in pairs with the component order reversed. The first four use E and N, the
        // last four A and F; the format number minus 1 is the row.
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
        // The whole-view mapping: x from -1 to 1 becomes 0 to 1, and y is flipped, so 1 becomes 0
        // at the top.
        float sx = 0.5f, ox = 0.5f, sy = -0.5f, oy = 0.5f;
        if ((m_flags & kGpuDepthWholeView) == 0) {
            const float W = float(m_device->getBackBufferWidth());
            const float H = float(m_device->getBackBufferHeight());
            const float vw = float(m_viewport.width), vh = float(m_viewport.height);
            // Narrows the mapping to the viewport. With a back buffer 1920 wide and a viewport at
            // left 480, 960 wide, sx is 0.25 and ox is 0.5, so x runs from 0.25 to 0.75.
            sx = vw / 2.0f / W;
            ox = (float(m_viewport.left) + vw / 2.0f) / W;
            sy = -vh / 2.0f / H;
            oy = (float(m_viewport.top) + vh / 2.0f) / H;
        }
        const float tw = float(m_depthTexture->getWidth()), th = float(m_depthTexture->getHeight());
        const float rx = float(m_rect.left), ry = float(m_rect.top);
        const float rw = float(m_rect.width), rh = float(m_rect.height);
        // Fits the result into the used rectangle of the texture. In whole-view mode, a rectangle
        // at left 0, 960 wide, in a texture of 1920 gives scale 0.25 and offset 0.25, so x covers
        // 0 to 0.5.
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
        // The loop does not stop at the first yes, so the prepare function is called for each node
        // on the GPU. Other nodes are skipped before their row is looked up.
        if (isGpuParticleNode(node) &&
            effectElementOps(elementKind(node)).prepareGpuPass(node, context, pass))
            any = true;
    }
    return any;
}

// Records one pass for the GPU nodes in list order and reports whether at least one of them ran. A
// node that declines does not keep the later ones from recording.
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
