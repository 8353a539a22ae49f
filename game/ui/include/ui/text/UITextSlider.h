// A text slider node of a UI scene (element "text_slider"): scrolls its first child's text
// sideways when the text is wider than the slide area, in a cycle of five steps: wait, slide to
// the end, wait, fade out (the text then jumps back), fade in. A text of another width restarts the
// cycle; a text that fits, or a slide area of width 0, never moves.
#pragma once

#include <cstdint>

#include "ui/nodes/UINode.h"

struct UITextSliderParam {
    float slideAreaWidth = 0.0f;
    float waitBefore = 1.0f;
    // Pixels per second.
    float slideSpeed = 40.0f;
    float waitAfter = 1.0f;
    float fadeOutTime = 1.0f;
    float fadeInTime = 1.0f;
};

class UITextSlider final : public UINode {
public:
    enum Step : int32_t { kWaitBefore = 0, kSlide = 1, kWaitAfter = 2, kFadeOut = 3, kFadeIn = 4 };

    explicit UITextSlider(UINodeScene* owner) : UINode(owner) {}

    int32_t getKind() const override { return UI_NODE_KIND_TEXT_SLIDER; }
    UITextSlider* asTextSlider() override { return this; }
    void copyFrom(const UINode& source) override;
    void update(float dt) override;
    void loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element) override;

    // Sets the step and restarts its time.
    void setStep(int32_t step);
    int32_t getStep() const { return m_step; }
    float getStepTime() const { return m_time; }
    const UITextSliderParam& getParams() const { return m_param; }
    void setParams(const UITextSliderParam& param) { m_param = param; }

private:
    UITextSliderParam m_param;
    int32_t m_step = kWaitBefore;
    float m_time = 0.0f;
    float m_lastWidth = 0.0f;
};
