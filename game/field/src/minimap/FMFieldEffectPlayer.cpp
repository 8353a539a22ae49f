#include "field/minimap/FMFieldEffectPlayer.h"

#include "camera/effect/EffectManager.h"
#include "camera/effect/ScreenEffectPlayer.h"

FMFieldEffectPlayer::FMFieldEffectPlayer()
    : m_effects(std::make_unique<EffectManager>()), m_player(std::make_unique<ScreenEffectPlayer>()) {}

FMFieldEffectPlayer::~FMFieldEffectPlayer() {
    // The script player forgets the manager before the manager goes.
    m_player->setEffectManager(nullptr);
}

void FMFieldEffectPlayer::load() {
    m_player->setEffectManager(m_effects.get());
    // The load starts from an empty pending list; clearing the player after it would also drop
    // the groups just read, and every later play would find none.
    m_player->load(kScriptPath);
}

void FMFieldEffectPlayer::update(float dt) { m_player->update(dt); }

void FMFieldEffectPlayer::draw(vxgl::CDX11SynergisticGraphicsContext& context) { m_player->draw(context); }

int32_t FMFieldEffectPlayer::play(int32_t n, const Vector3& position, float scale, const Vector3& offset) {
    return m_player->play(n, position, scale, 0.0f, offset);
}

void FMFieldEffectPlayer::clear() { m_effects->killAllEffects(); }
