// Light propagation shaders over shader files the shader tool writes, for the tests of the volumes,
// the voxeliser and the light propagation manager: the injection shader (two drawing passes and
// the three reflective-shadow-map texture slots), the propagation shader (compute passes over the
// volume groups), the voxelise shader and a plain one-pass drawing shader.
#pragma once

#include "../shader/ShaderTestSupport.h"

#include "vxgl/material/DeferredPassShaders.h"
#include "vxgl/material/LightPropagationShaders.h"
#include "vxgl/shader/ShaderCreation.h"

#include <cstring>
#include <utility>
#include <vector>

namespace lpvtest {

// A shader of class T with the given passes (compute or vertex and pixel programs), parameter set
// (setBytes of the words) and texture slots, the slots also in the binding table of the compute or
// vertex stage; null when the file or the shader cannot be made.
template <class T>
T* makeShader(vxgl::CDX11SynergisticGraphicsContext* device, vxgl::IMemoryAllocator* allocator,
              vxgl::CShaderStateManager* manager, uint32_t passes, bool compute, uint32_t setBytes,
              std::vector<int32_t> words, std::vector<shaderfile::TextureSlotEntry> slots,
              shaderfile::VertexInputs inputs = shaderfile::VertexInputs::Position) {
    shaderfile::ShaderFileDesc desc;
    desc.version = "3000";
    desc.passCount = passes;
    if (compute) {
        desc.targetCode = 44;
        desc.programs[5].push_back(shaderfile::programContainer(5));
    } else {
        desc.programs[0].push_back(shaderfile::programContainer(0, {}, inputs));
        desc.programs[1].push_back(shaderfile::programContainer(1));
    }
    desc.parameterSetSize = setBytes;
    if (setBytes != 0) {
        words.resize(setBytes / 4);
        desc.parameterSets.push_back(shaderfile::wordRecord(std::move(words)));
    }
    // The stage's binding table places each id where its slot entry does.
    for (const shaderfile::TextureSlotEntry& slot : slots)
        desc.registerSlots[compute ? 1 : 0].push_back({int16_t(slot.firstCode), int16_t(slot.slot)});
    desc.blocks.push_back(shaderfile::TextureSlotBlock{});
    desc.blocks.back().entries = std::move(slots);
    for (uint32_t p = 0; p < passes; ++p)
        desc.techniques.push_back(compute ? shaderfile::PassRecord{-1, -1, -1, -1, -1, 0, 0}
                                          : shaderfile::PassRecord{0, 0, -1, -1, -1, -1, 0});
    vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), allocator);
    if (file == nullptr)
        return nullptr;
    return static_cast<T*>(vxgl::createShader<T>(device, file, 0, nullptr, allocator, true, manager));
}

// Eight-cell thread groups over the volume; texture slots for the two groups and the history.
inline vxgl::CLPVPropagationShader* propagationShader(vxgl::CDX11SynergisticGraphicsContext* device,
                                                      vxgl::IMemoryAllocator* allocator,
                                                      vxgl::CShaderStateManager* manager, uint32_t passes) {
    return makeShader<vxgl::CLPVPropagationShader>(
        device, allocator, manager, passes, true, 32, {0, 0, 8, 8, 4, 0, 0, 0},
        {{128, 0, 0, 8, "s0"}, {129, 0, 1, 8, "s1"}, {130, 0, 2, 8, "s2"}, {131, 0, 3, 8, "acc"}});
}

inline vxgl::CLPVInjectionShader* injectionShader(vxgl::CDX11SynergisticGraphicsContext* device,
                                                  vxgl::IMemoryAllocator* allocator,
                                                  vxgl::CShaderStateManager* manager) {
    return makeShader<vxgl::CLPVInjectionShader>(
        device, allocator, manager, 2, false, 4, {0},
        {{128, 0, 0, 8, "sFlux"}, {129, 0, 1, 8, "sNormal"}, {130, 0, 2, 8, "sDepth"}},
        shaderfile::VertexInputs::VertexId);
}

inline vxgl::CVoxelizeShader* voxelizeShader(vxgl::CDX11SynergisticGraphicsContext* device,
                                             vxgl::IMemoryAllocator* allocator, vxgl::CShaderStateManager* manager) {
    return makeShader<vxgl::CVoxelizeShader>(device, allocator, manager, 1, false, 0, {}, {});
}

// A material shader of one drawing pass, as a scene slot holds.
class PlainShader : public vxgl::CShader {};

inline vxgl::CShader* plainShader(vxgl::CDX11SynergisticGraphicsContext* device, vxgl::IMemoryAllocator* allocator,
                                  vxgl::CShaderStateManager* manager) {
    return makeShader<PlainShader>(device, allocator, manager, 1, false, 0, {}, {});
}

} // namespace lpvtest
