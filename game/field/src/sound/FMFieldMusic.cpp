// Field music selection, its hand-over to the music list, and the environment sound.
#include "field/sound/FMFieldMusic.h"

#include "data/sound/SoundUtil.h"
#include "field/data/FMDataInformation.h"
#include "field/sky/FMSkyManager.h"
#include "freespace/music/BgmListMgr.h"
#include "save/sections/UserDataDLCBgm.h"
#include "save/sections/UserDataEvent.h"

namespace {

// The music list player, made on first use (the loading sequence makes it in the game); null only
// when it cannot be made.
BgmListMgr* musicList() { return BgmListMgr::get(); }

constexpr int32_t kFieldMusicSkyWeathers = 5;
constexpr int32_t kFieldMusicSpecialWeather = 4;
constexpr float kFieldMusicShutDownFade = 3.0f;

// Ids of the downloaded-music list count one higher when compared.
int32_t comparableBgm(int32_t id) { return UserDataDLCBgm::trackHasEntry(id) ? id + 1 : id; }

bool eventRan(int32_t event) { return UserDataEvent::isExecuted(event); }

} // namespace

// On these maps selectMusic requests no track and leaves the hold of the music list as it was.
bool FMFieldMusic::isSilentMap(int32_t map) { return map == 85 || map == 89 || map == 91 || map == 92; }

bool FMFieldMusic::isMusicKeepingEvent(int32_t event) {
    if (event == 3 || event == 1055 || event == 1057 || event == 1213)
        return true;
    // Every twentieth id from 683 to 903 counts, twelve in all: 683, 703, 723 and so on. 704 gives
    // a remainder of 1 and does not.
    if (event >= 683 && event <= 903 && (event - 683) % 20 == 0)
        return true;
    struct Range {
        int32_t first, last;
    };
    for (const Range range : {Range{1375, 1387}, Range{1395, 1407}, Range{1534, 1536}, Range{1538, 1545},
                              Range{1547, 1573}})
        if (event >= range.first && event <= range.last)
            return true;
    return false;
}

// Both opening events must have run and the closing one must not; a dungeon rules the list out
// whatever the events say.
bool FMFieldMusic::musicListMayPlay(bool inDungeon) const {
    return !inDungeon && eventRan(kMusicListOpenA) && eventRan(kMusicListOpenB) && !eventRan(kMusicListClosed);
}

// Decides only what should play, leaving a track in m_musicRequest or a mark in m_musicListFlag
// for updateBgm to act on. The cases are tested in order of priority: story music, silent maps,
// the music list, the time after the list has closed, then the area's own tracks.
void FMFieldMusic::selectMusic(bool allowMusicList, int32_t map, bool inDungeon) {
    BgmListMgr* list = musicList();
    if (eventRan(kStoryMusicStart) && !eventRan(kStoryMusicEnd)) {
        m_musicRequest = kStoryBgm;
        if (list != nullptr)
            list->setHold();
        m_musicListFlag = 0;
        return;
    }
    if (isSilentMap(map)) {
        m_musicRequest = -1;
        m_musicListFlag = 0;
        return;
    }
    if (musicListMayPlay(inDungeon) && allowMusicList) {
        // The hold is lifted even if the playlist turns out to be empty. In that case the code
        // goes on to the area's music.
        if (list != nullptr)
            list->clearHold();
        if (list != nullptr && list->countInPlaylist() > 0) {
            // The flag stays down while the list is already audible; otherwise updateBgm would
            // skip to the next track.
            m_musicListFlag = SoundUtil::isBgmPlaying(SoundUtil::kMusicListChannel) ? 0 : 1;
            m_musicRequest = -1;
            return;
        }
        m_musicListFlag = 0;
    } else {
        if (list != nullptr)
            list->setHold();
        m_musicListFlag = 0;
        if (SoundUtil::isBgmPlaying(SoundUtil::kMusicListChannel))
            SoundUtil::fadeOutBgm(kMusicListFadeOut, SoundUtil::kMusicListChannel);
    }
    // Once the closing event has run, maps above the limit get no music, while those up to it go
    // on to the area's tracks.
    if (eventRan(kMusicListClosed) && map > kLastMapWithMusicAfterClose) {
        if (list != nullptr)
            list->setHold();
        m_musicRequest = -1;
        return;
    }
    const FMDataInformation* info = FMDataInformation::getInstance();
    const FMAreaRecord* area = info != nullptr ? info->getAreaInfo(map) : nullptr;
    // Without an area record an earlier request stays as it is.
    if (area == nullptr)
        return;
    const int32_t skyId = m_sky.getSkyId();
    // Sky ids come in groups of five, one for each weather: id 12 gives weather 2 and so the
    // area's third track. Id 9 gives 4, which has no track and leaves the request alone, as does a
    // negative id.
    int32_t weather = skyId >= 0 ? skyId % kFieldMusicSkyWeathers : -1;
    // Outdoors with the list ruled out by the caller, as prepareForEvent does, the first track is
    // taken whatever the sky.
    if (!inDungeon && !allowMusicList)
        weather = 0;
    if (weather >= 0 && weather < kFieldMusicSpecialWeather)
        m_musicRequest = area->bgm[size_t(weather)];
}

// Carries out the last selection and then clears it, so one selection starts music at most once. A
// field track takes precedence over the music list, and whichever starts stops the other.
void FMFieldMusic::updateBgm(bool inDungeon) {
    BgmListMgr* list = musicList();
    if (m_musicRequest >= 0) {
        // Leaves a track that is already playing alone instead of starting it over. If id 50 has
        // an entry and 51 has none, both compare as 51 and count as the same music.
        const bool same = SoundUtil::isBgmPlaying(SoundUtil::kFieldBgmChannel) &&
                          comparableBgm(SoundUtil::getCurrentBgm(SoundUtil::kFieldBgmChannel)) ==
                              comparableBgm(m_musicRequest);
        if (!same) {
            BgmRequest request;
            request.id = m_musicRequest;
            request.channel = SoundUtil::kFieldBgmChannel;
            request.play();
        }
        if (SoundUtil::isBgmPlaying(SoundUtil::kMusicListChannel))
            SoundUtil::stopBgm(SoundUtil::kMusicListChannel);
        if (list != nullptr)
            list->stop(false);
    } else if (m_musicListFlag != 0 && !inDungeon && list != nullptr && list->countInPlaylist() > 0) {
        if (SoundUtil::isBgmPlaying(SoundUtil::kFieldBgmChannel))
            SoundUtil::stopBgm(SoundUtil::kFieldBgmChannel);
        list->playNext(kMusicListFadeIn);
    }
    m_musicRequest = -1;
    m_musicListFlag = 0;
}

// ambientReselect works in both directions: a caller that passes false has this one call skipped,
// and finds it set to true for the next.
void FMFieldMusic::selectAmbient(bool inDungeon, bool& ambientReselect) {
    // This exit comes before the flag is read, so a skip that was asked for is still waiting
    // afterwards.
    if (eventRan(kMusicListClosed) && !inDungeon) {
        if (SoundUtil::isBgmPlaying(kAmbientChannel))
            stopAmbient();
        return;
    }
    const bool reselect = ambientReselect;
    ambientReselect = true;
    if (!reselect)
        return;
    const int32_t id = m_sky.getEnvSeId();
    if (id == -1)
        return;
    // The sound is already the current one, so playAmbient is told to bring its volume over
    // gradually instead of at once.
    if (id == m_ambient)
        m_fadeInPending = 1;
    playAmbient(id, m_sky.getEnvSeVolume());
}

void FMFieldMusic::playAmbient(int32_t id, float volume) {
    // Requests are dropped during a fade-out. animateFadeEnvSE returns true when the fade is over,
    // which tells its caller that a sound can be chosen again.
    if (m_fadingOut.load() != 0)
        return;
    // stopAmbient is called below with this lock held and must therefore not take it itself.
    SpinLockGuard guard(&m_ambientLock);
    if (id < 0 || id != m_ambient) {
        stopAmbient();
        if (id < 0)
            return;
        SeRequest request;
        request.id = id;
        request.volume = volume;
        // A sound still going away hands over with a fade-in.
        if (m_ambient != -1 && m_fadeInPending != 0) {
            request.fadeInSeconds = kAmbientFadeSeconds;
            m_fadeInPending = 0;
        }
        m_ambient = request.play();
        m_ambientCanFade = 1;
        return;
    }
    if (m_fadeInPending != 0) {
        SoundUtil::setEnvSeVolume(volume, kAmbientFadeSeconds);
        m_fadeInPending = 0;
    } else {
        SoundUtil::setEnvSeVolume(volume, 0.0f);
    }
}

// Works in two steps. While the sound can still fade, the call only starts the fade and keeps
// m_ambient; a call after that finds m_ambientCanFade at 0, stops the sound and forgets it.
void FMFieldMusic::stopAmbient() {
    if (m_ambientCanFade != 0) {
        SoundUtil::setEnvSeVolume(0.0f, kAmbientFadeSeconds);
        m_fadingOut.store(1);
        m_ambientCanFade = 0;
        return;
    }
    if (m_ambient >= 0)
        SoundUtil::stopSe(m_ambient);
    m_ambient = -1;
}

// Abandons a fade half way, timer included, so the next one runs its full length. The current
// sound itself is not changed.
void FMFieldMusic::clearFadeFlags() {
    m_fadingOut.store(0);
    m_fadeInPending = 0;
    m_fadeTimer = 0.0f;
}

// Counts the time since stopAmbient began a fade. It returns true only in the call that completes
// the fade, and only if the sky names a sound to follow.
bool FMFieldMusic::animateFadeEnvSE(float dt) {
    if (m_fadingOut.load() == 0)
        return false;
    m_fadeTimer += dt;
    if (m_fadeTimer < kAmbientFadeSeconds)
        return false;
    m_fadeTimer = 0.0f;
    // The next sound is to come in gradually, and clearing m_fadingOut afterwards lets playAmbient
    // accept requests again.
    m_fadeInPending = 1;
    m_fadingOut.store(0);
    return m_sky.getEnvSeId() != -1;
}

// Swaps the music list for the field's own music while an event runs. A negative id, or an event
// that keeps its music, changes nothing.
void FMFieldMusic::prepareForEvent(int32_t runningEvent, int32_t map, bool inDungeon) {
    if (runningEvent < 0 || isMusicKeepingEvent(runningEvent))
        return;
    BgmListMgr* list = musicList();
    if (!musicListMayPlay(inDungeon) || list == nullptr || list->countInPlaylist() <= 0)
        return;
    // Has to be read before the list is stopped, since the channel would be silent afterwards in
    // either case.
    const bool listWasIdle = !SoundUtil::isBgmPlaying(SoundUtil::kMusicListChannel);
    if (!listWasIdle)
        SoundUtil::stopBgm(SoundUtil::kMusicListChannel);
    list->stop(false);
    m_musicListFlag = 0;
    // The field's music is already what is heard, so nothing is swapped and no resume is noted for
    // restoreAfterEvent.
    if (listWasIdle && SoundUtil::isBgmPlaying(SoundUtil::kFieldBgmChannel))
        return;
    selectMusic(false, map, inDungeon);
    updateBgm(inDungeon);
    m_musicListResume = 1;
}

void FMFieldMusic::restoreAfterEvent(int32_t map, bool inDungeon, bool& ambientReselect) {
    // A request left over from the event must not reach updateBgm.
    m_musicRequest = -1;
    if (m_musicListResume != 0) {
        BgmListMgr* list = musicList();
        // Only the flag is raised here; the list itself starts in the next updateBgm, which also
        // cuts off the field track if its fade is still running.
        if (list != nullptr && list->countInPlaylist() > 0 && musicListMayPlay(inDungeon) && m_musicListFlag == 0) {
            list->clearHold();
            if (SoundUtil::isBgmPlaying(SoundUtil::kFieldBgmChannel))
                SoundUtil::fadeOutBgm(kMusicListFadeOut, SoundUtil::kFieldBgmChannel);
            m_musicListFlag = 1;
        }
        // Cleared even when the list could not be resumed, so that the next event starts from a
        // clean state.
        m_musicListResume = 0;
    } else if (m_musicListFlag == 0) {
        selectMusic(true, map, inDungeon);
    }
    selectAmbient(inDungeon, ambientReselect);
}

void FMFieldMusic::shutDown() {
    // The ambient sound is cut at once, without the fade that stopAmbient would begin, because
    // that fade needs further calls to finish.
    if (m_ambient >= 0)
        SoundUtil::stopSe(m_ambient);
    m_ambient = -1;
    m_ambientCanFade = 0;
    // Whatever music is audible goes with the field: the map's own, or the music list's.
    SoundUtil::fadeOutBgm(kFieldMusicShutDownFade, SoundUtil::kActiveBgmChannel);
}

