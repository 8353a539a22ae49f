// The field rebuild after the costume screen.
#include "menu/costume/mode/CostumeFieldRebuild.h"

#include <array>

#include "event/chara/CharaRegistry.h"
#include "menu/costume/mode/CostumeFieldServices.h"

namespace {

// Brings the field's characters in line with the costumes chosen on the costume screen. A first
// pass handles the player and the characters of the fixed list one by one and flags the records it
// dealt with. A second pass takes the changed records left over, finds their lists, then empties
// and reactivates each such list once. Field access goes through a replaceable services object,
// with this one standing in while none is set.
CostumeFieldServices g_noField;
// Not owned: the object passed in must stay alive until another one, or null, is set.
CostumeFieldServices* g_field = nullptr;

constexpr int32_t kPlayerList = 0;
// List numbers also index the arrays below, so they must stay under kCharaListCount.
constexpr int32_t kFixedList = 2;

bool isList(int32_t list) { return list >= 0 && list < kCharaListCount; }

} // namespace

void setCostumeFieldServices(CostumeFieldServices* services) { g_field = services; }
CostumeFieldServices& getCostumeFieldServices() { return g_field != nullptr ? *g_field : g_noField; }

// ---- the registry's lists ----

int32_t CostumeCharaLists::listOf(int32_t charaId) { return getCharaListKind(charaId); }

int32_t CostumeCharaLists::findList(int32_t charaId) { return findCharaList(charaId); }

// Gives the model the character shows now, or -1 if it is not found; the rebuild compares it with
// selectedModel.
int32_t CostumeCharaLists::currentModel(int32_t charaId) {
    const Chara* chara = findChara(charaId);
    return chara != nullptr ? chara->getBaseId() : -1;
}

int32_t CostumeCharaLists::selectedModel(int32_t charaId) {
    const costume::CostumeRow* row = costume::getSelectedCostumeRowOfChara(charaId);
    return row != nullptr ? row->normalModel : -1;
}

void CostumeCharaLists::empty(int32_t list) { clearCharaList(list); }

void CostumeCharaLists::remove(int32_t list, int32_t charaId) { removeCharaFromList(list, charaId); }

void CostumeCharaLists::setActive(int32_t list, bool defer) {
    // The range check comes before the cast, which would turn -1 into a huge list number.
    if (isList(list))
        setCharaListActive(uint32_t(list), defer, false, -1);
}

CostumeCharaLists& getRegistryCostumeCharaLists() {
    static CostumeCharaLists lists;
    return lists;
}

// ---- the rebuild ----

void rebuildFieldCharacters(std::vector<CostumeChangeEntry>& records, const costume::CostumePlayerState& player,
                            CostumeCharaLists& lists) {
    CostumeFieldServices& field = getCostumeFieldServices();
    if (!field.hasCharacterCore())
        return;
    // Removals are only collected in the loop and carried out after the old player is destroyed.
    std::array<std::vector<int32_t>, kCharaListCount> removals;
    bool rebuildPlayer = false;
    const size_t count = records.size() < size_t(kCostumeRebuildRecords) ? records.size() : size_t(kCostumeRebuildRecords);
    for (size_t i = 0; i < count; ++i) {
        CostumeChangeEntry& record = records[i];
        const int32_t list = lists.listOf(record.chara);
        // Tested before the list number, so the player's record goes to the player list whatever
        // listOf returned.
        if (record.chara == player.charaId) {
            removals[kPlayerList].push_back(record.chara);
            rebuildPlayer = true;
            record.handled = true;
        } else if (list == kFixedList) {
            // A character that already shows its selected costume's model stays as it is.
            const int32_t shown = lists.currentModel(record.chara);
            const int32_t wanted = lists.selectedModel(record.chara);
            // Shown 5 and wanted 5 keeps the character; shown 5 and wanted 6 removes it. A -1 on
            // either side also removes it, as the two cannot be compared.
            if (shown < 0 || wanted < 0 || shown != wanted)
                removals[kFixedList].push_back(record.chara);
            record.handled = true;
        } else if (list >= 0 && record.changed) {
            record.handled = true;
        }
    }
    if (rebuildPlayer)
        field.destroyPlayer();
    for (int32_t list = 0; list < kCharaListCount; ++list)
        for (int32_t charaId : removals[size_t(list)])
            lists.remove(list, charaId);
    // Both lists are reactivated after the removals and before the player is created anew.
    lists.setActive(kPlayerList, false);
    lists.setActive(kFixedList, false);
    if (rebuildPlayer)
        field.recreatePlayer(player);
    // The stage's render manager takes its object lists anew every frame: the new characters are
    // drawn from the next one on.
    field.createNpcs();
}

void applyCostumeChanges(std::vector<CostumeChangeEntry>& records, const costume::CostumePlayerState& player,
                         CostumeCharaLists& lists) {
    getCostumeChangeServices().showLoading();
    // Must run before the loop below, which relies on the handled flags it writes into the
    // records.
    rebuildFieldCharacters(records, player, lists);
    // Marks lists, not characters, so several changed characters in one list empty it only once.
    std::array<bool, kCharaListCount> marked{};
    for (const CostumeChangeEntry& record : records) {
        if (record.handled || record.chara == -1 || !record.changed)
            continue;
        const int32_t list = lists.findList(record.chara);
        if (isList(list))
            marked[size_t(list)] = true;
    }
    for (int32_t list = 0; list < kCharaListCount; ++list) {
        if (!marked[size_t(list)])
            continue;
        lists.empty(list);
        // The player list, number 0, is activated without deferral, the others with it.
        lists.setActive(list, list != 0);
    }
}
