// The facility gimmicks' requests.
#include "field/facility/FMFacilityRequests.h"

#include "vxgl/system/Log.h"

namespace {
// Keeps the callbacks through which gimmicks ask for actions; setting them replaces the whole set,
// and a gimmick finding its callback empty calls dropFacilityRequest(), which only logs.
FMFacilityRequests g_facilityRequests;
} // namespace

void setFacilityRequests(const FMFacilityRequests& requests) { g_facilityRequests = requests; }
const FMFacilityRequests& facilityRequests() { return g_facilityRequests; }

void dropFacilityRequest(const char* what) {
    debugPrintf("field: a gimmick asked for %s, which the field does not have yet; nothing happens\n", what);
}
