// The effect display list of one effect group. Effects are not drawn where they are updated: each
// frame the list is opened (begin), the visible instances of the effect elements are registered
// with a depth key normalised to the far distance, the list is closed (end) and later drawn.
//
// Registered drawables are sorted into logarithmic depth buckets. The list keeps at most its
// capacity of them per frame: when full, a nearer drawable replaces the farthest one held and a
// farther one is refused. Closing chains the buckets back to front (within a bucket the last
// registered first) and builds the frame's draw records from the chain through the renderer: each
// drawable is drawn by the drawer installed for its primitive class (the first int16 of its
// payload), with the texture list of its effect object as the records' material word.
//
// Several frames of list data exist (the frame count), so that one frame can be drawn while the
// next is filled. Frames are handed between the filling and the drawing thread by a state word
// (free, being written, ready, being drawn), with waits that yield the processor while a frame is
// being written. Registrations take the list's lock.
//
// The list also holds the box-decal records its elements submit for export to the scene's
// clustered decal list, the effect objects that run particles on the graphics processor (per
// frame, each with a reference), and the primitive records of the batch path (effects drawn
// through the duplicator) with their batch target.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/threads/Threads.h"

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/effect/EffectBatch.h"
#include "vxgl/effect/EffectCamera.h"
#include "vxgl/effect/EffectEngine.h"
#include "vxgl/effect/EffectRenderer.h"
#include "vxgl/effect/EffectTextureList.h"
#include "vxgl/effect/EffectVertexWriter.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/system/Resource.h"

struct VxglProbe;

namespace vxgl {

class CDX11GraphicsDevice;
class CDX11Texture;
class CDX11VertexStream;
class CDX11EffectDisplayList;
class CEffectObject;
class IEffectShader;
struct S_EFFECT_LIGHT_SET;
struct S_EFFECT_OUTPUT_PASS;

// The graphics passes of a list: gather and draw the objects with kind-10 particles (object flag
// 0x80), gather and draw those with kind-11 particles (0x100).
enum EffectGpuPass : int32_t {
    EFFECT_GPU_GATHER_KIND10 = 0,
    EFFECT_GPU_DRAW_KIND10 = 1,
    EFFECT_GPU_GATHER_KIND11 = 2,
    EFFECT_GPU_DRAW_KIND11 = 3,
};

inline constexpr int kEffectBlendKinds = 7;
// The list's render-state block: two groups of seven words, the first word of every blend kind,
// then the second word of every kind; the drawing frame hands the fourteen words on in this order.
using EffectBlendTable = uint32_t[2][kEffectBlendKinds];
// The block every list starts with.
const EffectBlendTable& effectDefaultBlendTable();

// One registered drawable (32 bytes): the drawing payload, the texture list of its effect
// object, the next item of its bucket (then of the chain), and its mapped key.
struct S_EFFECT_DISPLAY_ITEM {
    const void* drawable;
    const S_EFFECT_TEXTURE_LIST* textures;
    S_EFFECT_DISPLAY_ITEM* next;
    float key;
};
static_assert(sizeof(S_EFFECT_DISPLAY_ITEM) == 32);

// Writes the vertices and draw records of one drawable through the renderer's vertex writer.
using EffectDrawableDrawer = void (*)(CEffectRenderer& renderer, const void* drawable);
inline constexpr int32_t kEffectDrawableClasses = 16;
// Installs the drawer of a primitive class (null removes it); a class outside 0..15 is ignored.
// Drawables of a class without a drawer are skipped when the records are built. Classes 0 to 2,
// the camera-facing, oriented and axis-spanned sprites (EffectSpriteDrawers.h), and class 3, the
// trails drawn by their kinds' callbacks (TrailDraw.h), start with their built-in drawers.
void setEffectDrawableDrawer(int32_t primitiveClass, EffectDrawableDrawer drawer);
EffectDrawableDrawer getEffectDrawableDrawer(int32_t primitiveClass);

// The fast logarithm of depth keys: x = m x 2^e with m in [0.5, 1) gives 2m + e - 2; x <= 0
// gives -128.
float effectDepthLog(float x);

inline constexpr uint32_t kEffectDecalRecordBytes = 144;
// Offsets in a decal record.
inline constexpr uint32_t kDecalMaskOffset = 2;
inline constexpr uint32_t kDecalTextureOffset = 8;
inline constexpr uint32_t kDecalColourOffset = 16;
inline constexpr uint32_t kDecalSizeOffset = 32;
inline constexpr uint32_t kDecalWordOffset = 44;
inline constexpr uint32_t kDecalRectOffset = 48;
inline constexpr uint32_t kDecalMatrixOffset = 64;
inline constexpr uint32_t kDecalValuesOffset = 128;

// The decal entry a held record becomes: the matrix that maps the box to the cube from -0.5 to
// 0.5, the four texture words as floats, the colour, the rectangle as (width, height, left, top)
// and the three values handed on.
struct S_EFFECT_DECAL_ENTRY {
    float matrix[16];
    float texture[4];
    float colour[4];
    float rect[4];
    float values[3];
};

// The export target of the scene's clustered decal list; its two writers store a box row and a
// decal entry at an index.
struct S_EFFECT_DECAL_TARGET {
    void* boxRows = nullptr;
    uint16_t* words = nullptr;
    void* entries = nullptr;
    int32_t base = 0;
    int32_t boxForm = 0;
    int32_t targetClass = 0;
    bool negate = false;
    void (*writeBox)(void* boxRows, int32_t boxForm, int32_t index, const float position[4], const float size[4],
                     const Matrix4& orientation) = nullptr;
    void (*writeEntry)(void* entries, int32_t index, const S_EFFECT_DECAL_ENTRY& entry) = nullptr;
};

struct S_EFFECT_DISPLAY_LIST_OPTIONS {
    // 0: the list keeps no graphics-object lists.
    uint32_t graphicsObjectsPerFrame = 128;
    uint32_t decalCapacity = 0;
};

enum EffectFrameState : uint32_t {
    EFFECT_FRAME_FREE = 0,
    EFFECT_FRAME_WRITING = 1,
    EFFECT_FRAME_READY = 2,
    EFFECT_FRAME_DRAWING = 3,
};

// One buffer of the list: what the vertex writer fills at the close and the renderer draws.
struct S_EFFECT_LIST_FRAME {
    // The renderer's view of the frame (shared vertex buffer, record ranges, begin value, camera
    // and parameter block).
    S_EFFECT_DISPLAY_FRAME display;
    S_EFFECT_VERTEX* staging = nullptr;
    S_EFFECT_DRAW_RECORD_LIST records;
    std::atomic<uint32_t> state{EFFECT_FRAME_FREE};
    uint32_t verticesWritten = 0;
    // The first directional light (zeros when there is none).
    float light[4] = {};
    Matrix4 inverseCamera = Matrix4::identity();
    uint32_t cameraNormals[4] = {};
    S_CAMERA view{};
    S_FOG_RECORD parameters{};
    CEffectObject** graphicsObjects = nullptr;
    uint32_t graphicsCount = 0;
};

class CDX11EffectDisplayList : public CResource {
public:
    // The list's registration interface; its operations forward to the list.
    class CEffectRegister final : public IEffectEngine {
    public:
        explicit CEffectRegister(CDX11EffectDisplayList* list) : m_list(list) {}
        int32_t registerDrawable(const void* drawable, float depthKey) override;
        int32_t registerDecal(const void* record) override;
        void registerPrimitive(const S_EFFECT_PRIMITIVE_BASE* primitive, float sortDepth) override;

    private:
        CDX11EffectDisplayList* m_list;
    };

    // buckets: the depth bucket count; capacity: drawables per frame; vertexCapacity: 32-byte
    // vertices per frame; frames: the frame count. Null without a device, buckets, capacity,
    // frames or an allocator (null: the engine system's), when the allocation fails or the
    // shared vertex buffer cannot be made. The answer holds one reference.
    static CDX11EffectDisplayList* CreateEffectDisplayList(CDX11GraphicsDevice* device, uint32_t buckets,
                                                           uint32_t capacity, uint32_t vertexCapacity,
                                                           uint32_t frames, IMemoryAllocator* allocator,
                                                           const S_EFFECT_DISPLAY_LIST_OPTIONS* options = nullptr);
    void destroySelf() override;

    // Opens the next frame. False when the list is open, or the view's near distance is not
    // above 0 or its far distance not above the near one. A null light set or parameter block
    // leaves the frame without them; mode is the open counter.
    bool begin(int32_t mode, const S_CAMERA* view, const S_FOG_RECORD* parameters, const S_EFFECT_LIGHT_SET* lightSet);
    // Closes the list; only the close that brings the open counter to 0 chains the buckets and
    // builds the frame's draw records through the renderer (none: the chain is kept, no records).
    // The counter never goes below 0. True when this call closed the frame.
    bool end(CEffectRenderer* renderer);
    bool isOpen() const { return m_openCounter > 0; }

    // IEffectEngine side; also reachable as the list's registration interface.
    int32_t registerDrawable(const void* drawable, float depthKey);
    int32_t registerDecal(const void* record);
    IEffectEngine* getRegister() { return &m_register; }
    // The texture list given to the drawables registered from now on (the effect object's).
    void setRegisteringTextures(const S_EFFECT_TEXTURE_LIST* textures) { m_registeringTextures = textures; }

    // Adds an effect object that runs graphics-processor particles to the current frame (one
    // reference); false when the list keeps no such lists or the frame's list is full.
    bool addGraphicsObject(CEffectObject* object);
    // Registers an effect object for the open frame: its texture set goes with its drawables,
    // every container hands its visible instances to the registration interface with the list's
    // camera, and an object that runs graphics-processor particles (flag 0x40) with an unfinished
    // container is added to the frame's graphics objects, committing its time steps.
    void registerEffectObject(CEffectObject* object);
    // Draws one effect object through the renderer with the list's render-state block, the
    // current frame marked being drawn meanwhile.
    bool drawObject(CEffectObject* object, CEffectRenderer* renderer, IEffectShader* shader,
                    const S_EFFECT_LIGHT_SET* lightSet, void* user, const S_CAMERA* camera);
    // One of the four graphics passes over the current frame's graphics objects (the gather passes
    // count, the draw passes record with the four targets bound as compute outputs 0 to 3); answers
    // the summed count the effects added from base.
    uint32_t runGpuPass(EffectGpuPass pass, void* const* targets, const S_EFFECT_OUTPUT_PASS& output, int32_t base);

    // Draws the current frame: copies its staged vertices into the shared vertex buffer, then the
    // renderer draws its records; with drawFront the frame's graphics objects are prepared and
    // drawn too. False when nothing was drawn.
    bool draw(CEffectRenderer* renderer, IEffectShader* shader, const S_EFFECT_LIGHT_SET* lightSet, void* user,
              const S_CAMERA* camera, bool drawBack = true, bool drawFront = true, int32_t backFilter = 0);
    // Writes the held decal records whose mask matches the target's class; answers the count.
    uint32_t exportDecals(S_EFFECT_DECAL_TARGET& target);
    // Waits until the current frame is not being written; answers its state.
    uint32_t waitFrame();
    // The drawing side of the hand-over: waits until the current frame is not being written and
    // marks it being drawn (draw does this around the renderer); endFrameDraw marks it free.
    S_EFFECT_LIST_FRAME& beginFrameDraw();
    void endFrameDraw(S_EFFECT_LIST_FRAME& frame);

    // The chain end built: farthest first.
    const S_EFFECT_DISPLAY_ITEM* getChain() const { return m_chain; }
    uint32_t getBucketCount() const { return m_bucketCount; }
    uint32_t getCapacity() const { return m_capacity; }
    uint32_t getVertexCapacity() const { return m_vertexCapacity; }
    uint32_t getFrameCount() const { return m_frameCount; }
    uint32_t getCurrentFrameIndex() const { return m_currentFrame.load(std::memory_order_acquire); }
    S_EFFECT_LIST_FRAME& frame(uint32_t i) { return m_frames[i]; }
    S_EFFECT_LIST_FRAME& currentFrame() { return m_frames[getCurrentFrameIndex()]; }
    uint32_t getItemsUsed() const { return m_itemsUsed; }
    // Effect objects registered since the frame was opened.
    uint32_t getRegisteredObjects() const { return m_registeredObjects; }
    uint32_t getRefusals() const { return m_refusals; }
    uint32_t getHighestBucket() const { return m_highestBucket; }
    float getDepthScale() const { return m_depthScale; }
    uint32_t getDecalCount() const { return m_decalCount; }
    uint32_t getPeakRegistrations() const { return m_peakRegistrations; }
    uint32_t getPeakVertices() const { return m_peakVertices; }
    CEffectCamera& camera() { return m_camera; }
    EffectBlendTable& blendTable() { return m_blend; }
    CDX11VertexStream* getVertexBuffer() const { return m_vertexBuffer; }

    // ---- the batch path (primitive records, built by the batch builder) ----
    // Files a primitive for the next build; the sort value is the depth's bit pattern.
    void registerEffectPrimitive(const S_EFFECT_PRIMITIVE_BASE* primitive, float sortDepth, void* userData);
    const std::vector<S_EFFECT_PRIMITIVE_ITEM>& primitives() const { return m_primitives; }
    void clearPrimitives() { m_primitives.clear(); }
    // The batch target: vertex memory for the vertex capacity, an entry per primitive of the
    // capacity, and the camera block it faces.
    S_EFFECT_BATCH_TARGET& batchTarget();
    CEffectBatchBuilder& batchBuilder() { return m_builder; }
    S_EFFECT_CAMERA_BLOCK& cameraBlock() { return m_cameraBlock; }
    // Builds the filed primitives into the batch target (at most the capacity entries).
    void buildBatches();
    // Draws one effect object with the given camera: every container hands its visible instances,
    // culled and keyed against that camera, to drawData (null: this list's own registration
    // interface), with the object's texture set going with its drawables.
    void drawEffectObject(CEffectObject* effect, IEffectEngine* drawData, const CEffectCamera& camera);

private:
    // The tests' reader of the private state (tests/support/vxgl).
    friend struct ::VxglProbe;
    CDX11EffectDisplayList(IMemoryAllocator* allocator, uint32_t buckets, uint32_t capacity, uint32_t vertexCapacity,
                           uint32_t frames, const S_EFFECT_DISPLAY_LIST_OPTIONS& options);
    ~CDX11EffectDisplayList() override;
    static void waitWhileWriting(const S_EFFECT_LIST_FRAME& frame);
    // Waits until the frame is in one of the two states and moves it to next.
    static void takeFrame(S_EFFECT_LIST_FRAME& frame, uint32_t first, uint32_t second, uint32_t next);
    void chainBuckets();
    void buildRecords(CEffectRenderer& renderer, S_EFFECT_LIST_FRAME& frame);
    void releaseGraphicsObjects(S_EFFECT_LIST_FRAME& frame);
    // Once per close: each graphics object's collected time steps evaluated by its effects, step
    // by step and sub-step by sub-step across the objects. With record the effects record their
    // compute passes into the list's device; without, they take the same decisions and state
    // changes and record nothing (the gather passes, which record nothing of their own).
    void prepareGraphicsObjects(S_EFFECT_LIST_FRAME& frame, bool record);
    // The effects of one object that are started and drawn in stage 0 record their vertex passes
    // for the view; true when any has effects.
    bool drawObjectEffects(CEffectObject* object, CEffectCamera* view);
    // The draw of the frame's graphics objects: between the two markers, their preparation and
    // the two set-up passes of every effect drawn in stage 0; then the renderer draws their
    // graphics-processor elements. True when any pass was recorded or anything drawn.
    bool drawGraphicsObjects(S_EFFECT_LIST_FRAME& frame, CEffectRenderer& renderer, IEffectShader* shader,
                             const S_EFFECT_LIGHT_SET* lightSet, void* user, const S_CAMERA* camera);

    CEffectRegister m_register;
    IMemoryAllocator* m_allocator;
    S_EFFECT_DISPLAY_ITEM* m_items = nullptr;
    uint32_t m_capacity;
    // Handed to every frame at open: the flag and the value of the shader's begin.
    uint32_t m_frameWords[2] = {};
    uint32_t m_frameCount;
    // Advanced by the filling thread, read by the drawing one.
    std::atomic<uint32_t> m_currentFrame{0};
    S_EFFECT_LIST_FRAME* m_frames = nullptr;
    EffectBlendTable m_blend = {};
    S_EFFECT_DISPLAY_ITEM** m_buckets = nullptr;
    uint32_t m_bucketCount;
    uint32_t m_highestBucket = 0;
    float m_depthScale = 0.0f;
    uint32_t m_itemsUsed = 0;
    uint32_t m_refusals = 0;
    uint32_t m_registeredObjects = 0;
    int32_t m_openCounter = 0;
    const S_EFFECT_TEXTURE_LIST* m_registeringTextures = nullptr;
    CEffectCamera m_camera;
    platform::CRITICAL_SECTION m_lock;
    S_EFFECT_DISPLAY_ITEM* m_chain = nullptr;
    uint32_t m_vertexCapacity;
    CDX11VertexStream* m_vertexBuffer = nullptr;
    // The device the graphics passes record into.
    CDX11GraphicsDevice* m_device = nullptr;
    bool m_graphicsNeedPreparation = false;
    uint32_t m_graphicsPerFrame;
    uint32_t m_decalCapacity;
    uint32_t m_decalCount = 0;
    uint8_t* m_decals = nullptr;
    uint32_t m_peakRegistrations = 0;
    uint32_t m_peakVertices = 0;

    std::vector<S_EFFECT_PRIMITIVE_ITEM> m_primitives;
    std::vector<uint8_t> m_vertexMemory;
    std::vector<S_EFFECT_DRAW_RECORD> m_entries;
    S_EFFECT_BATCH_TARGET m_target;
    S_EFFECT_CAMERA_BLOCK m_cameraBlock;
    CEffectBatchBuilder m_builder;
};

} // namespace vxgl
