// The compute passes of GPU kind elements, the emission counters the particle effect moves between
// frames, and the rows of kinds 10 and 11.
#include "vxgl/effect/GpuElementPasses.h"
#include "ElementKindSupport.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/effect/Effect.h"
#include "vxgl/effect/EffectConversions.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/GpuParticlePrograms.h"
#include "vxgl/effect/GpuParticleShaderManager.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/model/ModelAttachment.h"

namespace vxgl {

using effectwords::load32;
using effectwords::loadFloat;
using effectwords::loadU32;
using effectwords::store32;
using effectwords::storeFloat;

namespace {

// Stage argument for the buffer and texture bindings GpuPassRecorder makes; outputs go through
// setComputeUnorderedView, which takes a slot but no stage.
constexpr int kGpuPassComputeStage = 5;
constexpr uint32_t kGpuPassOutputSlot = kGpuParticleOutputSlot;
// The body's fade parameter and the effect that owns the body.
constexpr uint32_t kGpuBodyFade = 52;
// An 8-byte pointer is read here, so gpuEffectCameraView first checks that the body holds 64
// bytes.
constexpr uint32_t kGpuBodyOwner = 56;
// The element's bytes a main element must hold for its flags, capacity and buffer to be read.
constexpr uint32_t kGpuMainElementBytes = kElementGpuBuffer + 8;

// Null is a normal state: runScreenEmitPass then records zero vectors for both depth constants.
// Its acquire load pairs with a release store, so the table is seen complete.
std::atomic<const S_SCREEN_SOURCE_DEPTH_OPS*> g_screenSourceDepth{nullptr};

CDX11GPUParticleShaderManager* gpuManagerOf(const uint8_t* element) {
    return static_cast<CDX11GPUParticleShaderManager*>(loadPointer(element + kElementGpuManager));
}

CDX11Buffer* gpuBufferOf(const uint8_t* element) {
    return static_cast<CDX11Buffer*>(loadPointer(element + kElementGpuBuffer));
}

// Decides whether an element can serve as the main element of kinds 10 and 11 and whether
// queryGpuCollision asks for a shape at all.
bool isGpuSimulated(const uint8_t* element) { return (elementFlags(element) & kElementFlagGpu) != 0; }

// Groups of groupSize threads that cover n threads.
uint32_t gpuGroups(uint64_t n, uint32_t groupSize) {
    // Rounds up, so 130 threads in groups of 64 give (130 + 63) / 64 = 3 groups, and 0 threads
    // give 0. The 64-bit sum cannot wrap for 32-bit thread counts, and the clamp keeps the result
    // within the dispatch argument.
    return uint32_t(std::min<uint64_t>((n + groupSize - 1) / groupSize, 0xFFFFFFFFu));
}

// The effect body an element lies in, with its length; links are followed only into it.
struct S_GPU_BODY {
    // A null start marks an empty body, for which holds() is false whatever it is asked.
    uint8_t* start = nullptr;
    uint32_t length = 0;

    // The sum is formed in 64 bits, so a large byte count cannot wrap past the test. In a body of
    // 100 bytes, 4 bytes at offset 96 fit and 5 do not. A null target fails here, which lets
    // linkInBody pass on an unresolved link unchecked.
    bool holds(const uint8_t* at, uint64_t bytes) const {
        return start != nullptr && at != nullptr && at >= start && uint64_t(at - start) + bytes <= length;
    }
    // The programs take places in the body as byte offsets from its start, not as pointers. Use it
    // only on pointers that passed holds(), because nothing is checked here.
    int32_t address(const uint8_t* at) const { return int32_t(at - start); }
};

// Follows the element's link back to its body and takes the length from the body's first word.
// Callers test start for null to learn whether the result can be used.
S_GPU_BODY gpuBodyOf(uint8_t* element) {
    S_GPU_BODY body;
    body.start = resolveLink(element, kElementBody);
    if (body.start != nullptr)
        body.length = loadU32(body.start);
    // The element itself must lie in what the body claims.
    if (!body.holds(element, kKindElementHeaderBytes))
        body = S_GPU_BODY{};
    return body;
}

// The link at `at` resolved when its target and `bytes` behind it lie in the body.
uint8_t* linkInBody(const S_GPU_BODY& body, uint8_t* element, uint32_t at, uint64_t bytes) {
    // The bounds test covers the bytes the caller is about to read, so the count passed in must
    // grow whenever a caller reads further behind the target.
    uint8_t* target = resolveLink(element, at);
    return body.holds(target, bytes) ? target : nullptr;
}

// The element's emission source record and its source element (null when either is missing).
struct S_GPU_SOURCE {
    uint8_t* record = nullptr;
    uint8_t* element = nullptr;
    // Set only for a source of the screen kind that also fits in the body; it selects the screen
    // emission and the float form of the emission words.
    bool screen = false;
};

// Walks two links, element to record and record to source element. Each target is checked against
// the body before a field in it is read, so a broken first link also leaves the second pointer
// null.
S_GPU_SOURCE gpuSourceOf(const S_GPU_BODY& body, uint8_t* element) {
    S_GPU_SOURCE source;
    // The record must reach past its own source link, 4 bytes at kEmissionSourceElement, because
    // that link is read next.
    source.record = linkInBody(body, element, kElementEmissionEffect, kEmissionSourceElement + 4);
    if (source.record != nullptr)
        source.element = linkInBody(body, source.record, kEmissionSourceElement, 8);
    if (source.element != nullptr && load32(source.element + kElementKind) == kScreenSourceKind) {
        // A screen source too short for its fields is no source.
        source.screen = body.holds(source.element, kScreenSourceBytes);
        if (!source.screen)
            source.element = nullptr;
    }
    return source;
}

// One pass being recorded (list set) or prepared (list null): the program, its constant handles
// looked up by name, and the writers that record a constant only where its handle is not 0.
class GpuPassRecorder {
public:
    // Looks up shader and handles for the program and kind. Names and handles share one order, so
    // m_handles[i] belongs to m_names[i]. The handles point into the manager's slot, so the
    // manager has to outlive the recorder.
    GpuPassRecorder(CDX11SynergisticGraphicsContext* list, CDX11GPUParticleShaderManager* manager,
                    GpuParticleProgram program, int32_t kind)
        : m_list(list), m_program(program), m_shader(manager->getShader(program, kind)),
          m_handles(manager->getConstants(program, kind)) {
        m_names = CDX11GPUParticleShaderManager::constantNames(program, &m_count);
    }

    // Test this before recording: handle() indexes m_handles without a null check, and begin()
    // would bind a null shader.
    bool hasProgram() const { return m_shader != nullptr && m_handles != nullptr; }
    bool recording() const { return m_list != nullptr; }

    // A name outside the pass's list gives 0, the same answer as a constant the program does not
    // have. Passes can therefore write one common set of constants and let words() drop those that
    // do not apply.
    uint32_t handle(const char* name) const {
        for (uint32_t i = 0; i < m_count; ++i)
            if (std::strcmp(m_names[i], name) == 0)
                return m_handles[i];
        return 0;
    }

    void begin() {
        if (m_list != nullptr)
            m_list->setComputeShader(m_shader);
    }
    // Writes one command: a word with the code and, from bit 16 up, the count, then the location,
    // then the data. A matrix has count 16 and reserves 18 words. Space for the whole command is
    // reserved first, so a refused reservation leaves no half-written command in the list.
    void words(const char* name, const void* data, uint32_t count) {
        const uint32_t location = handle(name);
        if (m_list == nullptr || location == 0 || !m_list->reserveWords(2 + uint64_t(count)))
            return;
        // The count is shifted into the upper half of the command word, so it must stay below
        // 65536 to survive the shift.
        m_list->writeWords(DLCMD_CONSTANTS_CS | count << 16, location);
        m_list->copyWords(data, count);
    }
    void integer(const char* name, int32_t value) { words(name, &value, 1); }
    void real(const char* name, float value) { words(name, &value, 1); }
    // Turns the row-stored matrix into column order before recording: the value at index 1 (row 0,
    // column 1) lands at index 4.
    void matrix(const char* name, const float* rows) {
        float transposed[16];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                transposed[4 * c + r] = rows[4 * r + c];
        words(name, transposed, 16);
    }
    // One draw of the random source, only when the program reads one.
    void random(const char* name) {
        // The test comes before the draw, so a program without the constant leaves the random
        // sequence where it was.
        if (handle(name) == 0)
            return;
        integer(name, int32_t(nextRandom()));
    }
    // A null buffer clears the slot. Passes do so after their dispatch, because Direct3D 11 does
    // not let a resource be bound for writing and as a shader resource at the same time, and these
    // buffers are read by other passes.
    void output(CDX11Buffer* buffer) {
        if (m_list != nullptr)
            m_list->setComputeUnorderedView(kGpuPassOutputSlot, buffer != nullptr ? buffer->getUnorderedView() : nullptr);
    }
    void input(uint32_t slot, const CDX11Buffer* buffer) {
        if (m_list != nullptr)
            m_list->setShaderResourceBuffer(kGpuPassComputeStage, slot, buffer);
    }
    // A null texture clears the slot, which serves both for unbinding after a dispatch and for an
    // optional texture that is not there.
    void texture(uint32_t slot, CDX11TextureBase* texture) {
        if (m_list != nullptr)
            m_list->setTexture(kGpuPassComputeStage, slot, texture != nullptr ? &texture->getData() : nullptr);
    }
    // Enough groups of the program's group size for n threads.
    void dispatchThreads(uint64_t n) {
        // Rounding up can start more threads than asked: 1000 threads in groups of 64 become 16
        // groups, or 1024 threads. This is why passes also record the true limit as a constant
        // such as nMaxParticleNum or nCreateNum.
        const uint32_t groupSize = CDX11GPUParticleShaderManager::threadGroupSize(m_program);
        if (m_list != nullptr)
            m_list->dispatchCompute(gpuGroups(n, groupSize), 1, 1);
    }

private:
    // Null while a pass is only prepared. The writing methods test it themselves, so the pass
    // functions run the same code in both modes.
    CDX11SynergisticGraphicsContext* m_list;
    GpuParticleProgram m_program;
    CDX11HLComputeShader* m_shader;
    const uint32_t* m_handles;
    const char* const* m_names = nullptr;
    uint32_t m_count = 0;
};

// What the pass functions share for one element and one pass, filled by runElementGpuPass. The
// pointers are borrowed, and capacity is the raw element value, which may be negative; hence the
// clamps to 0 before it becomes a size or a thread count.
struct S_GPU_PASS_CONTEXT {
    uint8_t* element;
    int32_t kind;
    CDX11SynergisticGraphicsContext* list;
    CDX11GPUParticleShaderManager* manager;
    S_GPU_BODY body;
    int32_t capacity;
    float dt;
};

// The counter word lies 16 bytes behind the particle records: 1000 records of 64 bytes put it at
// 64016. linkedCreateResources adds 20 bytes to the record area, so there this 4-byte word is the
// last one of the buffer; change the two together.
uint32_t gpuCounterOffset(const S_GPU_PASS_CONTEXT& p) {
    return uint32_t(uint64_t(std::max(0, instanceRecordSize(p.element))) * uint64_t(std::max(0, p.capacity)) + 16);
}

// Runs once per armed kElementFlagUpload, which linkedCreateResources sets along with a fresh
// buffer. If the program is missing the flag stays set, so a later call tries again.
bool runGpuInitialisePass(const S_GPU_PASS_CONTEXT& p) {
    if ((elementFlags(p.element) & kElementFlagUpload) == 0)
        return false;
    GpuPassRecorder pass(p.list, p.manager, GpuParticleProgram::Initialise, p.kind);
    if (!pass.hasProgram())
        return false;
    pass.begin();
    pass.integer("nMaxParticleNum", p.capacity);
    pass.integer("nCounterOffset", int32_t(gpuCounterOffset(p)));
    // The program gets the first 32 bytes of the parameter block. They are copied because the
    // second word is cut to its low 16 bits, 0x00050002 becoming 0x00000002, and the element must
    // keep its own value.
    uint32_t prototype[8];
    std::memcpy(prototype, elementParameters(p.element), sizeof prototype);
    prototype[1] &= 0xFFFFu;
    pass.words("prototype", prototype, 8);
    pass.output(gpuBufferOf(p.element));
    pass.dispatchThreads(uint64_t(std::max(0, p.capacity)));
    pass.output(nullptr);
    // Cleared only after the dispatch; otherwise the next initialise pass would reset particles
    // that are already alive.
    setElementFlags(p.element, elementFlags(p.element) & ~kElementFlagUpload);
    return true;
}

// The ordinary emission (pass 1), or with a main element the emission of kinds 10 and 11 (pass 7),
// whose ring walks modulo the main element's capacity.
bool runGpuEmitPass(const S_GPU_PASS_CONTEXT& p, const S_GPU_SOURCE& source, uint8_t* factory, uint8_t* main) {
    // The committed word is an unsigned count here, while runScreenEmitPass reads the same word as
    // a float. gpuMoveEmission makes the same distinction, so the choice of source must agree in
    // both places.
    const uint32_t requested = loadU32(p.element + kElementEmissionCommitted);
    const int32_t ring = main != nullptr ? load32(main + kElementPerBlock) : p.capacity;
    // A positive capacity makes the unsigned cast below valid, and a positive ring keeps the
    // modulo at the end from dividing by zero.
    if (requested == 0 || p.capacity <= 0 || ring <= 0)
        return false;
    GpuPassRecorder pass(p.list, p.manager, GpuParticleProgram::Emit, p.kind);
    if (!pass.hasProgram())
        return false;
    // At most one full buffer is created per pass. With 1500 requested and a capacity of 1000,
    // 1000 are created and the other 500 are dropped, since the committed word is cleared to 0
    // afterwards.
    const uint32_t amount = std::min(requested, uint32_t(p.capacity));
    const uint32_t start = loadU32(p.element + kElementEmissionWord);
    pass.begin();
    pass.integer("nMaxParticleNum", p.capacity);
    pass.integer("nCreateNum", int32_t(amount));
    pass.integer("nStartIndex", int32_t(start));
    pass.integer("nSourceAddress", p.body.address(source.record));
    pass.integer("nFactoryAddress", p.body.address(factory));
    pass.integer("nParticleManagerAddress", p.body.address(p.element));
    pass.random("nRandomNumber");
    if (main != nullptr) {
        pass.integer("nMaxMainParticleNum", ring);
        pass.integer("nMainParticleManagerAddress", p.body.address(main));
        pass.integer("nCounterOffset", int32_t(gpuCounterOffset(p)));
        // Recorded through integer() so that the element's 32 bits reach the constant unchanged,
        // without a conversion between int and float.
        pass.integer("fProbability", load32(p.element + kLinkedProbability));
        // The new particles start on the main element's particles.
        pass.input(kGpuParticleMainSlot, gpuBufferOf(main));
    }
    pass.output(gpuBufferOf(p.element));
    pass.dispatchThreads(amount);
    pass.output(nullptr);
    // The main element's buffer is released from the input slot so that a later pass can bind it
    // as its output.
    if (main != nullptr)
        pass.input(kGpuParticleMainSlot, nullptr);
    // Moves the start index on around the ring: start 990 plus 20 new particles in a ring of 1000
    // gives 10. The sum is 64-bit, so a large start cannot wrap before the modulo is taken.
    store32(p.element + kElementEmissionWord, int32_t((uint64_t(start) + amount) % uint32_t(ring)));
    // Cleared so that the same request is not emitted again by the next pass.
    store32(p.element + kElementEmissionCommitted, 0);
    return true;
}

// Emits from the picture instead of by count: one thread runs per back buffer pixel, and the
// committed amount goes to the program as fProbabilityScale. It therefore does not change the size
// of the dispatch.
bool runScreenEmitPass(const S_GPU_PASS_CONTEXT& p, const S_GPU_SOURCE& source, uint8_t* factory) {
    const float amount = loadFloat(p.element + kElementEmissionCommitted);
    const uint8_t* screen = source.element;
    // Written as a negated comparison so that a NaN amount is rejected together with zero and
    // negative ones.
    if (!(amount > 0.0f) || loadPointer(screen + kScreenSourceReadyA) == nullptr ||
        loadPointer(screen + kScreenSourceReadyB) == nullptr)
        return false;
    CDX11GraphicsDevice* device = p.manager->getDevice();
    const uint32_t width = device != nullptr ? device->getBackBufferWidth() : 0;
    const uint32_t height = device != nullptr ? device->getBackBufferHeight() : 0;
    GpuPassRecorder pass(p.list, p.manager, GpuParticleProgram::ScreenEmit, p.kind);
    // Zero sizes are refused before the reciprocals below divide by them.
    if (width == 0 || height == 0 || !pass.hasProgram())
        return false;
    pass.begin();
    pass.integer("nMaxParticleNum", p.capacity);
    pass.integer("nCounterOffset", int32_t(gpuCounterOffset(p)));
    // The second value is the number of pixels, not the height: 1920 by 1080 gives 1920 and
    // 2073600.
    const int32_t size[2] = {int32_t(width), int32_t(uint64_t(width) * height)};
    pass.words("vScreenSize", size, 2);
    const float recip[2] = {1.0f / float(width), 1.0f / float(height)};
    pass.words("vRecipScreenSize", recip, 2);
    pass.real("fProbabilityScale", amount);
    pass.integer("nSourceAddress", p.body.address(source.record));
    pass.integer("nFactoryAddress", p.body.address(factory));
    pass.integer("nParticleManagerAddress", p.body.address(p.element));
    // Stays the identity when the source has no view. The view is raw memory, so its 64 bytes are
    // copied into a matrix before inverting.
    Matrix4 clipToWorld = Matrix4::identity();
    if (const auto* view = static_cast<const uint8_t*>(loadPointer(screen + kScreenSourceView))) {
        Matrix4 viewProjection;
        std::memcpy(viewProjection.raw(), view + kScreenViewViewProjection, 64);
        Matrix4::inverse(&clipToWorld, viewProjection);
    }
    pass.matrix("matC2W", clipToWorld.raw());
    pass.integer("nDepthFormat", load32(screen + kScreenSourceDepthFormat));
    // Both vectors start as zeros because the table and each of its two functions are optional;
    // the constants are recorded in either case.
    float dDot[4] = {}, dPort[4] = {};
    if (const S_SCREEN_SOURCE_DEPTH_OPS* ops = g_screenSourceDepth.load(std::memory_order_acquire)) {
        if (ops->depthDot != nullptr)
            ops->depthDot(screen, dDot);
        if (ops->depthPort != nullptr)
            ops->depthPort(screen, dPort);
    }
    pass.words("vDDot", dDot, 4);
    pass.words("vDPort", dPort, 4);
    pass.random("nRandomNumber");
    pass.output(gpuBufferOf(p.element));
    pass.texture(kGpuParticleFirstTextureSlot,
                 static_cast<CDX11TextureBase*>(loadPointer(screen + kScreenSourceColour)));
    pass.texture(kGpuParticleSecondTextureSlot,
                 static_cast<CDX11TextureBase*>(loadPointer(screen + kScreenSourceDepth)));
    // For 1920 by 1080 this is 2073600 threads, or 32400 groups of 64.
    pass.dispatchThreads(uint64_t(width) * height);
    pass.texture(kGpuParticleFirstTextureSlot, nullptr);
    pass.texture(kGpuParticleSecondTextureSlot, nullptr);
    pass.output(nullptr);
    storeFloat(p.element + kElementEmissionCommitted, 0.0f);
    return true;
}

// Resolves the source and the spawner, then picks the emission. A source element can only have
// been found through the record, so source.record is not null past the test below and its address
// can be taken.
bool runGpuSourcePass(const S_GPU_PASS_CONTEXT& p, uint8_t* main) {
    const S_GPU_SOURCE source = gpuSourceOf(p.body, p.element);
    uint8_t* factory = linkInBody(p.body, p.element, kElementEmissionSpawner, 4);
    if (source.element == nullptr || factory == nullptr)
        return false;
    // Screen emission has no form with a main element, so kinds 10 and 11 with a screen source
    // emit nothing here.
    if (source.screen)
        return main == nullptr && runScreenEmitPass(p, source, factory);
    return runGpuEmitPass(p, source, factory, main);
}

// The view matrix of the effect's camera (attachment 1 of the container that plays the effect).
bool gpuEffectCameraView(const S_GPU_BODY& body, Matrix4* view) {
    // The body may end before the owner pointer, so its 8 bytes are checked before they are
    // loaded.
    if (!body.holds(body.start, kGpuBodyOwner + 8))
        return false;
    const auto* owner = static_cast<const CEffect*>(loadPointer(body.start + kGpuBodyOwner));
    IModelAttachment* camera = owner != nullptr ? getAttachPoint(owner->getAttachList(), 1) : nullptr;
    // On failure the caller keeps whatever it put into view beforehand, which is why
    // runGpuUpdatePass starts with the identity and ignores the result.
    return camera != nullptr && camera->getInverseWorldMatrix(0, view) != nullptr;
}

// The pass number picks the program: 2, 3 and 4 become indices 0, 1 and 2. The index is not
// checked, so the caller has to keep to that range, as runElementGpuPass does.
bool runGpuUpdatePass(const S_GPU_PASS_CONTEXT& p, int32_t pass) {
    static constexpr GpuParticleProgram kUpdates[3] = {GpuParticleProgram::Update1, GpuParticleProgram::Update2,
                                                       GpuParticleProgram::Update3};
    GpuPassRecorder update(p.list, p.manager, kUpdates[pass - 2], p.kind);
    if (!update.hasProgram())
        return false;
    update.begin();
    update.integer("nMaxParticleNum", p.capacity);
    update.real("dt", p.dt);
    update.integer("nParticleManagerAddress", p.body.address(p.element));
    // The camera is looked up only when the column will really be written, that is, with a list
    // and a program that reads vViewZ.
    if (update.recording() && update.handle("vViewZ") != 0) {
        Matrix4 view = Matrix4::identity();
        gpuEffectCameraView(p.body, &view);
        const float* m = view.raw();
        // The third entry of each row, which gives view-space z as a single dot product with a
        // position extended by 1. The identity fallback yields (0, 0, 1, 0), so the world z is
        // taken.
        const float column[4] = {m[2], m[6], m[10], m[14]};
        update.words("vViewZ", column, 4);
    }
    update.real("fFadeParam", loadFloat(p.body.start + kGpuBodyFade));
    update.output(gpuBufferOf(p.element));
    update.dispatchThreads(uint64_t(std::max(0, p.capacity)));
    update.output(nullptr);
    return true;
}

// A plain statistic that orders no other memory, so relaxed access is enough even when several
// threads record.
std::atomic<uint64_t> g_depthCollisionPasses{0};

// Needs both a collision shape on the element and a depth texture that was given to the manager
// through setDepthSource.
bool runDepthCollisionPass(const S_GPU_PASS_CONTEXT& p) {
    if (!queryGpuCollision(p.element) || p.manager->getDepthTexture() == nullptr)
        return false;
    GpuPassRecorder pass(p.list, p.manager, GpuParticleProgram::DepthCollision, p.kind);
    if (!pass.hasProgram())
        return false;
    pass.begin();
    pass.integer("nMaxParticleNum", p.capacity);
    pass.real("dt", p.dt);
    pass.integer("nParticleManagerAddress", p.body.address(p.element));
    // Without a camera the three matrices are not recorded at all, but the pass still runs.
    if (const S_CAMERA* camera = p.manager->getCamera()) {
        Matrix4 viewToWorld;
        // This inverse holds only for a rotation with a translation; a view matrix with scale
        // would need the general inverse.
        Matrix4::invertOrthonormal(&viewToWorld, camera->view);
        pass.matrix("matW2V", camera->view.raw());
        pass.matrix("matV2W", viewToWorld.raw());
        pass.matrix("matW2C", camera->viewProjection.raw());
    }
    pass.integer("nDepthFormat", p.manager->getDepthFormat());
    pass.words("vDDot", p.manager->getDDot(), 4);
    pass.words("vDPort", p.manager->getDPort(), 4);
    pass.output(gpuBufferOf(p.element));
    pass.texture(kGpuParticleFirstTextureSlot, p.manager->getDepthTexture());
    // The normal texture may be null; the slot is then cleared rather than keeping an earlier
    // binding.
    pass.texture(kGpuParticleSecondTextureSlot, p.manager->getNormalTexture());
    pass.dispatchThreads(uint64_t(std::max(0, p.capacity)));
    pass.texture(kGpuParticleFirstTextureSlot, nullptr);
    pass.texture(kGpuParticleSecondTextureSlot, nullptr);
    pass.output(nullptr);
    // Only recorded passes are counted, not prepared ones.
    if (p.list != nullptr)
        g_depthCollisionPasses.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// The main element of kind 10 or 11, when it lies in the body and is simulated on the GPU.
uint8_t* gpuMainElement(const S_GPU_BODY& body, uint8_t* element) {
    uint8_t* main = linkInBody(body, element, kLinkedMainElement, kGpuMainElementBytes);
    return main != nullptr && isGpuSimulated(main) ? main : nullptr;
}

// Whether a kind 10 or 11 element follows an owner: its owner-reference offset, reduced by the
// shift when it is above the threshold, is not negative.
bool linkedFollowsOwner(const uint8_t* element) {
    // With a threshold of 40 and a shift of 16, an offset of 56 becomes 40 and counts as
    // following, 12 stays 12 and follows too, and -1 stays -1 and does not.
    int32_t offset = attributeOffset(element, kAttributeOwner);
    if (offset > load32(element + kLinkedOwnerThreshold))
        offset -= load32(element + kLinkedOwnerShift);
    return offset >= 0;
}

// Advances the particles of kinds 10 and 11, writing their own buffer while reading the main
// element's. The caller must pass a main element that gpuMainElement accepted.
bool runLinkedUpdatePass(const S_GPU_PASS_CONTEXT& p, uint8_t* main) {
    GpuPassRecorder pass(p.list, p.manager, GpuParticleProgram::LinkedUpdate, p.kind);
    if (!pass.hasProgram())
        return false;
    pass.begin();
    pass.integer("nMaxParticleNum", p.capacity);
    pass.real("dt", p.dt);
    pass.integer("nParticleManagerAddress", p.body.address(p.element));
    // The parent's motion is optional: without an owner, or when the motion record does not fit in
    // the body, its four constants are not recorded and the update runs on.
    if (linkedFollowsOwner(p.element))
        if (const uint8_t* motion = linkInBody(p.body, p.element, kLinkedParentMotion, kParentMotionBytes)) {
            float m[16];
            // The record is raw bytes in the body, so each matrix is copied into a float array
            // before matrix() reads it.
            std::memcpy(m, motion + kParentMotionToWorld, 64);
            pass.matrix("matP2W", m);
            std::memcpy(m, motion + kParentMotionFromWorld, 64);
            pass.matrix("matW2P", m);
            std::memcpy(m, motion + kParentMotionVelocity, 64);
            pass.matrix("matVelocity", m);
            pass.real("fSubDistance", loadFloat(motion + kParentMotionSubDistance));
        }
    pass.integer("nMaxMainParticleNum", load32(main + kElementPerBlock));
    pass.integer("nMainParticleManagerAddress", p.body.address(main));
    pass.output(gpuBufferOf(p.element));
    pass.input(kGpuParticleMainSlot, gpuBufferOf(main));
    pass.dispatchThreads(uint64_t(std::max(0, p.capacity)));
    pass.input(kGpuParticleMainSlot, nullptr);
    pass.output(nullptr);
    return true;
}

// Common path of recording and preparing: a null list means prepare. It returns whether the pass
// ran, except that an element without a manager answers true.
bool runElementGpuPass(uint8_t* element, CDX11SynergisticGraphicsContext* list, float dt, int32_t pass) {
    CDX11GPUParticleShaderManager* manager = gpuManagerOf(element);
    if (manager == nullptr)
        return true;
    S_GPU_PASS_CONTEXT p{element, elementKind(element), list, manager, gpuBodyOf(element),
                         load32(element + kElementPerBlock), dt};
    bool ran = false;
    // A pass needs the body its addresses are measured in and the buffer it writes.
    if (p.body.start != nullptr && gpuBufferOf(element) != nullptr) {
        // Kinds 10 and 11 use their own pass numbers and need a main element on the GPU. Without
        // one nothing runs and the result is false.
        if (p.kind == 10 || p.kind == 11) {
            if (uint8_t* main = gpuMainElement(p.body, element)) {
                if (pass == kGpuPassLinkedInitialise)
                    ran = runGpuInitialisePass(p);
                else if (pass == kGpuPassLinkedEmit)
                    ran = runGpuSourcePass(p, main);
                else if (pass == kGpuPassLinkedUpdate)
                    ran = runLinkedUpdatePass(p, main);
            }
        } else if (pass == kGpuPassInitialise) {
            ran = runGpuInitialisePass(p);
        } else if (pass == kGpuPassEmit) {
            ran = runGpuSourcePass(p, nullptr);
        } else if (pass >= 2 && pass <= 4) {
            ran = runGpuUpdatePass(p, pass);
        } else if (pass == kGpuPassDepthCollision) {
            ran = runDepthCollisionPass(p);
        }
    }
    // Done whether or not the pass ran, so no later dispatch in the list picks up this pass's
    // program by accident.
    if (list != nullptr)
        list->setComputeShader(nullptr);
    return ran;
}

// Moves the emission word at `from` onto the word at `to` and clears it: as floats for a screen
// source, as 32-bit counts otherwise.
void gpuMoveEmission(uint8_t* element, uint32_t from, uint32_t to) {
    // Adds rather than overwrites, so amounts left over are kept: 5 staged and 3 new give 8
    // staged. Adding float amounts such as 0.5 and 0.25 as integers would give a meaningless bit
    // pattern, hence the two branches.
    if (hasScreenSource(element))
        storeFloat(element + to, loadFloat(element + to) + loadFloat(element + from));
    else
        store32(element + to, int32_t(loadU32(element + to) + loadU32(element + from)));
    // An integer zero clears either form, since its bits are also those of 0.0f.
    store32(element + from, 0);
}

// ---- kinds 10 and 11 ----

// Parameter block offset, value word (a byte offset in the message value).
struct S_LINKED_PARAMETER {
    uint32_t block;
    uint32_t value;
};
// The words at 12 and 24 of the value are absent on purpose: getLinkedParameters answers 0 for the
// first, and the second is the 16-bit shading value, handled apart.
constexpr S_LINKED_PARAMETER kKind10Words[] = {{48, 0}, {52, 4}, {56, 8}, {60, 28}, {68, 16}, {72, 20}};
constexpr S_LINKED_PARAMETER kKind11Words[] = {{48, 0},  {52, 4},  {56, 8},  {60, 12}, {64, 16}, {68, 20},
                                               {72, 24}, {76, 44}, {84, 32}, {88, 36}, {92, 52}, {96, 56}};
constexpr uint32_t kLinkedShading = 42;
constexpr uint32_t kLinkedSecondShort = 44;

void setLinkedParameters(uint8_t* element, const uint8_t* value) {
    uint8_t* block = elementParameters(element);
    if (elementKind(element) == 10) {
        // This kind's message carries the value as a 32-bit integer, while the block has only 16
        // bits for it; 70000 would be stored as 4464.
        const int16_t shading = int16_t(load32(value + 24));
        std::memcpy(block + kLinkedShading, &shading, 2);
        for (const S_LINKED_PARAMETER& w : kKind10Words)
            std::memcpy(block + w.block, value + w.value, 4);
        return;
    }
    // Here the message already holds both values as 16-bit fields, so two bytes of each are copied
    // and nothing is narrowed.
    std::memcpy(block + kLinkedShading, value + 40, 2);
    std::memcpy(block + kLinkedSecondShort, value + 48, 2);
    for (const S_LINKED_PARAMETER& w : kKind11Words)
        std::memcpy(block + w.block, value + w.value, 4);
}

void getLinkedParameters(uint8_t* element, uint8_t* value) {
    const uint8_t* block = elementParameters(element);
    int16_t shading;
    std::memcpy(&shading, block + kLinkedShading, 2);
    if (elementKind(element) == 10) {
        for (const S_LINKED_PARAMETER& w : kKind10Words)
            std::memcpy(value + w.value, block + w.block, 4);
        // Widened with its sign, so a stored -1 comes back as -1 and not as 65535.
        store32(value + 24, shading);
        // The block keeps nothing for this word, so a fixed 0 is given instead of leaving the
        // caller's old content.
        store32(value + 12, 0);
        return;
    }
    // Only two bytes are written here and at 48; the two bytes behind each keep what the caller
    // had there.
    std::memcpy(value + 40, &shading, 2);
    std::memcpy(value + 48, block + kLinkedSecondShort, 2);
    for (const S_LINKED_PARAMETER& w : kKind11Words)
        std::memcpy(value + w.value, block + w.block, 4);
    store32(value + 28, 0);
}

void linkedHandleMessage(uint8_t* element, uint32_t code, void* value) {
    // Only the low byte selects the message, so 0x0110 is handled as 16. The common handler still
    // receives the full code.
    switch (code & 0xFF) {
    case 16:
        // A message without a record is dropped here and does not reach the common handler.
        if (const auto* record = kinds::valueRecord<uint8_t>(value))
            setLinkedParameters(element, record);
        return;
    case 17:
        if (auto* record = kinds::valueRecord<uint8_t>(value))
            getLinkedParameters(element, record);
        return;
    default:
        handleCommonElementMessage(element, code, value);
        return;
    }
}

void linkedResetState(uint8_t* element, uint64_t, uint64_t, uint64_t) {
    kinds::bindTracks(element, kLinkedTrackCount, kLinkedTrackTable);
}

// Only the particle buffer: these kinds keep no pool and no vertex buffer.
bool linkedCreateResources(uint8_t* element, IMemoryAllocator*) {
    CDX11GPUParticleShaderManager* manager = gpuManagerOf(element);
    CDX11GraphicsDevice* device = manager != nullptr ? manager->getDevice() : nullptr;
    // Succeeds without doing anything when there is no device or the buffer already exists, so
    // repeated calls keep the particles that are in it.
    if (device == nullptr || gpuBufferOf(element) != nullptr)
        return true;
    const uint64_t bytes =
        uint64_t(std::max(0, instanceRecordSize(element))) * uint64_t(std::max(0, load32(element + kElementPerBlock))) + 20;
    CDX11Buffer* buffer = nullptr;
    // A size that does not fit in 32 bits leaves the buffer null and takes the failure path below,
    // instead of creating a truncated buffer.
    if (bytes <= 0xFFFFFFFFu)
        // Read and written by the passes only; no draw takes its arguments from it.
        buffer = device->createRawBuffer(nullptr, uint32_t(bytes), 0,
                                         platform::gpu::kBindShaderResource | platform::gpu::kBindUnorderedAccess, false);
    if (buffer == nullptr) {
        for (uint32_t at : {kElementGpuBuffer, kElementGpuBuffer2}) {
            if (auto* held = static_cast<CDX11Buffer*>(loadPointer(element + at)))
                held->release();
            storePointer(element + at, nullptr);
        }
        return false;
    }
    // The element now holds the reference that came with the new buffer.
    storePointer(element + kElementGpuBuffer, buffer);
    // Arms runGpuInitialisePass for the new buffer; the words cleared below make the ring start at
    // index 0 with no new emission waiting.
    setElementFlags(element, elementFlags(element) | kElementFlagUpload);
    store32(element + kElementEmissionNew, 0);
    store32(element + kElementEmissionWord, 0);
    return true;
}

S_EFFECT_ELEMENT_OPS makeLinkedRow() {
    // Starts from the leaf row and replaces what differs, so an entry not assigned below keeps the
    // leaf behaviour. The empty functions keep CPU updates and drawing callbacks away from data
    // that these kinds do not have.
    S_EFFECT_ELEMENT_OPS row = leafElementOps();
    row.updateInstance = [](uint8_t*, uint8_t*, float) {};
    row.handleMessage = linkedHandleMessage;
    row.resetState = linkedResetState;
    row.updateInstances = [](uint8_t*, float, int32_t) {};
    row.cullAndSubmit = [](uint8_t*, void*, void*) {};
    row.releaseOrphans = [](uint8_t*) {};
    row.refreshBoundsRoutine = [](uint8_t*) {};
    row.getVertexCount = [](uint8_t*) { return 0; };
    row.getParameterColour = [](uint8_t*, uint8_t*) -> uint8_t* { return nullptr; };
    row.getAttachmentFrame = [](uint8_t*) -> void* { return nullptr; };
    // A null shape is what queryGpuCollision reads as no collision.
    row.getCollisionShape = [](uint8_t*, void*, void*) -> void* { return nullptr; };
    row.getCollisionGroup = [](uint8_t*) { return 0xFFFFFFFFu; };
    row.createResources = linkedCreateResources;
    row.bindDrawCallbacks = [](uint8_t*, void*) {};
    row.advanceClock = [](uint8_t*, float) {};
    row.recordGpuPass = recordElementGpuPass;
    row.prepareGpuPass = prepareElementGpuPass;
    row.recordGpuSetupPass = [](uint8_t*, void*, int32_t) { return false; };
    row.recordGpuVertexPass = [](uint8_t*, void*) {};
    row.drawGpu = drawLinkedGpuAttributes;
    row.reservedGpu = [](uint8_t*, uint64_t, uint64_t, uint64_t) {};
    return row;
}

} // namespace

bool recordElementGpuPass(uint8_t* element, void* displayList, float dt, int32_t pass) {
    // Stopped here because runElementGpuPass would take a null list for a prepare call. The answer
    // matches its rule that an element without a manager reports true.
    if (displayList == nullptr)
        return gpuManagerOf(element) == nullptr;
    return runElementGpuPass(element, static_cast<CDX11SynergisticGraphicsContext*>(displayList), dt, pass);
}

bool prepareElementGpuPass(uint8_t* element, void*, int32_t pass) {
    return runElementGpuPass(element, nullptr, 0.0f, pass);
}

uint64_t depthCollisionPassesRecorded() { return g_depthCollisionPasses.load(std::memory_order_relaxed); }

bool queryGpuCollision(uint8_t* element) {
    // Null outputs ask only whether a shape exists. The flag test comes first, so elements
    // simulated on the CPU never reach the row.
    return isGpuSimulated(element) &&
           effectElementOps(elementKind(element)).getCollisionShape(element, nullptr, nullptr) != nullptr;
}

// Fills the attributes with a compute dispatch, reading the element's buffer and the main
// element's. It binds and clears no output, so whatever the caller bound on the list stays in
// place.
void drawLinkedGpuAttributes(uint8_t* element, void* displayList, int32_t startIndex, void* attributes) {
    CDX11GPUParticleShaderManager* manager = gpuManagerOf(element);
    auto* list = static_cast<CDX11SynergisticGraphicsContext*>(displayList);
    const S_GPU_BODY body = gpuBodyOf(element);
    uint8_t* main = body.start != nullptr ? gpuMainElement(body, element) : nullptr;
    if (manager == nullptr || list == nullptr || main == nullptr)
        return;
    const int32_t kind = elementKind(element);
    GpuPassRecorder pass(list, manager, GpuParticleProgram::LightAttributes, kind);
    if (pass.hasProgram()) {
        // Without attributes both words are 0, which gives no flags, a count of 0 and type 0.
        uint32_t words[2] = {0, 0};
        if (attributes != nullptr)
            std::memcpy(words, attributes, sizeof words);
        const int32_t capacity = load32(element + kElementPerBlock);
        pass.begin();
        pass.integer("nMaxParticleNum", capacity);
        pass.integer("nParticleManagerAddress", body.address(element));
        pass.integer("nMaxMainParticleNum", load32(main + kElementPerBlock));
        pass.integer("nMainParticleManagerAddress", body.address(main));
        pass.integer("nExAttrFlags", int32_t(words[0]));
        // One attribute per set bit: flags of binary 1011 give 3.
        pass.integer("nExAttrNum", std::popcount(words[0]));
        pass.integer("nAttType", int32_t(words[1]));
        pass.real("fOccRate", std::clamp(loadFloat(element + kLinkedOcclusionRate), 0.0f, 1.0f));
        pass.words("vScatterAttr", element + kLinkedScatter, 2);
        pass.integer("nStartIndex", startIndex);
        pass.input(kGpuParticleLightParticleSlot, gpuBufferOf(element));
        pass.input(kGpuParticleLightMainSlot, gpuBufferOf(main));
        pass.dispatchThreads(uint64_t(std::max(0, capacity)));
        pass.input(kGpuParticleLightParticleSlot, nullptr);
        pass.input(kGpuParticleLightMainSlot, nullptr);
    }
    list->setComputeShader(nullptr);
}

// Follows the links again on each call and stores nothing, so the answer changes as soon as the
// element's source does.
bool hasScreenSource(uint8_t* element) {
    const S_GPU_BODY body = gpuBodyOf(element);
    return gpuSourceOf(body, element).screen;
}

void stageEmission(uint8_t* element) { gpuMoveEmission(element, kElementEmissionNew, kElementEmissionStaged); }

// Calling this before stageEmission leaves new emission staged until the next commit; in the
// opposite order it passes straight through to the committed word that the emit passes consume.
void commitEmission(uint8_t* element) { gpuMoveEmission(element, kElementEmissionStaged, kElementEmissionCommitted); }

const S_EFFECT_ELEMENT_OPS* linkedGpuElementOps(int32_t kind) {
    // Built once on first use, with thread-safe initialisation, and shared by both kinds; the
    // row's functions read the kind from the element where it matters.
    static const S_EFFECT_ELEMENT_OPS row = makeLinkedRow();
    return kind == 10 || kind == 11 ? &row : nullptr;
}

} // namespace vxgl
