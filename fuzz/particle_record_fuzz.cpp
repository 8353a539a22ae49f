// Fuzzes particle effect records: a record is refused, or it makes one instance that is stepped
// 100 frames (fading, messages and bursts on the way) and released; the heap holds nothing after.
// The first byte picks the memory path (even) or the stream path (odd).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzTrackingHeap.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/system/Log.h"
#include "vxgl/system/StandInLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Refusals log a line each; the log would cost more than the verifier.
    static const bool quiet = (vxgl::setLogFlags(0), true);
    (void)quiet;
    if (size < 1)
        return 0;
    fuzzsupport::TrackingHeap heap;
    vxgl::CParticleEffect* effect = nullptr;
    if ((data[0] & 1) == 0) {
        effect = vxgl::CParticleEffect::createFromRecord(data + 1, size - 1, &heap, nullptr, nullptr);
    } else {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(data, 1, size - 1);
        effect = vxgl::CParticleEffect::createFromRecordStream(&stream, &heap, nullptr, nullptr);
    }
    if (effect != nullptr) {
        // One allocation for the object and its block, plus the instance pools its nodes made.
        size_t pools = 0;
        vxgl::S_PARTICLE_SYSTEM* system = effect->getSystem();
        for (uint32_t i = 0; i < vxgl::particleListCount(system, vxgl::ParticleList::Nodes); ++i)
            for (auto* block = vxgl::firstPoolBlock(vxgl::particleElement(system, vxgl::ParticleList::Nodes, i));
                 block != nullptr; block = block->next)
                ++pools;
        if (heap.live() != 1 + pools)
            std::abort();
        effect->warmUp();
        for (int frame = 0; frame < 100; ++frame) {
            if (frame == 10)
                effect->stop();
            if (frame == 20)
                effect->sendMessage(0xFF009104u, 7);
            if (frame == 30)
                effect->emitBurst(2.5f);
            effect->update(1.0f / 30.0f);
            effect->isAlive();
        }
        vxgl::CEffect* copy = effect->clone(nullptr, &heap, nullptr);
        if (copy != nullptr)
            copy->release();
        effect->release();
    }
    vxgl::standInLog().clear();
    if (heap.live() != 0)
        std::abort();
    return 0;
}
