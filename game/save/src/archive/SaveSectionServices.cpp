// The process-wide service entries of the save sections.
#include "save/archive/SaveSectionServices.h"

SaveSectionServices& saveServices() {
    static SaveSectionServices services;
    return services;
}
