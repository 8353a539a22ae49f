// The voxelisation's draws gathered into instanced draws. Each of the pass's draws binds the
// writable voxel buffer again, and a device that bins its scenes waits for the scene in flight
// whenever a draw binds a writable buffer that scene uses; the casters share few meshes, so the
// draws of one mesh under one state become one instanced draw, each instance placed by its own
// draw's local-to-world (the voxelise vertex program reads instance i's block from the rows 3i to
// 3i + 2 of the palette row).
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/dx11/SynergisticGraphicsContext.h"

namespace vxgl {

class CShader;
class CShaderStateManager;

class CVoxelDrawBatch final : public IIndexedDrawGatherer {
public:
    // Instances a draw can place: the palette row holds 384 float4, three per block.
    static constexpr uint32_t kMaxInstances = 128;

    // Starts taking the context's indexed draws, each with the first local-to-world block the
    // manager holds when it comes (nothing without a context or a manager).
    void begin(CDX11SynergisticGraphicsContext* context, CShaderStateManager* manager);
    // Stops taking draws and records the gathered ones with the shader's first pass: per group of
    // draws of one mesh under one state, its blocks into the palette row, the shader applied and
    // the group's state and instanced draw (a plain draw for one). Answers the draws recorded.
    uint32_t end(CShader* shader);

    // A draw of several instances (an instanced model) is left to the context as one instance.
    // The voxelise program places instance i by the palette rows 3i to 3i + 2, and a draw that did
    // not come through the batch wrote only its own block (rows 0 to 2): its further instances
    // would be placed by whatever blocks an earlier draw left there and mark stray cells. Its one
    // instance covers the draw's block; the model's other instances are not voxelised. Should the
    // program come to place instances another way (an instance stream), this cut must change too.
    uint32_t gatherIndexed(const CDX11SynergisticGraphicsContext& context, uint32_t type, uint32_t firstIndex,
                           uint32_t count, uint32_t instances) override;

    // The draws taken and the groups they formed since begin.
    uint32_t getGatheredDraws() const { return m_gathered; }
    uint32_t getGroupCount() const { return uint32_t(m_groups.size()); }

private:
    // What a gathered draw ran with and drew: the same key draws the same triangles the same way.
    struct Key {
        CDX11VertexStream* streams[CDX11GraphicsContext::kVertexSlots];
        uint32_t strides[CDX11GraphicsContext::kVertexSlots];
        uint32_t offsets[CDX11GraphicsContext::kVertexSlots];
        uint64_t indexStream;
        uint64_t declaration;
        uint32_t cullMode;
        uint32_t type;
        uint32_t firstIndex;
        uint32_t count;
        bool operator==(const Key& other) const;
    };
    struct Group {
        Key key;
        // Twelve floats (three float4) an instance.
        std::vector<float> blocks;
    };

    CDX11SynergisticGraphicsContext* m_context = nullptr;
    CShaderStateManager* m_manager = nullptr;
    std::vector<Group> m_groups;
    uint32_t m_gathered = 0;
};

} // namespace vxgl
