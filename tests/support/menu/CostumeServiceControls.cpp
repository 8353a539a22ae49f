// The costume tables' reset that only tests call: the save section services and the characters'
// costume service withdrawn.
#include "CostumeDataRecords.h"

#include "event/chara/CharaRegistry.h"
#include "menu/costume/tables/CostumeData.h"

namespace costume {

void removeCostumeServices() {
    costumerecords::installSaveServices(false);
    setCharaCostumeService(nullptr);
}

} // namespace costume
