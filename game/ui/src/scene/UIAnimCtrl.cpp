// UI animation controllers: the timeline, its node bindings and their visibility rules.
#include "ui/scene/UIAnimCtrl.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/scene/UIAnimSet.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UIImage.h"
#include "ui/nodes/UIModel.h"
#include "ui/nodes/UITraverser.h"

namespace {

// Reads UI animation controllers from XML and plays them on the nodes of a scene. A controller
// keeps one time value and a list of bindings; each binding converts that time with its own delay,
// speed and direction, then writes sampled values to a node or sets the motion time of a model.
// Starting playback sets the targets' visibility, each update advances the time and applies the
// bindings, and reaching the end either loops or stops with the end visibility. The starting time
// depends on the direction, so a change of direction has to be followed by a rewind.
int32_t readVisibility(const tinyxml2::XMLElement& element, const char* name, int32_t fallback) {
    const char* text = element.Attribute(name);
    return text != nullptr ? uiTriStateFromName(text) : fallback;
}

void writeImage(UIImage& image, const UIAnimValues& values) {
    // Only attributes whose bit is set are written, so an animation that does not drive the image
    // number leaves the current one in place.
    const uint32_t mask = values.mask;
    if (mask & UI_ANIM_ATTR_IMAGE_NO)
        image.setImageIndex(values.imageNo, true);
    if (mask & UI_ANIM_ATTR_OFFSET_UVWH)
        image.setUvOffset(Vector4(values.uvOffset[0], values.uvOffset[1], values.uvOffset[2], values.uvOffset[3]));
    // setSize takes both dimensions, so each of these two writes passes the current value of the
    // other. With both bits set, the height write already sees the new width.
    if (mask & UI_ANIM_ATTR_WIDTH)
        image.setSize(values.width, image.getHeight());
    if (mask & UI_ANIM_ATTR_HEIGHT)
        image.setSize(image.getWidth(), values.height);
    if (mask & UI_ANIM_ATTR_SCALE_WIDTH)
        image.setScaleWidth(values.scaleWidth);
    if (mask & UI_ANIM_ATTR_SCALE_HEIGHT)
        image.setScaleHeight(values.scaleHeight);
    if (mask & UI_ANIM_ATTR_SCALE_TEX_WIDTH)
        image.setScaleTexWidth(values.scaleTexWidth);
    if (mask & UI_ANIM_ATTR_SCALE_TEX_HEIGHT)
        image.setScaleTexHeight(values.scaleTexHeight);
    if (mask & UI_ANIM_ATTR_SCALE_TEX_WIDTH_REV)
        image.setScaleTexWidthRev(values.scaleTexWidthRev);
    if (mask & UI_ANIM_ATTR_SCALE_TEX_HEIGHT_REV)
        image.setScaleTexHeightRev(values.scaleTexHeightRev);
}

} // namespace

// ---- bindings ----

void UIAnimBind::readCommon(const tinyxml2::XMLElement& element) {
    // The current value serves as the fallback throughout, so an absent attribute changes nothing.
    delay = element.FloatAttribute("delay", delay);
    speed = element.FloatAttribute("speed", speed);
    reverse = uiReadBool(element, "reverse", reverse);
    startVisible = readVisibility(element, "start_visible", startVisible);
    endVisible = readVisibility(element, "end_visible", endVisible);
}

void UIAnimBind::applyVisibility(const UIAnimCtrl& controller, bool atStart) {
    UINode* target = getTarget();
    if (target == nullptr)
        return;
    const bool same = reverse == controller.isReverse();
    // Running against the controller, the binding's end is where the controller starts.
    const bool useStart = atStart == same;
    int32_t value = useStart ? startVisible : endVisible;
    // Inherit takes the controller's value for the same end of the timeline that was chosen for
    // the binding.
    if (value == UI_ANIM_VIS_INHERIT)
        value = useStart ? controller.getStartVisible() : controller.getEndVisible();
    // Seen from the opposite direction, show and hide trade places. Take a reversed binding under
    // a forward controller with endVisible set to hide: at the start same is false, the end value
    // is used and hide turns into show, so the target is visible as playback begins.
    if (!same && (value == UI_ANIM_VIS_SHOW || value == UI_ANIM_VIS_HIDE))
        value = value == UI_ANIM_VIS_SHOW ? UI_ANIM_VIS_HIDE : UI_ANIM_VIS_SHOW;
    // Any other value leaves the node's visibility as it is.
    if (value == UI_ANIM_VIS_SHOW)
        target->setVisible(true);
    else if (value == UI_ANIM_VIS_HIDE)
        target->setVisible(false);
}

// Converts controller time to animation time. With delay 0.5 and speed 2, time 1.5 gives (1.5 -
// 0.5) * 2 = 2; reversed in an animation of length 3 it gives 3 - 2 = 1. The result is not clamped
// here and can lie before the start or past the end.
float UIAnimBindNode::localTime(float time) const {
    const float played = (time - delay) * speed;
    return reverse && m_anim != nullptr ? m_anim->getDuration() - played : played;
}

void UIAnimBindNode::apply(float time, bool) {
    if (m_target == nullptr || m_anim == nullptr)
        return;
    UIAnimValues values;
    m_anim->apply(localTime(time), values);
    const uint32_t mask = values.mask;
    if (mask & UI_ANIM_ATTR_POS)
        m_target->setAnimOffset(values.position);
    if (mask & UI_ANIM_ATTR_ROT)
        m_target->setAnimRotation(values.rotation);
    if (mask & UI_ANIM_ATTR_SCALE)
        m_target->setAnimScale(values.scale);
    if (mask & UI_ANIM_ATTR_COLOR)
        m_target->setAnimColor(values.color);
    if (UIImage* image = m_target->asImage())
        writeImage(*image, values);
}

float UIAnimBindNode::getDuration() const {
    // A speed close to zero would make the division below blow up, so such a binding counts as
    // having no length.
    if (m_anim == nullptr || std::fabs(speed) <= kStillSpeed)
        return 0.0f;
    // This is the controller time at which localTime reaches the end: length 3, speed 2 and delay
    // 0.5 give 1.5 + 0.5 = 2, and (2 - 0.5) * 2 is 3 again.
    return m_anim->getDuration() / speed + std::fabs(delay);
}

void UIAnimBindNode::resetTarget() {
    if (m_target == nullptr)
        return;
    m_target->setAnimOffset(Vector3(0.0f, 0.0f, 0.0f));
    m_target->setAnimRotation(Vector3(0.0f, 0.0f, 0.0f));
    // The neutral scale is one, not zero, which would shrink the node to nothing. Colour and image
    // attributes are not reset here.
    m_target->setAnimScale(Vector3(1.0f, 1.0f, 1.0f));
}

UIAnimBindModel::UIAnimBindModel(UIModel* target, int32_t motion) : m_target(target), m_motion(motion) {
    UIModelCharacter* character = m_target != nullptr ? m_target->getCharacter() : nullptr;
    // getDuration asks the character for a motion length without naming a motion, so the motion is
    // switched before anyone asks.
    if (character != nullptr && m_motion >= 0)
        character->changeMotion(m_motion);
}

UINode* UIAnimBindModel::getTarget() const { return m_target; }

void UIAnimBindModel::apply(float time, bool) {
    UIModelCharacter* character = m_target != nullptr ? m_target->getCharacter() : nullptr;
    if (character == nullptr)
        return;
    const float t = reverse ? character->getMotionLength() - (time + delay) * speed : (time - delay) * speed;
    if (m_motion < 0)
        return;
    // The motion is switched only when the character is on another one, for instance after a
    // different binding used it; otherwise just its time is set.
    if (character->getMotionNo() != m_motion)
        character->changeMotion(m_motion);
    character->setMotionTime(t);
}

float UIAnimBindModel::getDuration() const {
    const UIModelCharacter* character = m_target != nullptr ? m_target->getCharacter() : nullptr;
    if (character == nullptr || m_motion < 0 || std::fabs(speed) <= kStillSpeed)
        return 0.0f;
    return character->getMotionLength() / speed + delay;
}

// ---- the controller ----

void UIAnimCtrl::loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element) {
    if (const char* name = element.Attribute("name"))
        setName(name);
    m_loop = uiReadBool(element, "loop", m_loop);
    const bool play = uiReadBool(element, "play", false);
    m_reverse = uiReadBool(element, "reverse", m_reverse);
    m_delay = element.FloatAttribute("delay", m_delay);
    m_speed = element.FloatAttribute("speed", m_speed);
    m_allowInput = uiReadBool(element, "allow_input", m_allowInput);
    m_startVisible = readVisibility(element, "start_visible", m_startVisible);
    m_endVisible = readVisibility(element, "end_visible", m_endVisible);
    m_viewerKeyAssign = element.IntAttribute("viewer_key_assign", m_viewerKeyAssign);
    m_exclusivePlay = uiReadBool(element, "exclusive_play", m_exclusivePlay);
    // Node and model bindings in the order the file gives them; other children are not bindings.
    for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        std::unique_ptr<UIAnimBind> binding;
        if (std::strcmp(child->Name(), "bind_node") == 0) {
            UINode* target = nullptr;
            // Paths resolve from the parent, so the controller must already hang in the tree, and
            // the scene's animations must be available by name. A binding whose node or animation
            // is not found stays in the list, and its apply returns early.
            if (const char* path = child->Attribute("node"))
                target = findNode(getParent(), path);
            const UIAnim* anim = nullptr;
            if (const char* name = child->Attribute("anim"))
                anim = scene.getAnimSet().find(name);
            binding = std::make_unique<UIAnimBindNode>(target, anim);
        } else if (std::strcmp(child->Name(), "bind_model") == 0) {
            UINode* node = nullptr;
            if (const char* path = child->Attribute("model"))
                node = findNode(getParent(), path);
            binding = std::make_unique<UIAnimBindModel>(node != nullptr ? node->asModel() : nullptr,
                                                        child->IntAttribute("motion_no", 0));
        } else {
            // Skipping here also keeps a null binding from reaching readCommon.
            continue;
        }
        binding->readCommon(*child);
        m_bindings.push_back(std::move(binding));
    }
    // The bindings must be complete first, because a reversed controller starts at getDuration,
    // which is computed from them.
    rewind();
    // The local flag hides the method of the same name, hence the explicit this.
    if (play)
        this->play(false);
}

// The binding that ends last decides the length; an empty list gives 0.
float UIAnimCtrl::getDuration() const {
    float total = 0.0f;
    for (const std::unique_ptr<UIAnimBind>& binding : m_bindings)
        total = std::max(total, binding->getDuration());
    return total;
}

// The delay is time before zero. With delay 0.5 and bindings lasting 2.0, forward playback runs
// from -0.5 to 2.0 and reverse playback from 2.0 down to -0.5.
void UIAnimCtrl::rewind() { m_time = m_reverse ? getDuration() : -m_delay; }

// Nothing is written to the nodes and playback is not started; callers follow up with play or
// applyBindings.
void UIAnimCtrl::setPlayMode(bool reverse) {
    m_reverse = reverse;
    rewind();
}

bool UIAnimCtrl::sharesTargetWith(const UIAnimCtrl& other) const {
    // Targets compare as pointers: two bindings without a target count as sharing one.
    for (const std::unique_ptr<UIAnimBind>& mine : m_bindings)
        for (const std::unique_ptr<UIAnimBind>& theirs : other.m_bindings)
            if (mine->getTarget() == theirs->getTarget())
                return true;
    return false;
}

void UIAnimCtrl::finishOthersOnMyTargets() {
    UIDataBase* scene = getScene();
    UINode* root = scene != nullptr ? scene->getRoot() : nullptr;
    if (root == nullptr)
        return;
    TrvPlayingAnimCtrl playing;
    root->traverse(playing);
    // This controller may itself be playing when it is started again, so it is left out.
    for (UIAnimCtrl* other : playing.getPlaying())
        if (other != this && sharesTargetWith(*other))
            other->finish();
}

void UIAnimCtrl::play(bool applyNow) {
    // The others finish first, because finishing can write their end pose and visibility to the
    // shared nodes. Done later, that would overwrite the start visibility set below.
    if (m_exclusivePlay)
        finishOthersOnMyTargets();
    m_finishCount = 0;
    // The time is not reset here. A stopped or ended controller is already rewound, but calling
    // play on a running one continues from its current time.
    m_playing = true;
    for (const std::unique_ptr<UIAnimBind>& binding : m_bindings)
        binding->applyVisibility(*this, true);
    if (applyNow)
        applyBindings();
}

// Unlike finish, this leaves the nodes in the pose last written and does not apply the end
// visibility.
void UIAnimCtrl::stop() {
    m_playing = false;
    rewind();
}

void UIAnimCtrl::finish() {
    if (!m_playing)
        return;
    m_time = m_reverse ? -m_delay : getDuration();
    // With the time at the end, a step of zero still passes the end test in update, which writes
    // the final pose and counts the finish.
    update(0.0f);
}

void UIAnimCtrl::applyBindings() {
    for (const std::unique_ptr<UIAnimBind>& binding : m_bindings)
        binding->apply(m_time, m_loop);
}

void UIAnimCtrl::update(float dt) {
    if (!m_playing)
        return;
    m_time += m_reverse ? -m_speed * dt : m_speed * dt;
    const float total = getDuration();
    // Applying before the end test makes sure the last pose is written even if the step
    // overshoots. At time 1.95 of 2.0, a step of 0.1 at speed 1 applies 2.05 and then counts as
    // ended.
    applyBindings();
    const bool ended = m_reverse ? m_time <= -m_delay : total <= m_time;
    if (!ended)
        return;
    ++m_finishCount;
    if (m_loop) {
        // A loop restarts from its exact starting time, dropping any overshoot. The delay runs
        // again in each round, and the end visibility is not applied.
        rewind();
        return;
    }
    m_playing = false;
    // Only the time goes back; the bindings are not applied again, so the nodes keep the end pose
    // while the controller is ready for another play.
    rewind();
    for (const std::unique_ptr<UIAnimBind>& binding : m_bindings)
        binding->applyVisibility(*this, false);
}

void UIAnimCtrl::copyBindings(const UIAnimCtrl& source) {
    m_bindings.clear();
    for (const std::unique_ptr<UIAnimBind>& binding : source.m_bindings) {
        UIAnimBindNode* node = binding->asNodeBind();
        // Only node bindings are copied. The copies still point at the source's target nodes, and
        // cloneFrom is what redirects them.
        if (node == nullptr)
            continue;
        m_bindings.push_back(std::make_unique<UIAnimBindNode>(*node));
    }
}

void UIAnimCtrl::copyFrom(const UINode& source) {
    UINode::copyFrom(source);
    const UIAnimCtrl* ctrl = const_cast<UINode&>(source).asAnimCtrl();
    // Copying from itself has to stop here, since copyBindings clears the list before reading the
    // source, which would be the same list.
    if (ctrl == nullptr || ctrl == this)
        return;
    copyBindings(*ctrl);
    m_time = ctrl->m_time;
    m_loop = ctrl->m_loop;
    m_playing = ctrl->m_playing;
    m_reverse = ctrl->m_reverse;
    m_allowInput = ctrl->m_allowInput;
    m_delay = ctrl->m_delay;
    m_speed = ctrl->m_speed;
    m_startVisible = ctrl->m_startVisible;
    m_endVisible = ctrl->m_endVisible;
    m_viewerKeyAssign = ctrl->m_viewerKeyAssign;
}

void UIAnimCtrl::cloneFrom(const UINode& source) {
    copyFrom(source);
    for (const std::unique_ptr<UIAnimBind>& binding : m_bindings) {
        UIAnimBindNode* node = binding->asNodeBind();
        // Moves each copied binding to the node of the same name found from this controller's
        // parent, so the parent and its nodes must be in place before the call. If none is found
        // the target becomes null and the binding has no effect.
        if (node != nullptr && node->getTarget() != nullptr)
            node->setTarget(findNode(getParent(), node->getTarget()->getName().c_str()));
    }
}
