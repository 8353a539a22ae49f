// Text slider nodes.
#include "ui/text/UITextSlider.h"

#include <tinyxml2.h>

#include <algorithm>

#include "ui/text/JText.h"
#include "ui/text/UIText.h"

namespace {

// Alpha is computed as a float between 0 and this value and truncated to a byte when written: a
// half-done fade gives 127.5, stored as 127.
constexpr float kOpaque = 255.0f;

// How far a fade of the given length has come; a fade of no length is over at once.
float fadeRatio(float time, float length) { return length > 0.0f ? std::clamp(time / length, 0.0f, 1.0f) : 1.0f; }

} // namespace

// Each setting defaults to its present value, so an absent attribute keeps what a copy or an
// earlier load put there.
void UITextSlider::loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element) {
    UINode::loadXml(scene, element);
    m_param.slideAreaWidth = element.FloatAttribute("slide_area_width", m_param.slideAreaWidth);
    m_param.waitBefore = element.FloatAttribute("step00_wait_time", m_param.waitBefore);
    m_param.slideSpeed = element.FloatAttribute("step01_sliding_speed", m_param.slideSpeed);
    m_param.waitAfter = element.FloatAttribute("step02_wait_time", m_param.waitAfter);
    m_param.fadeOutTime = element.FloatAttribute("step03_fade_out_time", m_param.fadeOutTime);
    m_param.fadeInTime = element.FloatAttribute("step04_fade_in_time", m_param.fadeInTime);
}

void UITextSlider::copyFrom(const UINode& source) {
    UINode::copyFrom(source);
    // Settings alone are taken over; the running step, its time and the last width remain this
    // node's own.
    if (source.getKind() == UI_NODE_KIND_TEXT_SLIDER && &source != this)
        m_param = static_cast<const UITextSlider&>(source).m_param;
}

// Each step measures its time from zero, so m_step should be changed through here and not
// directly.
void UITextSlider::setStep(int32_t step) {
    m_step = step;
    m_time = 0.0f;
}

// Takes the first child through wait, slide, wait, fade out and fade in, then starts again.
// Nothing happens unless that child is a text node with a JText.
void UITextSlider::update(float dt) {
    UINode* child = getFirstChild();
    UIText* text = child != nullptr ? child->asText() : nullptr;
    if (text == nullptr || text->getJText() == nullptr)
        return;
    const float w = text->getJText()->getWidth();
    // A new width means another text, so the cycle restarts from the left, fully opaque, even in
    // the middle of a fade.
    if (w != m_lastWidth) {
        setStep(kWaitBefore);
        text->position().x() = 0.0f;
        text->setColourChannel(3, uint8_t(kOpaque));
    }
    m_lastWidth = w;
    // Narrower text stays still. The negated comparison also rejects a NaN area width.
    if (!(m_param.slideAreaWidth > 0.0f) || w < m_param.slideAreaWidth)
        return;
    switch (m_step) {
    case kWaitBefore:
        if (m_time >= m_param.waitBefore)
            setStep(kSlide);
        break;
    case kSlide: {
        const float overflow = std::max(w - m_param.slideAreaWidth, 0.0f);
        // x holds minus the distance covered, so subtracting it adds the old distance: at x = -10,
        // speed 60 and dt 0.5 give 30 + 10 = 40, and x becomes -40.
        float distance = m_param.slideSpeed * dt - text->getPosition().getX();
        // The last move is cut to the overflow: a text 250 wide in an area of 200 stops at x =
        // -50.
        if (overflow < distance) {
            setStep(kWaitAfter);
            distance = overflow;
        }
        text->position().x() = -distance;
        break;
    }
    case kWaitAfter:
        if (m_time >= m_param.waitAfter)
            setStep(kFadeOut);
        break;
    case kFadeOut:
        text->setColourChannel(3, uint8_t(kOpaque * (1.0f - fadeRatio(m_time, m_param.fadeOutTime))));
        if (m_time >= m_param.fadeOutTime) {
            setStep(kFadeIn);
            // Alpha has just been set to 0, so the jump back to the start is not seen.
            text->position().x() = 0.0f;
        }
        break;
    case kFadeIn:
        text->setColourChannel(3, uint8_t(kOpaque * fadeRatio(m_time, m_param.fadeInTime)));
        if (m_time >= m_param.fadeInTime)
            setStep(kWaitBefore);
        break;
    default:
        break;
    }
    m_time += dt;
}
