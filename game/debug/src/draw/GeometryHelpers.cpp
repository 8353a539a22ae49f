// The falloff between nested rectangles and its weight fill, the numbered-name list reader and the
// run finder.
#include "debug/draw/GeometryHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ambrix/file/AXFileInputStream.h"

namespace {

// Below this distance from an inner corner the point counts as on it.
constexpr float kCornerEpsilon = 625.0f / 524288.0f;

// u + (v - p) / (q - p) x (w - u); a band of no width answers w, the value on its near side.
float remap(float v, float p, float q, float u, float w) {
    // Equal ends would divide by zero below.
    if (q == p)
        return w;
    return u + (v - p) / (q - p) * (w - u);
}

// The low edge belongs to the rectangle and the high edge does not, so a point on a shared edge
// falls into one neighbour only.
bool inside(float a, float b, const float* lo, const float* hi) {
    return lo[0] <= a && a < hi[0] && lo[1] <= b && b < hi[1];
}

} // namespace

// Gives innerValue in the inner rectangle, outerValue outside the outer one, a linear ramp in the
// four side bands and an elliptical ramp in the corners. With inner 0.25..0.75, outer 0..1,
// innerValue 1 and outerValue 0, the point (0.125, 0.5) lies in the left band, halfway, and gives
// 0.5.
float BoxFalloff::evaluate(float a, float b) const {
    if (inside(a, b, innerMin, innerMax))
        return innerValue;
    if (!inside(a, b, outerMin, outerMax))
        return outerValue;
    // The point is now known to lie between the rectangles. With b inside the inner span it can
    // only be to the left or right, so a alone decides the value.
    if (innerMin[1] <= b && b < innerMax[1]) {
        if (a < innerMin[0])
            return remap(a, outerMin[0], innerMin[0], outerValue, innerValue);
        return remap(a, innerMax[0], outerMax[0], innerValue, outerValue);
    }
    if (innerMin[0] <= a && a < innerMax[0]) {
        if (b < innerMin[1])
            return remap(b, outerMin[1], innerMin[1], outerValue, innerValue);
        return remap(b, innerMax[1], outerMax[1], innerValue, outerValue);
    }
    // The inner and outer corners are listed in the same order, so one index k picks a matching
    // pair.
    const float innerX[4] = {innerMin[0], innerMax[0], innerMax[0], innerMin[0]};
    const float innerY[4] = {innerMin[1], innerMin[1], innerMax[1], innerMax[1]};
    const float outerX[4] = {outerMin[0], outerMax[0], outerMax[0], outerMin[0]};
    const float outerY[4] = {outerMin[1], outerMin[1], outerMax[1], outerMax[1]};
    int k = 0;
    float dmin = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const float d = std::hypot(a - innerX[i], b - innerY[i]);
        // The strict comparison keeps the earlier corner when two are equally near.
        if (i == 0 || d < dmin) {
            dmin = d;
            k = i;
        }
    }
    const float hx = std::fabs(outerX[k] - innerX[k]);
    const float hy = std::fabs(outerY[k] - innerY[k]);
    const float rx = a - innerX[k], ry = b - innerY[k];
    const float r = std::hypot(rx, ry);
    if (r <= kCornerEpsilon)
        return innerValue;
    // The quarter ellipse around the inner corner has half axes hx and hy. The line from that
    // corner through the point meets it at distance m = r * hx * hy / denominator. With hx = hy =
    // 0.25 the denominator is 0.25 * r and m is 0.25 in every direction, a plain circle.
    const float denominator = std::sqrt((hy * rx) * (hy * rx) + (hx * ry) * (hx * ry));
    // A corner of no width: the point lies at once on the ellipse, the nearer value holds.
    if (denominator == 0.0f)
        return innerValue;
    const float m = r * hx * hy / denominator;
    // Beyond the ellipse, though still within the outer rectangle, the falloff is already
    // complete.
    if (m < dmin)
        return outerValue;
    // Runs from innerValue at distance 0 to outerValue at distance m.
    return remap(dmin, m, 0.0f, outerValue, innerValue);
}

// Reads lines of the form number,name, so "12,Door" gives number 12 and name "Door". Blank lines,
// lines that begin with a semicolon and lines without a comma are skipped. When the records run
// out the answer is false, but the first count records are filled and valid.
bool parseNumberedNames(const char* text, size_t size, NumberedName* records, int32_t capacity, int32_t& count) {
    count = 0;
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        // Either character ends a line, so a CR LF pair yields an extra empty line, which is
        // skipped below.
        while (end < size && text[end] != '\r' && text[end] != '\n')
            ++end;
        const std::string line(text + start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == ';')
            continue;
        const size_t comma = line.find(',');
        if (comma == std::string::npos)
            continue;
        // One record stays unused: a capacity of 4 takes three names, and a fourth usable line
        // makes the call fail.
        if (count + 1 >= capacity)
            return false;
        NumberedName& record = records[count];
        // Text that does not begin with a number gives 0 here; the line is still taken.
        record.number = std::atoi(line.substr(0, comma).c_str());
        std::memset(record.name, 0, sizeof record.name);
        const std::string name = line.substr(comma + 1);
        // A long name is cut one byte short of the field, so the zero fill above leaves a
        // terminator.
        std::memcpy(record.name, name.data(), std::min(name.size(), sizeof record.name - 1));
        ++count;
    }
    return true;
}

bool loadNumberedNames(const char* path, NumberedName* records, int32_t capacity, int32_t& count) {
    count = 0;
    ambrix::AXFileInputStream stream;
    if (path == nullptr || !stream.open(path, 0, 0, nullptr))
        return false;
    const uint64_t size = stream.getSize();
    // The extra byte keeps the buffer non-empty even for an empty file, which then parses to zero
    // records and succeeds.
    std::vector<char> text(size_t(size) + 1, '\0');
    const bool whole = size == 0 || stream.read(text.data(), 0, size) == size;
    stream.close();
    if (!whole)
        return false;
    return parseNumberedNames(text.data(), size_t(size), records, capacity, count);
}

// Items with bit 0 set separate the runs, and both ends of a range are inclusive: flags 0, 0, 1, 0
// give {0, 1} and {3, 3} and the answer 2. With null ranges it only counts, so a caller can size
// the array first; otherwise ranges needs room for every run.
int32_t findRuns(IndexRange* ranges, const FlaggedItem* items, int32_t count) {
    int32_t runs = 0;
    int32_t i = 0;
    while (i < count) {
        if (items[i].flags & 1u) {
            ++i;
            continue;
        }
        const int32_t first = i;
        while (i < count && !(items[i].flags & 1u))
            ++i;
        if (ranges != nullptr)
            ranges[runs] = {first, i - 1};
        ++runs;
    }
    return runs;
}

// Treats the vertices as rows of mesh.columns cells and evaluates the falloff at each cell's
// relative place, found from the widths to its left and the heights above it. False means that
// nothing was written.
bool fillFalloffWeights(const FalloffGridMesh& mesh, const BoxFalloff& falloff) {
    if (mesh.columns == 0 || mesh.chunkTable == nullptr || mesh.data == nullptr || mesh.widths == nullptr ||
        mesh.heights == nullptr)
        return false;
    float* weights = nullptr;
    for (uint32_t c = 0; c < mesh.chunkCount && weights == nullptr; ++c) {
        uint32_t tag = 0, offset = 0;
        // A table entry takes 16 bytes, with the tag at 0 and the offset into the data at 4.
        // Copying the fields out avoids demanding any alignment of the table.
        std::memcpy(&tag, mesh.chunkTable + 16u * c, 4);
        std::memcpy(&offset, mesh.chunkTable + 16u * c + 4, 4);
        if (tag != kFalloffWeightChunk)
            continue;
        // The first weight chunk counts; one that does not fit its data refuses the fill.
        if (offset > mesh.dataSize || (mesh.dataSize - offset) / sizeof(float) < mesh.vertexCount ||
            offset % alignof(float) != 0)
            return false;
        weights = reinterpret_cast<float*>(mesh.data + offset);
    }
    if (weights == nullptr)
        return false;
    const uint32_t w = mesh.columns;
    for (uint32_t j = 0; j < mesh.vertexCount; ++j) {
        // The first row takes full weight without asking the falloff.
        if (j < w) {
            weights[j] = 1.0f;
            continue;
        }
        // With 4 columns, vertex 6 has rowStart 4 and column 2: before sums widths 4 and 5, above
        // takes height 2. The last row may be short, hence the second bound in the row loop.
        const uint32_t rowStart = j - j % w, column = j % w;
        float before = 0.0f, rowSum = 0.0f;
        for (uint32_t k = rowStart; k < rowStart + w && k < mesh.vertexCount; ++k) {
            rowSum += mesh.widths[k];
            if (k < j)
                before += mesh.widths[k];
        }
        float above = 0.0f, columnSum = 0.0f;
        for (uint32_t k = column; k < mesh.vertexCount; k += w) {
            columnSum += mesh.heights[k];
            if (k < j)
                above += mesh.heights[k];
        }
        // A row or column without extent has no relative place, and the division below would fail.
        if (rowSum == 0.0f || columnSum == 0.0f) {
            weights[j] = 1.0f;
            continue;
        }
        // The falloff's own values may lie outside 0..1, the weights may not.
        weights[j] = std::clamp(falloff.evaluate(before / rowSum, above / columnSum), 0.0f, 1.0f);
    }
    return true;
}
