// Library notice and new marks.
#include "save/UserDataLibrary.h"

namespace {

// Help, words, episodes and fragmentEff have a notice set and a new set each, while monsters and
// items have a new set alone. saveVersion is 1 until an archive supplies another value.
struct LibraryState {
    UserDataLibrary::HelpBits helpNotice;
    UserDataLibrary::WordBits wordNotice;
    UserDataLibrary::EpisodeBits episodeNotice;
    UserDataLibrary::FragmentEffBits fragmentEffNotice;
    UserDataLibrary::EpisodeBits episodeNew;
    UserDataLibrary::FragmentEffBits fragmentEffNew;
    UserDataLibrary::MonsterBits monsterNew;
    UserDataLibrary::ItemBits itemNew;
    UserDataLibrary::WordBits wordNew;
    UserDataLibrary::HelpBits helpNew;
    int32_t saveVersion = 1;
};

LibraryState g_state;

} // namespace

// These accessors hand out the live sets, so a caller's change is what the next write() stores.
// Changing one set through its accessor does not touch its partner. The references stay valid
// across reset(), which assigns into the same object.
UserDataLibrary::HelpBits& UserDataLibrary::helpNotice() { return g_state.helpNotice; }
UserDataLibrary::WordBits& UserDataLibrary::wordNotice() { return g_state.wordNotice; }
UserDataLibrary::EpisodeBits& UserDataLibrary::episodeNotice() { return g_state.episodeNotice; }
UserDataLibrary::FragmentEffBits& UserDataLibrary::fragmentEffNotice() { return g_state.fragmentEffNotice; }
UserDataLibrary::EpisodeBits& UserDataLibrary::episodeNew() { return g_state.episodeNew; }
UserDataLibrary::FragmentEffBits& UserDataLibrary::fragmentEffNew() { return g_state.fragmentEffNew; }
// UserDataKnowledge sets marks in this set and in itemNew() when a level of kLibraryLevel is
// stored.
UserDataLibrary::MonsterBits& UserDataLibrary::monsterNew() { return g_state.monsterNew; }
UserDataLibrary::ItemBits& UserDataLibrary::itemNew() { return g_state.itemNew; }
UserDataLibrary::WordBits& UserDataLibrary::wordNew() { return g_state.wordNew; }
UserDataLibrary::HelpBits& UserDataLibrary::helpNew() { return g_state.helpNew; }
int32_t UserDataLibrary::getSaveVersion() { return g_state.saveVersion; }

// Gives the notice and the new mark the same value, so passing false clears both. To clear the new
// mark and keep the notice, change helpNew() directly. The three setters below work the same way
// on their own pairs.
void UserDataLibrary::setHelpNotice(int32_t index, bool value) {
    g_state.helpNotice.set(index, value);
    g_state.helpNew.set(index, value);
}
void UserDataLibrary::setWordNotice(int32_t index, bool value) {
    g_state.wordNotice.set(index, value);
    g_state.wordNew.set(index, value);
}
void UserDataLibrary::setEpisodeNotice(int32_t index, bool value) {
    g_state.episodeNotice.set(index, value);
    g_state.episodeNew.set(index, value);
}
void UserDataLibrary::setFragmentEffNotice(int32_t index, bool value) {
    g_state.fragmentEffNotice.set(index, value);
    g_state.fragmentEffNew.set(index, value);
}

void UserDataLibrary::reset() {
    // The version is held back from the reset, so clearing the marks does not change the number
    // that write() stores next.
    const int32_t version = g_state.saveVersion;
    g_state = LibraryState();
    g_state.saveVersion = version;
}

// Each field is found again by name, so a set added here needs a matching line in read() to be
// restored.
void UserDataLibrary::write() {
    writeArray("saveVersion", &g_state.saveVersion, 4, 4);
    writeBitSetField("notice_help", g_state.helpNotice);
    writeBitSetField("notice_word", g_state.wordNotice);
    writeBitSetField("notice_episode", g_state.episodeNotice);
    writeBitSetField("notice_fragmentEff", g_state.fragmentEffNotice);
    writeBitSetField("new_episode", g_state.episodeNew);
    writeBitSetField("new_fragmentEff", g_state.fragmentEffNew);
    writeBitSetField("new_monster", g_state.monsterNew);
    writeBitSetField("new_item", g_state.itemNew);
    writeBitSetField("new_word", g_state.wordNew);
    writeBitSetField("new_help", g_state.helpNew);
}

bool UserDataLibrary::read() {
    // The loaded version replaces the current one and is written back unchanged by the next
    // write(); it does not affect how the sets below are read.
    readArray("saveVersion", &g_state.saveVersion, 4, 4, nullptr);
    readBitSetField("notice_help", g_state.helpNotice);
    readBitSetField("notice_word", g_state.wordNotice);
    readBitSetField("notice_episode", g_state.episodeNotice);
    readBitSetField("notice_fragmentEff", g_state.fragmentEffNotice);
    readBitSetField("new_episode", g_state.episodeNew);
    readBitSetField("new_fragmentEff", g_state.fragmentEffNew);
    readBitSetField("new_monster", g_state.monsterNew);
    readBitSetField("new_item", g_state.itemNew);
    readBitSetField("new_word", g_state.wordNew);
    readBitSetField("new_help", g_state.helpNew);
    return true;
}
