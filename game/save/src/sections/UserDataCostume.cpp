// Costume availability, new marks and current costumes.
#include "save/sections/UserDataCostume.h"

#include <cstring>

#include "save/archive/SaveSectionServices.h"

namespace {

// Keeps which costumes are available, which are marked new and which one each character wears.
// Hooks in saveServices supply the rules and defaults, and each hook may be null. A save first
// lets storeCostumeSelection run and then writes the arrays; a load reads the arrays, may
// recompute availability, and ends with loadCostumeSelection. costumeDisplay and
// availabilityRefreshed are not part of the saved record.
struct CostumeState {
    int32_t currentCostume[UserDataCostume::kCharacterCount] = {};
    uint8_t costumeFlag[UserDataCostume::kFlagBytes] = {};
    uint8_t isNew[UserDataCostume::kFlagBytes] = {};
    uint8_t newCostumeFlag = 0;
    uint8_t openCostume = 0;
    uint8_t availabilityRefreshed = 0;
    uint8_t costumeDisplay = 0;
};

CostumeState g_costumeState;

bool isCostume(int32_t i) { return i >= 0 && i < UserDataCostume::kCostumeCount; }
bool isSlot(int32_t k) { return k >= 0 && k < UserDataCostume::kCharacterCount; }

int32_t defaultCostume(int32_t k) {
    return saveServices().defaultCostumeOf != nullptr ? saveServices().defaultCostumeOf(k) : 0;
}

void recomputeAvailability() {
    // Without the hook the flags stay as they are, so a load then keeps the stored availability.
    if (saveServices().isCostumeUnlocked == nullptr)
        return;
    for (int32_t i = 0; i < UserDataCostume::kCostumeCount; ++i)
        g_costumeState.costumeFlag[i] = saveServices().isCostumeUnlocked(i) ? 1 : 0;
}

} // namespace

void UserDataCostume::reset() {
    // Carried over the wipe because read uses it to decide whether availability must be
    // recomputed; losing it would make later loads keep the stored flags.
    const uint8_t refreshed = g_costumeState.availabilityRefreshed;
    g_costumeState = CostumeState();
    g_costumeState.availabilityRefreshed = refreshed;
    g_costumeState.costumeDisplay = 1;
    for (int32_t i = 0; i < kCostumeCount; ++i) {
        // A costume whose first condition kind is 0 is available from the start. Without the hook
        // the kind counts as 0, so all costumes start available.
        const int32_t kind =
            saveServices().costumeFirstConditionKind != nullptr ? saveServices().costumeFirstConditionKind(i) : 0;
        g_costumeState.costumeFlag[i] = kind == 0 ? 1 : 0;
    }
    for (int32_t k = 0; k < kCharacterCount; ++k)
        g_costumeState.currentCostume[k] = defaultCostume(k);
    std::memset(g_costumeState.isNew, 1, sizeof g_costumeState.isNew);
    applyToCostumeState();
}

void UserDataCostume::applyToCostumeState() {
    if (saveServices().loadCostumeSelection != nullptr)
        saveServices().loadCostumeSelection();
}

void UserDataCostume::refreshAvailability() {
    recomputeAvailability();
    // From here on each read recomputes the flags as well, also after a reset.
    g_costumeState.availabilityRefreshed = 1;
}

bool UserDataCostume::isAvailable(int32_t i) { return isCostume(i) && g_costumeState.costumeFlag[i] != 0; }
void UserDataCostume::setAvailable(int32_t i, bool flag) {
    if (isCostume(i))
        g_costumeState.costumeFlag[i] = flag ? 1 : 0;
}
bool UserDataCostume::isNew(int32_t i) { return isCostume(i) && g_costumeState.isNew[i] != 0; }
void UserDataCostume::setNew(int32_t i, bool flag) {
    if (isCostume(i))
        g_costumeState.isNew[i] = flag ? 1 : 0;
}
// An invalid character slot gives -1, which differs from 0, the costume that defaultCostume falls
// back to.
int32_t UserDataCostume::getCurrentCostume(int32_t k) { return isSlot(k) ? g_costumeState.currentCostume[k] : -1; }
// The costume comes first and the character slot second. Only the slot is range checked; the id is
// stored as given.
void UserDataCostume::setCurrentCostume(int32_t costumeId, int32_t k) {
    if (isSlot(k))
        g_costumeState.currentCostume[k] = costumeId;
}
bool UserDataCostume::getCostumeDisplay() { return g_costumeState.costumeDisplay != 0; }
void UserDataCostume::setCostumeDisplay(bool on) { g_costumeState.costumeDisplay = on ? 1 : 0; }

void UserDataCostume::write() {
    // Must run before the arrays are written, so that whatever the hook puts into this state is
    // part of the save.
    if (saveServices().storeCostumeSelection != nullptr)
        saveServices().storeCostumeSelection();
    const uint8_t version = 0;
    writeArray("ver", &version, 1, 4);
    writeArray("costumeFlag", g_costumeState.costumeFlag, sizeof g_costumeState.costumeFlag, 1);
    writeArray("newCostumeFlag", &g_costumeState.newCostumeFlag, 1, 1);
    writeArray("currentCostume", g_costumeState.currentCostume, sizeof g_costumeState.currentCostume, 4);
    writeArray("isNew", g_costumeState.isNew, sizeof g_costumeState.isNew, 1);
    writeArray("openCostume", &g_costumeState.openCostume, 1, 1);
}

bool UserDataCostume::read() {
    uint8_t version = 0;
    readArray("ver", &version, 1, 4, nullptr);
    readArray("costumeFlag", g_costumeState.costumeFlag, sizeof g_costumeState.costumeFlag, 1, nullptr);
    readArray("newCostumeFlag", &g_costumeState.newCostumeFlag, 1, 1, nullptr);
    readArray("currentCostume", g_costumeState.currentCostume, sizeof g_costumeState.currentCostume, 4, nullptr);
    readArray("isNew", g_costumeState.isNew, sizeof g_costumeState.isNew, 1, nullptr);
    readArray("openCostume", &g_costumeState.openCostume, 1, 1, nullptr);
    // Bytes past the last costume stay 0 whatever the file held.
    std::memset(g_costumeState.costumeFlag + kCostumeCount, 0, kFlagBytes - kCostumeCount);
    // The recomputed flags replace the ones just read, so this has to follow the reads.
    if (g_costumeState.availabilityRefreshed != 0)
        refreshAvailability();
    // Comes last so that the hook finds the restored costumes and the final availability.
    applyToCostumeState();
    return true;
}
