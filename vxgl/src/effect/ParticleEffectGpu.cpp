// The particle effect's GPU side: its buffers (the block copy and the count read-back, each a pair
// used alternately, and the live counter), the binding of the GPU particle shader manager, the
// GPU passes and the draw lists of the linked kinds 10 and 11.
//
// The live count is read from the copy written two flips earlier, so the CPU never waits for the
// GPU to finish the frame being recorded.
#include "vxgl/effect/ParticleEffect.h"

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/GpuParticlePrograms.h"
#include "vxgl/effect/GpuParticleShaderManager.h"

#include <cstring>

namespace vxgl {

namespace {

// The block buffer's binding: compute stage, register t0.
constexpr int kGpuBlockStage = 5;
constexpr uint32_t kGpuBlockSlot = kGpuParticleBlockSlot;
// The live counter's unordered-access slots: 0 for the clear pass, 1 for the counting pass.
constexpr uint32_t kGpuClearCounterSlot = 0;
constexpr uint32_t kGpuCountingCounterSlot = kGpuParticleCounterSlot;
// The pass whose nodes count their live particles.
constexpr int32_t kGpuCountingPass = 3;
// The i32 at 12 of a linked node: its draw size.
constexpr uint32_t kGpuNodeDrawSize = 12;

int32_t gpuNodeWord(const uint8_t* node, uint32_t at) {
    int32_t value;
    std::memcpy(&value, node + at, 4);
    return value;
}

bool isGpuFlagged(const uint8_t* node) {
    return (elementFlags(node) & kElementFlagGpu) != 0;
}

CDX11GPUParticleShaderManager* nodeManager(const uint8_t* node) {
    return static_cast<CDX11GPUParticleShaderManager*>(loadPointer(node + kElementGpuManager));
}

// Replaces the node's counted manager reference (the counts change under the engine system lock).
void setNodeManager(uint8_t* node, CDX11GPUParticleShaderManager* manager) {
    CDX11GPUParticleShaderManager* old = nodeManager(node);
    if (manager != nullptr)
        manager->addRef();
    storePointer(node + kElementGpuManager, manager);
    if (old != nullptr)
        old->release();
}

// The noise tables the node programs read (t125 to t127), bound around every node pass beside the
// block copy; nothing is recorded for a table that nobody made (no GPU particles in the process).
void bindNoiseTables(CDX11SynergisticGraphicsContext* list, bool bind) {
    const struct {
        uint32_t slot;
        CDX11Buffer* buffer;
    } tables[] = {{kNoiseTextureRegisterPermutation, getNoisePermutationBuffer()},
                  {kNoiseTextureRegisterValue, getNoiseValueBuffer()},
                  {kNoiseTextureRegisterVector, getNoiseVectorBuffer()}};
    for (const auto& table : tables)
        if (table.buffer != nullptr)
            list->setShaderResourceBuffer(kGpuBlockStage, table.slot, bind ? table.buffer : nullptr);
}

template <typename T> void dropBuffer(T*& object) {
    if (object != nullptr)
        object->release();
    object = nullptr;
}

} // namespace

void CParticleEffect::bindParticleManager(void* manager) {
    auto* bound = static_cast<CDX11GPUParticleShaderManager*>(manager);
    bool anyGpu = false;
    forEach(ParticleList::Nodes, [&](uint8_t* n) {
        if (bound == nullptr) {
            setNodeManager(n, nullptr);
        } else if (isGpuFlagged(n)) {
            anyGpu = true;
            setNodeManager(n, bound);
            // With a device at hand the node makes its particle buffer now; a node whose buffer
            // cannot be made keeps none, and its passes record nothing.
            effectElementOps(elementKind(n)).createResources(n, m_allocator);
        }
    });
    if (bound == nullptr || !anyGpu)
        return;
    createGpuBuffers(bound);
    replaceReference(m_pCountResetShader, bound->getShader(GpuParticleProgram::ClearCount));
}

void CParticleEffect::createGpuBuffers(CDX11GPUParticleShaderManager* manager) {
    CDX11GraphicsDevice* device = manager->getDevice();
    const uint32_t length = m_pSystem->length;
    for (uint32_t i = 0; i < 2; ++i) {
        // A block that grew since the last binding needs a larger copy.
        if (m_pBlockBuffer[i] != nullptr && m_pBlockBuffer[i]->getSize() < length)
            dropBuffer(m_pBlockBuffer[i]);
        if (m_pBlockBuffer[i] == nullptr)
            m_pBlockBuffer[i] =
                device->createRawBuffer(nullptr, length, 2, platform::gpu::kBindShaderResource, false);
        if (m_pCountReadBuffer[i] == nullptr)
            m_pCountReadBuffer[i] = device->createStructuredBuffer(nullptr, 4, 4, 3, 0);
    }
    if (m_pCounterBuffer == nullptr) {
        const uint32_t zero = 0;
        m_pCounterBuffer =
            device->createStructuredBuffer(&zero, 4, 4, 0, platform::gpu::kBindUnorderedAccess);
    }
}

bool CParticleEffect::hasGpuBuffers() const {
    return m_pBlockBuffer[0] != nullptr && m_pBlockBuffer[1] != nullptr && m_pCountReadBuffer[0] != nullptr &&
           m_pCountReadBuffer[1] != nullptr && m_pCounterBuffer != nullptr;
}

bool CParticleEffect::simulateGpu(void* context, float dt, bool keepBuffers, int32_t pass) {
    return runGpuPass(nullptr, context, dt, keepBuffers, pass);
}

bool CParticleEffect::recordGpu(void* displayList, float dt, bool keepBuffers, int32_t pass) {
    if (displayList == nullptr)
        return false;
    return runGpuPass(static_cast<CDX11SynergisticGraphicsContext*>(displayList), nullptr, dt, keepBuffers,
                      pass);
}

bool CParticleEffect::runGpuPass(CDX11SynergisticGraphicsContext* list, void* context, float dt,
                                 bool keepBuffers, int32_t pass) {
    // A pass with only one buffer of a pair would read or upload through a null buffer: until
    // every buffer exists the effect has no GPU work.
    if (!hasGpuBuffers())
        return false;
    if (pass == 0 && !keepBuffers) {
        m_bufferIndex ^= 1;
        if (m_liveCount < -1) {
            ++m_liveCount;
        } else {
            // A copy that cannot be locked leaves the last count standing.
            CDX11Buffer* readBack = m_pCountReadBuffer[m_bufferIndex];
            void* data = nullptr;
            if (readBack->lock(&data, GPU_LOCK_READ) >= 4 && data != nullptr)
                std::memcpy(&m_liveCount, data, 4);
            if (data != nullptr)
                readBack->unlock();
        }
        if (m_readbackCountdown != 0)
            --m_readbackCountdown;
    }
    if (list != nullptr && pass == 0) {
        // The counter is cleared on the GPU by one group of the clear-count program.
        list->setComputeShader(m_pCountResetShader);
        list->setComputeUnorderedView(kGpuClearCounterSlot, m_pCounterBuffer->getUnorderedView());
        list->dispatchCompute(1, 1, 1);
        list->setComputeShader(nullptr);
        list->setComputeUnorderedView(kGpuClearCounterSlot, nullptr);
    }
    CDX11Buffer* block = m_pBlockBuffer[m_bufferIndex];
    if (pass == 0) {
        void* data = nullptr;
        if (block->lock(&data, GPU_LOCK_DISCARD) >= m_pSystem->length && data != nullptr)
            std::memcpy(data, m_pSystem, m_pSystem->length);
        if (data != nullptr)
            block->unlock();
    }
    if (list != nullptr) {
        list->setShaderResourceBuffer(kGpuBlockStage, kGpuBlockSlot, block);
        bindNoiseTables(list, true);
        if (pass == kGpuCountingPass)
            list->setComputeUnorderedView(kGpuCountingCounterSlot, m_pCounterBuffer->getUnorderedView());
    }
    const bool any = list != nullptr ? recordGpuNodePass(m_pSystem, list, dt, pass)
                                     : anyGpuNodeNeedsPass(m_pSystem, context, dt, pass);
    if (list != nullptr) {
        list->setShaderResourceBuffer(kGpuBlockStage, kGpuBlockSlot, nullptr);
        bindNoiseTables(list, false);
        if (pass == kGpuCountingPass) {
            list->setComputeUnorderedView(kGpuCountingCounterSlot, nullptr);
            list->copyResource(m_pCountReadBuffer[m_bufferIndex]->getBuffer(),
                               m_pCounterBuffer->getBuffer());
        }
    }
    return any;
}

int32_t CParticleEffect::sumLinkedDraws(int32_t kind, CDX11SynergisticGraphicsContext* list, void* out,
                                        int32_t base) {
    CDX11Buffer* block = m_pBlockBuffer[m_bufferIndex];
    if (block == nullptr)
        return 0;
    if (list != nullptr)
        list->setShaderResourceBuffer(kGpuBlockStage, kGpuBlockSlot, block);
    // The sum is a 32-bit word: it wraps rather than overflowing.
    uint32_t sum = 0;
    forEach(ParticleList::Nodes, [&](uint8_t* n) {
        if (elementKind(n) != kind)
            return;
        if (list != nullptr)
            effectElementOps(kind).drawGpu(n, list, int32_t(uint32_t(base) + sum), out);
        sum += uint32_t(gpuNodeWord(n, kGpuNodeDrawSize));
    });
    if (list != nullptr)
        list->setShaderResourceBuffer(kGpuBlockStage, kGpuBlockSlot, nullptr);
    return int32_t(sum);
}

int32_t CParticleEffect::countKind10Draws(void*, void* out, int32_t base) {
    return sumLinkedDraws(10, nullptr, out, base);
}

int32_t CParticleEffect::recordKind10Draws(void* list, void* out, int32_t base) {
    return list != nullptr
               ? sumLinkedDraws(10, static_cast<CDX11SynergisticGraphicsContext*>(list), out, base)
               : 0;
}

int32_t CParticleEffect::countKind11Draws(void*, void* out, int32_t base) {
    return sumLinkedDraws(11, nullptr, out, base);
}

int32_t CParticleEffect::recordKind11Draws(void* list, void* out, int32_t base) {
    return list != nullptr
               ? sumLinkedDraws(11, static_cast<CDX11SynergisticGraphicsContext*>(list), out, base)
               : 0;
}

} // namespace vxgl
