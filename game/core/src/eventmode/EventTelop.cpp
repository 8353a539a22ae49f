// The caption executor: caption names, moves, fades and the waits on them.
#include "core/eventmode/EventTelop.h"

#include <cstdio>

#include "core/event/EventRunLog.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/nodes/UINode.h"

namespace {

float telopSeconds(const EventCmdArgList& cmd, size_t i) {
    return cmd.hasArgument(i) ? float(cmd.getInt(i)) / kEventCmdFixedScale : 0.0f;
}

Vector3 telopVector(const EventCmdArgList& cmd, size_t first) {
    return Vector3(telopSeconds(cmd, first), telopSeconds(cmd, first + 1), telopSeconds(cmd, first + 2));
}

uint32_t telopLineColour(float alpha) {
    return 0xFFFFFF00u | uint32_t(uint8_t(int32_t(255.0f * alpha)));
}

// The named controller directly below a caption line.
UIAnimCtrl* telopLineCtrl(UINode* line, const char* name) {
    for (UINode* child = line->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (UIAnimCtrl* ctrl = child->asAnimCtrl(); ctrl != nullptr && child->getName() == name)
            return ctrl;
    return nullptr;
}

} // namespace

EventTelop::EventTelop() {
    m_scene.load(kScenePath);
    // Applied on the first update.
    m_position.setValue(Vector3(0.0f, 0.0f, 0.0f));
    m_alpha.setValue(1.0f);
}

EventTelop::~EventTelop() { hideCaption(); }

std::string EventTelop::captionNodeName(int32_t number) {
    char name[16];
    if (number >= 0 && number < kNameCaptions)
        std::snprintf(name, sizeof(name), "name%02d", number);
    else if (number >= kNameCaptions && number < kCaptionCount)
        std::snprintf(name, sizeof(name), "telop%02d", number - kNameCaptions);
    else
        return {};
    return name;
}

void EventTelop::showCaption(int32_t number) {
    const std::string name = captionNodeName(number);
    if (name.empty()) {
        hideCaption();
        return;
    }
    if (m_caption != nullptr && m_caption->getName() == name)
        return;
    hideCaption();
    // Only direct children of the root are captions; a scene without the node shows nothing.
    UINode* root = m_scene.getRoot();
    for (UINode* child = root != nullptr ? root->getFirstChild() : nullptr; child != nullptr; child = child->getNextSibling())
        if (child->getName() == name) {
            m_caption = child;
            break;
        }
    if (m_caption == nullptr)
        return;
    m_caption->setVisible(true);
    EventRunLog::noteCaption(number);
    // Position and alpha reach the new caption at once.
    m_positionMoving = true;
    m_alphaMoving = true;
    update(0.0f);
}

void EventTelop::hideCaption() {
    if (m_caption != nullptr)
        m_caption->setVisible(false);
    m_caption = nullptr;
}

bool EventTelop::isMyCommand(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    return (code >= kShow && code <= kHold) || code == kLineFade || code == kWaitLineFade;
}

bool EventTelop::execCommand(const EventCmdArgList& cmd) {
    switch (cmd.getCode()) {
    case kShow:
        showCaption(cmd.getIntOr(1, -1));
        break;
    case kFade:
        fade(telopSeconds(cmd, 1), telopSeconds(cmd, 2), telopSeconds(cmd, 3));
        break;
    case kMove:
        m_position.start(telopVector(cmd, 1), telopVector(cmd, 4), telopSeconds(cmd, 7));
        m_positionMoving = true;
        break;
    case kHold:
        getQueue()->startWait(telopSeconds(cmd, 1));
        break;
    case kLineFade:
        fadeLine(cmd.getIntOr(1, 0), cmd.getIntOr(2, 0) != 0, telopSeconds(cmd, 3));
        break;
    default:
        break;
    }
    return true;
}

bool EventTelop::updateCommand(float dt, const EventCmdArgList& cmd) {
    switch (cmd.getCode()) {
    case kWaitFade:
        return !m_alpha.isMoving();
    case kWaitMove:
        return !m_position.isMoving();
    case kHold:
        return getQueue()->updateWait(dt);
    case kWaitLineFade:
        return !isLineFading();
    default:
        return true;
    }
}

void EventTelop::fade(float from, float to, float seconds) {
    if (seconds != 0.0f) {
        m_alpha.start(from, to, seconds);
        m_alphaMoving = true;
        return;
    }
    // An instant fade plays the lines' own full or zero alpha; the mover keeps its value.
    if (m_caption == nullptr)
        return;
    const char* name = to != 0.0f ? "a255" : "a0";
    for (UINode* line = m_caption->getFirstChild(); line != nullptr; line = line->getNextSibling())
        if (UIAnimCtrl* ctrl = telopLineCtrl(line, name)) {
            ctrl->rewind();
            ctrl->play();
        }
}

void EventTelop::fadeLine(int32_t line, bool in, float seconds) {
    UINode* node = m_caption != nullptr && line >= 0 ? m_caption->getChild(line) : nullptr;
    UIAnimCtrl* ctrl = node != nullptr ? telopLineCtrl(node, in ? "fadeIn" : "fadeOut") : nullptr;
    if (ctrl == nullptr)
        return;
    ctrl->setReverse(false);
    if (seconds > 0.0f) {
        ctrl->setSpeed(1.0f / seconds);
        ctrl->rewind();
        ctrl->play();
        return;
    }
    // Shown at its end at once: the controller's next step finishes it there.
    ctrl->play();
    ctrl->setTime(ctrl->getDuration());
}

bool EventTelop::isLineFading() const {
    if (m_caption == nullptr)
        return false;
    for (UINode* line = m_caption->getFirstChild(); line != nullptr; line = line->getNextSibling())
        for (const char* name : {"fadeIn", "fadeOut"})
            if (UIAnimCtrl* ctrl = telopLineCtrl(line, name); ctrl != nullptr && ctrl->isPlaying())
                return true;
    return false;
}

void EventTelop::update(float dt) {
    m_scene.update(dt);
    m_position.update(dt);
    m_alpha.update(dt);
    if (m_caption == nullptr)
        return;
    if (m_positionMoving) {
        m_positionMoving = m_position.isMoving();
        m_caption->setPosition(m_position.getValue());
    }
    if (m_alphaMoving) {
        m_alphaMoving = m_alpha.isMoving();
        const uint32_t colour = telopLineColour(m_alpha.getValue());
        for (UINode* line = m_caption->getFirstChild(); line != nullptr; line = line->getNextSibling())
            line->setColour(colour);
    }
}

void EventTelop::render() { m_scene.render(0, 1); }
