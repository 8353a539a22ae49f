// The picture queue: showing, cross-fading and retiring pictures.
#include "core/IpuManager.h"

namespace {

// Every id of the picture table has a file except the capture (0) and the eraser (1).
bool hasPicture(int32_t id) { return id == IPU_CAPTURE || (id > IPU_ERASE && id < kIpuPictureCount); }

} // namespace

void IpuManager::Picture::show(int32_t pictureId, bool force) {
    if (pictureId == id && !force)
        return;
    if (hasPicture(pictureId)) {
        id = pictureId;
        active = true;
    } else {
        id = -1;
        active = false;
    }
    fading = false;
    alpha = 1.0f;
}

void IpuManager::Picture::startFade(float start, float end, float seconds) {
    from = start;
    to = end;
    elapsed = 0.0f;
    duration = seconds;
    fading = seconds > 0.0f;
    alpha = fading ? start : end;
}

void IpuManager::Picture::step(float dt) {
    if (!fading)
        return;
    elapsed += dt;
    if (elapsed >= duration) {
        alpha = to;
        fading = false;
    } else {
        alpha = from + (to - from) * (elapsed / duration);
    }
}

int32_t IpuManager::show(int32_t id, bool force) {
    if (m_pictures.empty())
        m_pictures.emplace_back();
    m_pictures.back().show(id, force);
    if (m_pictures.back().id == -1) {
        m_pictures.pop_back();
        return -1;
    }
    return m_pictures.back().id;
}

void IpuManager::crossFade(int32_t id, float seconds) {
    while (m_pictures.size() > 1)
        m_pictures.pop_front();
    m_pictures.emplace_back();
    m_pictures.back().show(id, false);
    fadeIn(seconds);
}

void IpuManager::fadeIn(float seconds) {
    if (m_pictures.empty())
        return;
    if (m_pictures.size() > 1)
        m_pictures.front().startFade(0.0f, 1.0f, 0.0f);
    m_pictures.back().startFade(0.0f, 1.0f, seconds);
}

void IpuManager::update(float dt) {
    if (m_shakeSecondsLeft != 0.0f && m_shakeSecondsLeft > -1.0f) {
        m_shakeSecondsLeft -= dt;
        if (m_shakeSecondsLeft < 0.0f)
            m_shakeSecondsLeft = 0.0f;
    }
    for (Picture& picture : m_pictures)
        picture.step(dt);
    if (m_pictures.size() < 2) {
        if (!m_pictures.empty() && m_pictures.front().id == -1)
            m_pictures.pop_front();
    } else if (!m_pictures.back().fading) {
        m_pictures.pop_front();
    }
}

bool IpuManager::render() {
    bool drew = false;
    for (const Picture& picture : m_pictures)
        drew = picture.active || drew;
    if (drew)
        ++m_renderCount;
    return drew;
}

bool IpuManager::hideFront() {
    if (m_pictures.empty())
        return true;
    m_pictures.front().active = false;
    m_pictures.front().id = -1;
    return false;
}

bool IpuManager::isAnyActive() const {
    for (const Picture& picture : m_pictures)
        if (picture.active)
            return true;
    return false;
}

bool IpuManager::isAnyFading() const {
    for (const Picture& picture : m_pictures)
        if (picture.fading)
            return true;
    return false;
}

void IpuManager::setShake(float amplitude, float seconds) {
    m_shakeAmplitude = amplitude;
    m_shakeSecondsLeft = seconds;
}
