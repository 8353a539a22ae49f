// Effect files for tests that play effects: containers of the demo particle system (a sphere
// emitter that keeps emitting into a camera-facing quad element, a ribbon element and a field set),
// the file read into effect data, and the emitter parameters an effect's messages set.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "EffectFileWriter.h"
#include "ParticleWriter.h"
#include "vxgl/effect/EffectData.h"
#include "vxgl/effect/EffectObject.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/effect/ParticleEmitter.h"
#include "vxgl/file/ByteArrayInputStream.h"

namespace effectfixture {

// The clock a container record carries: its start delay and its end time (negative: the container
// runs until its effect ends).
struct ContainerClock {
    float startDelay = 0.0f;
    float endTime = -1.0f;
};

// One container of one demo particle effect for each clock given.
inline std::vector<uint8_t> demoEffectFile(const std::vector<ContainerClock>& clocks, uint16_t flags = 0) {
    effectfile::EffectFile file;
    file.flags = flags;
    for (const ContainerClock& clock : clocks) {
        effectfile::EffectContainer container;
        std::memcpy(&container.clock[1], &clock.startDelay, 4);
        std::memcpy(&container.clock[2], &clock.endTime, 4);
        container.records.push_back(particlefile::buildParticleRecord(particlefile::demoParticleBlock()));
        file.containers.push_back(container);
    }
    return effectfile::buildEffectFile(file);
}

// `containers` containers of one demo particle effect each; the end time applies to all.
inline std::vector<uint8_t> demoEffectFile(uint32_t containers = 1, float endTime = -1.0f, uint16_t flags = 0) {
    return demoEffectFile(std::vector<ContainerClock>(containers, ContainerClock{0.0f, endTime}), flags);
}

// One container that ends at endTime, holding a particle record of a single node of the given kind
// and flags.
inline std::vector<uint8_t> oneNodeEffectFile(int32_t kind, uint32_t nodeFlags, float endTime = 10.0f) {
    effectfile::EffectFile file;
    effectfile::EffectContainer container;
    std::memcpy(&container.clock[2], &endTime, 4);
    particlefile::ParticleBlock block;
    block.nodes.push_back(particlefile::makeNode(kind, nodeFlags));
    container.records.push_back(particlefile::buildParticleRecord(block));
    file.containers.push_back(container);
    return effectfile::buildEffectFile(file);
}

inline vxgl::CEffectData* readEffectData(const std::vector<uint8_t>& image, vxgl::IMemoryAllocator* allocator) {
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(image.data(), 0, image.size());
    return vxgl::CEffectData::CreateEffectData(&stream, allocator);
}

// True for bytes that start like an effect file.
inline bool isEffectFileImage(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "XF1G", 4) == 0;
}

// Parameter `index` of setParameterByIndex as the first emitter of the container's first effect
// holds it (NaN when there is none).
inline float emitterParameter(vxgl::CEffectObject* object, uint32_t container, uint32_t index) {
    static constexpr uint32_t kSlots[12] = {1, 3, 0, 2, 4, 5, 6, 7, 8, 9, 10, 11};
    vxgl::CEffectContainer* c = object != nullptr ? object->getContainer(container) : nullptr;
    vxgl::CEffect* effect = c != nullptr ? c->getEffect(0) : nullptr;
    if (effect == nullptr || index >= 12)
        return __builtin_nanf("");
    vxgl::S_PARTICLE_SYSTEM* system = static_cast<vxgl::CParticleEffect*>(effect)->getSystem();
    if (vxgl::particleListCount(system, vxgl::ParticleList::Emitters) == 0)
        return __builtin_nanf("");
    const uint8_t* emitter = vxgl::particleElement(system, vxgl::ParticleList::Emitters, 0);
    float value;
    std::memcpy(&value, emitter + vxgl::kEmitterParameters + 4 * kSlots[index], 4);
    return value;
}

// The emission rate of the first emitter of the container's first effect (NaN when there is none).
inline float emitterRate(vxgl::CEffectObject* object, uint32_t container) {
    vxgl::CEffectContainer* c = object != nullptr ? object->getContainer(container) : nullptr;
    vxgl::CEffect* effect = c != nullptr ? c->getEffect(0) : nullptr;
    if (effect == nullptr)
        return __builtin_nanf("");
    vxgl::S_PARTICLE_SYSTEM* system = static_cast<vxgl::CParticleEffect*>(effect)->getSystem();
    if (vxgl::particleListCount(system, vxgl::ParticleList::Emitters) == 0)
        return __builtin_nanf("");
    float rate;
    std::memcpy(&rate, vxgl::particleElement(system, vxgl::ParticleList::Emitters, 0) + vxgl::kEmitterRate, 4);
    return rate;
}

} // namespace effectfixture
