// The render manager's scene coordinators: each collects the primitive sets of one draw group
// (or one shadow face) for a frame, sorts them when the frame is finished and draws them in the
// pass that asks for its group. Drawing goes through the scene's stand-in, which logs one line per
// call ("coordinator(<name>).drawGroup<g>(<count>)"); the sets drawn last are kept per group so
// that the passes can be checked without a GPU.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/model/Scene.h"

namespace ambrix {

enum class SceneCoordinatorKind : int32_t {
    Opaque,         // groups 0 (opaque sets), 2 (its semi-transparent sets), 4 (outline)
    AlphaAdd,       // group 2 (every set)
    AlphaSub,       // group 2 (every set)
    SemiTransZSort, // group 2 (its own sets and the semi-transparent ones, far to near)
    ShadowMap,      // the casters of one shadow face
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

private:
    bool takes(const SceneCoordinatorEntry& entry, int32_t group) const;

    std::string m_name;
    SceneCoordinatorKind m_kind;
    uint32_t m_keySlots = 0;
    uint32_t m_capacity = 0;
    uint32_t m_limit = 0;
    uint32_t m_dropped = 0;
    std::vector<SceneCoordinatorEntry> m_entries;
    std::vector<const void*> m_drawn[5];
};

} // namespace ambrix
