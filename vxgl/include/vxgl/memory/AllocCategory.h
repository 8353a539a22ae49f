// Allocation tag categories: what a block is for, recorded in its header so a heap can report
// the bytes in use per purpose.
#pragma once

#include <cstdint>

namespace vxgl {

enum AllocCategory : int16_t {
    // Blocks resting in a thread's cache in front of a heap (CHeapThreadCaches): free as far as
    // callers are concerned, so the heaps' category totals leave them out.
    ALLOC_CATEGORY_THREAD_CACHE = -1,
    ALLOC_CATEGORY_CONTAINER = 1,       // container storage
    ALLOC_CATEGORY_ENGINE = 2,          // engine objects from the engine allocator
    ALLOC_CATEGORY_WORK = 3,            // zlib work memory, parameter copies, loader entries
    ALLOC_CATEGORY_SHADER = 6,
    ALLOC_CATEGORY_MODEL = 7,
    ALLOC_CATEGORY_TERRAIN = 21,        // terrain blocks, their load tables and display lists
    ALLOC_CATEGORY_POST_EFFECT = 25,    // post-effect packages, post effects and their containers
    ALLOC_CATEGORY_SOUND_DEVICE = 15,
    ALLOC_CATEGORY_RENDER_PASS = 27,
    ALLOC_CATEGORY_SPATIAL = 28,        // path-map wall meshes, bounding-volume tree images
    ALLOC_CATEGORY_LAYOUT_READER = 40,  // screen-layout file readers; failures are not recorded
    ALLOC_CATEGORY_MODEL_BASE = 45,
    ALLOC_CATEGORY_RAW = 46,            // raw memory: operator new, byte buffers, the script VM
    ALLOC_CATEGORY_OBJECT = 47,         // framework and game objects
    ALLOC_CATEGORY_LOAD_REQUEST = 55,
    ALLOC_CATEGORY_HEAP = 56,           // the framework heap objects
    ALLOC_CATEGORY_FONT_CACHE = 12391,
};

} // namespace vxgl
