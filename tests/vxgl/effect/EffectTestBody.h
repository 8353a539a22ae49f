// A verified effect body in 8-aligned storage for the per-frame tests: built by the particle
// writer, optionally patched before verification, its kind elements taking their pools from a
// heap that reports what is left behind.
#pragma once

#include "ParticleWriter.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/ParticleEffect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace effecttest {

class TestHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG&) override {
        void* p = std::calloc(1, size);
        blocks.insert(p);
        return p;
    }
    // Blocks of calloc are aligned for any type, 16 bytes included.
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG& tag) override {
        return alignment <= 16 ? allocate(size, tag) : nullptr;
    }
    void free(void* p) override {
        if (p != nullptr && blocks.erase(p) != 0)
            std::free(p);
    }
    std::set<void*> blocks;
};

inline void putWord(particlefile::ParticleElement& e, uint32_t at, int32_t value) {
    std::memcpy(e.payload.data() + at - 8, &value, 4);
}
inline void putFloat(particlefile::ParticleElement& e, uint32_t at, float value) {
    std::memcpy(e.payload.data() + at - 8, &value, 4);
}
// Appends bytes to an element (8-aligned) and answers their element offset.
inline uint32_t appendBytes(particlefile::ParticleElement& e, const std::vector<uint8_t>& bytes) {
    e.payload.resize((e.payload.size() + 7) & ~size_t(7), 0);
    const uint32_t at = uint32_t(8 + e.payload.size());
    e.payload.insert(e.payload.end(), bytes.begin(), bytes.end());
    e.payload.resize((e.payload.size() + 7) & ~size_t(7), 0);
    return at;
}
// Links the word at `field` to element offset `to`.
inline void linkWithin(particlefile::ParticleElement& e, uint32_t field, uint32_t to) {
    putWord(e, field, int32_t(to) - int32_t(field));
}

class Body {
public:
    using Patch = std::function<void(std::vector<uint8_t>&, vxgl::S_PARTICLE_SYSTEM*)>;
    Body(const particlefile::ParticleBlock& block, vxgl::IMemoryAllocator* heap, const Patch& patch = {}) {
        std::vector<uint8_t> bytes = particlefile::buildParticleBlock(block);
        if (patch)
            patch(bytes, reinterpret_cast<vxgl::S_PARTICLE_SYSTEM*>(bytes.data()));
        m_storage.resize((bytes.size() + 7) / 8);
        std::memcpy(m_storage.data(), bytes.data(), bytes.size());
        std::string error;
        m_ok = vxgl::verifyParticleSystem(data(), bytes.size(), &error);
        EXPECT_TRUE(m_ok) << error;
        for (uint32_t i = 0; m_ok && i < vxgl::particleListCount(system(), vxgl::ParticleList::Nodes); ++i)
            vxgl::storePointer(node(i) + vxgl::kElementPoolAllocator, heap);
    }
    ~Body() {
        for (uint32_t i = 0; m_ok && i < vxgl::particleListCount(system(), vxgl::ParticleList::Nodes); ++i)
            vxgl::sharedElementOps().releaseResources(node(i), nullptr);
    }
    uint8_t* data() { return reinterpret_cast<uint8_t*>(m_storage.data()); }
    vxgl::S_PARTICLE_SYSTEM* system() { return reinterpret_cast<vxgl::S_PARTICLE_SYSTEM*>(data()); }
    uint8_t* node(uint32_t i) { return vxgl::particleElement(system(), vxgl::ParticleList::Nodes, i); }
    uint8_t* spawner(uint32_t i) { return vxgl::particleElement(system(), vxgl::ParticleList::Generators, i); }
    bool ok() const { return m_ok; }

private:
    std::vector<uint64_t> m_storage;
    bool m_ok = false;
};

inline float floatAt(const uint8_t* at) {
    float v;
    std::memcpy(&v, at, 4);
    return v;
}
inline void setFloatAt(uint8_t* at, float v) { std::memcpy(at, &v, 4); }

} // namespace effecttest
