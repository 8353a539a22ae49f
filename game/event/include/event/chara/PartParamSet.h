// The per-part parameters a character keeps beside its materials: the effect manager it was
// handed at set-up and the time that has run since, both cleared when the character is released
// so a reused character starts from nothing.
#pragma once

class Chara;
class CharaEffectHost;

class PartParamSet {
public:
    explicit PartParamSet(Chara* owner) : m_owner(owner) {}

    Chara* getOwner() const { return m_owner; }
    // The manager the character's set-up found; null until then and after a reset.
    void setEffectManager(CharaEffectHost* manager) { m_manager = manager; }
    CharaEffectHost* getEffectManager() const { return m_manager; }
    // Seconds of updates since the last reset.
    void update(float dt) { m_elapsed += dt; }
    float getElapsed() const { return m_elapsed; }
    void reset() {
        m_manager = nullptr;
        m_elapsed = 0.0f;
    }

private:
    Chara* m_owner;
    CharaEffectHost* m_manager = nullptr;
    float m_elapsed = 0.0f;
};
