// The base of the effect kinds an effect container plays: the allocator that made the instance,
// the 64-byte parameter block and the 16-byte clock record copied from the effect data, and 35
// virtual operations in a fixed slot order. The base bodies do nothing (or answer 0, false or
// null) except loading the record and the messages addressed to the effect itself; the particle
// effect gives the others their meaning.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {

class IInputStream;
class CEffectData;
class IModelAttachment;

inline constexpr uint32_t kEffectParameterBytes = 64;
inline constexpr uint32_t kEffectClockBytes = 16;
inline constexpr uint32_t kEffectRecordBytes = kEffectParameterBytes + kEffectClockBytes;
// The effect data's allocation category.
inline constexpr int16_t kEffectAllocCategory = 9;
// Bit 0 of the clock record's flag word: the effect plays.
inline constexpr uint32_t kEffectFlagPlaying = 1u;
// Bit 1: the clock has started (cleared by restart).
inline constexpr uint32_t kEffectFlagStarted = 2u;
// The one effect type the factory makes.
inline constexpr int32_t kEffectTypeParticle = 1;

// Message codes: bits 0-7 the command, 8-15 the target list, 24-31 the element index.
inline constexpr uint32_t kEffectMessageTargetSelf = 128;
inline constexpr uint32_t kEffectMessageAllElements = 255;

// The objects an effect follows: entry 0 its container, entry 1 the effect camera, the others set
// by users. Elements name entries by index; indices come from effect data.
inline constexpr int32_t kEffectAttachPoints = 12;
struct S_EFFECT_ATTACH_LIST {
    IModelAttachment* points[kEffectAttachPoints] = {};
};
// The entry, or null for a null list or an index outside 0..11.
IModelAttachment* getAttachPoint(const S_EFFECT_ATTACH_LIST* list, int32_t index);

// A request to create particles at a place (flag bit 0: at the position, bit 1: at the transform;
// bit 2: second is a local position of four floats, bit 3: a local transform of sixteen).
struct S_EMIT_REQUEST {
    uint32_t flags = 0;
    int32_t count = 0;
    Vector4 position{0.0f, 0.0f, 0.0f, 1.0f};
    Matrix4 transform = Matrix4::identity();
    const float* second = nullptr;
};

class CEffect {
public:
    explicit CEffect(int32_t type = 1);
    CEffect(const CEffect&) = default;
    CEffect& operator=(const CEffect&) = default;

    // 0: records the allocator, reads the parameter block and the clock record; true when both
    // reads were whole.
    virtual bool loadFromStream(IInputStream* stream, IMemoryAllocator* allocator);
    // 1: copies the same 80 bytes and answers the cursor behind them.
    virtual const uint8_t* loadFromMemory(const uint8_t* cursor, IMemoryAllocator* allocator);
    // 2
    virtual ~CEffect() = default;
    // 3: stops the clock's started state and clears its time.
    virtual void restart();
    virtual void warmUp() {}
    virtual void setNodeResource(void* resource) {}
    virtual void release() {}
    virtual void update(float dt) {}
    virtual void prepareDraw(void* first, void* second) {}
    virtual void getParticleCounts(int32_t* live, int32_t* capacity) {}
    // 10: the base handles messages to the effect itself: command 0 plays or pauses by the value,
    // 1 restarts, 2, 3 and 6 hand the value on, 4 hands it on as a float (its low 32 bits) and 5
    // as the address of an emission request (nothing for a null address).
    virtual void sendMessage(uint32_t code, uint64_t value);
    virtual void onMessage2(uint64_t value) {}
    virtual void onMessage3(uint64_t value) {}
    virtual void emitBurst(float count) {}
    virtual void emitAt(const S_EMIT_REQUEST& request) {}
    virtual void onMessage6(uint64_t value) {}
    virtual void stop() {}
    virtual void setFadeLevel(float level) {}
    virtual bool isAlive() { return false; }
    virtual bool isGpuAlive() { return false; }
    // 20
    virtual int32_t getLiveCount() { return 0; }
    virtual void commitPendingEmission() {}
    virtual void commitCurrentEmission() {}
    virtual bool simulateGpu(void* context, float dt, bool keepBuffers, int32_t pass) { return false; }
    virtual bool recordGpu(void* displayList, float dt, bool keepBuffers, int32_t pass) { return false; }
    virtual bool drawGpuNodesForPass(void* context, int32_t pass) { return false; }
    virtual void drawGpuNodes(void* context) {}
    virtual void bindParticleManager(void* manager) {}
    virtual int32_t countKind10Draws(void* target, void* out, int32_t base) { return 0; }
    virtual int32_t recordKind10Draws(void* list, void* out, int32_t base) { return 0; }
    // 30
    virtual int32_t countKind11Draws(void* target, void* out, int32_t base) { return 0; }
    virtual int32_t recordKind11Draws(void* list, void* out, int32_t base) { return 0; }
    virtual int32_t getKind10NodeCount() { return 0; }
    virtual int32_t getKind11NodeCount() { return 0; }
    virtual CEffect* clone(CEffectData* effectData, IMemoryAllocator* allocator, void* shaderOps) { return nullptr; }

    IMemoryAllocator* getAllocator() const { return m_allocator; }
    const uint32_t* getClock() const { return m_clock; }
    float getTime() const;
    const uint8_t* getParameters() const { return m_parameters; }
    uint32_t getFlags() const { return m_clock[3]; }
    void setFlags(uint32_t flags) { m_clock[3] = flags; }
    int32_t getType() const { return m_type; }
    // The attach list of the container that plays the effect (null while it plays alone).
    const S_EFFECT_ATTACH_LIST* getAttachList() const { return m_attachList; }
    void setAttachList(const S_EFFECT_ATTACH_LIST* list) { m_attachList = list; }

protected:
    IMemoryAllocator* m_allocator = nullptr;
    uint8_t m_parameters[kEffectParameterBytes] = {};
    // Time, start delay, end time and the flag word.
    uint32_t m_clock[4] = {};
    int32_t m_type;
    const S_EFFECT_ATTACH_LIST* m_attachList = nullptr;
};

// The effect factory. The type word at the cursor is read and the cursor moves past it whatever
// the type; type 1 makes a particle effect from the record behind it (the 80-byte effect record,
// then the body), and on success the cursor moves past the body too. `available` bytes may be read
// from the cursor. Any other type, a short record or a body the verifier refuses gives null.
CEffect* createEffectFromMemory(const uint8_t*& cursor, size_t available, IMemoryAllocator* allocator,
                                CEffectData* effectData, void* callbacks);
// The same from a stream: the 4-byte type, then the record; a short read or a type other than 1
// gives null.
CEffect* createEffectFromStream(IInputStream* stream, IMemoryAllocator* allocator, CEffectData* effectData,
                                void* callbacks);
// The 16-byte clock record of a container or an effect: read whole (true) or copied (answers the
// source behind it).
bool readClockBlock(uint32_t target[4], IInputStream* stream);
const uint8_t* copyClockBlock(uint32_t target[4], const uint8_t* source);

} // namespace vxgl
