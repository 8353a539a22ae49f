// The field's screen-effect player: an effect manager of its own and a screen-effect script
// player bound to it, playing entries of the field's script "Saves/ez_eff_player/field.xml".
// Nothing in the field constructs it yet; a screen that wants these effects owns one.
#pragma once

#include <cstdint>
#include <memory>

#include "vxgl/math/Vector.h"

class EffectManager;
class ScreenEffectPlayer;

namespace vxgl {
class CDX11SynergisticGraphicsContext;
}

class FMFieldEffectPlayer {
public:
    static constexpr const char* kScriptPath = "Saves/ez_eff_player/field.xml";

    FMFieldEffectPlayer();
    ~FMFieldEffectPlayer();
    FMFieldEffectPlayer(const FMFieldEffectPlayer&) = delete;
    FMFieldEffectPlayer& operator=(const FMFieldEffectPlayer&) = delete;

    void load();
    void update(float dt);
    void draw(vxgl::CDX11SynergisticGraphicsContext& context);
    // Starts script entry n at position; the new effect's id, -1 for an entry outside the script.
    int32_t play(int32_t n, const Vector3& position, float scale, const Vector3& offset);
    void clear();

    EffectManager* getEffectManager() const { return m_effects.get(); }
    ScreenEffectPlayer* getScriptPlayer() const { return m_player.get(); }

private:
    std::unique_ptr<EffectManager> m_effects;
    std::unique_ptr<ScreenEffectPlayer> m_player;
};
