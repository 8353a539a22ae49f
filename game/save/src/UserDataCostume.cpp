// Costume availability, new marks and current costumes.
#include "save/UserDataCostume.h"

#include <cstring>

#include "save/SaveSectionServices.h"

namespace {

// The flag arrays hold kFlagBytes entries, of which the first kCostumeCount belong to costumes.
// availabilityRefreshed and costumeDisplay live in memory and are not part of the written record.
struct CostumeState {
    int32_t currentCostume[UserDataCostume::kCharacterCount] = {};
    uint8_t costumeFlag[UserDataCostume::kFlagBytes] = {};
    uint8_t isNew[UserDataCostume::kFlagBytes] = {};
    uint8_t newCostumeFlag = 0;
    uint8_t openCostume = 0;
    uint8_t availabilityRefreshed = 0;
    uint8_t costumeDisplay = 0;
};

CostumeState g_state;

bool isCostume(int32_t i) { return i >= 0 && i < UserDataCostume::kCostumeCount; }
bool isSlot(int32_t k) { return k >= 0 && k < UserDataCostume::kCharacterCount; }

// Falls back to costume 0 when no service is installed.
int32_t defaultCostume(int32_t k) {
    return saveServices().defaultCostumeOf != nullptr ? saveServices().defaultCostumeOf(k) : 0;
}

// Without the unlock service the existing flags stand, so those set by reset() or read from an
// archive remain in force.
void recomputeAvailability() {
    if (saveServices().isCostumeUnlocked == nullptr)
        return;
    for (int32_t i = 0; i < UserDataCostume::kCostumeCount; ++i)
        g_state.costumeFlag[i] = saveServices().isCostumeUnlocked(i) ? 1 : 0;
}

} // namespace

void UserDataCostume::reset() {
    // This mark is carried across the reset, so a later read() still knows that availability has
    // been refreshed before.
    const uint8_t refreshed = g_state.availabilityRefreshed;
    g_state = CostumeState();
    g_state.availabilityRefreshed = refreshed;
    g_state.costumeDisplay = 1;
    for (int32_t i = 0; i < kCostumeCount; ++i) {
        const int32_t kind =
            saveServices().costumeFirstConditionKind != nullptr ? saveServices().costumeFirstConditionKind(i) : 0;
        // A costume whose first condition kind is 0 is open from the start, and a missing service
        // counts as kind 0. These flags are provisional: applyToCostumeState() below recomputes
        // them if the unlock service exists.
        g_state.costumeFlag[i] = kind == 0 ? 1 : 0;
    }
    for (int32_t k = 0; k < kCharacterCount; ++k)
        g_state.currentCostume[k] = defaultCostume(k);
    std::memset(g_state.isNew, 1, sizeof g_state.isNew);
    applyToCostumeState();
}

// Works on a copy, so a replaced costume reaches the live state while the stored choice stays. If
// character 2 has costume 7 stored and costumeFlag[7] is 0, live[2] becomes the default of
// character 2 and currentCostume[2] is still 7.
void UserDataCostume::applyToCostumeState() {
    int32_t live[kCharacterCount];
    std::memcpy(live, g_state.currentCostume, sizeof live);
    recomputeAvailability();
    for (int32_t k = 0; k < kCharacterCount; ++k)
        if (!isAvailable(live[k]))
            live[k] = defaultCostume(k);
    if (saveServices().setLiveCostumes != nullptr)
        saveServices().setLiveCostumes(live);
}

void UserDataCostume::refreshAvailability() {
    recomputeAvailability();
    g_state.availabilityRefreshed = 1;
}

bool UserDataCostume::isAvailable(int32_t i) { return isCostume(i) && g_state.costumeFlag[i] != 0; }
void UserDataCostume::setAvailable(int32_t i, bool flag) {
    if (isCostume(i))
        g_state.costumeFlag[i] = flag ? 1 : 0;
}
bool UserDataCostume::isNew(int32_t i) { return isCostume(i) && g_state.isNew[i] != 0; }
void UserDataCostume::setNew(int32_t i, bool flag) {
    if (isCostume(i))
        g_state.isNew[i] = flag ? 1 : 0;
}
// An invalid slot gives -1 because 0 is itself a costume id.
int32_t UserDataCostume::getCurrentCostume(int32_t k) { return isSlot(k) ? g_state.currentCostume[k] : -1; }
// The costume id is stored unchecked. An id out of range fails isAvailable() later and is replaced
// by the default when the costumes are applied.
void UserDataCostume::setCurrentCostume(int32_t costumeId, int32_t k) {
    if (isSlot(k))
        g_state.currentCostume[k] = costumeId;
}
bool UserDataCostume::getCostumeDisplay() { return g_state.costumeDisplay != 0; }
void UserDataCostume::setCostumeDisplay(bool on) { g_state.costumeDisplay = on ? 1 : 0; }
uint8_t UserDataCostume::getNewCostumeFlag() { return g_state.newCostumeFlag; }
uint8_t UserDataCostume::getOpenCostume() { return g_state.openCostume; }

void UserDataCostume::write() {
    // The live costumes are fetched first, so the archive records what the characters wear now and
    // not the last stored choice.
    if (saveServices().getLiveCostumes != nullptr)
        saveServices().getLiveCostumes(g_state.currentCostume);
    const uint8_t version = 0;
    writeArray("ver", &version, 1, 4);
    writeArray("costumeFlag", g_state.costumeFlag, sizeof g_state.costumeFlag, 1);
    writeArray("newCostumeFlag", &g_state.newCostumeFlag, 1, 1);
    writeArray("currentCostume", g_state.currentCostume, sizeof g_state.currentCostume, 4);
    writeArray("isNew", g_state.isNew, sizeof g_state.isNew, 1);
    writeArray("openCostume", &g_state.openCostume, 1, 1);
}

bool UserDataCostume::read() {
    uint8_t version = 0;
    readArray("ver", &version, 1, 4, nullptr);
    readArray("costumeFlag", g_state.costumeFlag, sizeof g_state.costumeFlag, 1, nullptr);
    readArray("newCostumeFlag", &g_state.newCostumeFlag, 1, 1, nullptr);
    readArray("currentCostume", g_state.currentCostume, sizeof g_state.currentCostume, 4, nullptr);
    readArray("isNew", g_state.isNew, sizeof g_state.isNew, 1, nullptr);
    readArray("openCostume", &g_state.openCostume, 1, 1, nullptr);
    // Bytes past the last costume stay 0 whatever the file held.
    std::memset(g_state.costumeFlag + kCostumeCount, 0, kFlagBytes - kCostumeCount);
    if (g_state.availabilityRefreshed != 0)
        refreshAvailability();
    // Has to come last, since it needs both the loaded flags and the loaded choices to decide what
    // each character wears.
    applyToCostumeState();
    return true;
}
