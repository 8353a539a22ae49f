// The script VM's file and memory back ends: scripts are read through the framework's files
// (pack archives first, then the disk), read-only, and the VM allocates from the System heap.
#pragma once

#include <sqstdio.h>
#include <squirrel.h>

namespace ambrix {

// Installs the file hooks and the allocation hooks for every VM of the process. Call before the
// first VM is opened; VMs opened earlier would free their blocks into the wrong heap.
void installScriptVmHooks();
// Restores the script library's own file and allocation back ends. Call after the last VM
// opened with the framework's hooks is closed.
void removeScriptVmHooks();

// The file back end: open reads a file whole (a missing or unreadable file gives null, which the
// script library reports as a file it cannot open); read, seek, tell, end test and close work on
// that copy. Writing and flushing are not offered, and opening with a writing mode fails.
const SQFileHooks& scriptFileHooks();

// The allocation back end: blocks from the System heap, raw-memory category; null when the heap
// has no room (the heap's failure callback runs first).
void* scriptAllocate(SQUnsignedInteger size);
void* scriptReallocate(void* block, SQUnsignedInteger oldSize, SQUnsignedInteger newSize);
void scriptFree(void* block, SQUnsignedInteger size);

} // namespace ambrix
