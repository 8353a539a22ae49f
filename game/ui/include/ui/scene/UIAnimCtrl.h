// An animation controller node of a UI scene (element "anim_ctrl"): a timeline (time, speed,
// delay, direction, loop) over bindings, each of which plays one named animation of the scene on
// one target node ("bind_node" children: "node" path from the controller's parent, "anim" name in
// the scene's animation set). Screens play a controller by name, poll whether it still plays and
// rely on its start and end visibility to show and hide nodes.
//
// Playing does not reset the time: a stopped, finished or rewound controller starts from its start
// point (-delay forward, the total duration in reverse); a playing one goes on. A controller with
// exclusive play first finishes every other playing controller of its scene that drives one of
// its targets, leaving their end pose and visibility.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/nodes/UINode.h"

class UIAnim;
class UIAnimCtrl;
class UIAnimBindNode;
class UIAnimBindModel;
class UIModel;

// Visibility words of controllers and bindings ("true", "false", "keep"; any other text or none:
// take the controller's value).
enum UIAnimVisibility : int32_t {
    UI_ANIM_VIS_INHERIT = -1,
    UI_ANIM_VIS_KEEP = 0,
    UI_ANIM_VIS_SHOW = 1,
    UI_ANIM_VIS_HIDE = 2,
};

// A binding of a controller: plays something on a target at the controller's time.
class UIAnimBind {
public:
    // Speeds of this size or less count as still: the binding then lasts no time.
    static constexpr float kStillSpeed = 0.0001f;

    virtual ~UIAnimBind() = default;
    // Writes the binding's state at controller time x into its target.
    virtual void apply(float time, bool loop) = 0;
    // When the binding ends on the controller's timeline; 0 when it plays nothing.
    virtual float getDuration() const = 0;
    // Puts the target's animated state back to rest.
    virtual void resetTarget() = 0;
    virtual UINode* getTarget() const = 0;
    virtual UIAnimBindNode* asNodeBind() { return nullptr; }
    virtual UIAnimBindModel* asModelBind() { return nullptr; }

    // Reads "delay", "speed", "reverse", "start_visible" and "end_visible".
    void readCommon(const tinyxml2::XMLElement& element);
    // The start (on play) or end (on stopping at the end) visibility as the controller resolves it:
    // a binding running against the controller's direction swaps start and end and show and hide.
    void applyVisibility(const UIAnimCtrl& controller, bool atStart);

    float delay = 0.0f;
    float speed = 1.0f;
    bool reverse = false;
    int32_t startVisible = UI_ANIM_VIS_INHERIT;
    int32_t endVisible = UI_ANIM_VIS_INHERIT;
};

// Plays one animation of the scene on one node.
class UIAnimBindNode final : public UIAnimBind {
public:
    UIAnimBindNode() = default;
    UIAnimBindNode(UINode* target, const UIAnim* anim) : m_target(target), m_anim(anim) {}

    void apply(float time, bool loop) override;
    float getDuration() const override;
    void resetTarget() override;
    UINode* getTarget() const override { return m_target; }
    UIAnimBindNode* asNodeBind() override { return this; }
    const UIAnim* getAnim() const { return m_anim; }
    void setTarget(UINode* target) { m_target = target; }
    // The animation's local time at controller time x.
    float localTime(float time) const;

private:
    UINode* m_target = nullptr;
    const UIAnim* m_anim = nullptr;
};

// Scrubs the motion of a model node's character ("bind_model": "model" path from the controller's
// parent, "motion_no"): the controller's time becomes the motion's time. Not carried into clones.
class UIAnimBindModel final : public UIAnimBind {
public:
    // Starts the motion at once when the model has a character.
    UIAnimBindModel(UIModel* target, int32_t motion);

    void apply(float time, bool loop) override;
    // The motion's length / speed + delay; 0 without a character or motion, or when still.
    float getDuration() const override;
    void resetTarget() override {}
    UINode* getTarget() const override;
    UIAnimBindModel* asModelBind() override { return this; }
    int32_t getMotion() const { return m_motion; }

private:
    UIModel* m_target = nullptr;
    int32_t m_motion = 0;
};

class UIAnimCtrl final : public UINode {
public:
    explicit UIAnimCtrl(UINodeScene* owner) : UINode(owner) {}

    int32_t getKind() const override { return UI_NODE_KIND_ANIM_CTRL; }
    UIAnimCtrl* asAnimCtrl() override { return this; }
    void update(float dt) override;
    // The timeline and bindings (with the same targets) besides the common parameters.
    void copyFrom(const UINode& source) override;
    // Rebinds the copied node bindings to the nodes of the same names below the copy's parent.
    void cloneFrom(const UINode& source) override;
    // Reads the controller's own attributes and its "bind_node" children, rewinds, and plays when
    // "play" is set.
    void loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element) override;

    // Starts from the current time; with applyNow every binding is applied at once.
    void play(bool applyNow = false);
    // Stops and rewinds.
    void stop();
    // Time = the total duration in reverse, else -delay.
    void rewind();
    // Stores the direction and rewinds.
    void setPlayMode(bool reverse);
    // When playing: jumps to the end point and runs an update of no time (end pose, end
    // visibility; a looping controller rewinds and goes on).
    void finish();
    // Applies every binding at the current time.
    void applyBindings();
    bool isPlaying() const { return m_playing; }
    // The latest end of the bindings; 0 without any.
    float getDuration() const;

    void setSpeed(float speed) { m_speed = speed; }
    float getSpeed() const { return m_speed; }
    // The direction alone (setPlayMode also rewinds).
    void setReverse(bool reverse) { m_reverse = reverse; }
    bool isReverse() const { return m_reverse; }
    void setTime(float time) { m_time = time; }
    float getTime() const { return m_time; }
    float getDelay() const { return m_delay; }
    bool isLooping() const { return m_loop; }
    void setLoop(bool loop) { m_loop = loop; }
    bool isExclusivePlay() const { return m_exclusivePlay; }
    int32_t getFinishCount() const { return m_finishCount; }
    int32_t getStartVisible() const { return m_startVisible; }
    int32_t getEndVisible() const { return m_endVisible; }
    bool isInputAllowed() const { return m_allowInput; }
    int32_t getViewerKeyAssign() const { return m_viewerKeyAssign; }
    size_t getBindingCount() const { return m_bindings.size(); }
    UIAnimBind* getBinding(size_t i) const { return i < m_bindings.size() ? m_bindings[i].get() : nullptr; }
    // Appends a binding (controllers built in code).
    void addBinding(std::unique_ptr<UIAnimBind> binding) { m_bindings.push_back(std::move(binding)); }

private:
    void copyBindings(const UIAnimCtrl& source);
    bool sharesTargetWith(const UIAnimCtrl& other) const;
    void finishOthersOnMyTargets();

    std::vector<std::unique_ptr<UIAnimBind>> m_bindings;
    float m_time = 0.0f;
    bool m_loop = false;
    bool m_playing = false;
    bool m_reverse = false;
    bool m_allowInput = false;
    float m_delay = 0.0f;
    float m_speed = 1.0f;
    int32_t m_finishCount = 0;
    int32_t m_startVisible = UI_ANIM_VIS_INHERIT;
    int32_t m_endVisible = UI_ANIM_VIS_INHERIT;
    int32_t m_viewerKeyAssign = -1;
    bool m_exclusivePlay = false;
};
