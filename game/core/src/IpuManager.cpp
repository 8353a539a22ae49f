// The picture queue: showing, cross-fading and retiring pictures.
#include "core/IpuManager.h"

namespace {

// Every id of the picture table has a file except the capture (0) and the eraser (1).
bool hasPicture(int32_t id) { return id == IPU_CAPTURE || (id > IPU_ERASE && id < kIpuPictureCount); }

// The shader new pictures are drawn with.
constexpr int32_t kPictureShader = 24;

} // namespace

// Repeating the current id changes nothing unless forced, so a running fade is not cut short.
void IpuManager::showOn(Ipu& picture, int32_t id, bool force) {
    if (id == picture.getPictureId() && !force)
        return;
    // Ids without a picture, the eraser among them, become -1, which marks an empty picture.
    picture.show(hasPicture(id) ? id : -1, false);
    picture.fadeIn(0.0f);
}

int32_t IpuManager::show(int32_t id, bool force) {
    if (m_pictures.empty())
        m_pictures.emplace_back(kPictureShader);
    showOn(m_pictures.back(), id, force);
    if (m_pictures.back().getPictureId() == -1) {
        // An empty picture is removed at once; older ones in the queue stay.
        m_pictures.pop_back();
        return -1;
    }
    return m_pictures.back().getPictureId();
}

void IpuManager::crossFade(int32_t id, float seconds) {
    // Keeps only the newest picture, so the fade involves two at most.
    while (m_pictures.size() > 1)
        m_pictures.pop_front();
    m_pictures.emplace_back(kPictureShader);
    m_pictures.back().show(hasPicture(id) ? id : -1, false);
    fadeIn(seconds);
}

void IpuManager::fadeIn(float seconds) {
    if (m_pictures.empty())
        return;
    // The older picture finishes its own fade at once and stays beneath the new one.
    if (m_pictures.size() > 1)
        m_pictures.front().fadeIn(0.0f);
    m_pictures.back().fadeIn(seconds);
}

void IpuManager::update(float dt) {
    // 0 means no shake, and -1 or less is never counted down, so such a shake lasts until setShake
    // is called again.
    if (m_shakeSecondsLeft != 0.0f && m_shakeSecondsLeft > -1.0f) {
        m_shakeSecondsLeft -= dt;
        // Stopping at 0 keeps a large dt from reaching the endless range: 0.5 s left minus 2 s
        // would give -1.5.
        if (m_shakeSecondsLeft < 0.0f)
            m_shakeSecondsLeft = 0.0f;
    }
    for (Ipu& picture : m_pictures)
        picture.update(dt);
    // At most one picture retires per update.
    if (m_pictures.size() < 2) {
        // A lone picture goes only when it is empty.
        if (!m_pictures.empty() && m_pictures.front().getPictureId() == -1)
            m_pictures.pop_front();
    } else if (!m_pictures.back().isFading()) {
        // The older picture is dropped once the newest has finished fading.
        m_pictures.pop_front();
    }
}

bool IpuManager::render() {
    const bool drew = isAnyActive();
    if (drew)
        ++m_renderCount;
    return drew;
}

bool IpuManager::hideFront() {
    if (m_pictures.empty())
        return true;
    // Only empties the picture; update removes it later. True is returned once the queue itself is
    // empty.
    m_pictures.front().show(-1, false);
    return false;
}

bool IpuManager::isAnyActive() const {
    for (const Ipu& picture : m_pictures)
        if (picture.getPictureId() != -1)
            return true;
    return false;
}

bool IpuManager::isAnyFading() const {
    for (const Ipu& picture : m_pictures)
        if (picture.isFading())
            return true;
    return false;
}

void IpuManager::setShake(float amplitude, float seconds) {
    m_shakeAmplitude = amplitude;
    m_shakeSecondsLeft = seconds;
}
