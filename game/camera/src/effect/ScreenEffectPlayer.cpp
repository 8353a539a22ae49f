// The screen-effect script player.
#include "camera/effect/ScreenEffectPlayer.h"

#include <algorithm>

#include "ScreenEffectScriptReader.h"
#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/file/AXXMLDocument.h"
#include "camera/effect/EffectManager.h"

// Plays scripted groups of screen effects on a camera centred on the script's screen. load fills
// m_groups from an XML file, play adds an instance that points at one of them, and update moves
// each instance's clock, handing entries to the effect manager as their time comes. Finished
// instances are dropped in the same pass. Without an effect manager, update and draw do nothing,
// so the clocks stand still until one is set.
ScreenEffectPlayer::ScreenEffectPlayer() {
    m_groups.reserve(32);
    m_instances.reserve(16);
    m_path.reserve(64);
    const Vector3 centre(kScreenWidth / 2.0f, kScreenHeight / 2.0f, 0.0f);
    ambrix::setCameraView(m_camera.getCamera(), Vector3(centre.getX(), centre.getY(), kCameraDistance), centre,
                          Vector3(0.0f, 1.0f, 0.0f), 0.0f, kCameraFov, kCameraNear, kCameraFar,
                          kScreenWidth / kScreenHeight, 1.0f);
}

ScreenEffectPlayer::~ScreenEffectPlayer() = default;

void ScreenEffectPlayer::setEffectManager(EffectManager* manager) {
    // The manager is kept as a bare pointer and not deleted here, so it has to outlive its use by
    // the player; null detaches it.
    m_effectManager = manager;
    if (manager != nullptr)
        manager->acquireFreeGroup();
}

void ScreenEffectPlayer::load(const char* path) {
    // The path is stored before the file is opened, so reload can try again after a failed load.
    // Such a failure leaves the player with no groups and no instances.
    m_path = path != nullptr ? path : "";
    clear();
    ambrix::AXXMLDocument document;
    if (document.loadFile(m_path.c_str()) != ambrix::AX_XML_SUCCESS)
        return;
    if (const tinyxml2::XMLElement* root = document.RootElement())
        readScreenEffectGroups(*root, m_groups);
}

void ScreenEffectPlayer::reload() {
    // load assigns m_path, so it is given a copy rather than a pointer into the string it is about
    // to change.
    const std::string path = m_path;
    load(path.c_str());
}

void ScreenEffectPlayer::clear() {
    // Instances hold pointers into m_groups, so the two are emptied together; an instance left
    // behind would point at a destroyed group.
    m_instances.clear();
    m_groups.clear();
}

int32_t ScreenEffectPlayer::play(int32_t group, const Vector3& position, float scale, float delay,
                                 const Vector3& endOffset) {
    if (group < 0 || size_t(group) >= m_groups.size())
        return -1;
    // The new instance takes the lowest free id: with 0, 1 and 3 in use it gets 2. Ids are
    // therefore reused once an instance has gone.
    std::vector<bool> used(size_t(kLastInstanceId) + 1, false);
    for (const ScreenEffectInstance& instance : m_instances)
        if (instance.id >= 0 && instance.id <= kLastInstanceId)
            used[size_t(instance.id)] = true;
    const auto freeId = std::find(used.begin(), used.end(), false);
    ScreenEffectInstance instance;
    instance.id = int32_t(freeId - used.begin());
    // A delay is a negative start time: with 0.5, an entry timed at 0 comes up half a second
    // later.
    instance.time = -delay;
    instance.group = &m_groups[size_t(group)];
    instance.position = Vector4(position.getX(), position.getY(), position.getZ(), 0.0f);
    instance.groupPosition = Vector3(instance.group->pos_x, instance.group->pos_y, 0.0f);
    instance.endOffset = endOffset;
    instance.scale = scale;
    m_instances.push_back(instance);
    return instance.id;
}

Vector3 ScreenEffectPlayer::windowToScript(const Vector3& position, int32_t windowWidth, int32_t windowHeight) {
    // An unknown window size, 0 or less, falls back to the script's own size and so leaves that
    // axis unscaled. In a window half as wide as kScreenWidth, x 100 becomes 200.
    const float width = windowWidth > 0 ? float(windowWidth) : kScreenWidth;
    const float height = windowHeight > 0 ? float(windowHeight) : kScreenHeight;
    return Vector3(position.getX() * (kScreenWidth / width), position.getY() * (kScreenHeight / height),
                   position.getZ());
}

int32_t ScreenEffectPlayer::playAtWindowPosition(int32_t group, const Vector3& position, float scale, float delay,
                                                 const Vector3& endOffset) {
    return play(group, windowToScript(position, ambrix::getScreenWidth(), ambrix::getScreenHeight()), scale, delay,
                endOffset);
}

bool ScreenEffectPlayer::isPlaying(int32_t id) const {
    return std::any_of(m_instances.begin(), m_instances.end(),
                       [id](const ScreenEffectInstance& instance) { return instance.id == id; });
}

// An id that is no longer in the list counts as finished, since update removes instances that are
// done.
bool ScreenEffectPlayer::isFinished(int32_t id) const {
    for (const ScreenEffectInstance& instance : m_instances)
        if (instance.id == id)
            return isInstanceFinished(instance);
    return true;
}

bool ScreenEffectPlayer::isInstanceFinished(const ScreenEffectInstance& instance) {
    if (instance.group == nullptr)
        return true;
    for (const ScreenEffectEntry& entry : instance.group->entries) {
        // Its emission window must have passed: an entry is emitted once time has moved beyond it.
        if (!(instance.time > entry.timing))
            return false;
        // An entry timed at 1 with an emit_life of 2 holds the instance until its time reaches 3.
        // A negative emit_life adds no such wait.
        if (entry.emit_life >= 0.0f && instance.time < entry.timing + entry.emit_life)
            return false;
    }
    return true;
}

void ScreenEffectPlayer::step(ScreenEffectInstance& instance, float dt) {
    if (dt <= 0.0f)
        return;
    const float from = instance.time;
    const float to = instance.time + dt;
    Vector3 base(instance.position.getX() + instance.groupPosition.getX(),
                 instance.position.getY() + instance.groupPosition.getY(),
                 instance.position.getZ() + instance.groupPosition.getZ());
    for (const ScreenEffectEntry& entry : instance.group->entries) {
        // The window includes its start but not its end, and the next step begins where this one
        // stopped. An entry timed at 1.0 is thus emitted once: a step from 0.9 to 1.0 leaves it to
        // the following one.
        if (entry.timing >= from && entry.timing < to)
            m_effectManager->emitScreenEffectEntry(entry, base, instance.scale, instance.endOffset);
    }
    instance.time = to;
}

void ScreenEffectPlayer::update(float dt) {
    if (m_effectManager == nullptr)
        return;
    // The manager is updated before the instances, so entries emitted below miss this frame's
    // update.
    m_effectManager->update(dt, &m_camera);
    for (size_t i = 0; i < m_instances.size();) {
        step(m_instances[i], dt);
        // After an erase the next instance has moved into slot i, so i advances only when nothing
        // was removed.
        if (isInstanceFinished(m_instances[i]))
            m_instances.erase(m_instances.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
}

void ScreenEffectPlayer::draw(vxgl::CDX11SynergisticGraphicsContext& context) {
    if (m_effectManager == nullptr || m_effectManager->isIdle())
        return;
    m_effectManager->draw(&m_camera, nullptr, nullptr);
    m_effectManager->render(context);
}
