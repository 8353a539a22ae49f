// The framework's scene coordinators: the coordinator template over framework model objects plus
// the draw operations the render passes call. Each frame a coordinator collects the primitive sets
// of one draw group (or one shadow face), sorts them into its front and back groups and draws a
// group in the pass that asks for it; each kind fixes the render states of its draws:
//   Opaque          front (depth write, alpha test, no blend), front without depth write, back
//                   (blended), culled front and culled back; and the back group with depth writes
//   AlphaAdd        front and back groups, additive blending
//   AlphaSub        front and back groups, subtractive blending (alpha blending set again after)
//   SemiTransZSort  front as Opaque's with back-face culling; the back group in runs of one shader
//                   with per-object blend kinds and the render manager's parameter blocks (neither
//                   takes a blend override)
//   ShadowMap       its one draw: the front group with alpha test
//   Normal          front as Opaque's, back as Opaque's without alpha test
// The five draws fill the slots the passes know as draw groups 0 to 4 in that order. A draw of an
// empty group sets nothing. A blend override, when given, sets its blend word after the group's
// own states.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ambrix/render/PrimSetDraw.h"
#include "vxgl/model/Scene.h"

namespace ambrix {

enum class SceneCoordinatorKind : int32_t { Opaque, AlphaAdd, AlphaSub, SemiTransZSort, ShadowMap, Normal };

// The depth-sorted kind's link to its render manager: the physically based parameter blocks it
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

class AXSceneCoordinator : public AXCoordinatorTemplate {
public:
    // Blend words of the graphics context.
    static constexpr uint32_t kBlendAlpha = 0x554400;
    static constexpr uint32_t kBlendAdd = 0x114400;
    static constexpr uint32_t kBlendSubtract = 0x114422;
    static constexpr int16_t kAllocCategory = 47;

    explicit AXSceneCoordinator(std::string name = {}) : m_name(std::move(name)) {}
    ~AXSceneCoordinator() override = default;

    // The front draw, then the back draw, without override.
    void coordinate(vxgl::CScene* scene) override;
    virtual void drawFront(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* blendOverride) = 0;
    virtual void drawFrontNoDepthWrite(vxgl::CScene*, const S_AX_BLEND_OVERRIDE*) {}
    virtual void drawBack(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* blendOverride) = 0;
    virtual void drawFrontCulled(vxgl::CScene*, const S_AX_BLEND_OVERRIDE*) {}
    virtual void drawBackCulled(vxgl::CScene*, const S_AX_BLEND_OVERRIDE*) {}

    const std::string& getName() const { return m_name; }
    // 1 for the kinds that draw into the scene's targets as they stand (Opaque, Normal), else 0.
    uint32_t getTargetState() const { return m_targetState; }
    // The draw records of the last sort, in the order the sort took them.
    const AXDrawRecord* getDrawRecords() const { return m_drawRecords; }

    // One draw's fixed states. alphaTest -1 and cull 0 keep the caller's; after* are set once the
    // group is drawn (0: nothing).
    struct StateRow {
        bool back;
        bool depthWrite;
        int32_t alphaTest;
        bool blend;
        uint32_t blendWord;
        uint32_t cull;
        bool takesOverride;
        uint32_t afterCull;
        uint32_t afterBlendWord;
    };

protected:
    // Draws the row's group under its states; nothing at all when the group is empty.
    void drawRow(vxgl::CScene* scene, const StateRow& row, const S_AX_BLEND_OVERRIDE* blendOverride);

    std::string m_name;
    uint32_t m_targetState = 0;
};

class AXSceneCoordinatorOpaque : public AXSceneCoordinator {
public:
    explicit AXSceneCoordinatorOpaque(std::string name = {});
    void drawFront(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* blendOverride) override;
    void drawFrontNoDepthWrite(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* blendOverride) override;
    void drawBack(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* blendOverride) override;
    void drawFrontCulled(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* blendOverride) override;
    void drawBackCulled(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* blendOverride) override;
    // The back group with depth writes (not a virtual draw).
    void drawBackDepthWrite(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* blendOverride);
};

class AXSceneCoordinatorAlphaAdd : public AXSceneCoordinator {
public:
    using AXSceneCoordinator::AXSceneCoordinator;
    void drawFront(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* blendOverride) override;
    void drawBack(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* blendOverride) override;
};

class AXSceneCoordinatorAlphaSub : public AXSceneCoordinator {
public:
    using AXSceneCoordinator::AXSceneCoordinator;
    void drawFront(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* blendOverride) override;
    void drawBack(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* blendOverride) override;
};

class AXSceneCoordinatorSemiTransZSort : public AXSceneCoordinator {
public:
    explicit AXSceneCoordinatorSemiTransZSort(std::string name = {}, ISemiTransRunHost* host = nullptr)
        : AXSceneCoordinator(std::move(name)), m_host(host) {}
    void drawFront(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* blendOverride) override;
    // The back group in runs of one slot shader (an item without a record ends a run); each run
    // takes the blend kind of its first item's model object (its draw group; unset counts as 0)
    // and the parameter block of its kind (0 to 2 characters, others the field), and is drawn
    // inside the host's run scene.
    void drawBack(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* blendOverride) override;
    void setHost(ISemiTransRunHost* host) { m_host = host; }
    ISemiTransRunHost* getHost() const { return m_host; }
    // 0 none selected, 1 the field block, 2 the character block (lives for one back draw).
    int32_t getParameterBlockState() const { return m_blockState; }
    // The states of a blend kind 0 .. 5 (others change nothing).
    static void applyBlendKindState(vxgl::CDX11SynergisticGraphicsContext* context, int32_t kind, bool fieldDepthWrite);
    // The blend kind a run starting at the item draws with.
    static int32_t runKind(const AXSceneItem& item);

private:
    void beginRun(vxgl::CScene* scene, int32_t kind);
    void endRun(vxgl::CScene* scene);

    ISemiTransRunHost* m_host = nullptr;
    int32_t m_blockState = 0;
};

class AXSceneCoordinatorShadowMap : public AXSceneCoordinator {
public:
    using AXSceneCoordinator::AXSceneCoordinator;
    // The front group only: alpha test on, target-0 blend off, depth test on, pass 0.
    void coordinate(vxgl::CScene* scene) override;
    void drawFront(vxgl::CScene*, const S_AX_BLEND_OVERRIDE*) override {}
    void drawBack(vxgl::CScene*, const S_AX_BLEND_OVERRIDE*) override {}
};

class AXSceneCoordinatorNormal : public AXSceneCoordinator {
public:
    explicit AXSceneCoordinatorNormal(std::string name = {});
    void drawFront(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* blendOverride) override;
    void drawBack(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* blendOverride) override;
};

// A coordinator of the kind (not initialised).
std::unique_ptr<AXSceneCoordinator> createSceneCoordinator(SceneCoordinatorKind kind, std::string name);

} // namespace ambrix
