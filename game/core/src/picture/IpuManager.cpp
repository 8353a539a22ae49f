// The picture queue: showing, cross-fading, shaking and retiring pictures, and their commands.
#include "core/picture/IpuManager.h"

#include "platform/system/Crt.h"

namespace {

IpuManager::FieldWorldQuery g_fieldWorldQuery = nullptr;

// Arguments of the commands are hundredths.
float argValue(const EventCmdArgList& cmd, size_t i) { return float(cmd.getInt(i)) / 100.0f; }
Vector3 argVector(const EventCmdArgList& cmd, size_t first) {
    return Vector3(argValue(cmd, first), argValue(cmd, first + 1), argValue(cmd, first + 2));
}

} // namespace

// From the run's seed; the salt keeps the shake's sequence apart from other generators of the seed.
IpuManager::IpuManager() : m_randomState(platform::getSeed() * 2654435761u ^ 0x1b0u) {}

void IpuManager::setFieldWorldQuery(FieldWorldQuery query) { g_fieldWorldQuery = query; }

bool IpuManager::hasFieldWorld() { return g_fieldWorldQuery != nullptr && g_fieldWorldQuery(); }

int32_t IpuManager::show(int32_t id, bool force) {
    if (m_pictures.empty())
        m_pictures.emplace_back(m_shaderId);
    m_pictures.back().show(id, force);
    if (m_pictures.back().getPictureId() == -1) {
        m_pictures.pop_back();
        return -1;
    }
    return m_pictures.back().getPictureId();
}

void IpuManager::crossFade(int32_t id, float seconds) {
    while (m_pictures.size() > 1)
        m_pictures.pop_front();
    m_pictures.emplace_back(m_shaderId);
    m_pictures.back().show(id, false);
    // Nothing to fade in (the eraser, an id without a file): an inactive picture is never
    // stepped, so its fade would never end and the old picture would never retire. Without a
    // fade the old picture retires at the next update and the empty one after it.
    if (m_pictures.back().getPictureId() == -1)
        return;
    fadeIn(seconds);
}

void IpuManager::fadeIn(float seconds) {
    if (m_pictures.empty())
        return;
    if (m_pictures.size() > 1)
        m_pictures.front().fadeIn(0.0f);
    m_pictures.back().fadeIn(seconds);
}

void IpuManager::step(float dt, bool keepFadingSingle) {
    m_shake.update(dt);
    // Two independent draws, x first.
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    {
        const platform::ThreadRandScope draws(m_randomState);
        offsetX = m_shake.getOffset();
        offsetY = m_shake.getOffset();
    }
    for (Ipu& picture : m_pictures) {
        picture.setOffset(offsetX, offsetY);
        picture.update(dt);
    }
    // At most one picture retires per update.
    if (m_pictures.size() < 2) {
        if (!m_pictures.empty() && m_pictures.front().getPictureId() == -1 &&
            !(keepFadingSingle && m_pictures.front().isFading()))
            m_pictures.pop_front();
    } else if (!m_pictures.back().isFading()) {
        m_pictures.pop_front();
    }
}

void IpuManager::update(float dt) { step(dt, false); }
void IpuManager::updateAfterFade(float dt) { step(dt, true); }

bool IpuManager::render() {
    bool drew = false;
    for (Ipu& picture : m_pictures)
        drew = picture.render() || drew;
    if (drew)
        ++m_renderCount;
    return drew;
}

bool IpuManager::hideFront() {
    if (m_pictures.empty())
        return true;
    m_pictures.front().hide();
    return false;
}

bool IpuManager::isAnyActive() const {
    for (const Ipu& picture : m_pictures)
        if (picture.isActive())
            return true;
    return false;
}

bool IpuManager::isAnyFading() const {
    for (const Ipu& picture : m_pictures)
        if (picture.isFading())
            return true;
    return false;
}

bool IpuManager::isMyCommand(const EventCmdArgList& cmd) const {
    return cmd.getCode() >= kCmdShow && cmd.getCode() <= kCmdLogo;
}

bool IpuManager::execCommand(const EventCmdArgList& cmd) {
    switch (cmd.getCode()) {
    case kCmdShow:
        show(cmd.getInt(1), false);
        break;
    case kCmdCrossFade:
        crossFade(cmd.getInt(1), argValue(cmd, 2));
        break;
    case kCmdRateShader:
        m_shaderId = cmd.getWord(1) != 0 ? kIpuRateShader : kIpuLogoShader;
        break;
    case kCmdShake:
        setShake(argValue(cmd, 1), argValue(cmd, 2));
        break;
    case kCmdMove:
        if (!m_pictures.empty())
            m_pictures.back().moveTo(argVector(cmd, 1), argVector(cmd, 4), argValue(cmd, 7));
        break;
    case kCmdLogo:
        show(hasFieldWorld() ? -1 : kIpuMarlLogo, false);
        break;
    default:
        break;
    }
    return true;
}

bool IpuManager::updateCommand(float, const EventCmdArgList& cmd) {
    switch (cmd.getCode()) {
    case kCmdWaitFade:
        return !isAnyFading();
    case kCmdWaitShake:
        // An endless shake counts as over at once so a wait never blocks on it; a time between
        // -1 and 0 is still active until the next update stops it.
        return !m_shake.isActive() || m_shake.isEndless();
    case kCmdWaitMove:
        return m_pictures.empty() || !m_pictures.back().isMoving();
    default:
        return true;
    }
}
