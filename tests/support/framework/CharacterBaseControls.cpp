// The framework characters' reader that only tests call: the lock every character base shares.
#include "AXCharacterBaseRecords.h"
#include "ambrix/model/AXCharacterBase.h"

namespace ambrix {

using namespace characterbaserecords;

SpinLock& getCharacterBaseLock() {
    return g_characterBaseLock;
}

} // namespace ambrix
