// Forwarders to the installed save and load services.
#include "core/SaveLoadServices.h"

namespace {

SaveLoadServices g_services;

} // namespace

void setSaveLoadServices(const SaveLoadServices& services) { g_services = services; }

void SaveLoadServices::mergeSystem() {
    if (g_services.mergeSystemFromGame != nullptr)
        g_services.mergeSystemFromGame();
}

void SaveLoadServices::resetNewGame() {
    if (g_services.resetToNewGame != nullptr)
        g_services.resetToNewGame();
}

void SaveLoadServices::startLoaded() {
    if (g_services.startLoadedGame != nullptr)
        g_services.startLoadedGame();
}

void SaveLoadServices::resetChangeRequest() {
    if (g_services.resetFieldChangeRequest != nullptr)
        g_services.resetFieldChangeRequest();
}

void SaveLoadServices::setStartKind(int32_t kind) {
    if (g_services.setFieldStartKind != nullptr)
        g_services.setFieldStartKind(kind);
}
