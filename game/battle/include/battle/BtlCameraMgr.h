// The battle camera manager: camera shots of the skills; stepped once per update pass. The shots
// themselves are not chosen yet: the calls record what was asked for (the scene and the character
// it follows).
#pragma once

#include <cstdint>

class BtlChara;
class GameModeBattle;

class BtlCameraMgr {
public:
    explicit BtlCameraMgr(GameModeBattle* battle) : m_battle(battle) {}
    virtual ~BtlCameraMgr() = default;
    BtlCameraMgr(const BtlCameraMgr&) = delete;
    BtlCameraMgr& operator=(const BtlCameraMgr&) = delete;

    virtual void update(float) {}
    virtual void setScene(int32_t scene, int32_t) { m_scene = scene; }
    virtual void focusChara(BtlChara* chara) { m_focus = chara; }
    virtual void watchChara(BtlChara* chara) { m_focus = chara; }
    virtual void reset() { m_scene = -1; }
    virtual void resetCommandQueue() {}
    int32_t getScene() const { return m_scene; }
    BtlChara* getFocus() const { return m_focus; }
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
    int32_t m_scene = -1;
    BtlChara* m_focus = nullptr;
};
