// The character model.
#include "event/Chara.h"

#include "vxgl/math/Random.h"

namespace {

// Keeps a character's motion clock and colour fade, both advanced by update, and creates
// characters through a replaceable factory or, without one, as plain Chara objects.
CharaFactory g_charaFactory = nullptr;

} // namespace

Chara::Chara(int32_t charaId) : m_charaId(charaId) {}

void Chara::update(float dt) {
    m_animatedTime += dt;
    m_motionTime += dt;
    // Subtracting keeps the overshoot: with a length of 1.0, a time of 1.25 becomes 0.25. A length
    // of 0 leaves the clock unwrapped.
    if (m_motionLength > 0.0f)
        while (m_motionTime >= m_motionLength)
            m_motionTime -= m_motionLength;
    if (m_fadeLeft > 0.0f) {
        // The remainder stops at exactly 0, so the last step lands on the target colour. With 1.5
        // of 2 seconds left, t is 0.25.
        m_fadeLeft = dt >= m_fadeLeft ? 0.0f : m_fadeLeft - dt;
        const float t = m_fadeTime > 0.0f ? 1.0f - m_fadeLeft / m_fadeTime : 1.0f;
        m_color = Vector4::lerp(m_fadeFrom, m_fadeTo, t);
    }
    m_updateCount.fetch_add(1, std::memory_order_relaxed);
}

void Chara::fadeColor(const Vector4& color, float seconds, int32_t) {
    if (seconds <= 0.0f) {
        m_fadeLeft = 0.0f;
        m_color = color;
        return;
    }
    // Starting from the present colour lets a new fade take over a running one without a jump.
    m_fadeFrom = m_color;
    m_fadeTo = color;
    m_fadeTime = seconds;
    m_fadeLeft = seconds;
}

void Chara::changeMotion(int32_t motion, float) {
    m_motion = motion;
    m_motionTime = 0.0f;
}

void Chara::randomizeMotionPhase() {
    m_motionTime = m_motionLength * float(randInt(1000)) / 1000.0f;
}

void setCharaFactory(CharaFactory factory) { g_charaFactory = factory; }

Chara* createChara(int32_t charaId) {
    if (g_charaFactory != nullptr)
        return g_charaFactory(charaId);
    return new Chara(charaId);
}

void destroyChara(Chara*& chara) {
    delete chara;
    chara = nullptr;
}
