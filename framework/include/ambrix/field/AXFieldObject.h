// A model placed on a field map by the map's data (a building, a prop, a door): it owns the
// collision bodies built from its collision files, a fade box the field stage uses when it hides
// the player, an identifier pair by which the field world switches groups of objects on and off,
// and a kind by which the stage sorts it. AXFieldObjectMotion is the same for a placed object
// that plays a skeletal motion; it moves its culling box with the motion's root.
#pragma once

#include <cstdint>
#include <vector>

#include "ambrix/model/AXCharacterBase.h"
#include "ambrix/model/AXModelBase.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/math/Vector.h"

namespace vxgl {
class CResource;
}

namespace ambrix {

class AXCollisionBody;
class AXCollisionScene;

class AXFieldObject : public virtual AXModelBase {
public:
    // A body's own offset counts as none while every component lies strictly within this.
    static constexpr float kCentredOffset = 1.1920929e-03f;
    static constexpr float kFadeBoundsScale = 0.85f;
    // Collision masks of shown and hidden objects.
    static constexpr uint64_t kShownMask = 7;
    static constexpr uint64_t kHiddenMask = ~uint64_t(0);

    AXFieldObject();
    // Releases the collision files; the bodies belong to the scene.
    ~AXFieldObject() override;

    // ---- own operations (the motion object fills them in) ----
    virtual void showStartFrame() {}
    virtual void showEndFrame() {}
    virtual void showFrame(float time) {}
    virtual void playMotion(float start, float end, float speed, bool loop) {}
    virtual void replayMotion() {}
    virtual void setMotionRange(float start, float end, float speed, uint8_t flag, bool loop) {}
    virtual AXFieldObject* getMotionObject() { return nullptr; }

    bool isVisible() override;
    // The two point lights of the list nearest to the object's position become its model
    // parameters "g_lightPos0/1" (position, w 0), "g_lightAtt0/1" and "g_lightCol0/1"; a missing
    // light (or a null list) leaves its parameters as they are.
    void updateForField(const AXLightSet* lights) override;

    void setIdPair(int16_t group, int16_t index) {
        m_idGroup = group;
        m_idIndex = index;
    }
    // -1 for a negative group, else group x 65536 + index (index sign-extended).
    int32_t getIdKey() const;
    void setKind(int32_t kind) { m_kind = kind; }
    int32_t getKind() const { return m_kind; }
    void setFadeTarget(bool on) { m_fadeTarget = on ? 1 : 0; }
    bool isFadeTarget() const { return m_fadeTarget != 0; }
    int32_t getFadeState() const { return m_fadeState; }
    void setFadeState(int32_t state) { m_fadeState = state; }
    void addCullFlags(int32_t flags) { m_cullFlags |= flags; }
    // Placement flag bits that set the model's options.
    static constexpr uint32_t kPlacementNoShadow = 0x10;
    static constexpr uint32_t kPlacementNoCulling = 0x40;
    // The model options of a placement's flag word. With kPlacementNoShadow the model casts no
    // shadow and bounces none of the main light into the light propagation volume (its
    // reflective shadow map is a shadow map of that light). Otherwise it does both, and
    // kPlacementNoCulling adds bit 1 (culling off) to its cull flags.
    void applyPlacementOptions(uint32_t flags);
    bool hasNameFlags(int32_t mask) const { return (m_nameFlags & mask) != 0; }
    bool isMotionObject() const { return m_isMotionObject != 0; }

    // One collision file of the object: its image (magic "OC1G") and the resource that holds it,
    // whose reference the object takes over (null when the caller keeps the image alive).
    struct CollisionFile {
        const void* data = nullptr;
        uint64_t size = 0;
        vxgl::CResource* resource = nullptr;
    };
    // One body per collision file, made by the scene from the file's image, placed by the
    // object's transform and the placement entry of the file: six floats, Euler rotation then
    // offset. A missing entry counts as zeros; a file the scene refuses makes no body.
    void createCollisionBodies(const std::vector<CollisionFile>& files, const std::vector<float>& placements,
                               AXCollisionScene* scene, uint64_t group);
    // Places one body: R the object's rotation, P its position, s its x scale.
    static void placeBody(AXCollisionBody* body, const Quaternion& r, const Vector3& p, float s, const float entry[6]);
    const std::vector<AXCollisionBody*>& getCollisionBodies() const { return m_collisionBodies; }
    // Forgets one of its bodies (the caller removes it from the scene); false when it is not one.
    bool dropCollisionBody(AXCollisionBody* body);
    // Set (the default): bodies the field's navigation does not reach are switched off rather
    // than removed, so that they can be switched on again.
    void setKeepBodies(bool keep) { m_keepBodies = keep; }
    bool isKeepBodies() const { return m_keepBodies; }

    // Shows or hides the model and switches its bodies' masks.
    void setShown(bool shown);
    void computeFadeBounds();
    const OrientedBox& getFadeBounds() const { return m_fadeBounds; }
    bool isFadeBoundsValid() const { return m_fadeBoundsValid; }
    void onExtraResource(vxgl::CResource*, int32_t) {}

protected:
    int32_t m_isMotionObject = 0;

private:
    std::vector<vxgl::CResource*> m_collisionResources;
    std::vector<AXCollisionBody*> m_collisionBodies;
    OrientedBox m_fadeBounds;
    int32_t m_fadeState = 1;
    bool m_fadeBoundsValid = false;
    bool m_keepBodies = true;
    int16_t m_idGroup = -1;
    int16_t m_idIndex = -1;
    int32_t m_kind = 3;
    int32_t m_fadeTarget = 0;
};

class AXFieldObjectMotion : public AXCharacterBase, public AXFieldObject {
public:
    AXFieldObjectMotion();

    void showStartFrame() override { showFrame(m_motionStart); }
    void showEndFrame() override { showFrame(m_motionEnd); }
    void showFrame(float time) override;
    void playMotion(float start, float end, float speed, bool loop) override;
    void replayMotion() override;
    void setMotionRange(float start, float end, float speed, uint8_t flag, bool loop) override;
    AXFieldObject* getMotionObject() override { return this; }

    void animateIfActive(float dt) override;
    void refresh() override;
    bool isVisible() override { return AXFieldObject::isVisible(); }
    // Both corners move by how far the culling box's centre has moved from where the last refresh
    // left it (the root's travel in the motion).
    CornerBox hook23(const CornerBox& box) override;
    void captureRootOrigin();

    float getMotionStart() const { return m_motionStart; }
    float getMotionEnd() const { return m_motionEnd; }
    float getMotionSpeed() const { return m_motionSpeed; }
    bool getMotionLoop() const { return m_motionLoop != 0; }

private:
    // Node 1's translation times the model's scale; false without node 1.
    bool rootPosition(Vector3& out) const;

    float m_motionStart = -1.0f;
    float m_motionEnd = -1.0f;
    float m_motionSpeed = 1.0f;
    uint8_t m_motionFlag = 0;
    uint8_t m_motionLoop = 0;
    Vector4 m_boundsCentre{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_rootOrigin{0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace ambrix
