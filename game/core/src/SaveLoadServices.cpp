// Forwarders to the installed save-point services.
#include "core/SaveLoadServices.h"

namespace {

SaveLoadServices g_services;

} // namespace

// Replaces the whole set, so a function left null in the new one turns its forwarder into a no-op.
void setSaveLoadServices(const SaveLoadServices& services) { g_services = services; }

// Does nothing while no merge function is installed.
void SaveLoadServices::mergeSystem() {
    if (g_services.mergeSystemFromGame != nullptr)
        g_services.mergeSystemFromGame();
}

void SaveLoadServices::resetChangeRequest() {
    if (g_services.resetFieldChangeRequest != nullptr)
        g_services.resetFieldChangeRequest();
}
