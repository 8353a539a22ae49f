// The render manager's scene coordinators: each collects the primitive sets of one draw group
// (or one shadow face) for a frame, sorts them when the frame is finished and draws them in the
// pass that asks for its group. Drawing goes through the scene's stand-in, which logs one line per
// call ("coordinator(<name>).drawGroup<g>(<count>)"); the sets drawn last are kept per group so
// that the passes can be checked without a GPU.
//
// Beside those logged entries each coordinator holds the frame's primitive sets in two
// partitions (solid sub-meshes first, translucent ones second), each with a drawing window, and
// five numbered draw groups that draw one partition under one fixed render state through the
// scene's primitive-list drawing. The state rows per kind are the table in
// AXSceneCoordinator.cpp; a group whose window is empty records nothing at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/model/PrimitiveSet.h"
#include "vxgl/model/Scene.h"

namespace ambrix {

enum class SceneCoordinatorKind : int32_t {
    Opaque,         // groups 0 (opaque sets), 2 (its semi-transparent sets), 4 (outline)
    AlphaAdd,       // group 2 (every set)
    AlphaSub,       // group 2 (every set)
    SemiTransZSort, // group 2 (its own sets and the semi-transparent ones, far to near)
    ShadowMap,      // the casters of one shadow face
    Normal,         // light volumes: groups 0 and 2 under plain alpha blending
};

// What the render manager hands a draw group: itself and a blend word that replaces the group's
// own (-1: none).
struct S_AX_DRAW_GROUP_OVERRIDE {
    const void* renderManager = nullptr;
    int32_t blendWord = -1;
};

// The depth-sorted group's link to its render manager: the physically based parameter blocks it
// loads per run kind, the scene it opens and ends around each run and the field's setting of depth
// writes for semi-transparent sets.
class ISemiTransRunHost {
public:
    virtual ~ISemiTransRunHost() = default;
    virtual void loadCharacterParameters() = 0;
    virtual void loadFieldParameters() = 0;
    virtual void beginRunScene(vxgl::CScene* scene) = 0;
    virtual void endRunScene(vxgl::CScene* scene) = 0;
    virtual bool writesFieldSemiTransDepth() const = 0;
};

// One primitive set handed to a coordinator for the frame.
struct SceneCoordinatorEntry {
    const void* model = nullptr;
    float distance = 0.0f;
    bool semiTransparent = false;
    int32_t priority = 0;
    uint32_t flags = 0;
};

class AXSceneCoordinator {
public:
    // The draw groups the passes ask for: opaque, blend, outline.
    static constexpr int32_t kGroupOpaque = 0;
    static constexpr int32_t kGroupBlend = 2;
    static constexpr int32_t kGroupOutline = 4;
    // Entry flag: the set belongs to the depth-sorted group itself (not an opaque set it was also
    // handed), so it is drawn whatever its alpha.
    static constexpr uint32_t kOwnGroupEntry = 1;

    AXSceneCoordinator(std::string name, SceneCoordinatorKind kind) : m_name(std::move(name)), m_kind(kind) {}
    const std::string& getName() const { return m_name; }
    // Draws a draw list of the render manager (logged until the passes' lists exist).
    void draw(const std::vector<const void*>& objects);

    // Reserves the entry storage for capacity sets; a frame takes at most limit sets. False, with
    // the coordinator left unset, for a capacity or limit of 0.
    bool setup(uint32_t keySlots, uint32_t capacity, uint32_t limit);
    void releaseBuffers();
    bool isSetUp() const { return m_limit != 0; }

    // Starts a frame: the sets of the last frame are dropped.
    void beginFrame();
    // False when the coordinator is not set up or the frame already holds its limit of sets (the
    // set is counted as dropped).
    bool add(const void* model, float distance, bool semiTransparent, int32_t priority, uint32_t flags);
    // Sorts the frame: with depthSort far to near, otherwise by priority, then near to far. Equal
    // keys keep the order they were added in.
    void finish(bool depthSort);

    // Draws the frame's sets of a group into the scene; answers how many were drawn.
    int32_t drawGroup(vxgl::CScene* scene, int32_t group);
    // Draws the frame's casters into the scene's current shadow face; answers how many.
    int32_t coordinate(vxgl::CScene* scene);

    SceneCoordinatorKind getKind() const { return m_kind; }
    uint32_t getKeySlots() const { return m_keySlots; }
    uint32_t getCapacity() const { return m_capacity; }
    uint32_t getLimit() const { return m_limit; }
    const std::vector<SceneCoordinatorEntry>& getEntries() const { return m_entries; }
    uint32_t getDroppedCount() const { return m_dropped; }
    // The models drawn by the last drawGroup of the group (0 .. 4), or by the last coordinate.
    const std::vector<const void*>& getDrawn(int32_t group) const;

    // ---- primitive-set partitions and the numbered draw groups ----
    // Blend words of the graphics context.
    static constexpr uint32_t kBlendAlpha = 0x554400;
    static constexpr uint32_t kBlendAdd = 0x114400;
    static constexpr uint32_t kBlendSubtract = 0x114422;
    // Replaces the frame's primitive sets: the solid partition, then the translucent one.
    void setPrimitiveSets(std::vector<vxgl::S_SG_PRIMITIVE_ENTRY> first, std::vector<vxgl::S_SG_PRIMITIVE_ENTRY> second);
    // The drawing window {start, length} of partition 0 or 1; setup opens both to (0, capacity).
    void setWindow(int32_t partition, uint32_t start, uint32_t length);
    // min(partition size - start, length); 0 when start lies at or past the partition's end.
    uint32_t windowCount(int32_t partition) const;
    uint32_t getPartitionSize(int32_t partition) const { return uint32_t(m_partitions[partition & 1].size()); }

    // Draw group n (0 .. 4) of the coordinator's kind; groups the kind does not fill do nothing.
    void drawGroup0(vxgl::CScene* scene, const S_AX_DRAW_GROUP_OVERRIDE* override);
    void drawGroup1(vxgl::CScene* scene, const S_AX_DRAW_GROUP_OVERRIDE* override);
    void drawGroup2(vxgl::CScene* scene, const S_AX_DRAW_GROUP_OVERRIDE* override);
    void drawGroup3(vxgl::CScene* scene, const S_AX_DRAW_GROUP_OVERRIDE* override);
    void drawGroup4(vxgl::CScene* scene, const S_AX_DRAW_GROUP_OVERRIDE* override);
    void drawNumberedGroup(vxgl::CScene* scene, int32_t group, const S_AX_DRAW_GROUP_OVERRIDE* override);
    // Group 0, then group 2, without override; the shadow-map kind draws its first partition only.
    void coordinatePartitions(vxgl::CScene* scene);
    // The opaque kind's translucent partition with depth writes (called by the render manager).
    void drawTranslucentWithDepthWrite(vxgl::CScene* scene, const S_AX_DRAW_GROUP_OVERRIDE* override);
    // The depth-sorted kind's runs; the host may be null (no parameter blocks, no run scenes).
    void setSemiTransHost(ISemiTransRunHost* host) { m_semiTransHost = host; }
    // 0 none selected, 1 the field block, 2 the character block (lives for one group-2 call).
    int32_t getParameterBlockState() const { return m_blockState; }
    // The depth-sorted kind's per-run state of a semi-transparency kind (0 .. 5; others change
    // nothing) and the parameter block the run selects.
    void beginSemiTransRun(vxgl::CScene* scene, int32_t kind);
    void endSemiTransRun(vxgl::CScene* scene);
    static void applySemiTransState(vxgl::CDX11SynergisticGraphicsContext* context, int32_t kind,
                                    bool fieldDepthWrite);

    struct StateRow;

private:
    bool takes(const SceneCoordinatorEntry& entry, int32_t group) const;
    void drawRow(vxgl::CScene* scene, const StateRow& row, const S_AX_DRAW_GROUP_OVERRIDE* override);
    void drawSortedPrimSets(vxgl::CScene* scene);

    std::string m_name;
    SceneCoordinatorKind m_kind;
    uint32_t m_keySlots = 0;
    uint32_t m_capacity = 0;
    uint32_t m_limit = 0;
    uint32_t m_dropped = 0;
    std::vector<SceneCoordinatorEntry> m_entries;
    std::vector<const void*> m_drawn[5];
    std::vector<vxgl::S_SG_PRIMITIVE_ENTRY> m_partitions[2];
    uint32_t m_windowStart[2] = {};
    uint32_t m_windowLength[2] = {};
    ISemiTransRunHost* m_semiTransHost = nullptr;
    int32_t m_blockState = 0;
};

} // namespace ambrix
