// UI animation controllers: the timeline and its bindings.
#include "ui/UIAnimCtrl.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>

#include "ui/UIAnimSet.h"
#include "ui/UIDataBase.h"

namespace {

constexpr float kStillSpeed = 0.0001f;

} // namespace

float UIAnimCtrl::Binding::getDuration() const {
    // Stops a speed near zero from dividing the duration into a huge or infinite value.
    if (anim == nullptr || std::fabs(speed) <= kStillSpeed)
        return 0.0f;
    // Speed stretches the animation but not the delay: 2 seconds at speed 0.5 with a delay of 1
    // gives 5.
    return anim->duration / speed + std::fabs(delay);
}

void UIAnimCtrl::loadXml(UIDataBase& scene, const tinyxml2::XMLElement& element) {
    if (const char* name = element.Attribute("name"))
        setName(name);
    m_loop = uiReadBool(element, "loop", m_loop);
    const bool play = uiReadBool(element, "play", false);
    m_reverse = uiReadBool(element, "reverse", m_reverse);
    m_delay = element.FloatAttribute("delay", m_delay);
    m_speed = element.FloatAttribute("speed", m_speed);
    for (const tinyxml2::XMLElement* child = element.FirstChildElement("bind_node"); child != nullptr;
         child = child->NextSiblingElement("bind_node")) {
        Binding binding;
        binding.delay = child->FloatAttribute("delay", 0.0f);
        binding.speed = child->FloatAttribute("speed", 1.0f);
        binding.reverse = uiReadBool(*child, "reverse", false);
        // The path is resolved from the parent, so the controller must be attached before it is
        // loaded, as UIDataBase::buildChildren() does.
        if (const char* path = child->Attribute("node"))
            binding.target = findNode(getParent(), path);
        if (const char* anim = child->Attribute("anim"))
            binding.anim = scene.getAnimSet().find(anim);
        m_bindings.push_back(binding);
    }
    // Done after the bindings are read, since a reversed controller starts at getDuration(), which
    // is 0 without them.
    rewind();
    if (play) {
        m_finishCount = 0;
        m_playing = true;
    }
}

// The longest binding decides the length; with no bindings it is 0.
float UIAnimCtrl::getDuration() const {
    float total = 0.0f;
    for (const Binding& binding : m_bindings)
        total = std::max(total, binding.getDuration());
    return total;
}

// Forward time starts below zero to hold the delay. With a delay of 0.5, a speed of 1 and a
// duration of 2, it runs from -0.5 to 2 and ends after 2.5 seconds.
void UIAnimCtrl::rewind() { m_time = m_reverse ? getDuration() : -m_delay; }

// Goes on from the current m_time; only stop() and the end of a pass rewind.
void UIAnimCtrl::play() {
    m_finishCount = 0;
    m_playing = true;
}

void UIAnimCtrl::stop() {
    m_playing = false;
    rewind();
}

void UIAnimCtrl::update(float dt) {
    if (!m_playing)
        return;
    m_time += m_reverse ? -m_speed * dt : m_speed * dt;
    const bool ended = m_reverse ? m_time <= -m_delay : getDuration() <= m_time;
    if (!ended)
        return;
    // Counts each completed pass, so a looping controller raises it once per round. The rewind
    // below drops any time past the end.
    ++m_finishCount;
    if (!m_loop)
        m_playing = false;
    rewind();
}

void UIAnimCtrl::copyFrom(const UINode& source) {
    UINode::copyFrom(source);
    const UIAnimCtrl* ctrl = const_cast<UINode&>(source).asAnimCtrl();
    if (ctrl == nullptr)
        return;
    // The copied bindings still point at the source's target nodes; cloneFrom() redirects them.
    m_bindings = ctrl->m_bindings;
    m_time = ctrl->m_time;
    m_delay = ctrl->m_delay;
    m_speed = ctrl->m_speed;
    m_loop = ctrl->m_loop;
    m_playing = ctrl->m_playing;
    m_reverse = ctrl->m_reverse;
}

void UIAnimCtrl::cloneFrom(const UINode& source) {
    copyFrom(source);
    // Looks each target up by name from the clone's own parent. This needs the copied neighbours
    // to exist, so UIDataBase calls it only after the whole tree is copied.
    for (Binding& binding : m_bindings)
        if (binding.target != nullptr)
            binding.target = findNode(getParent(), binding.target->getName().c_str());
}
