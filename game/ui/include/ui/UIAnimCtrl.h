// An animation controller node of a UI scene (element "anim_ctrl"): a timeline (time, speed,
// delay, direction, loop) over bindings, each of which plays one named animation of the scene on
// one target node ("bind_node" children: "node" path from the controller's parent, "anim" name).
// Screens play a controller and poll whether it still plays; the timeline ends at the longest
// binding.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/UINode.h"

struct UIAnim;

class UIAnimCtrl final : public UINode {
public:
    struct Binding {
        UINode* target = nullptr;
        const UIAnim* anim = nullptr;
        float delay = 0.0f;
        float speed = 1.0f;
        bool reverse = false;
        // 0 without an animation or with a speed of about 0.
        float getDuration() const;
    };

    explicit UIAnimCtrl(UIDataBase* owner) : UINode(owner) {}

    int32_t getKind() const override { return UI_NODE_KIND_ANIM_CTRL; }
    UIAnimCtrl* asAnimCtrl() override { return this; }
    void update(float dt) override;
    void copyFrom(const UINode& source) override;
    // Rebinds the copied bindings to the nodes of the same names below the copy's parent.
    void cloneFrom(const UINode& source) override;
    // Reads "name", "loop", "play", "reverse", "delay", "speed" and the bindings only.
    void loadXml(UIDataBase& scene, const tinyxml2::XMLElement& element) override;

    // Starts from the current time (a stopped controller starts from its start point).
    void play();
    // Stops and rewinds.
    void stop();
    void rewind();
    bool isPlaying() const { return m_playing; }
    void setSpeed(float speed) { m_speed = speed; }
    float getSpeed() const { return m_speed; }
    void setReverse(bool reverse) { m_reverse = reverse; }
    void setTime(float time) { m_time = time; }
    bool isLooping() const { return m_loop; }
    float getTime() const { return m_time; }
    float getDuration() const;
    int32_t getFinishCount() const { return m_finishCount; }
    const std::vector<Binding>& getBindings() const { return m_bindings; }

private:
    std::vector<Binding> m_bindings;
    float m_time = 0.0f;
    float m_delay = 0.0f;
    float m_speed = 1.0f;
    int32_t m_finishCount = 0;
    bool m_loop = false;
    bool m_playing = false;
    bool m_reverse = false;
};
