// The stand-ins' shared call log.
#include "vxgl/system/StandInLog.h"

namespace vxgl {

CStandInLog& standInLog() {
    static CStandInLog log;
    return log;
}

} // namespace vxgl
