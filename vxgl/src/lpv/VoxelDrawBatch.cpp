// The voxelisation's draws gathered by mesh and state and recorded as instanced draws.
#include "vxgl/lpv/VoxelDrawBatch.h"

#include <algorithm>
#include <cstring>

#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace vxgl {

// Collects indexed draws between begin() and end() and replays the ones with equal mesh and state
// as instanced draws. While the batch is registered as the context's gatherer, gatherIndexed files
// each draw's matrix under a key of streams, declaration, cull mode and index range. This equality
// decides which draws share a group, so state that differs between draws and matters to the result
// has to be part of the key. end() unregisters the batch, then uploads each group's matrices as
// palette rows and records its draws in chunks.
bool CVoxelDrawBatch::Key::operator==(const Key& other) const {
    return std::equal(std::begin(streams), std::end(streams), std::begin(other.streams)) &&
           std::equal(std::begin(strides), std::end(strides), std::begin(other.strides)) &&
           std::equal(std::begin(offsets), std::end(offsets), std::begin(other.offsets)) &&
           indexStream == other.indexStream && declaration == other.declaration && cullMode == other.cullMode &&
           type == other.type && firstIndex == other.firstIndex && count == other.count;
}

void CVoxelDrawBatch::begin(CDX11SynergisticGraphicsContext* context, CShaderStateManager* manager) {
    m_groups.clear();
    m_gathered = 0;
    m_context = context;
    m_manager = manager;
    // Without both a context and a manager the batch never registers, and the context goes on
    // without this gatherer.
    if (m_context != nullptr && m_manager != nullptr)
        m_context->setIndexedDrawGatherer(this);
}

// Returns how many instances are left for the context to draw: 0 means the draw was kept here,
// while a draw that cannot be gathered gets its own count back.
uint32_t CVoxelDrawBatch::gatherIndexed(const CDX11SynergisticGraphicsContext& context, uint32_t type,
                                        uint32_t firstIndex, uint32_t count, uint32_t instances) {
    // Instances past the first would read palette rows this draw never wrote (see the header).
    if (instances > 1)
        return 1;
    const float* block = m_manager != nullptr ? m_manager->getMatrixRegisters(0) : nullptr;
    if (block == nullptr || instances == 0)
        return instances;
    const CDX11SynergisticGraphicsContext::S_RECORD_CACHE& cache = context.getRecordCache();
    Key key;
    // The keys hold plain copies of the stream and declaration handles and take no reference, so
    // the meshes must stay alive until end() has replayed them.
    std::copy(std::begin(cache.streams), std::end(cache.streams), std::begin(key.streams));
    std::copy(std::begin(cache.strides), std::end(cache.strides), std::begin(key.strides));
    std::copy(std::begin(cache.offsets), std::end(cache.offsets), std::begin(key.offsets));
    key.indexStream = cache.indexStream;
    key.declaration = cache.declaration;
    key.cullMode = cache.cullMode;
    key.type = type;
    key.firstIndex = firstIndex;
    key.count = count;
    auto group = std::find_if(m_groups.begin(), m_groups.end(), [&](const Group& g) { return g.key == key; });
    if (group == m_groups.end()) {
        m_groups.push_back(Group{key, {}});
        // push_back may move the vector's storage, so the iterator is taken afresh.
        group = m_groups.end() - 1;
    }
    // Copies the 12 floats, three rows of four, because the registers will hold another matrix by
    // the time end() runs.
    group->blocks.insert(group->blocks.end(), block, block + 12);
    ++m_gathered;
    return 0;
}

uint32_t CVoxelDrawBatch::end(CShader* shader) {
    CDX11SynergisticGraphicsContext* context = m_context;
    // Unregister before replaying: otherwise the draws below would come back into gatherIndexed
    // and change m_groups during the loop. Another gatherer installed meanwhile is left alone.
    if (context != nullptr && context->getIndexedDrawGatherer() == this)
        context->setIndexedDrawGatherer(nullptr);
    m_context = nullptr;
    uint32_t recorded = 0;
    if (context != nullptr && m_manager != nullptr && shader != nullptr && !m_groups.empty() && shader->setPass(0)) {
        for (const Group& group : m_groups) {
            const Key& key = group.key;
            const uint32_t instances = uint32_t(group.blocks.size() / 12);
            // Splits a group to fit the palette. If kMaxInstances were 64, 150 gathered draws
            // would go out as 64, 64 and 22, each chunk starting 12 floats per instance further
            // into the blocks.
            for (uint32_t first = 0; first < instances; first += kMaxInstances) {
                const uint32_t n = std::min(kMaxInstances, instances - first);
                m_manager->setPaletteRows(3 * n, group.blocks.data() + 12 * uint64_t(first), false);
                shader->apply();
                context->setCullMode(key.cullMode);
                context->setVertexDeclaration(reinterpret_cast<const void*>(uintptr_t(key.declaration)));
                context->setIndexStream(reinterpret_cast<const void*>(uintptr_t(key.indexStream)));
                for (uint32_t slot = 0; slot < uint32_t(CDX11GraphicsContext::kVertexSlots); ++slot)
                    context->setVertexStream(slot, key.streams[slot], key.strides[slot], key.offsets[slot]);
                if (n == 1)
                    context->drawIndexedPrimitive(key.type, key.firstIndex, key.count);
                else
                    context->drawIndexedInstancedPrimitive(key.type, key.firstIndex, key.count, n);
                // Counts recorded draw calls, not instances.
                ++recorded;
            }
        }
        shader->clearPass();
    }
    // The groups are dropped even when nothing could be recorded, for example with a null shader
    // or a failed setPass. m_gathered keeps its value until the next begin().
    m_groups.clear();
    m_manager = nullptr;
    return recorded;
}

} // namespace vxgl
