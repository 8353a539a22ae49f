// The installed title services.
#include "core/title/TitleServices.h"

namespace {
TitleServices g_services;
}

void setTitleServices(const TitleServices& services) { g_services = services; }
const TitleServices& getTitleServices() { return g_services; }
