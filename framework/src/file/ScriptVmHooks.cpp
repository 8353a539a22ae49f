// File and memory back ends of the script VM over the framework's files and heaps.
#include "ambrix/file/ScriptVmHooks.h"

#include <cstring>

#include "FrameworkFileAccess.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"

namespace ambrix {

namespace {

// One open script file: the whole file and a read position.
struct ScriptFile {
    uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
};

vxgl::IMemoryAllocator* fileObjectHeap() { return getHeapByKind(HEAP_KIND_USER); }
vxgl::IMemoryAllocator* fileDataHeap() { return getHeapByKind(HEAP_KIND_VXGL_SYSTEM); }
vxgl::IMemoryAllocator* vmHeap() { return getHeapByKind(HEAP_KIND_SYSTEM); }
// The largest script file opened: the VM compiles its text into the VM heap (System, 128 MiB),
// several times the text's size, so the text may take an eighth of that heap at most.
constexpr uint64_t kMaxScriptFileBytes = 16ull << 20;

ScriptFile* asScriptFile(SQFILE file) { return static_cast<ScriptFile*>(file); }

bool isWritingMode(const SQChar* mode) {
    return mode != nullptr && (std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr ||
                               std::strchr(mode, '+') != nullptr);
}

SQFILE fileOpen(const SQChar* name, const SQChar* mode) {
    if (name == nullptr || isWritingMode(mode))
        return nullptr;
    ScriptFile* file = createObject<ScriptFile>(fileObjectHeap(),
                                                vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT, __LINE__, __FILE__});
    if (file == nullptr)
        return nullptr;
    if (!fileaccess::readWholeFile(name, fileDataHeap(),
                                   vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_RAW, __LINE__, __FILE__}, 0,
                                   &file->data, &file->size, kMaxScriptFileBytes)) {
        destroyObject(file, fileObjectHeap());
        return nullptr;
    }
    return file;
}

// All or nothing, as the framework's streams read: a request that runs past the end reads
// nothing, answers 0 and leaves the position where it was. The script library's source loader
// falls back to single bytes after a short chunk, and its blob reads ask for no more than is left.
SQInteger fileRead(SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE handle) {
    ScriptFile* file = asScriptFile(handle);
    if (file == nullptr || buffer == nullptr || size <= 0 || count <= 0)
        return 0;
    const uint64_t left = file->size - file->position;
    if (uint64_t(count) > left / uint64_t(size))
        return 0;
    const uint64_t bytes = uint64_t(count) * uint64_t(size);
    std::memcpy(buffer, file->data + file->position, size_t(bytes));
    file->position += bytes;
    return count;
}

// Origins are the script library's: from the current position, from the end, from the start.
// The target must lie inside the file or at its end; anything else fails without moving.
SQInteger fileSeek(SQFILE handle, SQInteger offset, SQInteger origin) {
    ScriptFile* file = asScriptFile(handle);
    if (file == nullptr)
        return -1;
    int64_t base = 0;
    switch (origin) {
    case SQ_SEEK_CUR: base = int64_t(file->position); break;
    case SQ_SEEK_END: base = int64_t(file->size); break;
    case SQ_SEEK_SET: base = 0; break;
    default: return -1;
    }
    const int64_t target = base + int64_t(offset);
    if (target < 0 || uint64_t(target) > file->size)
        return -1;
    file->position = uint64_t(target);
    return 0;
}

SQInteger fileTell(SQFILE handle) {
    ScriptFile* file = asScriptFile(handle);
    if (file == nullptr || file->position > uint64_t(INT32_MAX))
        return -1;
    return SQInteger(file->position);
}

SQInteger fileEof(SQFILE handle) {
    ScriptFile* file = asScriptFile(handle);
    return file == nullptr || file->position >= file->size ? 1 : 0;
}

SQInteger fileClose(SQFILE handle) {
    ScriptFile* file = asScriptFile(handle);
    if (file == nullptr)
        return -1;
    freeMemory(file->data, fileDataHeap());
    destroyObject(file, fileObjectHeap());
    return 0;
}

constexpr SQFileHooks kFrameworkFileHooks = {fileOpen, fileRead, nullptr, fileSeek,
                                             fileTell, nullptr,  fileEof, fileClose};

vxgl::S_ALLOC_TAG vmTag() { return vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_RAW, __LINE__, __FILE__}; }

} // namespace

const SQFileHooks& scriptFileHooks() { return kFrameworkFileHooks; }

void* scriptAllocate(SQUnsignedInteger size) { return allocateMemory(size, vmHeap(), vmTag()); }

void* scriptReallocate(void* block, SQUnsignedInteger oldSize, SQUnsignedInteger newSize) {
    vxgl::IMemoryAllocator* heap = vmHeap();
    if (heap == nullptr)
        return nullptr;
    if (newSize == 0) {
        if (block != nullptr)
            heap->free(block);
        return nullptr;
    }
    return heap->reallocate(block, newSize, vmTag());
}

void scriptFree(void* block, SQUnsignedInteger size) {
    if (block != nullptr)
        freeMemory(block, vmHeap());
}

void installScriptVmHooks() {
    sqstd_setfilehooks(&kFrameworkFileHooks);
    sq_setallocator(scriptAllocate, scriptReallocate, scriptFree);
}

void removeScriptVmHooks() {
    sqstd_setfilehooks(nullptr);
    sq_setallocator(nullptr, nullptr, nullptr);
}

} // namespace ambrix
