// The event check byte.
#include "save/sections/UserDataEventCheck.h"

namespace {
// Keeps a single byte that is saved and loaded unchanged; within this code only loading can make
// it nonzero.
uint8_t g_eventCheck = 0;
}

void UserDataEventCheck::write() { writeBlob(&g_eventCheck, 1, 1); }
bool UserDataEventCheck::read() { return readBlob(&g_eventCheck, 1, 1, nullptr); }
void UserDataEventCheck::clear() { g_eventCheck = 0; }
uint8_t UserDataEventCheck::getValue() { return g_eventCheck; }
