// The costume preview's voice lines.
#include "menu/costume/preview/CostumeVoiceTrigger.h"

#include "CostumeVoiceTriggerRecords.h"

#include "data/sound/VoiceRequest.h"
#include "menu/costume/tables/CostumeData.h"
#include "vxgl/math/Random.h"

namespace {

// Decides when the previewed character speaks, and sends sound queries, playback and the random
// pick through a replaceable port. Requests go through play, while update frees the trigger once
// the channel is silent and speaks an idle line after a quiet spell.
const CostumeVoiceTrigger::VoicePort kSoundPort = {&SoundUtil::isVoiceChannelPlaying, &SoundUtil::playVoice, &randInt};

} // namespace

namespace costumevoicerecords {

const CostumeVoiceTrigger::VoicePort* g_port = &kSoundPort;
extern const CostumeVoiceTrigger::VoicePort* const g_defaultPort = &kSoundPort;

} // namespace costumevoicerecords

namespace {

using costumevoicerecords::g_port;
using costumevoicerecords::g_defaultPort;

} // namespace

CostumeVoiceTrigger::CostumeVoiceTrigger(float lowThreshold, float highThreshold)
    : m_lowThreshold(lowThreshold), m_highThreshold(highThreshold) {}

bool CostumeVoiceTrigger::play(int32_t kind, bool force) {
    if (kind < 0 || kind >= costume::kVoiceKindCount || m_character < 0 || m_character >= costume::kCharaCount)
        return false;
    // force skips this test but not the busy channel below. m_lastKind stays set until update sees
    // the channel silent.
    if (!force && m_lastKind >= 0)
        return false;
    const costume::CostumeVoiceRow* row = costume::findCostumeVoice(m_character, kind);
    if (row == nullptr || g_port->isChannelPlaying(kVoiceChannel))
        return false;
    const int32_t voice = g_port->pick(2) == 0 ? row->voiceA : row->voiceB;
    g_port->playVoice(voice, kVoiceChannel);
    m_lastKind = kind;
    return true;
}

void CostumeVoiceTrigger::update(float dt) {
    if (!g_port->isChannelPlaying(kVoiceChannel))
        m_lastKind = -1;
    if (m_resetPending) {
        m_idleTimer = 0.0f;
        m_resetPending = false;
        return;
    }
    m_idleTimer += dt;
    if (m_idleTimer >= kIdleSeconds) {
        play(costume::kVoiceIdle, false);
        m_idleTimer = 0.0f;
    }
}

// Speaks once per zoom in: reaching the high threshold arms it, and dropping below the low one
// fires. A refused line leaves it armed for the next call.
void CostumeVoiceTrigger::zoom(float fieldOfView) {
    if (fieldOfView >= m_highThreshold) {
        m_zoomArmed = true;
    } else if (fieldOfView < m_lowThreshold && m_zoomArmed) {
        if (play(costume::kVoiceZoomedIn, false))
            m_zoomArmed = false;
    }
}
