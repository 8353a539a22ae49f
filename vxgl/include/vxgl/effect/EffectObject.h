// An engine effect as far as the framework creates, drives and destroys it: made from an effect
// file's entry and its package's shared entry, with emitters that take parameters, follow an
// attachment or a world matrix, advance, start, stop emitting and finish, and a reference count. The effect system (emitters
// that run, draw and spawn) belongs to the effect library and replaces these bodies as it grows;
// until then each operation appends a line to the stand-in log.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "vxgl/math/Matrix4.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class IModelAttachment;

class CEffectObject : public CResource {
public:
    // Emitters of an effect until the effect files are read.
    static constexpr uint32_t kStandInEmitters = 1;

    // Null when the effect data or the shared data is missing. The answer holds one reference.
    static CEffectObject* create(CResource* effectData, CResource* sharedData, IMemoryAllocator* allocator);
    void destroySelf() override;

    // The state the stand-in keeps per emitter.
    struct Emitter {
        std::map<int32_t, float> parameters;
        IModelAttachment* attachment = nullptr;
        int32_t attachmentIndex = 0;
        Matrix4 worldMatrix = Matrix4::identity();
        float advanced = 0.0f;
        bool started = false;
        bool emitting = true;
        bool finished = false;
        bool active = true;
        uint32_t flags = 0;
        uint64_t userValue = 0;
        uint32_t featureBits = 0;
        int32_t count = 0;
    };

    // Feature bits the emitters of effects created from now on report (tests).
    static void setNewEffectFeatureBits(uint32_t bits);

    uint32_t getEmitterCount() const { return uint32_t(m_emitters.size()); }
    void setEmitterCount(uint32_t count) { m_emitters.resize(count); }
    Emitter& emitter(uint32_t i) { return m_emitters[i]; }
    const Emitter& emitter(uint32_t i) const { return m_emitters[i]; }

    // Emitter operations; an emitter outside the effect is ignored (answers false or 0).
    void setParameter(uint32_t emitter, int32_t parameter, float value);
    void attach(uint32_t emitter, IModelAttachment* attachment, int32_t index);
    void setWorldMatrix(uint32_t emitter, const Matrix4& matrix);
    void advance(uint32_t emitter, float dt);
    void start(uint32_t emitter);
    void finish(uint32_t emitter);
    bool isActive(uint32_t emitter) const;
    uint32_t getFlags(uint32_t emitter) const;
    void setFlags(uint32_t emitter, uint32_t flags);
    void setUserValue(uint32_t emitter, uint64_t value);
    uint32_t getFeatureBits(uint32_t emitter) const;
    int32_t getCount(uint32_t emitter) const;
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
    std::vector<Emitter> m_emitters;
};

} // namespace vxgl
