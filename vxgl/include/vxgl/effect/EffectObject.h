// An engine effect as far as the framework's effect package list creates and destroys it: made
// from an effect file's entry and its package's shared entry, with emitters that can be stopped,
// detached and given the package's mesh set, and a reference count. The effect system (emitters
// that run, draw and spawn) belongs to the effect library and replaces these bodies as it grows;
// until then each operation appends a line to the stand-in log.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CEffectObject : public CResource {
public:
    // Emitters of an effect until the effect files are read.
    static constexpr uint32_t kStandInEmitters = 1;

    // Null when the effect data or the shared data is missing. The answer holds one reference.
    static CEffectObject* create(CResource* effectData, CResource* sharedData, IMemoryAllocator* allocator);
    void destroySelf() override;

    uint32_t getEmitterCount() const { return kStandInEmitters; }
    void stopEmitting(uint32_t emitter);
    void detach(uint32_t emitter);
    // Attaches the mesh set to every emitter.
    void attachMeshSet(CResource* meshSet);

    CResource* getEffectData() const { return m_data; }
    CResource* getSharedData() const { return m_shared; }
    CResource* getMeshSet() const { return m_meshSet; }

private:
    CEffectObject(CResource* data, CResource* shared);
    ~CEffectObject() override;

    CResource* m_data;
    CResource* m_shared;
    CResource* m_meshSet = nullptr;
};

} // namespace vxgl
