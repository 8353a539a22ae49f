// The choppy water tile's LOD index lists. Every piece of a list (a band of rows, a transition band,
// a skirt) is a "zipper" between two vertex chains: the lower chain sits at the even strip
// positions and the upper one at the odd positions, and the chain whose next vertex comes first
// along the band advances. When one chain advances twice in a row, the other chain's current vertex
// is repeated, which keeps every real triangle wound like those of a plain two-row strip. Pieces
// are joined by repeating the previous piece's last index and the new piece's first one (plus one
// more when needed so the piece starts at an even position). The counting functions run the same
// generator without writing, so they always agree with what is emitted.
#include "vxgl/water/ChoppyWaterLod.h"

#include <algorithm>
#include <vector>

namespace vxgl {

namespace {

struct GridPoint {
    uint32_t row;
    uint32_t column;
};

template <typename T>
class StripWriter {
public:
    StripWriter(T* out, uint32_t width) : m_out(out), m_width(width) {}

    uint64_t count() const { return m_count; }

    // One piece between two chains; along is the coordinate that orders the chains' vertices.
    void zipper(const std::vector<GridPoint>& lower, const std::vector<GridPoint>& upper, bool alongColumns) {
        if (lower.empty() || upper.empty())
            return;
        auto key = [alongColumns](const GridPoint& p) { return alongColumns ? p.column : p.row; };
        const uint32_t first = index(lower[0]);
        if (m_count != 0) {
            put(m_last);
            put(first);
        }
        if ((m_count & 1) != 0)
            put(first);
        const uint64_t start = m_count;
        put(first);
        put(index(upper[0]));
        size_t a = 0;
        size_t b = 0;
        while (a + 1 < lower.size() || b + 1 < upper.size()) {
            const bool lowerNext = ((m_count - start) & 1) == 0;
            bool advanceLower;
            if (a + 1 >= lower.size())
                advanceLower = false;
            else if (b + 1 >= upper.size())
                advanceLower = true;
            else if (key(lower[a + 1]) != key(upper[b + 1]))
                advanceLower = key(lower[a + 1]) < key(upper[b + 1]);
            else
                advanceLower = lowerNext;
            if (advanceLower) {
                if (!lowerNext)
                    put(index(upper[b]));
                put(index(lower[++a]));
            } else {
                if (lowerNext)
                    put(index(lower[a]));
                put(index(upper[++b]));
            }
        }
    }

private:
    uint32_t index(const GridPoint& p) const { return p.row * m_width + p.column; }
    void put(uint32_t value) {
        if (m_out != nullptr)
            m_out[m_count] = T(value);
        ++m_count;
        m_last = value;
    }

    T* m_out;
    uint32_t m_width;
    uint64_t m_count = 0;
    uint32_t m_last = 0;
};

// Points of a row from column `from` to `to` (inclusive) every `step` columns.
std::vector<GridPoint> rowChain(uint32_t row, uint32_t from, uint32_t to, uint32_t step) {
    std::vector<GridPoint> chain;
    for (uint32_t c = from; c <= to; c += step)
        chain.push_back({row, c});
    return chain;
}

std::vector<GridPoint> columnChain(uint32_t column, uint32_t from, uint32_t to, uint32_t step) {
    std::vector<GridPoint> chain;
    for (uint32_t r = from; r <= to; r += step)
        chain.push_back({r, column});
    return chain;
}

template <typename T>
uint64_t generateStrip(T* out, uint32_t X, uint32_t Z, uint32_t ownLod, uint32_t lodX, uint32_t lodZ, bool mode1) {
    // Steps must divide both sides: anything else has no list (and nothing is written).
    const uint32_t largest = std::max({ownLod, lodX, lodZ});
    if (X == 0 || Z == 0 || largest >= 31 || (1u << largest) > std::min(X, Z) || X % (1u << largest) != 0 ||
        Z % (1u << largest) != 0)
        return 0;
    StripWriter<T> writer(out, X + 3);
    const uint32_t s = 1u << ownLod;
    const uint32_t sj = 1u << lodX;
    const uint32_t sk = 1u << lodZ;
    // The last data row and column the plain bands reach: the closing ones when the neighbour on
    // that side has the same LOD, else one band before, leaving room for the transition band.
    const uint32_t innerRow = lodZ == ownLod ? Z + 1 : Z + 1 - s;
    const uint32_t innerColumn = lodX == ownLod ? X + 1 : X + 1 - s;

    if (innerColumn > 1)
        for (uint32_t r = 1; r + s <= innerRow; r += s)
            writer.zipper(rowChain(r, 1, innerColumn, s), rowChain(r + s, 1, innerColumn, s), true);
    if (lodZ != ownLod)
        writer.zipper(rowChain(Z + 1 - s, 1, innerColumn, s), rowChain(Z + 1, 1, X + 1, sk), true);
    if (lodX != ownLod)
        // Walking +z with the outer column on the even positions keeps the plain bands' winding.
        writer.zipper(columnChain(X + 1, 1, Z + 1, sj), columnChain(innerColumn, 1, innerRow, s), false);

    if (!mode1) {
        writer.zipper(rowChain(1, 1, X + 1, s), rowChain(0, 1, X + 1, s), true);
        writer.zipper(rowChain(Z + 1, 1, X + 1, sk), rowChain(Z + 2, 1, X + 1, sk), true);
    }
    writer.zipper(columnChain(1, 1, Z + 1, s), columnChain(0, 1, Z + 1, s), false);
    writer.zipper(columnChain(X + 1, 1, Z + 1, sj), columnChain(X + 2, 1, Z + 1, sj), false);
    return writer.count();
}

template <typename T>
void writePatchQuads(T* out, uint32_t X, uint32_t Z) {
    const uint32_t width = X + 3;
    uint64_t n = 0;
    for (uint32_t b = 0; b <= Z + 1; ++b)
        for (uint32_t g = 0; g <= X + 1; ++g) {
            const bool cornerRow = b == 0 || b == Z + 1;
            const bool cornerColumn = g == 0 || g == X + 1;
            if (cornerRow && cornerColumn)
                continue;
            out[n++] = T(b * width + g);
            out[n++] = T((b + 1) * width + g);
            out[n++] = T((b + 1) * width + g + 1);
            out[n++] = T(b * width + g + 1);
        }
}

bool isValidCombination(uint32_t i, uint32_t j, uint32_t k, uint32_t maxDifference) {
    const uint32_t dj = i > j ? i - j : j - i;
    const uint32_t dk = i > k ? i - k : k - i;
    return dj <= maxDifference && dk <= maxDifference;
}

template <typename T>
uint64_t buildLists(T* storage, uint32_t* table, uint32_t X, uint32_t Z, uint32_t L, uint32_t D, bool mode1) {
    uint64_t total = 0;
    for (uint32_t i = 0; i < L; ++i)
        for (uint32_t j = 0; j < L; ++j)
            for (uint32_t k = 0; k < L; ++k) {
                uint32_t* entry = table + 2 * ((uint64_t(i) * L + j) * L + k);
                if (!isValidCombination(i, j, k, D)) {
                    entry[0] = 0;
                    entry[1] = 0;
                    continue;
                }
                const uint64_t count = generateStrip<T>(storage + total, X, Z, i, j, k, mode1);
                entry[0] = uint32_t(total);
                entry[1] = uint32_t(count);
                total += count;
            }
    if (!mode1) {
        uint32_t* entry = table + 2 * (uint64_t(L) * L * L);
        entry[0] = uint32_t(total);
        entry[1] = CountPatchQuadIndices(X, Z);
        writePatchQuads(storage + total, X, Z);
        total += entry[1];
    }
    return total;
}

} // namespace

uint32_t CountLodStripIndices(uint32_t resolutionX, uint32_t resolutionZ, uint32_t ownLod, uint32_t lodX,
                              uint32_t lodZ, bool mode1) {
    return uint32_t(generateStrip<uint32_t>(nullptr, resolutionX, resolutionZ, ownLod, lodX, lodZ, mode1));
}

uint32_t CountPatchQuadIndices(uint32_t resolutionX, uint32_t resolutionZ) {
    return 4 * ((resolutionX + 2) * (resolutionZ + 2) - 4);
}

uint64_t CountAllLodStripIndices(uint32_t resolutionX, uint32_t resolutionZ, uint32_t lodCount,
                                 uint32_t maxLodDifference, bool mode1) {
    uint64_t total = CountPatchQuadIndices(resolutionX, resolutionZ);
    for (uint32_t i = 0; i < lodCount; ++i)
        for (uint32_t j = 0; j < lodCount; ++j)
            for (uint32_t k = 0; k < lodCount; ++k)
                if (isValidCombination(i, j, k, maxLodDifference))
                    total += CountLodStripIndices(resolutionX, resolutionZ, i, j, k, mode1);
    return total;
}

void WriteLodStrip16(uint16_t* out, uint32_t resolutionX, uint32_t resolutionZ, uint32_t ownLod, uint32_t lodX,
                     uint32_t lodZ, bool mode1) {
    generateStrip<uint16_t>(out, resolutionX, resolutionZ, ownLod, lodX, lodZ, mode1);
}

void WriteLodStrip32(uint32_t* out, uint32_t resolutionX, uint32_t resolutionZ, uint32_t ownLod, uint32_t lodX,
                     uint32_t lodZ, bool mode1) {
    generateStrip<uint32_t>(out, resolutionX, resolutionZ, ownLod, lodX, lodZ, mode1);
}

uint64_t BuildLodIndexLists16(uint16_t* storage, uint32_t* rangeTable, uint32_t resolutionX, uint32_t resolutionZ,
                              uint32_t lodCount, uint32_t maxLodDifference, bool mode1) {
    return buildLists(storage, rangeTable, resolutionX, resolutionZ, lodCount, maxLodDifference, mode1);
}

uint64_t BuildLodIndexLists32(uint32_t* storage, uint32_t* rangeTable, uint32_t resolutionX, uint32_t resolutionZ,
                              uint32_t lodCount, uint32_t maxLodDifference, bool mode1) {
    return buildLists(storage, rangeTable, resolutionX, resolutionZ, lodCount, maxLodDifference, mode1);
}

} // namespace vxgl
