// The music selection's rules.
#include "menu/music/DLCBgmSelection.h"

#include <cstring>

#include "data/sound/BgmTable.h"
#include "data/sound/SoundUtil.h"
#include "save/sections/UserDataDLCBgm.h"
#include "save/sections/UserDataEvent.h"

// Edits the per-target lists of chosen tracks in UserDataDLCBgm and plays previews of them. begin
// has to come first: it makes the backup that hasChanges and finish work against, and notes the
// current music, which useWholeSource and leave request again. Edits go into the save data at
// once, so finish acts only when they are to be dropped. m_preview holds the pair last previewed,
// or kNoPair, and steers what happens to the music on a removal and on leaving.
DLCBgmSelection::DLCBgmSelection(const DLCBgm& catalogue) : m_catalogue(catalogue) {}

// An event of 0 or below sets no condition: 0 is visible at once, while 12 needs event 12 to have
// been executed.
bool DLCBgmSelection::isVisible(int32_t event) { return event <= 0 || UserDataEvent::isExecuted(event); }

// Target 0 is listed even if its own event has not been executed; later ones need theirs. The
// result holds catalogue indices in ascending order.
std::vector<int32_t> DLCBgmSelection::listTargets() const {
    std::vector<int32_t> targets;
    for (int32_t t = 0; t < m_catalogue.getTargetCount(); ++t)
        if (t == 0 || isVisible(m_catalogue.getTarget(t)->event))
            targets.push_back(t);
    return targets;
}

void DLCBgmSelection::begin() {
    UserDataDLCBgm::makeBackup();
    m_savedMusic = SoundUtil::isBgmPlaying(SoundUtil::kActiveBgmChannel)
                       ? SoundUtil::getCurrentBgm(SoundUtil::kActiveBgmChannel)
                       : -1;
    m_preview = kNoPair;
}

int32_t DLCBgmSelection::targetMusic(int32_t target) const {
    const DLCBgmTarget* entry = m_catalogue.getTarget(target);
    // The empty name must be caught here: strstr finds an empty string in every path, so the first
    // row with a path would match.
    if (entry == nullptr || entry->files.empty() || entry->files.front().empty())
        return -1;
    // The file name may sit anywhere within the stream path, and the lowest matching id wins.
    for (int32_t id = 0; id < SoundUtil::kBgmCount; ++id) {
        const SoundUtil::BgmRow* row = SoundUtil::getBgmRow(id);
        if (row != nullptr && row->streamPath != nullptr &&
            std::strstr(row->streamPath, entry->files.front().c_str()) != nullptr)
            return id;
    }
    return -1;
}

void DLCBgmSelection::playTarget(int32_t target, DLCBgmTrackRef preview) {
    // No current target (an empty catalogue): nothing to preview, and what plays goes on.
    if (m_catalogue.getTarget(target) == nullptr)
        return;
    SoundUtil::stopBgm(SoundUtil::kActiveBgmChannel);
    // Set before the lookup, so the pair is remembered even when the target has no music and
    // nothing new starts.
    m_preview = preview;
    const int32_t id = targetMusic(target);
    if (id < 0)
        return;
    BgmRequest request;
    request.id = id;
    request.channel = SoundUtil::kFieldBgmChannel;
    request.play();
}

bool DLCBgmSelection::isTrackVisible(DLCBgmTrackRef pair) const {
    DLCBgmTrack track;
    return m_catalogue.getTrack(pair.first, pair.second, track) && isVisible(track.event);
}

// Toggles the pair: adds and plays it if absent, removes it if present. False means nothing
// changed.
bool DLCBgmSelection::decideTrack(int32_t target, DLCBgmTrackRef pair) {
    if (!isTrackVisible(pair) || UserDataDLCBgm::getTrack(target) == nullptr)
        return false;
    if (!UserDataDLCBgm::containsEntry(target, pair.first, pair.second)) {
        if (!UserDataDLCBgm::addEntry(target, pair.first, pair.second))
            return false; // every place taken
        playTarget(target, pair);
        return true;
    }
    UserDataDLCBgm::removeEntry(target, pair.first, pair.second);
    // Only the loss of the pair being previewed restarts the target's music; removing another
    // leaves the sound alone.
    if (pair == m_preview)
        playTarget(target, kNoPair);
    return true;
}

bool DLCBgmSelection::previewTrack(int32_t target, DLCBgmTrackRef pair) {
    if (!isTrackVisible(pair))
        return false;
    // The pair is in the target's list while playTarget runs, then taken out again. added keeps an
    // entry that was there before from being removed.
    const bool added = !UserDataDLCBgm::containsEntry(target, pair.first, pair.second) &&
                       UserDataDLCBgm::addEntry(target, pair.first, pair.second);
    playTarget(target, pair);
    if (added)
        UserDataDLCBgm::removeEntry(target, pair.first, pair.second);
    return true;
}

void DLCBgmSelection::removeSource(int32_t target, int32_t product) {
    const DlcBgmPlace* places = UserDataDLCBgm::getTrack(target);
    if (places == nullptr)
        return;
    // Matches are gathered first, so that removeEntry does not alter the places while they are
    // being read.
    std::vector<DLCBgmTrackRef> drop;
    for (int32_t p = 0; p < UserDataDLCBgm::kPlaceCount; ++p) {
        DLCBgmTrack track;
        if (!places[p].isEmpty() && m_catalogue.getTrack(places[p].firstId, places[p].secondId, track) &&
            track.product == product)
            drop.emplace_back(places[p].firstId, places[p].secondId);
    }
    for (const DLCBgmTrackRef& pair : drop)
        UserDataDLCBgm::removeEntry(target, pair.first, pair.second);
    playTarget(target, kNoPair);
}

void DLCBgmSelection::clearTarget(int32_t target) { UserDataDLCBgm::clearTrack(target); }

void DLCBgmSelection::useWholeSource(int32_t product) {
    // Clears all kTrackCount lists, including those of targets that are not listed.
    for (int32_t t = 0; t < UserDataDLCBgm::kTrackCount; ++t)
        UserDataDLCBgm::clearTrack(t);
    if (m_preview != kNoPair) {
        SoundUtil::stopBgm(SoundUtil::kActiveBgmChannel);
        playSavedMusic();
        m_preview = kNoPair;
    }
    std::vector<DLCBgmTrackRef> tracks;
    m_catalogue.collectTracksOfProduct(product, tracks);
    for (int32_t t : listTargets()) {
        const DLCBgmTarget* target = m_catalogue.getTarget(t);
        // Still needed after listTargets, which lets target 0 through whatever its event.
        if (!isVisible(target->event))
            continue;
        for (const DLCBgmTrackRef& pair : tracks) {
            DLCBgmTrack track;
            if (m_catalogue.getTrack(pair.first, pair.second, track) && isVisible(track.event) &&
                track.category == target->title)
                UserDataDLCBgm::addEntry(t, pair.first, pair.second);
        }
    }
}

bool DLCBgmSelection::hasChanges() const { return UserDataDLCBgm::differsFromBackup(); }

void DLCBgmSelection::finish(bool keep) {
    if (!keep)
        UserDataDLCBgm::restoreBackup();
}

// On the field the music goes on if the preview is assigned to target 0, or if there is no preview
// and target 0 has no entries. An unassigned preview is stopped, as is the old music when target 0
// has entries but nothing was previewed. Off the field it is always stopped.
void DLCBgmSelection::leave(bool onField) {
    bool stop = !onField;
    if (onField) {
        const bool assigned = UserDataDLCBgm::containsEntry(0, m_preview.first, m_preview.second);
        stop = (m_preview != kNoPair && !assigned) || (m_preview == kNoPair && UserDataDLCBgm::trackHasEntry(0));
    }
    if (stop)
        SoundUtil::stopBgm(SoundUtil::kActiveBgmChannel);
    playSavedMusic();
}

void DLCBgmSelection::playSavedMusic() const {
    // -1 from begin means nothing was playing, so there is nothing to bring back.
    if (m_savedMusic < 0)
        return;
    BgmRequest request;
    request.id = m_savedMusic;
    request.channel = SoundUtil::kFieldBgmChannel;
    request.play();
}
