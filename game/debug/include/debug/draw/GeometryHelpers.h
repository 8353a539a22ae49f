// Small geometry helpers of the debug tools: a falloff between two nested rectangles, a loader of
// list files whose lines hold a number, a comma and a name, and a finder of runs of unflagged
// items. Nothing in the running game calls them.
#pragma once

#include <cstddef>
#include <cstdint>

// Rectangles hold x and y in their min and max points; a point (a, b) is inside when
// min.x <= a < max.x and min.y <= b < max.y.
struct BoxFalloff {
    float outerMin[4] = {};
    float outerMax[4] = {};
    float innerMin[4] = {};
    float innerMax[4] = {};
    float outerValue = 0.0f;
    float innerValue = 0.0f;

    // innerValue inside the inner rectangle, outerValue outside the outer one, linear across the
    // straight bands beside the inner rectangle and across elliptic corners between them.
    // A band or corner of no width answers the nearer value, innerValue.
    float evaluate(float a, float b) const;
};

// A grid mesh the falloff fills a weight chunk of: vertexCount vertices in rows of `columns`, each
// with a width and a height, and a table of chunks (16-byte entries: the tag word, then the byte
// offset of the chunk's data in `data`).
struct FalloffGridMesh {
    uint32_t vertexCount = 0;
    uint32_t columns = 0;
    const float* widths = nullptr;
    const float* heights = nullptr;
    uint32_t chunkCount = 0;
    const uint8_t* chunkTable = nullptr;
    uint8_t* data = nullptr;
    size_t dataSize = 0;
};
// Tag of the per-vertex weight chunk.
inline constexpr uint32_t kFalloffWeightChunk = 0x424C5730u;

// Fills the first weight chunk with one float per vertex: 1 in the first row, else the falloff at
// (u, v) clamped to [0, 1], u being the share of the row's width before the vertex and v the share
// of the column's height above it (a row or column of no size gives 1). False, with nothing
// written, when the mesh has no weight chunk, no columns, or a chunk that does not fit its data.
bool fillFalloffWeights(const FalloffGridMesh& mesh, const BoxFalloff& falloff);

struct NumberedName {
    int32_t number = 0;
    char name[32] = {};
};

// Reads a list file whole (archives first): lines split at CR and LF; empty lines and lines
// starting with ';' are skipped; a line with a ',' gives one record (number = the integer before
// the first ',', name = the rest cut to 31 characters); lines without ',' are skipped. False when
// the file does not open or reads short, or on a record line when count + 1 >= capacity (so at
// most capacity - 1 records); count holds the records stored.
bool loadNumberedNames(const char* path, NumberedName* records, int32_t capacity, int32_t& count);
// The same over text already in memory.
bool parseNumberedNames(const char* text, size_t size, NumberedName* records, int32_t capacity, int32_t& count);

// An item of findRuns: bit 0 of flags marks it.
struct FlaggedItem {
    uint32_t flags = 0;
};
struct IndexRange {
    int32_t first = 0;
    int32_t last = 0;
};
// The number of maximal runs of consecutive unmarked items; when ranges is not null run r is
// stored as (first index, last index).
int32_t findRuns(IndexRange* ranges, const FlaggedItem* items, int32_t count);
