// A portrait effect layer.
#include "camera/portrait/BucEffectLayer.h"

#include "camera/effect/EffectManager.h"

// Runs one set of portrait effects with its own effect manager and fixed camera. Callers name
// effects by key, and m_handles maps each key to the handle the manager gave out. play adds an
// entry and stop removes it, while lookups of an unknown key give -1, null or 0.
BucEffectLayer::BucEffectLayer() : m_manager(std::make_unique<EffectManager>()) {
    m_manager->acquireResidentGroups();
    ambrix::setCameraView(m_camera.getCamera(), Vector3(0.0f, 200.0f, 600.0f), Vector3(0.0f, 100.0f, 0.0f),
                          Vector3(0.0f, 1.0f, 0.0f), 0.0f, kCameraFov, kCameraNear, kCameraFar, kCameraAspect, 1.0f);
}

BucEffectLayer::~BucEffectLayer() = default;

void BucEffectLayer::play(const Play& play) {
    EffectCreateParam param;
    param.lifeTime = play.value1;
    param.effectParam = play.value2;
    param.colour = play.colour;
    // The flag is inverted: 0 selects group 1 and any other value group 0.
    param.group = play.groupFlag == 0 ? 1 : 0;
    const int32_t handle = m_manager->createEffect(play.effectId, param);
    // Nothing has been stored yet, so a failed creation leaves the key's earlier entry as it was.
    if (handle < 0)
        return;
    Vector3 position = play.position;
    // The command's y runs opposite to the one the manager gets: 120 becomes -120.
    position.y() = -position.y();
    m_manager->setEffectPosition(handle, position);
    m_manager->setEffectScale(handle, play.scale);
    m_handles[play.key] = handle;
}

bool BucEffectLayer::stop(int32_t key) {
    const auto it = m_handles.find(key);
    if (it == m_handles.end())
        return false;
    const int32_t handle = it->second;
    // The key is forgotten before the kill, so it is gone even when killEffect returns false.
    m_handles.erase(it);
    return m_manager->killEffect(handle);
}

int32_t BucEffectLayer::getHandle(int32_t key) const {
    const auto it = m_handles.find(key);
    return it != m_handles.end() ? it->second : -1;
}

EffectObject* BucEffectLayer::findEffect(int32_t key) {
    const int32_t handle = getHandle(key);
    return handle >= 0 ? m_manager->getEffectObject(handle) : nullptr;
}

float BucEffectLayer::getEffectTime(int32_t key) {
    const EffectObject* effect = findEffect(key);
    return effect != nullptr ? effect->getElapsed() : 0.0f;
}

// The position is passed on as given; the change of sign that play makes to y is not applied here.
void BucEffectLayer::setEffectPosition(int32_t key, const Vector3& position) {
    const int32_t handle = getHandle(key);
    if (handle >= 0)
        m_manager->setEffectPosition(handle, position);
}

void BucEffectLayer::update(float dt) { m_manager->update(dt, &m_camera); }

void BucEffectLayer::draw(vxgl::CDX11SynergisticGraphicsContext& context) {
    m_manager->draw(&m_camera, nullptr, nullptr);
    m_manager->render(context);
}

// The keys stay in m_handles, so forgetting them is a separate step.
void BucEffectLayer::killAll() { m_manager->killAllEffects(); }
