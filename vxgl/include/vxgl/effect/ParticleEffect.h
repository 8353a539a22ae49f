// The particle effect: one allocation holding the object and, directly behind it, its private copy
// of the particle system block. The block links its four element lists (emitters, particle
// generators, effect nodes, field sets) by self-relative offsets, so a byte copy of it works
// wherever it lands. Each frame the effect fades, moves the emitters' locators, steps the field
// sets and the nodes, then emits.
//
// The block comes from an effect file: it is verified once before it is bound (every length,
// count and offset inside the block, node kinds inside their table); a bad block gives no
// instance and one log line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "vxgl/effect/Effect.h"

namespace vxgl {

class CDX11Buffer;
class CDX11GPUParticleShaderManager;
class CDX11HLComputeShader;
class CDX11SynergisticGraphicsContext;
class CParticleEffect;
class IInputStream;

inline constexpr uint32_t kParticleSystemHeaderBytes = 72;
inline constexpr uint32_t kParticleRecordVersion = 1;
// Larger blocks are refused before anything is allocated.
inline constexpr uint32_t kMaxParticleBlockBytes = 64u << 20;
// Warm-up runs this many steps at most; more would stall the frame that creates the effect.
inline constexpr uint32_t kMaxParticleWarmUpSteps = 10000;
// Below this fade level the fade is over; below kParticleNothingLevel emitters stop counting.
inline constexpr float kParticleFadeEndLevel = 1.1920929e-05f;
inline constexpr float kParticleNothingLevel = 1.1920929e-3f;

// Message targets (bits 8-15 of a message code).
inline constexpr uint32_t kParticleMessageEmitters = 145;
inline constexpr uint32_t kParticleMessageGenerators = 146;
inline constexpr uint32_t kParticleMessageNodes = 147;
inline constexpr uint32_t kParticleMessageFieldSets = 148;
inline constexpr uint32_t kParticleMessageNodesAlt = 149;

struct S_PARTICLE_SYSTEM {
    uint32_t length;
    uint32_t word4;
    uint32_t emitterCount;
    uint32_t generatorCount;
    uint32_t nodeCount;
    uint32_t fieldSetCount;
    int32_t emitterTable;
    int32_t generatorTable;
    int32_t nodeTable;
    int32_t fieldSetTable;
    uint16_t fading;
    uint16_t fadeMode;
    float fadeDuration;
    float fadeElapsed;
    float fadeLevel;
    CParticleEffect* owner;
    uint32_t warmUpSteps;
    float warmUpStep;
};
static_assert(sizeof(S_PARTICLE_SYSTEM) == kParticleSystemHeaderBytes);

enum class ParticleList : int32_t { Emitters, Generators, Nodes, FieldSets };

// The elements of a verified block.
uint32_t particleListCount(const S_PARTICLE_SYSTEM* system, ParticleList list);
uint8_t* particleElement(S_PARTICLE_SYSTEM* system, ParticleList list, uint32_t index);

// Checks a block image of `available` bytes: the stored length, the four tables and every
// element (its byte size at +0 within the block, behind the header, 4-byte aligned; node kinds
// 0 to 12), the fade and the warm-up. On failure answers false and the reason.
bool verifyParticleSystem(const uint8_t* block, size_t available, std::string* error);

class CParticleEffect final : public CEffect {
public:
    CParticleEffect();

    // A particle effect record: u32 version (only 1 makes an instance), the 80-byte effect record,
    // then the block. `available` bytes may be read from cursor.
    static CParticleEffect* createFromRecord(const uint8_t* cursor, size_t available, IMemoryAllocator* allocator,
                                             CEffectData* effectData, void* shaderOps);
    static CParticleEffect* createFromRecordStream(IInputStream* stream, IMemoryAllocator* allocator,
                                                   CEffectData* effectData, void* shaderOps);
    // From behind the version word: the effect record, then the block.
    static CParticleEffect* createFromMemory(const uint8_t* cursor, size_t available, IMemoryAllocator* allocator,
                                             CEffectData* effectData, void* shaderOps);
    static CParticleEffect* createFromStream(IInputStream* stream, IMemoryAllocator* allocator,
                                             CEffectData* effectData, void* shaderOps);

    ~CParticleEffect() override;
    void restart() override;
    void warmUp() override;
    void setNodeResource(void* resource) override;
    void release() override;
    void update(float dt) override;
    void prepareDraw(void* first, void* second) override;
    void getParticleCounts(int32_t* live, int32_t* capacity) override;
    void sendMessage(uint32_t code, uint64_t value) override;
    void emitBurst(float count) override;
    void emitAt(const S_EMIT_REQUEST& request) override;
    void stop() override;
    void setFadeLevel(float level) override;
    bool isAlive() override;
    bool isGpuAlive() override;
    int32_t getLiveCount() override { return m_liveCount < 0 ? 0 : m_liveCount; }
    void commitPendingEmission() override;
    void commitCurrentEmission() override;
    // The GPU pass (pass 0 starts a frame: the buffers flip, the count two flips old is read back
    // and the block is uploaded; every recorded pass binds the block copy and the noise tables
    // around the nodes' work; pass 3 also binds the live counter and copies it for read-back),
    // without a display list (context) or recorded into one (a CDX11SynergisticGraphicsContext).
    // Nothing happens and false is answered until both buffers of every pair exist.
    bool simulateGpu(void* context, float dt, bool keepBuffers, int32_t pass) override;
    bool recordGpu(void* displayList, float dt, bool keepBuffers, int32_t pass) override;
    bool drawGpuNodesForPass(void* context, int32_t pass) override;
    void drawGpuNodes(void* context) override;
    // Gives every GPU node a counted reference to the manager (a CDX11GPUParticleShaderManager)
    // and, when the block has GPU nodes, creates the GPU buffers on its device; null drops the
    // references.
    void bindParticleManager(void* manager) override;
    // The draw lists of the linked kinds: each node of the kind, in order, draws at base + the sum
    // of the draw sizes before it; the answer is the sum (0 without a block buffer). The counting
    // forms record nothing.
    int32_t countKind10Draws(void* target, void* out, int32_t base) override;
    int32_t recordKind10Draws(void* list, void* out, int32_t base) override;
    int32_t countKind11Draws(void* target, void* out, int32_t base) override;
    int32_t recordKind11Draws(void* list, void* out, int32_t base) override;
    int32_t getKind10NodeCount() override { return countNodesOfKind(10); }
    int32_t getKind11NodeCount() override { return countNodesOfKind(11); }
    CEffect* clone(CEffectData* effectData, IMemoryAllocator* allocator, void* shaderOps) override;

    // Warm-up steps every particle effect of the process has run (the run summary reports them).
    static uint64_t warmUpStepsRun();

    S_PARTICLE_SYSTEM* getSystem() const { return m_pSystem; }
    int32_t getRawLiveCount() const { return m_liveCount; }
    void setRawLiveCount(int32_t count) { m_liveCount = count; }
    uint8_t getReadbackCountdown() const { return m_readbackCountdown; }
    // An emitter that emits into a GPU node keeps the GPU side alive for three buffer flips.
    void armReadbackCountdown() { m_readbackCountdown = 3; }
    uint8_t getBufferIndex() const { return m_bufferIndex; }
    CDX11Buffer* getBlockBuffer(uint32_t index) const { return index < 2 ? m_pBlockBuffer[index] : nullptr; }
    CDX11Buffer* getCounterBuffer() const { return m_pCounterBuffer; }
    CDX11Buffer* getCountReadBuffer(uint32_t index) const { return index < 2 ? m_pCountReadBuffer[index] : nullptr; }
    CDX11HLComputeShader* getCountResetShader() const { return m_pCountResetShader; }

private:
    enum class Fill { Memory, Stream, Clone };
    static CParticleEffect* create(const CEffect& base, uint32_t length, Fill fill, const void* source,
                                   size_t available, IMemoryAllocator* allocator, void* shaderOps);
    void bindBlock(bool clone);
    bool createNodeResources(IMemoryAllocator* allocator, void* shaderOps);
    void step(float dt);
    void stepFade(float dt);
    bool aliveWithoutGpu();
    bool gpuSideAlive() const;
    bool emittersActive(bool gpuOnly);
    int32_t countNodesOfKind(int32_t kind);
    bool runGpuPass(CDX11SynergisticGraphicsContext* list, void* context, float dt, bool keepBuffers, int32_t pass);
    bool hasGpuBuffers() const;
    void createGpuBuffers(CDX11GPUParticleShaderManager* manager);
    int32_t sumLinkedDraws(int32_t kind, CDX11SynergisticGraphicsContext* list, void* out, int32_t base);
    // Calls fn on every element of one of the block's lists (the GPU side's file uses it too).
    template <typename Fn>
    void forEach(ParticleList list, Fn fn) {
        if (m_pSystem == nullptr)
            return;
        const uint32_t count = particleListCount(m_pSystem, list);
        for (uint32_t i = 0; i < count; ++i)
            fn(particleElement(m_pSystem, list, i));
    }

    S_PARTICLE_SYSTEM* m_pSystem = nullptr;
    CDX11Buffer* m_pBlockBuffer[2] = {};
    CDX11Buffer* m_pCounterBuffer = nullptr;
    CDX11Buffer* m_pCountReadBuffer[2] = {};
    CDX11HLComputeShader* m_pCountResetShader = nullptr;
    int32_t m_liveCount = -3;
    uint8_t m_bufferIndex = 0;
    uint8_t m_readbackCountdown = 0;
};

} // namespace vxgl
