// The game's character model object: a framework character built from the character database's
// rows (sizes, model, texture, face and neck files, motion sets), with the motion player the game
// adds on top of the framework's controller (motion-number mapping, the multi-motion loop,
// expressions, motion-synced sounds), rotation, scale and motion-speed curves, a position mover,
// and the node and weapon characters it carries. Events, the field, battle and the menus obtain
// characters from the registry (CharaRegistry.h) and give them back there; nothing else builds one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ambrix/model/AXCharacterBase.h"
#include "ambrix/model/PartVisibilityBinding.h"
#include "ambrix/curve/AXCurve.h"
#include "data/character/SkinClothExtensionCore.h"
#include "event/EventCmdArgList.h"
#include "event/chara/CharaActionOwner.h"
#include "event/chara/CharaActionTimeline.h"
#include "event/chara/CharaColorParam.h"
#include "event/chara/CharaDataTable.h"
#include "event/chara/CharaEffectSlot.h"
#include "event/chara/CharaEmissiveParam.h"
#include "event/chara/CharaFollowNode.h"
#include "event/chara/CharaResidentEffects.h"
#include "event/chara/CharaWeaponSwitch.h"
#include "event/chara/PartParamSet.h"
#include "event/chara/TintMover.h"
#include "ui/nodes/NodeTransformOverrides.h"
#include "vxgl/math/Vector.h"

namespace vxgl {
class CScene;
}

// What a character's position mover must offer; the event movers implement it. Owned by the
// character once given to it.
class CharaMover {
public:
    virtual ~CharaMover() = default;
    // Advances the move by dt; true while it runs.
    virtual bool update(float dt) = 0;
    virtual bool isMoving() const = 0;
    virtual Vector3 getPosition() const = 0;
    // The rotation the move turns the character to; false when it does not turn it.
    virtual bool getTurnTarget(Vector3& target) const = 0;
    // The pre-wait: a wait on the move ends once the time left has come down to it.
    virtual void setPreWait(float seconds) {}
    virtual bool isPreWaiting() const { return false; }
};

class EventExecChara;

// A motion as a motion record names it: its number and its division (-1: the character's default).
struct CharaMotionRecord {
    int32_t motion = -1;
    int32_t division = -1;
};

class Chara : public ambrix::AXCharacterBase, public SkinClothCharacter, public CharaActionOwner {
public:
    // Turns asked by a move run at this speed.
    static constexpr float kTurnDegreesPerSecond = 500.0f;
    static constexpr int32_t kPartsChangeGroups = 6;
    static constexpr int32_t kMotionSetSlots = 4;
    // Load tags of the model requests: party slots 1 and 2, everyone else.
    static constexpr int32_t kLoadTagPartner = 0xFF01;
    static constexpr int32_t kLoadTagDefault = 0x1234;
    // Base whose motions 3000..3999 of the plain division play as 0..999.
    static constexpr int32_t kMappedMotionBase = 3;
    static constexpr int32_t kMappedMotionFirst = 3000;
    static constexpr int32_t kMappedMotionEnd = 4000;

    struct QueuedMotion {
        int32_t motion = -1;
        int32_t division = -1;
        float blend = 0.0f;
    };

    // A character of no files: create builds the database's ones, tests and tools use it bare.
    explicit Chara(int32_t charaId = -1, int32_t baseId = -1);
    ~Chara() override;

    // Builds a character of the database and requests its files; builds and sets it up under the
    // scene unless noSetup (the owner then calls build and completeSetup itself).
    static Chara* create(int32_t loadQueue, int32_t charaId, int32_t baseId, vxgl::CScene* scene,
                         int32_t weapon, bool noSetup);

    // ---- event executors ----
    // The two executors of the character's commands; the wait flags are cleared.
    void createEventExecs();
    // The second executor while the battle asks for it, else the first; null before they exist.
    EventExecChara* getEventExec() const { return m_useSecondExec ? m_eventExec2.get() : m_eventExec1.get(); }
    EventExecChara* getEventExec1() const { return m_eventExec1.get(); }
    EventExecChara* getEventExec2() const { return m_eventExec2.get(); }

    // ---- the character's own operations ----
    virtual ambrix::RenderManager* getRenderer() { return m_renderer; }
    // Returns the character to its just-constructed state; its files and motion table stay.
    virtual void releaseAll();
    // The reference on the effect package the effect pack table names for the character id,
    // taken when the character is made and given back when it is deleted.
    void startCharaPostEffect();
    void stopCharaPostEffect();
    // Recomputes the world transform when the model marks it stale.
    virtual void updateTransform();
    virtual void onAnimate(float dt);
    // The cloth step, then the swing step, with the same wind (null where there is none).
    void updatePhysics(const ambrix::FieldWindSource* wind);
    // The factor on the frame time of the secondary motion's swing step (1.0 at first; the field's
    // player brain runs it at 0, 0.25 and 1.0 as the player settles).
    void setClothTimeScale(float factor) { m_swingTimeScale = factor; }

    // Waits for the requested files and builds the model objects under the scene (also on a
    // character that is reused).
    void build(vxgl::CScene* scene);
    // Once per character until releaseAll: builds the effect slots and, with character data, the
    // follow node, and marks the set-up done.
    Chara* completeSetup();
    bool isSetupDone() const { return m_setupDone; }
    bool isModelBuilt() const { return m_loaded.load(); }
    // Bit 0: the framework's build finished.
    int32_t getBuildFlags() const { return m_buildFlags; }
    // Every mesh group shown again, then the glasses, bag and tear groups hidden; a model with a
    // cloth skirt shows it and hides the weighted one.
    void resetDefaultMeshGroups();
    // Registers the current model's cloth objects (its cloth list, numbered from 0) with the cloth
    // registry when the registry exists, in place of this character's earlier entries.
    void registerClothObjects();
    // Hands the neck motion, once it has loaded, to the framework character as its look poses
    // (frames 0 to 5); without a neck motion, or one that did not load as a motion, the character
    // has no look.
    void handOverNeckMotion();
    // Hands the facial motion, once it has loaded, to the framework character the same way; one
    // that did not load as a motion leaves it without.
    void handOverFacialMotion();
    // The master's backpack group follows event flag 17.
    void updateBackpackPart();
    // The texture file asked for (empty when none) and the face and neck motions found on disk.
    const std::string& getRequestedTexture() const { return m_requestedTexture; }
    bool hasFacialMotion() const { return m_facialMotion != nullptr; }
    bool hasNeckMotion() const { return m_neckMotion != nullptr; }

    // ---- framework operations ----
    using AXModelBase::update;
    void addToRenderer(ambrix::RenderManager* renderer) override;
    void removeFromRenderer(ambrix::RenderManager* renderer) override;
    // The per-frame update: motion queue, mover, curves, the framework's animation, node
    // characters. Safe on a job worker, one character per worker.
    void animateIfActive(float dt) override;
    void update(float dt) { animateIfActive(dt); }
    void animate(float dt) override;
    void updateIfActive() override;
    bool advanceMotion(float dt) override;
    bool onLoaded() override;
    // The character data and the shape bound: the parts binders are made.
    void onBinaryLoaded() override;
    void onShapeLoaded() override;
    // Once its build has run, a character whose files were missing counts as loaded (it shows
    // nothing); otherwise the framework's answer.
    bool isLoaded() override;
    // The build has run (finished, or given up on missing files).
    bool isBuildEnded() const { return m_buildEnded; }
    void setVisible(bool shown, const char* meshGroup = nullptr) override;

    // ---- materials ----
    // Which model objects a material change reaches: the first model entry (the first sub-model,
    // else the current model object), or the current model object and then every sub-model. Only
    // objects that hold their own copy of the material table are listed, so one character's
    // changes never reach another's.
    enum class MaterialScope { FirstEntry, CurrentAndEntries };
    std::vector<vxgl::ModelDataTable*> getMaterialTables(MaterialScope scope) const;
    // Writes "ccrMCol" into the materials of the group of main model object index; the colour is
    // remembered as the model colour.
    void setModelColor(int32_t object, int32_t group, const Vector3& color);
    const Vector3& getModelColor() const { return m_modelColor; }
    CharaColorParam& getColorParam() { return m_colorParam; }
    CharaEmissiveParam& getEmissiveParam() { return m_emissiveParam; }
    TintMover& getTintMover() { return m_tintMover; }
    // Null when it could not be made; every step that reaches it then does nothing.
    PartParamSet* getPartParams() { return m_partParams.get(); }
    // The body tint toward the normal or the flush colour over seconds (0 or less: at once), and
    // the normal colour at once.
    void fadeTintNormal(float seconds) { m_tintMover.fadeToNormal(seconds); }
    void fadeTintFlush(float seconds) { m_tintMover.fadeToFlush(seconds); }
    void resetTint() { m_tintMover.reset(); }
    // The emissive operations of the event commands; each goes to the child characters too.
    void setEmissiveParam(int32_t index, float value1, float value2);
    void resetEmissiveParam(int32_t index);
    void setEmissiveParamAll(float value1, float value2);
    void resetEmissiveParamAll();
    void startEmissiveMove(int32_t index, float from1, float from2, float to1, float to2, float seconds,
                           int32_t curve);

    // ---- effects ----
    // Where a character finds the effect manager that plays its effects (the render manager's,
    // the battle's or the field's); the game installs it. Null puts back the default, which
    // answers none.
    using EffectHostResolver = CharaEffectHost* (*)(const Chara& chara);
    static void setEffectHostResolver(EffectHostResolver resolver);
    static EffectHostResolver getEffectHostResolver();
    // Null when none exists; every effect operation then does nothing.
    CharaEffectHost* getEffectManager() const;
    // One slot per effect record of the character, on the record's node (node 0 without the
    // character data that names the nodes); the automatic ones start when a manager exists.
    void buildEffectSlots();
    // Removes every slot's effect and frees the slots.
    void freeEffectSlots();
    const std::vector<CharaEffectSlot*>& getEffectSlots() const { return m_effectSlots; }
    // Slot operations by index; an index outside the slots does nothing.
    void addNodeEffect(int32_t slot, CharaEffectHost* manager, CharaEffectParams* params);
    void stopNodeEffect(int32_t slot, CharaEffectHost* manager);
    void killNodeEffect(int32_t slot, CharaEffectHost* manager);
    void killAllNodeEffects(CharaEffectHost* manager);
    // The resident effects: bound to the character's effect manager as soon as it has one (again
    // when it changes) and stepped each frame after the animation.
    CharaResidentEffects& getResidentEffects() { return m_residentEffects; }
    void updateResidentEffects(float dt);
    // ---- appearance ----
    // The part a mesh-group name names ("P_" and the part name; empty without "_P_"): from
    // position 1 on the first "." ends the name, and a digit just before it goes too.
    static std::string partOfMeshGroup(const char* meshGroup);
    // "H_<digit>_RFN_" and the part name without its "P_".
    static std::string partNodeName(const std::string& part, int32_t digit);
    // The node of a part: the "H_2_" node, or the "H_4_" one when that is missing.
    int32_t findPartNode(const std::string& part) const;
    // The variant of parts-change group 0..5; other groups change nothing and answer -1.
    void setPartsChange(int32_t group, int32_t variant);
    int32_t getPartsChange(int32_t group) const;
    // Hides the shown meshes of the group's other variants; never shows a mesh.
    void applyPartsChange(int32_t group, int32_t variant);
    // A group made only of alternating entries keeps its first mesh shown when none is.
    void ensureGroupDefaultShown(int32_t group);
    // The shader centre parameters ("ilaCenter", "snCenter") take the positions of the nodes they
    // name; run after the node matrices are evaluated.
    void updateEmitterCenters();
    // Binders read their nodes, show or hide their meshes, then the parts changes apply.
    void updateAttachGroups();
    const std::vector<ambrix::PartVisibilityBinding>& getAttachGroup(int32_t group) const {
        return m_attachGroups[size_t(group)];
    }
    void clearAttachGroups();
    // Released model data takes its binders with it: the next build binds them anew.
    void releaseResources() override;
    // The model's colour, passed to the alpha-following effects and node characters; the shadow
    // goes with a zero alpha.
    void setColor(const Vector4& colour) override;
    // Stops a colour fade and sets the colour at once.
    void setColorNow(const Vector4& colour);
    bool castsShadow() const { return m_castsShadow; }
    // Each model slot has its own shadow switch, which events turn; the slot in use decides. The
    // shadow is cast while that switch and the character's own wish (its row, its colour's
    // alpha) are both on; while it is, the character is also a light caster of the light
    // propagation.
    void setShadowDisplay(bool show);
    void setWeaponVisible(bool shown);
    // Mesh groups by index and by name (the first group whose name contains the text); a bad
    // index or a missing name answers false and changes nothing.
    bool isMeshGroupShown(int32_t index) const;
    void setMeshGroupShown(int32_t index, bool shown);
    bool isMeshGroupShownByName(const char* text);
    void setMeshGroupShownByName(const char* text, bool shown);
    // Parts models 0..16 by their names of the parts-model table.
    static constexpr int32_t kPartsModelCount = 17;
    bool isPartsModelVisible(int32_t number);
    void setPartsModelVisible(int32_t number, bool shown);
    // The two material colours (components 0..1), kept and written to the colour parameter.
    void setFirstColor(const Vector4& colour);
    void setSecondColor(const Vector4& colour);
    const Vector4& getFirstColor() const { return m_firstColor; }
    const Vector4& getSecondColor() const { return m_secondColor; }

    // The effect manager's end request on the slot's effect.
    void fadeOutNodeEffect(int32_t slot, CharaEffectHost* manager);
    // The effect commands and their waits through the character's effect manager; true (done)
    // without one.
    bool execEffectCommand(const EventCmdArgList& cmd, int32_t& cursor);
    bool isEffectCommandDone(const EventCmdArgList& cmd, int32_t& cursor);

    // The model node of that name, -1 when the model has none (or no model is built).
    int32_t findNodeIndex(const char* name) const;

    // ---- model changes (the character commands) ----
    // Model swaps are not done by the character: the first answers true, the second false.
    bool changeModel() { return true; }
    bool changeAddObject(int32_t, int32_t, int32_t) { return false; }
    // Reloads the parts first..last (0 to 4, first below last): a set-up character is released and
    // set up again and keeps its place, home, rotation and colour; slot 2 takes the row's size and
    // the model's upright turn. False for a range outside the parts.
    bool changeAddObjectAlt(int32_t first, int32_t last, int32_t c);

    // ---- identity ----
    int32_t getCharaId() const { return m_charaId; }
    int32_t getBaseId() const { return m_baseId; }
    // The model variation its owner asked for (the field's outfits; -1: none asked).
    int32_t getVariation() const { return m_variation; }
    void setVariation(int32_t variation) { m_variation = variation; }
    int32_t getRowCharaId() const { return m_rowCharaId; }
    // The fixed byte a field NPC's people record gives its model: a fixed character keeps its
    // facing when spoken to. A release clears it.
    void setFixed(bool fixed) { m_fixed = fixed; }
    bool isFixed() const { return m_fixed; }
    int32_t& getFieldId() { return m_fieldId; }
    int32_t getLoadQueue() const { return m_loadQueue; }
    int32_t getWeaponNo() const { return m_weaponSwitch.getWeaponNo(); }
    void setWeaponNo(int32_t weapon) { m_weaponSwitch.setWeaponNo(weapon); }
    CharaWeaponSwitch& getWeaponSwitch() { return m_weaponSwitch; }
    // Per-node visibility of the model (the weapon nodes); every node is shown until hidden.
    void setNodeVisible(int32_t node, bool visible);
    vxgl::CScene* getScene() const { return m_scene; }
    // The switch is the model's view exclusion, which the visibility pass reads: on keeps the
    // character out of the main view (the field's characters set it while they fade out), off
    // lets the pass test it like any model.
    bool isViewCulled() const { return m_viewExcluded; }
    void setViewCulling(bool on) { m_viewExcluded = on; }
    void setBoundingScale(float scale) { m_boundsScale = scale; }
    void setWaitFlagA() { m_waitFlagA = true; }
    void setWaitFlagB() { m_waitFlagB = true; }
    bool getWaitFlagA() const { return m_waitFlagA; }
    bool getWaitFlagB() const { return m_waitFlagB; }
    void setUseSecondExec(bool on) { m_useSecondExec = on; }
    void setDefaultSoundId(int32_t id) { m_defaultSoundId = id; }
    // A motion mode value and its rate kept for the model's motion player; marked changed until
    // the player takes them.
    void setMotionMode(int32_t mode, float rate) {
        m_motionMode = mode;
        m_motionModeRate = rate;
        m_motionModeChanged = true;
    }
    int32_t getMotionMode() const { return m_motionMode; }
    float getMotionModeRate() const { return m_motionModeRate; }
    bool isMotionModeChanged() const { return m_motionModeChanged; }
    void clearMotionModeChanged() { m_motionModeChanged = false; }
    void setMotionPaused(bool paused) { m_motionPaused = paused; }
    bool isMotionPaused() const { return m_motionPaused; }
    Chara* getHolder() const { return m_holder; }
    const std::vector<Chara*>& getNodeCharas() const { return m_nodeCharas; }
    const std::vector<Chara*>& getWeaponCharas() const { return m_weapons; }
    Chara* getWeaponChara() const { return m_firstWeapon; }
    // Adds the character to the renderer (null: the one this character is in), shows it, hangs it
    // on the node of this model and carries it; nothing without a renderer, a character or for a
    // negative node.
    void attachNodeChara(ambrix::RenderManager* renderer, Chara* other, int32_t node);
    // The effect node on the model node (one node object, made on first use and moved to the node
    // asked); null for a negative node.
    ambrix::AXEffectNode* getEffectNode(int32_t node);
    void addWeaponChara(Chara* chara, const WeaponEquipRecord* record);
    // Builds the weapon characters of the character's equip records, hidden on their attach
    // nodes, in place of the current ones (renderer null: the remembered one); an empty list, or
    // no renderer, keeps the current weapons.
    void rebuildWeapons(ambrix::RenderManager* renderer);
    // The first weapon character of that id; null for an id outside the character ids.
    Chara* findWeaponChara(int32_t charaId) const;
    // Child characters hang on the node of one of this character's effect slots; a character has
    // at most one holder, and a character already a child changes nothing.
    void attachChildChara(int32_t slotIndex, Chara* other);
    // The holder link alone, without a node (a character has at most one holder).
    void attachChild(Chara* child);
    // Lets go of the holder, keeping the character where it stands in the world.
    void detachFromHolder();
    void detachChildChara(Chara* child);
    void detachAllChildren();
    // Forgets the children without detaching them.
    void emptyChildList() { m_childCharas.clear(); }
    void copyChildList(std::vector<Chara*>& out) const;
    void detachFromParent();
    const std::vector<Chara*>& getChildCharas() const { return m_childCharas; }
    // The follow node, made by the set-up of a character that holds character data (after one
    // update without time); null before, without the data and after a release.
    void createFollowNode();
    CharaFollowNode* getFollowNode() const { return m_followNode.get(); }
    // Other's follow node trails the effect node of this character's slot with the spacing and
    // offsets (rotation in radians); nothing for an index outside the slots or without other's
    // follow node.
    void addNodeFollow(int32_t slotIndex, Chara* other, float spacing, const Vector3& translation,
                       const Vector3& rotation, const Vector3& scale);
    // Other's model lets go of any node it hangs from (its cloth too) and its follow node of its
    // target.
    static void removeNodeFollow(Chara* other);
    // The per-node transform overrides of the character's model.
    NodeTransformOverrides& getNodeTransforms() { return m_nodeTransforms; }

    // ---- placement (transform slot 0) ----
    void setPosition(const Vector3& position);
    const Vector3& getPosition() const { return m_transforms[0].translation; }
    void setRotation(const Vector3& rotation);
    const Vector3& getRotation() const { return m_transforms[0].rotation; }
    void setScale(const Vector3& scale);
    const Vector3& getScale() const { return m_transforms[0].scale; }
    void setHomePosition(const Vector3& position) { m_homePosition = position; }
    const Vector3& getHomePosition() const { return m_homePosition; }
    // The framework character's second stored position (offset point 27).
    void setSecondPosition(const Vector3& position) { m_offset2 = position; }
    const Vector3& getSecondPosition() const { return m_offset2; }

    // ---- offset points (MODEL_OFFSET_HOME 0 to 29) ----
    // A reference point of the character from its row's heights and radius (the foot, body, face,
    // head and extra heights scaled by its height; the attack points a radius away, turned by its
    // own or the battle's facing; the camp and defence points of the battle ground). Any other
    // kind answers the world position.
    Vector3 getOffsetPosition(int32_t kind) const;
    // (0, yaw, 0) from the foot point toward the position; 0 when it stands straight above.
    Vector3 getYawTo(const Vector3& position) const;
    // The rotation from the foot point toward the position: pitch and yaw.
    Vector3 getRotationTo(const Vector3& position) const;
    // The facing of the battle ground the attack points turn with; battle installs it (none: 0).
    using BattleYawSource = float (*)();
    static void setBattleYawSource(BattleYawSource source);
    bool isShown() const { return m_drawEnabled; }
    const Vector4& getColor() const { return m_color; }
    bool isColorFading() const { return m_colorCurve.isPlaying(); }
    // The footstep sound a motion asks for this frame (-1: the ground decides); the field
    // character clears it before each animation step.
    int32_t footstepOverride = -1;

    // ---- mover and curves ----
    // Takes the mover (a previous one is deleted); null empties it.
    void setMover(CharaMover* mover);
    CharaMover* getMover() const { return m_mover; }
    // Builds a mover from a move description of an event command at the cursor, starting at the
    // given position; null for a description it does not know. The event movers install it.
    using MoveBuilder = CharaMover* (*)(const EventCmdArgList& cmd, int32_t& cursor, const Vector3& start);
    static void setMoveBuilder(MoveBuilder builder);
    // The command's move from the character's position becomes its mover (an unknown description
    // keeps the current one); nothing without a builder.
    void startMove(const EventCmdArgList& cmd, int32_t& cursor);
    void setMovePreWait(float seconds) {
        if (m_mover != nullptr)
            m_mover->setPreWait(seconds);
    }
    bool isMovePreWaiting() const { return m_mover != nullptr && m_mover->isPreWaiting(); }
    // The curves take every time other than 0 (negative and not-a-number ones too) as a duration;
    // a time of 0 sets the value at once. A turn to the rotation it already has starts nothing.
    // setRotCurve turns each angle the short way round and ends past the target's own value
    // when that is shorter; the second form turns straight to the target's values.
    void setRotCurve(const Vector3& target, float seconds, int32_t curve);
    void setRotCurveWithoutSortRot(const Vector3& target, float seconds, int32_t curve);
    void setScaleCurve(const Vector3& target, float seconds, int32_t curve);
    void setSpeedCurve(float target, float seconds, int32_t curve);
    bool isRotCurvePlaying() const { return m_rotCurve.isPlaying(); }
    bool isScaling() const { return m_scaleCurve.isPlaying(); }
    void stopRotCurve() { m_rotCurve.clear(); }
    // Stops every running curve (rotation, scale, colour, motion speed, look target); each value
    // stays where its curve left it.
    void stopCurves();
    // A mover runs.
    bool isMoving() const { return m_mover != nullptr && m_mover->isMoving(); }
    // Keeps the position of transform slot 0, and puts it back.
    void backupPosition() { m_backupPosition = m_transforms[0].translation; }
    void restorePosition() { setPosition(m_backupPosition); }
    const ambrix::AXCurve<Vector3>& getRotCurve() const { return m_rotCurve; }
    // The signed turn from current to target the short way round, for angles less than a turn
    // apart (0 for no difference or not a number).
    static float shortestAngle(float current, float target);
    // Turns to the rotation by the shortest way at kTurnDegreesPerSecond about y.
    void turnTo(const Vector3& target);

    // ---- look-at (x pitch, y yaw; radians) ----
    struct LookTarget {
        int32_t kind = -1;
        int32_t id = -1;
        int32_t subIndex = 0;
        Vector3 offset{0.0f, 0.0f, 0.0f};
        float accelPercent = 0.0f;
        float damping = 0.0f;
        float snapPercent = 0.0f;
    };
    // Where a followed look target is: its position and the character it is, when it is one
    // (the position targets install it; without one nothing is followed).
    using LookTargetResolver = bool (*)(int32_t kind, int32_t id, int32_t subIndex, Vector3& position,
                                        const Chara*& chara);
    static void setLookTargetResolver(LookTargetResolver resolver);
    // Look-at on; the angles take effect at the next look update.
    void setLookAngles(const Vector3& angles);
    // Turns the look to the angles over seconds (at once for 0); nothing without a head node.
    void setLookTgtCurve(const Vector3& target, float seconds, int32_t curve);
    // Keeps looking at a target; a target that is this character is refused.
    void setLookFollowTarget(int32_t kind, int32_t id, int32_t subIndex, const Vector3& offset,
                             float accelPercent, float damping, float snapPercent);
    // Look-at off, the angles and the target cleared.
    void clearLook();
    // The look angles toward a point from the face, against the body's yaw: yaw within +-90
    // degrees, pitch within -45..30 degrees.
    Vector3 getLookAnglesTo(const Vector3& position) const;
    void updateLook(float dt);
    bool isLookActive() const { return m_lookActive; }
    bool isLookFollowing() const { return m_lookTarget.id >= 0; }
    bool isLookCurvePlaying() const { return m_lookCurve.isPlaying(); }
    const Vector3& getLookAngles() const { return m_lookAngles; }
    // The head's model node ("B_0_Head", else "SK_Head"), -1 when the model has none.
    int32_t getHeadNode() const { return m_headNode; }
    bool isHeadB0() const { return m_headIsB0; }
    // The head node's matrix in the current model object; null without a head node or a model.
    Matrix4* getHeadMatrix();

    // ---- motion ----
    Chara* playMotion(int32_t motion, int32_t division, float blend, bool noTimelineNotice);
    Chara* crossFadeMotion(int32_t motion, float blend);
    Chara* crossFadeMotionNow(int32_t motion) { return crossFadeMotion(motion, 0.0f); }
    Chara* playMotionNow(int32_t motion);
    Chara* playMotionDiv(int32_t motion, int32_t division);
    Chara* changeMotion(int32_t motion, float blend, float start, float end, bool loop, float speed);
    // Plays the record's motion with the blend over the time pair start..end (-1: from the
    // motion's start, to its end), looping or not.
    Chara* playMotionRecord(const CharaMotionRecord& record, float start, float end, float blend, bool loop);
    void addMultiMotionLoop(int32_t motion, int32_t division, float blend);
    void clearMultiMotionLoop() { m_motionQueue.clear(); }
    void setMultiMotionLoopType(int32_t type) { m_queueType = type; }
    void advanceMultiMotionLoop();
    const std::vector<QueuedMotion>& getMotionQueue() const { return m_motionQueue; }
    int32_t getQueueIndex() const { return m_queueIndex; }
    void setFacialSet(int32_t motionSet);
    bool isMotionEnd() const;
    void setMotionLoop(bool loop);
    // The played range of the current motion in seconds (-1: from its start, to its end).
    void setMotionRange(float start, float end) { m_motion.setCurrentRange(start, end); }
    // The playing speed at once (a running speed curve stops); the current motion starts again
    // from the start of its range.
    void setMotionSpeed(float speed) {
        setSpeedCurve(speed, 0.0f, 0);
        m_motion.setCurrentFrame(m_motion.current().start);
    }
    float getMotionSpeed() const { return m_motion.current().speed; }
    // Seconds played in the current motion since it started; a looping motion's wraps and the
    // stop at a motion's end do not turn it back.
    float getMotionTime() const { return m_motion.current().played; }
    // Every loaded motion that is not resident is unloaded and its resources released.
    void releaseMotions() { m_motion.unloadTemporary(); }
    // The motion of one slot (layer 0 .. 4) of the model's motion player, from the slot's own
    // table; a negative number leaves the slot with no motion. The slot restarts from its reset
    // state; other slots are ignored.
    void setSlotMotion(int32_t slot, int32_t motion) { m_motion.setLayerMotion(slot, motion, true); }
    // The slot's motion, -1 when it plays none or outside the slots.
    int32_t getSlotMotion(int32_t slot) const {
        return slot >= 0 && slot < ambrix::MotionController::kLayerCount ? m_motion.layerState(slot).id : -1;
    }
    // The swing and cloth are reset and pre-run on the next update.
    void requestPhysicsWarmUp() { setTimedRequest(2, kSwingWarmUpSeconds); }
    int32_t getCurrentMotion() const override { return m_currentMotion; }
    int32_t getCharaBaseIndex() const override { return m_baseId; }
    // The restarts of an automatic loop so far (-1 before the first loop command).
    int32_t getAutoLoopCount() const { return m_autoLoopCount; }
    void setAutoLoopCount(int32_t count) { m_autoLoopCount = count; }
    bool loadOneMotion(int32_t motion, int32_t division) { return true; }
    // Enters one motion in the character's table (keyed by its number and division), replacing an
    // entry of the same key; a character given motions this way plays them like its files'.
    void addMotion(const ambrix::MotionEntry& entry);
    // The motion sounds of the current motion; fired from onAnimate.
    const std::vector<const CharaSoundEffectRecord*>& getMotionSounds() const { return m_motionSounds; }
    // Plays the records due between the previous and the current motion time.
    void updateMotionSounds();
    // The motion number the timeline was last told of (-1 none).
    int32_t getTimelineMotion() const { return m_timeline.getAskedActNo(); }
    // ---- action timeline ----
    CharaActionTimeline& getTimeline() { return m_timeline; }
    void startActionTimeline(const WrenAction* action, float start, float end, float blend, bool loop,
                             bool noMotion) {
        m_timeline.start(action, start, end, blend, loop, noMotion);
    }
    void stopTimeline() { m_timeline.stop(); }
    bool isActionMotionEnd() const { return m_timeline.isMotionEnd(); }
    // Effects the timeline started on the character; removed when it is released.
    void addTimelineEffect(int32_t handle) { m_timelineEffects.push_back(handle); }
    void killTimelineEffects();
    const std::vector<int32_t>& getTimelineEffects() const { return m_timelineEffects; }
    // What the timeline and its effect track drive and read on this character.
    int32_t actionCharaId() const override { return getCharaId(); }
    int32_t actionBaseId() const override { return getBaseId(); }
    bool isActionShown() const override { return isShown(); }
    void showForAction(bool shown) override { setVisible(shown, nullptr); }
    void playActionMotion(int32_t motion, float blend) override { playMotion(motion, -1, blend, true); }
    void setActionMotionRange(float start, float end) override { setMotionRange(start, end); }
    void setActionMotionLoop(bool loop) override { setMotionLoop(loop); }
    const ambrix::MotionState& getActionMotion() const override { return m_motion.current(); }
    bool isActionMotionAtEnd() const override { return isMotionEnd(); }
    CharaEffectHost* getActionEffectManager() const override { return getEffectManager(); }
    ambrix::AXEffectNode* getActionEffectNode(int32_t node) override { return getEffectNode(node); }
    const Matrix4* getActionNodeWorldMatrix(int32_t node) const override { return getNodeWorldMatrix(node); }
    int32_t findActionNode(const char* name) const override { return findNodeIndex(name); }
    void keepActionEffect(int32_t handle) override { addTimelineEffect(handle); }
    int32_t getCarriedCount() const override {
        return int32_t(m_weapons.size() + m_nodeCharas.size() + m_childCharas.size());
    }
    CharaActionOwner* getCarried(int32_t index) const override {
        for (const std::vector<Chara*>* list : {&m_weapons, &m_nodeCharas, &m_childCharas}) {
            if (index >= 0 && index < int32_t(list->size()))
                return (*list)[size_t(index)];
            index -= int32_t(list->size());
        }
        return nullptr;
    }
    // The facial groups and rig the expression set gave.
    using FacialFile = ambrix::FacialFile;
    const std::array<std::vector<FacialFile>, kCharaExpressionGroupCount>& getFacialGroups() const {
        return m_facial.getGroups();
    }
    const FacialFile& getFacialRig() const { return m_facial.getRig(); }
    // The face channels are the motion layers of the same number: the facial player keeps the
    // requests, the layers play the face motions of the expression set (setFacialSet) into the
    // pose. Layers 0 and 3 cross-fade when their motion changes.
    // The playing speed of a face channel and the mouth blend of the facial player.
    void setFacialSpeed(int32_t channel, float speed) {
        m_facial.setChannelSpeed(channel, speed);
        m_motion.setLayerSpeed(channel, speed);
    }
    void setMouthBlendRatio(float ratio) { m_facial.setMouthBlendRatio(ratio); }
    // Face channels 0 brow, 1 eye, 2 mouth, 3 the fourth; -1 clears the channel's request. With
    // restart the layer starts from its reset state (a cleared channel then plays nothing).
    void setFacialSequence(int32_t channel, int32_t sequence, bool restart) {
        m_facial.setChannelSequence(channel, sequence, restart);
        m_motion.setLayerMotion(channel, sequence, restart);
    }
    // A face channel that plays its sequence once (loop false) stops at the sequence's end.
    void setFacialLoop(int32_t channel, bool loop) {
        m_facial.setChannelLoop(channel, loop);
        m_motion.setLayerLoop(channel, loop);
    }
    const ambrix::FacialPlayer& getFacialPlayer() const { return m_facial; }
    ambrix::FacialPlayer& getFacialPlayer() { return m_facial; }

    // Where motion sounds go; tests and tools replace it.
    // What a sound request does: play an effect (plain or placed), stop an effect, play or stop a
    // voice.
    enum class SoundKind : int32_t { Se, SeStop, Voice, VoiceStop };
    struct SoundPlay {
        int32_t id;
        float volume;
        float pitch;
        bool placed;
        Vector3 position;
        float maxDistance, minDistance;
        SoundKind kind;
        // The effect request's float parameter and pan (centre 64).
        float param;
        float pan;
        // The voice channel; below 0 the voice plays with the default request.
        int32_t channel;
    };
    using SoundSink = void (*)(const SoundPlay& play);
    static void setSoundSink(SoundSink sink);
    // Sends a sound request to the sound sink.
    static void playSound(const SoundPlay& play);

private:
    // The tests' reader of the private state (tests/support/event).
    friend struct EventProbe;
    void notifyTimelineMotion(int32_t motion) { m_timeline.startByActNo(motion); }
    void refillMotionSounds(int32_t motion);
    void findHeadNode();
    // The look angles as the head node of a "B_0_Head" skeleton takes them.
    static Vector3 lookTurnedForB0(const Vector3& angles);
    // Turns the head node's matrix by the Euler angles (on its right).
    void turnHeadNode(const Vector3& euler);
    void addMotionSets(const CharaBaseRow& record);
    void playQueueEntry(const QueuedMotion& entry);
    void returnCarriedCharas();
    template <typename Call>
    void forwardEmissive(Call&& call);
    bool hasAttachNode(int32_t node) const;
    void setShadowWanted(bool wanted);
    void refreshShadow();

    std::array<uint8_t, kMainModels> m_shadowDisplay{1, 1, 1};
    bool m_shadowWanted = true;
    Vector4 m_firstColor{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_secondColor{0.0f, 0.0f, 0.0f, 0.0f};
    Vector3 m_modelColor{0.0f, 0.0f, 0.0f};
    TintMover m_tintMover{
        [this](int32_t object, int32_t group, const Vector3& color) { setModelColor(object, group, color); }};
    CharaEmissiveParam m_emissiveParam{[this] { return getMaterialTables(MaterialScope::CurrentAndEntries); }};
    CharaColorParam m_colorParam{[this] { return getMaterialTables(MaterialScope::FirstEntry); }};
    std::unique_ptr<PartParamSet> m_partParams;
    CharaMover* m_mover = nullptr;
    int32_t m_motionMode = 0;
    float m_motionModeRate = 1.0f;
    bool m_motionModeChanged = false;
    bool m_waitFlagA = false;
    bool m_waitFlagB = false;
    bool m_useSecondExec = false;
    bool m_fixed = false;
    int32_t m_defaultSoundId = -1;
    ambrix::AXCurve<Vector3> m_rotCurve;
    ambrix::AXCurve<Vector3> m_scaleCurve;
    ambrix::AXCurve<float> m_speedCurve;
    float m_prevMotionTime = 0.0f;
    std::vector<const CharaSoundEffectRecord*> m_motionSounds;
    float m_lastDt = 0.0f;
    std::vector<QueuedMotion> m_motionQueue;
    int32_t m_queueIndex = 0;
    int32_t m_queueType = 0;
    bool m_motionPaused = false;
    int32_t m_fieldId = -1;
    int32_t m_charaId = -1;
    int32_t m_rowCharaId = -1;
    int32_t m_baseId = -1;
    int32_t m_variation = -1;
    int32_t m_currentMotion = -1;
    int32_t m_autoLoopCount = -1;
    std::array<int32_t, kPartsChangeGroups> m_partsChange{-1, -1, -1, -1, -1, -1};
    std::array<std::vector<ambrix::PartVisibilityBinding>, kPartsChangeGroups> m_attachGroups;
    std::vector<Chara*> m_weapons;
    Chara* m_firstWeapon = nullptr;
    vxgl::CScene* m_scene = nullptr;
    std::vector<const WeaponEquipRecord*> m_weaponRecords;
    std::vector<Chara*> m_nodeCharas;
    std::vector<CharaEffectSlot*> m_effectSlots;
    std::unique_ptr<ambrix::AXEffectNode> m_effectNode;
    std::unique_ptr<CharaFollowNode> m_followNode;
    NodeTransformOverrides m_nodeTransforms{this};
    std::vector<Chara*> m_childCharas;
    Chara* m_holder = nullptr;
    bool m_setupDone = false;
    ambrix::RenderManager* m_renderer = nullptr;
    Vector3 m_homePosition{0.0f, 0.0f, 0.0f};
    Vector3 m_backupPosition{0.0f, 0.0f, 0.0f};
    ambrix::AXCurve<Vector3> m_lookCurve;
    Vector3 m_lookAngles{0.0f, 0.0f, 0.0f};
    Vector3 m_lookSetAngles{0.0f, 0.0f, 0.0f};
    Vector3 m_lookVelocity{0.0f, 0.0f, 0.0f};
    LookTarget m_lookTarget;
    bool m_lookActive = false;
    int32_t m_headNode = -1;
    bool m_headIsB0 = false;
    std::unique_ptr<EventExecChara> m_eventExec1;
    std::unique_ptr<EventExecChara> m_eventExec2;
    int32_t m_loadQueue = 0;
    CharaWeaponSwitch m_weaponSwitch;
    // The effect package this character holds a reference on; -1 for none.
    int32_t m_postEffectPackage = -1;
    CharaActionTimeline m_timeline{this};
    std::vector<int32_t> m_timelineEffects;
    CharaResidentEffects m_residentEffects{this};
    int32_t m_buildFlags = 0;
    bool m_buildEnded = false;
    int32_t m_motionTableSize = 0;
    std::string m_requestedTexture;
    ambrix::AXResourceHandle* m_neckMotion = nullptr;
    ambrix::AXResourceHandle* m_facialMotion = nullptr;
};
