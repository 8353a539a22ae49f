// Fragment records and marks.
#include "save/sections/UserDataFragment.h"

#include "save/archive/SaveSectionServices.h"

namespace {

// Keeps an effect number in column 0 and a placement in columns 1 to 3 for each fragment, beside
// the owned and new marks. The methods share one state, which reset() fills with starting values
// and write() and read() move under matching field names. Setters ignore a fragment number out of
// range, and getters answer -1 for it.
struct FragmentState {
    int16_t records[UserDataFragment::kFragmentCount][4] = {};
    UserDataFragment::Marks owned;
    UserDataFragment::Marks newMarks;
};

FragmentState g_fragmentState;
constexpr uint16_t kVersion = 1;

bool isFragment(int32_t fragment) { return fragment >= 0 && fragment < UserDataFragment::kFragmentCount; }

} // namespace

void UserDataFragment::setEffect(int32_t fragment, int32_t value) {
    if (isFragment(fragment))
        g_fragmentState.records[fragment][0] = int16_t(value);
}
int32_t UserDataFragment::getEffect(int32_t fragment) { return isFragment(fragment) ? g_fragmentState.records[fragment][0] : -1; }
void UserDataFragment::setPlacement(int32_t fragment, int32_t which, int32_t value) {
    if (isFragment(fragment))
        g_fragmentState.records[fragment][which] = int16_t(value);
}
int32_t UserDataFragment::getPlacement(int32_t fragment, int32_t which) {
    return isFragment(fragment) ? g_fragmentState.records[fragment][which] : -1;
}
int32_t UserDataFragment::getSkillFragments(int32_t charaId, int32_t skillId, int32_t (&out)[3]) {
    for (int32_t& f : out)
        f = -1;
    // reset() leaves -1 in the placement columns, so a negative id is turned away before it could
    // match a fragment that is placed nowhere.
    if (charaId < 0 || skillId < 0)
        return 0;
    int32_t found = 0;
    for (int32_t f = 0; f < kFragmentCount; ++f) {
        const int32_t slot = getPlacement3(f);
        if (getPlacement1(f) != charaId || getPlacement2(f) != skillId || slot < 0 || slot >= 3)
            continue;
        // Two fragments may claim one slot: the higher number wins and the slot counts once. With
        // 5 and 9 both in slot 1, out becomes {-1, 9, -1} and the result is 1.
        if (out[slot] == -1)
            ++found;
        out[slot] = f;
    }
    return found;
}

UserDataFragment::Marks& UserDataFragment::owned() { return g_fragmentState.owned; }
UserDataFragment::Marks& UserDataFragment::newMarks() { return g_fragmentState.newMarks; }

void UserDataFragment::reset() {
    for (int32_t f = 0; f < kFragmentCount; ++f) {
        g_fragmentState.records[f][0] =
            int16_t(saveServices().fragmentEffectOf != nullptr ? saveServices().fragmentEffectOf(f) : 0);
        for (int32_t i = 1; i < 4; ++i)
            g_fragmentState.records[f][i] = -1;
    }
    g_fragmentState.owned.clear();
    g_fragmentState.newMarks.clear();
}

void UserDataFragment::write() {
    // Runs before the first field goes out, so that changes the hook makes to the records or marks
    // still reach this save.
    if (saveServices().beforeFragmentsWritten != nullptr)
        saveServices().beforeFragmentsWritten();
    writeField("version", &kVersion, 2, 2);
    writeArray("data", g_fragmentState.records, sizeof g_fragmentState.records, 2);
    writeBitSetField("have", g_fragmentState.owned);
    writeBitSetField("new", g_fragmentState.newMarks);
}

bool UserDataFragment::read() {
    uint16_t version = 1;
    readField("version", &version, 2, 2);
    readArray("data", g_fragmentState.records, sizeof g_fragmentState.records, 2, nullptr);
    readBitSetField("have", g_fragmentState.owned);
    readBitSetField("new", g_fragmentState.newMarks);
    // Comes last, when records and marks are all loaded and the hook can work from the complete
    // state.
    if (saveServices().afterFragmentsRead != nullptr)
        saveServices().afterFragmentsRead();
    return true;
}
