// Effect objects: one playing instance of an effect set. An object is built from an effect file
// (kept data, a stream, or another object) and owns one effect container per container record of
// the file. A container places its effects in the world (its own matrix, optionally under a parent
// attachment such as a model bone), runs its clock (start delay, end time), holds the effects and
// forwards every per-frame call to them.
//
// The object adds a reference count shared between the game thread and the display lists
// (interlocked, so either side may drop the last reference), object-wide flags, the texture set of
// the effect bundle and a small ring of time steps that carries the game thread's frame times to
// the display lists' graphics-processor passes.
//
// The containers live in the same allocation directly behind the object.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "vxgl/effect/Effect.h"
#include "vxgl/effect/EffectSlotEntry.h"
#include "vxgl/effect/EffectTextureList.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelAttachment.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CEffectData;
class IInputStream;
struct S_EFFECT_VALUE;

// Object flags.
inline constexpr uint32_t kEffectObjectFileFlags = 0xF;
inline constexpr uint32_t kEffectObjectUserFlag = 0x10;
// Some kind element answers true to queryCollision.
inline constexpr uint32_t kEffectObjectColliding = 0x20;
// Some kind element runs on the graphics processor: the object uses the time-step ring and takes
// part in the display lists' graphics passes.
inline constexpr uint32_t kEffectObjectGpuElements = 0x40;
inline constexpr uint32_t kEffectObjectKind10 = 0x80;
inline constexpr uint32_t kEffectObjectKind11 = 0x100;
inline constexpr uint32_t kEffectObjectBoxVolume = 0x200;
// Time steps were committed since the last collection.
inline constexpr uint32_t kEffectObjectNewSteps = 0x10000;

inline constexpr uint32_t kEffectTimeStepSlots = 4;
inline constexpr int32_t kEffectContainerAttachments = kEffectAttachPoints;

// Container clock flags (the same 16-byte record as an effect's clock).
inline constexpr uint32_t kContainerClockRunning = 1;
inline constexpr uint32_t kContainerClockStarted = 2;

// The program sets the effect system writes into the process-wide pattern records
// (effectPatternRecords, EffectCollision.h) when it is created: 128 bits each.
inline constexpr int kEffectDepthSetRecord = 0;
inline constexpr int kEffectSceneSetRecord = 1;
inline constexpr int kEffectThirdSetRecord = 2;

// The shader program a shading type draws with (low byte of the element's int16 shading type):
// types below 61 through the program table, 70 and above as type - 70; -1 for 61 to 69, which
// have none.
int32_t effectProgramOfShading(int32_t shadingType);
// An object's 256-bit program mask (eight words) meets a set when words 0 to 3 share a bit with it.
bool meetsDepthSet(const uint32_t mask[8]);
bool meetsSceneSet(const uint32_t mask[8]);

// Self-relative links of effect bodies: the address `offset` bytes after the offset word itself
// (null for 0), and entry i of a table of such links.
uint8_t* resolveSelfRelative(uint8_t* word);
uint8_t* resolveSelfRelativeEntry(uint8_t* table, uint32_t index);
// A container kind element's child count and child i (null past the count); the kind of child i,
// -1 past the count.
uint32_t containerChildCount(const uint8_t* element);
uint8_t* containerChild(uint8_t* element, uint32_t index);
int32_t getChildKind(uint8_t* element, uint32_t index);
// Whether two 128-bit masks share a bit.
bool masksShareBit(const uint32_t a[4], const uint32_t b[4]);

// The reference-counted base of effect objects: the count is interlocked, never taken under the
// engine system lock.
class CEffectSafeResource : public CResource {
public:
    bool isThreadSafe() const override { return true; }
};

class CEffectContainer final : public IModelAttachment {
public:
    CEffectContainer();
    ~CEffectContainer() override;
    CEffectContainer(const CEffectContainer&) = delete;
    CEffectContainer& operator=(const CEffectContainer&) = delete;

    // ---- the model-attachment side ----
    // With a parent: the parent's product of (index + offset) with the container matrix; alone:
    // the container matrix.
    Matrix4* getWorldMatrix(int32_t index, Matrix4* out) override;
    Matrix4* getInverseWorldMatrix(int32_t index, Matrix4* out) override;
    // out = m x world matrix.
    Matrix4* multiplyWorldMatrix(int32_t index, Matrix4* out, const Matrix4& m) override;
    Matrix4* getBindPoseWorldMatrix(int32_t index, Matrix4* out) override { return getWorldMatrix(index, out); }
    // The container matrix when the container stands alone, else null.
    const Matrix4* getWorldMatrixPointer(int32_t index) override;
    using IModelAttachment::getWorldMatrix;

    // ---- filling (each false on failure, keeping the effects made so far for destroyEffects) ----
    // The container record at `record` of a verified file image ending at `end`.
    bool readFromData(const uint8_t* record, const uint8_t* end, CEffectData* data, IMemoryAllocator* allocator,
                      void* pool);
    bool readFromStream(IInputStream* stream, IMemoryAllocator* allocator, void* pool);
    // Matrix, clock and duplicates of the source's effects; parent, offset, draw masks and
    // attachments other than 0 are not copied.
    bool cloneFrom(CEffectContainer& source, IMemoryAllocator* allocator, void* pool);

    // ---- per frame ----
    // The clock step, then every effect's update once started.
    void update(float dt);
    void setEnabled(bool enabled);
    void reset();
    void start(float value);
    bool isFinished();
    bool isFinishedBusy();
    void collectVisible(void* drawList, void* view);
    // Stage 1 = stage 0 and the effects' first emission hand-over (when started).
    void onRegister();
    // Stage 2 = stage 1 and the effects' second emission hand-over (when started).
    void onGpuCollect();

    // ---- forwarding to every effect ----
    void beginFadeOut();
    void setFadeRate(float rate);
    void countInstances(int32_t* live, int32_t* capacity);
    void updateFixedSteps();
    void bindGpuShaderSet(void* manager);
    void recordGpuVertexPasses(void* view);
    // The bundle's mesh container (or null) to every kind element.
    void bindMeshContainer(CResource* meshContainer);
    bool recordGpuSetupPasses(void* view, int32_t pass);
    int32_t getGpuParticleCount();
    int32_t countKind10Particles();
    int32_t countKind11Particles();
    // Only once started; true when any effect answered true (all are called).
    bool prepareGpu(void* context, float dt, bool keepBuffers, int32_t pass);
    bool dispatchGpu(void* displayList, float dt, bool keepBuffers, int32_t pass);
    // The effects' four drawing hooks, summed.
    int32_t runDrawHook1(void* target, void* out, int32_t base);
    int32_t runDrawHook2(void* list, void* out, int32_t base);
    int32_t runDrawHook3(void* target, void* out, int32_t base);
    int32_t runDrawHook4(void* list, void* out, int32_t base);
    // The container as one effect slot entry (its effects the members, live once started); the
    // GPU passes and drawing hooks above forward through it.
    S_EFFECT_SLOT_ENTRY slotEntry() const;

    // ---- placement ----
    void setTranslation(const Vector4& translation);
    Matrix4* getMatrix() { return &m_matrix; }
    const Matrix4& matrix() const { return m_matrix; }
    void setMatrix(const Matrix4& m) { m_matrix = m; }
    IModelAttachment* getParent() const { return m_parent; }
    int32_t getParentIndexOffset() const { return m_parentIndexOffset; }
    void setParent(IModelAttachment* parent, int32_t indexOffset);
    CEffect* getEffect(uint32_t i) const { return i < m_effectCount ? m_effects[i] : nullptr; }
    uint32_t getEffectCount() const { return m_effectCount; }
    IModelAttachment* getAttachment(int32_t i) const;
    void setAttachment(int32_t i, IModelAttachment* attachment);
    const S_EFFECT_ATTACH_LIST& attachments() const { return m_attachments; }
    // The two collision user pointers of the first kind element of the first effect (null when
    // there is none).
    void* getFirstElementUserA() const;
    void* getFirstElementUserB() const;

    // ---- clock ----
    void setRunning(bool running);
    void setStarted();
    void clearStarted();
    bool isStarted() const { return (m_clock[3] & kContainerClockStarted) != 0; }
    bool isRunning() const { return (m_clock[3] & kContainerClockRunning) != 0; }
    void resetClock();
    bool stepClock(float dt);
    // -1 with a negative end time, else 1 once the time reached it, else 0.
    int32_t getEndState() const;
    float getTime() const;
    float getStartDelay() const;
    float getEndTime() const;
    const uint32_t* clock() const { return m_clock; }

    // ---- draw masks: stage 0 written by the game thread, 1 at registration, 2 at GPU collection ----
    uint8_t getDrawStage(int32_t stage) const { return stage >= 0 && stage < 3 ? m_stages[stage] : 0; }
    // One word over the three stage bytes and the byte after them.
    void setDrawMaskWord(uint32_t value);

    // Every effect's release, then the array freed.
    void destroyEffects();

    // ---- messages ----
    // The container's own entry: codes with a category go to the effects (bits 16-23 the effect,
    // 255 every one); others act on the container (0 enable, 1 reset, 2 translation, 3 matrix,
    // 4 start, 6 a translation or matrix by value record).
    void handleContainerMessage(uint32_t code, uint64_t value);
    // Broadcasts: the code's high half is 0xFFFF.
    void setParameterByIndex(uint32_t index, float value);
    void sendEndParameters();
    void setKindListPointer(uint32_t sub, void* pointer);
    void setKindListParameter(int32_t id, int32_t value);
    void setKindListParameter(int32_t id, float value);
    // The uint32 at value (a packed colour word, say), read when a receiver asks for it and in the
    // type it asks for; null reads as 0.
    void setKindListParameter(int32_t id, const uint32_t* value);
    // Operation-5 record of the first list: sub-operation 0 takes no value, 1 and 2 one, 5, 6 and
    // 10 two.
    void setFirstListValue(uint32_t sub, uint64_t a = 0, uint64_t b = 0);
    void setFirstListValues(void* pointer, uint64_t a, uint64_t b, int32_t c, uint64_t d, uint64_t e, bool flag1,
                            bool flag2);
    void setParameter18(int32_t value);
    void setParameter20(int32_t value);
    // To one effect: code = element << 24 | effect << 16 | low half.
    void sendFirstListValue(uint32_t effect, uint32_t element, uint32_t sub, uint64_t a = 0, uint64_t b = 0);
    void sendParameter2(uint32_t effect, uint32_t element, float value);
    void sendKindListPointers8(uint32_t effect, uint32_t element, void* first, void* second);
    void sendKindListPointers9(uint32_t effect, uint32_t element, void* first, void* second);
    void sendFirstListValues(uint32_t effect, uint32_t element, void* pointer, uint64_t a, uint64_t b, int32_t c,
                             uint64_t d, uint64_t e, bool flag1, bool flag2);
    // Delivers a code to the effects it names (broadcast when bits 16-23 are 255); an effect index
    // past the count reaches none.
    void deliver(uint32_t code, uint64_t value);

private:
    bool allocateEffects(uint32_t count, IMemoryAllocator* allocator);
    void adoptEffect(CEffect* effect);

    IModelAttachment* m_parent = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    int32_t m_parentIndexOffset = 0;
    // Time, start delay, end time, flags.
    uint32_t m_clock[4];
    Matrix4 m_matrix;
    uint32_t m_word = 0;
    uint8_t m_stages[4] = {3, 0, 0, 0};
    CEffect** m_effects = nullptr;
    uint32_t m_effectCount = 0;
    S_EFFECT_ATTACH_LIST m_attachments;
};

class CEffectObject final : public CEffectSafeResource {
public:
    // Each answers the object with one reference, or null. A null allocator means the engine
    // system's. The pool is handed to the effects the object creates.
    static CEffectObject* createFromEffectData(CEffectData* data, IMemoryAllocator* allocator, void* pool);
    static CEffectObject* createFromStream(IInputStream* stream, IMemoryAllocator* allocator, void* pool);
    CEffectObject* clone(IMemoryAllocator* allocator, void* pool);

    // The teardown when the last reference goes.
    void destroySelf() override;

    CEffectContainer* getContainer(uint32_t i);
    uint32_t getContainerCount() const { return m_containerCount; }
    // True at the first container that has not finished; false when all have (or there is none).
    bool isAnyContainerActive();
    int32_t getGpuParticleCount();
    int32_t countLiveInstances();

    uint32_t getFlags() const { return m_flags; }
    void setUserFlag(bool on);
    void setFileFlags(uint32_t bits);
    void applyHeadFlags(uint16_t headFlags);
    bool hasGpuElements() const { return (m_flags & kEffectObjectGpuElements) != 0; }

    // ---- the time-step ring (every operation under the object's spin lock) ----
    uint32_t pushTimeStep(float dt);
    uint32_t commitTimeSteps();
    uint32_t commitTimeStepsForDisplayList();
    void collectTimeSteps();
    // collectTimeSteps, then the containers' GPU collection; answers the collected count.
    uint32_t collectForGpuPass();
    uint32_t getCollectedCount() const { return m_collectedCount; }
    float getCollectedStep(uint32_t i) const { return i < kEffectTimeStepSlots ? m_collected[i] : 0.0f; }
    void resetCollectedCount();
    void resetTimeSteps();
    bool hasNewTimeSteps();
    void clearNewTimeSteps();
    void lock();
    void unlock();
    // The ring for tests: slot i, and the pending, head and committed-end words.
    float getRingStep(uint32_t i) const { return m_steps[i % kEffectTimeStepSlots]; }
    uint32_t getPendingCount() const { return m_pending; }
    uint32_t getRingHead() const { return m_head; }
    uint32_t getCommittedEnd() const { return m_committedEnd; }

    // ---- draw masks ----
    void setDrawMask(uint32_t container, uint32_t value);
    void setAllDrawMasks(bool on);

    bool detachParent(IModelAttachment* parent);
    CEffectObject* linkAfter(CEffectObject* other);
    CEffectObject* linkBefore(CEffectObject* other);
    int32_t unlink();
    CEffectObject* getNext() const { return m_next; }
    CEffectObject* getPrevious() const { return m_previous; }

    // ORs the program bit of every kind element (container kinds: of their children) into mask.
    void collectShadingFeatures(uint32_t mask[8]);

    void bindMeshContainer(CResource* meshContainer);
    void setTextureSet(CResource* textureSet);
    CResource* getTextureSet() const { return m_textureSet; }
    // The texture set's records as the draw packets of this object's drawables index them.
    const S_EFFECT_TEXTURE_LIST& getTextureList() const { return m_textureList; }
    void recomputeGpuFlags();
    void recomputeCollisionFlag();
    void recomputeGpuElementFlag();
    void updateBoxVolumeFlag();

    // -1 (0xFFFFFFFF) when an index is out of range, else the kind of that kind element.
    int32_t getElementKind(uint32_t container, uint32_t effect, uint32_t element);
    // The kind element when the effect's type is 1 and the element is a container kind, else null.
    uint8_t* findContainerElement(uint32_t container, uint32_t effect, uint32_t element);

    // ---- messages to one effect of one container (code = element << 24 | effect << 16 | low) ----
    // Selector records: sub-operations 0, 1, 2, 3, 4, 6, 7, 8, 9, 10 or 11 with a payload.
    void sendKindSelector17(uint32_t container, uint32_t effect, uint32_t element, int32_t sub, uint64_t payload);
    void sendKindSelector16(uint32_t container, uint32_t effect, uint32_t element, int32_t sub, uint64_t payload);
    void sendSecondListPointer15(uint32_t container, uint32_t effect, uint32_t element, void* pointer);
    void sendSecondListPointer14(uint32_t container, uint32_t effect, uint32_t element, void* pointer);
    void sendFirstListValue13(uint32_t container, uint32_t effect, uint32_t element, uint64_t value);
    void sendFirstListValue12(uint32_t container, uint32_t effect, uint32_t element, uint64_t value);

private:
    explicit CEffectObject(uint32_t containers, IMemoryAllocator* allocator);
    ~CEffectObject() override;
    static CEffectObject* allocate(uint32_t containers, IMemoryAllocator* allocator);
    void finishCreation();
    template <typename Fn>
    void forEachKindElement(Fn fn);
    void commitLocked();
    bool sendToEffect(uint32_t container, uint32_t effect, uint32_t code, uint64_t value);

    CEffectObject* m_previous = nullptr;
    CEffectObject* m_next = nullptr;
    IMemoryAllocator* m_allocator;
    CResource* m_textureSet = nullptr;
    S_EFFECT_TEXTURE_LIST m_textureList;
    float m_steps[kEffectTimeStepSlots] = {};
    uint32_t m_pending = 0;
    uint32_t m_head = 0;
    uint32_t m_committedEnd = 0;
    uint32_t m_collectedCount = 0;
    float m_collected[kEffectTimeStepSlots] = {};
    std::atomic<int32_t> m_spin{0};
    uint32_t m_containerCount;
    uint32_t m_flags = 0;
    CEffectContainer* m_containers;
};

// Element-level messages (the target is found in a list of a container kind element; its own
// routine is called): selectors to child i, pointers to entry i of the second list, values to
// entry i of the first list. An index past its list reaches nothing.
void sendChildSelector17(uint8_t* containerElement, uint32_t child, int32_t sub, uint64_t payload);
void sendChildSelector16(uint8_t* containerElement, uint32_t child, int32_t sub, uint64_t payload);
// Operation 15 and 14 of spawner i of the container (its second list): get or set the spawner's
// parameters through the S_SPAWNER_PARAMETERS record given (EffectSpawner.h).
void sendChildPointer15(uint8_t* containerElement, uint32_t spawner, void* parameters);
void sendChildPointer14(uint8_t* containerElement, uint32_t spawner, const void* parameters);
// Operation 13 and 12 of emitter i of the container (its first list), for the parent instance the
// emitter last ran for: the value word's low 32 bits are the rate mode, its high 32 bits the rate
// (a float's bits). 13 reads them into *value; 12 sets them and clears the slot's carry.
void sendChildValue13(uint8_t* containerElement, uint32_t emitter, uint64_t* value);
void sendChildValue12(uint8_t* containerElement, uint32_t emitter, uint64_t value);
// A message to one element's own handler with a one-word copy of the value.
void sendElementMessage(uint8_t* element, uint32_t code, uint64_t value);

} // namespace vxgl
