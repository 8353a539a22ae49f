// The reserved StagedInstall byte.
#include "save/sections/UserDataStagedInstall.h"

namespace {
// Keeps one byte that write sets back to zero before storing it, while read takes whatever was
// stored.
uint8_t g_value = 0;
}

uint8_t UserDataStagedInstall::getValue() { return g_value; }
void UserDataStagedInstall::reset() { g_value = 0; }

void UserDataStagedInstall::write() {
    g_value = 0;
    writeU8(g_value);
}

bool UserDataStagedInstall::read() {
    readU8(g_value);
    return true;
}
