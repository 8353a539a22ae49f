// Writer of path data images.
#include "PathDataWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "vxgl/path/PathData.h"

namespace nerithpath {

namespace {

using Point = std::array<float, 2>;

// A polygon under construction. corners and neighbours run in parallel: neighbours[i] is the cell
// across the edge from corners[i] to the next corner, or -1 where nothing adjoins. One offset per
// cell can therefore address both tables in the image.
struct Cell {
    int32_t floor;
    std::vector<int32_t> corners; // global vertex numbers
    std::vector<int32_t> neighbours;
    float clearance;
    int32_t attribute;
    // Stays -1 until the corridor pass reaches this cell.
    int32_t corridor = -1;
    // The normal is not scaled to unit length. ny is always above zero, so the plane can be solved
    // for height without a division by zero. h0 is the height at the first corner.
    std::array<float, 4> plane{}; // nx, ny, nz, h0
};

// A run of cells with consecutive numbers, so firstCell and cellCount describe it fully. A run of
// n cells has n - 1 portals, portal i lying between cells firstCell + i and firstCell + i + 1.
struct Corridor {
    int32_t firstCell;
    int32_t cellCount;
    int32_t firstPortal;
    std::vector<std::pair<int32_t, uint8_t>> refs; // link, side
};

// A crossing between two corridors, or one end of a warp. An edge link has two cells and partner
// -1; a warp end has cell1 -1 and names the other end as partner.
struct Link {
    int32_t cell0;
    int32_t cell1;
    int32_t partner;
    int32_t vertex0;
    int32_t vertex1;
    Point point;
    float warpCost = 0.0f;
};

// Measured on the ground plane only; height differences add nothing to a route's length.
float dist(Point a, Point b) {
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

// Appends the value's bytes exactly as they lie in memory, so T must be trivially copyable and its
// layout is the layout in the image.
template <typename T> void put(std::vector<uint8_t>& out, const T& value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

} // namespace

// A row of width cells needs width + 1 vertices, which is the stride between rows. With width 3,
// cell 0 gets corners 0, 1, 5, 4 and the first cell of the second row starts at vertex 4.
PathFloorInput gridFloor(int32_t width, int32_t depth, float size, float clearance) {
    PathFloorInput floor;
    for (int32_t z = 0; z <= depth; ++z)
        for (int32_t x = 0; x <= width; ++x)
            floor.vertices.push_back({float(x) * size, float(z) * size, 0.0f});
    for (int32_t z = 0; z < depth; ++z) {
        for (int32_t x = 0; x < width; ++x) {
            const int32_t v = z * (width + 1) + x;
            floor.cells.push_back({{v, v + 1, v + width + 2, v + width + 1}, clearance, -1});
        }
    }
    return floor;
}

// Works in stages that each rely on the one before: global numbering, neighbours, planes,
// corridors, links, distances, grids, then serialization. Input is checked as it is met, and any
// rejection returns an empty vector, so a caller never receives a partial image.
std::vector<uint8_t> buildPathData(const PathDataInput& input) {
    const int32_t floorCount = int32_t(input.floors.size());
    // Written as a negated comparison so that a NaN grid size is rejected along with zero and
    // negative ones.
    if (floorCount < 1 || floorCount > 127 || !(input.gridSize > 0.0f))
        return {};
    // Vertices and cells, numbered over all floors.
    std::vector<Point> vertices;
    std::vector<float> heights;
    std::vector<Cell> cells;
    std::vector<int32_t> floorVertexStart;
    for (int32_t f = 0; f < floorCount; ++f) {
        const PathFloorInput& floor = input.floors[size_t(f)];
        // Corner numbers are local to a floor; adding this base makes them global. Floors thus
        // never share a vertex number, which also keeps the edge matching below from joining cells
        // of different floors.
        const int32_t base = int32_t(vertices.size());
        floorVertexStart.push_back(base);
        for (const auto& v : floor.vertices) {
            vertices.push_back({v[0], v[1]});
            heights.push_back(v[2]);
        }
        for (const PathCellInput& in : floor.cells) {
            // The corner count is stored in a signed byte, hence 127 at most.
            if (in.corners.size() < 3 || in.corners.size() > 127)
                return {};
            Cell cell{f, {}, {}, in.clearance, in.attribute};
            for (int32_t c : in.corners) {
                if (c < 0 || c >= int32_t(floor.vertices.size()))
                    return {};
                cell.corners.push_back(base + c);
            }
            cells.push_back(std::move(cell));
        }
    }
    const int32_t cellCount = int32_t(cells.size());
    // Cell numbers are written as signed 16-bit values, with -1 used for no cell.
    if (cellCount > 0x7FFF)
        return {};

    // Neighbours across shared edges of the same floor.
    std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> edges;
    // Each edge is keyed by its smaller vertex number first, so two cells that run along it in
    // opposite directions meet under one key. Matching is by vertex number, not position: cells
    // touching at duplicated vertices do not become neighbours.
    for (int32_t c = 0; c < cellCount; ++c) {
        const auto& k = cells[size_t(c)].corners;
        for (size_t i = 0; i < k.size(); ++i)
            edges[{std::min(k[i], k[(i + 1) % k.size()]), std::max(k[i], k[(i + 1) % k.size()])}].push_back(
                c);
    }
    // Answers the lowest-numbered other cell on edge i of cell c, or -1 on a boundary. The last
    // corner wraps around to the first to close the polygon.
    auto across = [&](int32_t c, size_t i) {
        const auto& k = cells[size_t(c)].corners;
        const auto& owners =
            edges[{std::min(k[i], k[(i + 1) % k.size()]), std::max(k[i], k[(i + 1) % k.size()])}];
        for (int32_t o : owners)
            if (o != c)
                return o;
        return -1;
    };
    for (int32_t c = 0; c < cellCount; ++c)
        for (size_t i = 0; i < cells[size_t(c)].corners.size(); ++i)
            cells[size_t(c)].neighbours.push_back(across(c, i));
    // Finds the first edge of a that leads to b and gives its end vertices. It reads the neighbour
    // lists, so those must be filled before it is called; v0 and v1 stay untouched when it answers
    // false.
    auto sharedEdge = [&](int32_t a, int32_t b, int32_t& v0, int32_t& v1) {
        const auto& k = cells[size_t(a)].corners;
        for (size_t i = 0; i < k.size(); ++i) {
            if (cells[size_t(a)].neighbours[i] == b) {
                v0 = k[i];
                v1 = k[(i + 1) % k.size()];
                return true;
            }
        }
        return false;
    };
    auto midpoint = [&](int32_t v0, int32_t v1) {
        return Point{(vertices[size_t(v0)][0] + vertices[size_t(v1)][0]) / 2,
                     (vertices[size_t(v0)][1] + vertices[size_t(v1)][1]) / 2};
    };

    // Planes: the normal of the first three corners in (x, height, y), pointing up.
    for (Cell& cell : cells) {
        // A cross product of two edges from corner a. For a flat square of side 2 with corners
        // (0,0), (2,0), (2,2) it gives ny = 0 * 2 - 2 * 2 = -4, which the sign flip below turns
        // into (0, 4, 0).
        const int32_t a = cell.corners[0], b = cell.corners[1], c = cell.corners[2];
        const float ux = vertices[size_t(b)][0] - vertices[size_t(a)][0],
                    uy = heights[size_t(b)] - heights[size_t(a)],
                    uz = vertices[size_t(b)][1] - vertices[size_t(a)][1];
        const float vx = vertices[size_t(c)][0] - vertices[size_t(a)][0],
                    vy = heights[size_t(c)] - heights[size_t(a)],
                    vz = vertices[size_t(c)][1] - vertices[size_t(a)][1];
        float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        if (ny < 0) {
            nx = -nx;
            ny = -ny;
            nz = -nz;
        }
        // The first three corners lie on one line as seen from above, so they give no usable
        // slope. The cell is then treated as level at its first corner's height.
        if (ny == 0.0f) {
            nx = nz = 0.0f;
            ny = 1.0f;
        }
        cell.plane = {nx, ny, nz, heights[size_t(a)]};
    }

    // Corridors: runs of consecutive cells joined by an edge, one floor and attribute each.
    std::vector<Corridor> corridors;
    std::vector<Point> portals;
    // Cells are tried in number order, and a cell can only join the run that ends at the cell just
    // before it. The input order therefore decides the corridors: in a grid three cells wide, cell
    // 3 starts the second row away from cell 2 and opens a new corridor.
    for (int32_t c = 0; c < cellCount; ++c) {
        Cell& cell = cells[size_t(c)];
        bool extend = false;
        if (c > 0 && !corridors.empty()) {
            const Corridor& last = corridors.back();
            const Cell& previous = cells[size_t(c - 1)];
            int32_t v0 = 0, v1 = 0;
            // The limit of 127 keeps the cell count within the signed byte it is stored in.
            extend = previous.corridor == int32_t(corridors.size()) - 1 && previous.floor == cell.floor &&
                     previous.attribute == cell.attribute && last.cellCount < 127 &&
                     sharedEdge(c - 1, c, v0, v1);
        }
        if (extend) {
            int32_t v0 = 0, v1 = 0;
            sharedEdge(c - 1, c, v0, v1);
            portals.push_back(midpoint(v0, v1));
            ++corridors.back().cellCount;
        } else {
            corridors.push_back({c, 1, int32_t(portals.size()), {}});
        }
        cell.corridor = int32_t(corridors.size()) - 1;
    }
    // Portal indices were appended in cell order: a corridor's first portal is where its run begins.
    {
        // Running sum of portals per corridor: runs of 3, 1 and 2 cells start at portals 0, 2 and
        // 2. A single-cell corridor owns none, so it shares its start with the next one.
        int32_t next = 0;
        for (Corridor& k : corridors) {
            k.firstPortal = next;
            next += k.cellCount - 1;
        }
    }

    // Links where corridors meet, then the warp pairs.
    std::vector<Link> links;
    for (int32_t c = 0; c < cellCount; ++c) {
        for (size_t i = 0; i < cells[size_t(c)].corners.size(); ++i) {
            const int32_t o = cells[size_t(c)].neighbours[i];
            // This skips boundaries, where o is -1, and the second visit to an edge from its
            // higher-numbered cell, so each shared edge makes one link with cell0 below cell1.
            // Edges inside one corridor need no link.
            if (o <= c || cells[size_t(o)].corridor == cells[size_t(c)].corridor)
                continue;
            const int32_t v0 = cells[size_t(c)].corners[i];
            const int32_t v1 = cells[size_t(c)].corners[(i + 1) % cells[size_t(c)].corners.size()];
            links.push_back({c, o, -1, v0, v1, midpoint(v0, v1)});
        }
    }
    for (const PathWarpInput& w : input.warps) {
        if (w.cellA < 0 || w.cellA >= cellCount || w.cellB < 0 || w.cellB >= cellCount)
            return {};
        // Both ends are appended together, so each partner number is known in advance. The ends
        // have no edge of their own and carry the first edge of their cell as vertices.
        const int32_t a = int32_t(links.size());
        links.push_back({w.cellA,
                         -1,
                         a + 1,
                         cells[size_t(w.cellA)].corners[0],
                         cells[size_t(w.cellA)].corners[1],
                         {w.ax, w.ay},
                         w.cost});
        links.push_back({w.cellB,
                         -1,
                         a,
                         cells[size_t(w.cellB)].corners[0],
                         cells[size_t(w.cellB)].corners[1],
                         {w.bx, w.by},
                         w.cost});
    }
    // Links are stored floor after floor.
    std::vector<int32_t> order(links.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int32_t(i);
    // Warp ends were appended last whatever their floor, so they must move to their floor's group.
    // A stable sort keeps the creation order within a floor.
    std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
        return cells[size_t(links[size_t(x)].cell0)].floor < cells[size_t(links[size_t(y)].cell0)].floor;
    });
    // The inverse of order, needed because partner holds old numbers. With floors 0, 1, 0, 1 for
    // links 0 to 3, order is 0, 2, 1, 3; a warp pair 2 and 3 becomes 1 and 3, and both partners
    // are rewritten to match.
    std::vector<int32_t> newIndex(links.size());
    for (size_t i = 0; i < order.size(); ++i)
        newIndex[size_t(order[i])] = int32_t(i);
    std::vector<Link> sorted;
    for (int32_t i : order) {
        Link l = links[size_t(i)];
        if (l.partner >= 0)
            l.partner = newIndex[size_t(l.partner)];
        sorted.push_back(l);
    }
    links = std::move(sorted);
    const int32_t linkCount = int32_t(links.size());
    if (linkCount > 0x7FFF - 2)
        return {};
    for (int32_t l = 0; l < linkCount; ++l) {
        const Link& link = links[size_t(l)];
        // Filled only after sorting, since the refs keep final link numbers. The two sides of an
        // edge link are in different corridors, so a link appears at most once in a corridor, and
        // its refs are in ascending order.
        corridors[size_t(cells[size_t(link.cell0)].corridor)].refs.push_back({l, 0});
        if (link.cell1 >= 0)
            corridors[size_t(cells[size_t(link.cell1)].corridor)].refs.push_back({l, 1});
    }

    // Distances between the links of each corridor, walked along its portal points.
    std::vector<std::map<int32_t, std::pair<float, float>>> distances{
        size_t(linkCount)}; // other -> (clearance, distance)
    for (size_t k = 0; k < corridors.size(); ++k) {
        const Corridor& co = corridors[k];
        for (const auto& [li, si] : co.refs) {
            for (const auto& [lj, sj] : co.refs) {
                // Each pair is handled once and filed under its lower link number, so a lookup has
                // to start from that one.
                if (li >= lj)
                    continue;
                const Link& a = links[size_t(li)];
                const Link& b = links[size_t(lj)];
                const int32_t ca = si == 0 ? a.cell0 : a.cell1;
                const int32_t cb = sj == 0 ? b.cell0 : b.cell1;
                Point current = a.point;
                float length = 0.0f;
                float clearance = cells[size_t(ca)].clearance;
                const int32_t step = ca < cb ? 1 : -1;
                // Walks cell by cell from one link to the other, adding the leg to each portal and
                // keeping the narrowest clearance met. Links on the same cell skip the loop and
                // get the straight distance.
                for (int32_t c = ca; c != cb; c += step) {
                    const Point portal =
                        portals[size_t(co.firstPortal + (step > 0 ? c : c - 1) - co.firstCell)];
                    length += dist(current, portal);
                    current = portal;
                    clearance = std::min(clearance, cells[size_t(c + step)].clearance);
                }
                length += dist(current, b.point);
                // One entry per pair: the shorter crossing, the wider one on a tie.
                auto found = distances[size_t(li)].find(lj);
                // Two links can both join the same two corridors, so the same pair may be measured
                // once in each.
                if (found == distances[size_t(li)].end() || found->second.second > length ||
                    (found->second.second == length && found->second.first < clearance))
                    distances[size_t(li)][lj] = {clearance, length};
            }
        }
    }
    for (int32_t l = 0; l < linkCount; ++l) {
        const Link& link = links[size_t(l)];
        // True for the lower-numbered end only, so a warp pair also gets one entry. It replaces a
        // walked distance if both ends lie in the same corridor.
        if (link.partner > l)
            distances[size_t(l)][link.partner] = {1.0e9f, link.warpCost};
    }

    // Grids: column and row strips of gridSize over the floor's extent.
    float extentX = 0.0f, extentY = 0.0f;
    // The extent runs from the origin over the vertices of all floors, so every floor gets the
    // same number of columns and rows.
    for (const Point& v : vertices) {
        extentX = std::max(extentX, v[0]);
        extentY = std::max(extentY, v[1]);
    }
    const float size = input.gridSize;
    // An extent of 250 with size 100 gives 3 strips. At least one is kept even when the extent is
    // zero.
    const int32_t columns = std::max(int32_t(std::ceil(extentX / size)), 1);
    const int32_t rows = std::max(int32_t(std::ceil(extentY / size)), 1);
    std::vector<std::vector<uint32_t>> grids(static_cast<size_t>(floorCount));
    const auto floors = static_cast<size_t>(floorCount);
    std::vector<int32_t> floorCells(floors), floorCorridors(floors), floorLinks(floors), floorIndices(floors);
    for (const Cell& c : cells) {
        ++floorCells[size_t(c.floor)];
        floorIndices[size_t(c.floor)] += int32_t(c.corners.size());
    }
    for (const Corridor& k : corridors)
        ++floorCorridors[size_t(cells[size_t(k.firstCell)].floor)];
    for (const Link& l : links)
        ++floorLinks[size_t(cells[size_t(l.cell0)].floor)];
    int32_t firstCell = 0;
    for (int32_t f = 0; f < floorCount; ++f) {
        const int32_t n = floorCells[size_t(f)];
        // Words per set, one bit for each cell of this floor, rounded up: 40 cells take 2 words. A
        // floor without cells gets empty sets.
        const int32_t w = (n + 31) / 32;
        std::vector<uint32_t> columnSets(static_cast<size_t>(columns * w)),
            rowSets(static_cast<size_t>(rows * w));
        for (int32_t b = 0; b < n; ++b) {
            const Cell& cell = cells[size_t(firstCell + b)];
            float lx = 1e30f, ly = 1e30f, hx = -1e30f, hy = -1e30f;
            for (int32_t v : cell.corners) {
                lx = std::min(lx, vertices[size_t(v)][0]);
                hx = std::max(hx, vertices[size_t(v)][0]);
                ly = std::min(ly, vertices[size_t(v)][1]);
                hy = std::max(hy, vertices[size_t(v)][1]);
            }
            // A cell is entered in every strip its bounding box touches, including one it only
            // meets at its upper bound: a box from 100 to 200 with size 100 is in columns 1 and 2.
            // Bits use floor-local numbers, so with w = 2, cell 37 in column 2 sets bit 5 of word
            // 5.
            for (int32_t c = 0; c < columns; ++c)
                if (lx < float(c + 1) * size && hx >= float(c) * size)
                    columnSets[size_t(c * w + b / 32)] |= 1u << (b % 32);
            for (int32_t r = 0; r < rows; ++r)
                if (ly < float(r + 1) * size && hy >= float(r) * size)
                    rowSets[size_t(r * w + b / 32)] |= 1u << (b % 32);
        }
        std::vector<uint32_t>& block = grids[size_t(f)];
        // The block is an array of 32-bit words, so floats go in by their bit pattern rather than
        // being converted to integers.
        auto word = [](float v) {
            uint32_t u;
            std::memcpy(&u, &v, 4);
            return u;
        };
        block = {uint32_t(columns), uint32_t(rows), word(size), word(size)};
        if (input.relocatableGrids)
            block.resize(20, 0); // pointers and set headers, rebuilt by the reader
        block.insert(block.end(), columnSets.begin(), columnSets.end());
        block.insert(block.end(), rowSets.begin(), rowSets.end());
        // With 3 columns, 2 rows and one word per set, this form takes 20 + 5 + 2 + 20 = 47 words,
        // against 4 + 5 = 9 for the plain one.
        if (input.relocatableGrids) {
            block.resize(block.size() + size_t(2 * w), 0);                // two spare sets
            block.resize(block.size() + size_t(4 * (columns + rows)), 0); // set headers
        }
        // Cells are stored floor after floor, so each floor's cells are one contiguous range.
        firstCell += n;
    }

    // The image.
    std::vector<uint8_t> out;
    vxgl::S_PATH_DATA_HEADER header{};
    header.version = input.relocatableGrids ? vxgl::kPathDataRelocatableGrids : 0x02010000;
    header.extentX = extentX;
    header.extentY = extentY;
    header.floors = floorCount;
    header.vertices = int32_t(vertices.size());
    int32_t indexCount = 0;
    for (const Cell& c : cells)
        indexCount += int32_t(c.corners.size());
    header.vertexIndices = indexCount;
    header.neighbours = indexCount;
    header.cells = cellCount;
    header.corridors = int32_t(corridors.size());
    header.portalPoints = int32_t(portals.size());
    header.links = linkCount;
    int32_t refCount = 0;
    for (const Corridor& k : corridors)
        refCount += int32_t(k.refs.size());
    header.linkRefs = refCount;
    int32_t distanceCount = 0;
    for (const auto& d : distances)
        distanceCount += int32_t(d.size());
    header.linkDistances = distanceCount;
    uint32_t gridWords = 0;
    for (const auto& g : grids)
        gridWords += uint32_t(g.size());
    // Counted in words, not bytes: the attribute records follow directly after all grid blocks.
    header.attributeOffset = gridWords;
    header.attributeRecordSize = input.attributeRecordSize;
    // The division drops an incomplete last record: 7 words with a record size of 3 give 2
    // records, and the seventh word is not written. A record size of 0 means no records.
    header.attributeRecords =
        input.attributeRecordSize > 0 ? int32_t(input.attributeWords.size()) / input.attributeRecordSize : 0;
    put(out, header);
    // From here the order of the loops is the layout of the image. The offsets in the records are
    // running counts over the tables, so a table and the records pointing into it must be walked
    // in the same order.
    for (int32_t f = 0; f < floorCount; ++f) {
        const int32_t nextStart =
            f + 1 < floorCount ? floorVertexStart[size_t(f + 1)] : int32_t(vertices.size());
        vxgl::S_PATH_FLOOR record{};
        record.vertices = nextStart - floorVertexStart[size_t(f)];
        record.vertexIndices = floorIndices[size_t(f)];
        record.cells = floorCells[size_t(f)];
        record.corridors = floorCorridors[size_t(f)];
        record.links = floorLinks[size_t(f)];
        record.gridWords = int32_t(grids[size_t(f)].size());
        put(out, record);
    }
    for (const Point& v : vertices)
        put(out, vxgl::S_PATH_VERTEX{v[0], v[1]});
    for (const Cell& c : cells)
        for (int32_t v : c.corners)
            put(out, v);
    for (const Cell& c : cells)
        for (int32_t n : c.neighbours)
            put(out, vxgl::S_PATH_NEIGHBOUR{int16_t(n), int16_t(n < 0 ? -1 : 0)});
    int32_t indexAt = 0;
    for (const Cell& c : cells) {
        vxgl::S_PATH_CELL record{};
        // firstIndex and firstNeighbour are equal because each corner has exactly one neighbour
        // entry.
        record.firstIndex = indexAt;
        record.corners = int8_t(c.corners.size());
        record.firstNeighbour = indexAt;
        record.corridor = int16_t(c.corridor);
        record.clearance = c.clearance;
        record.nx = c.plane[0];
        record.ny = c.plane[1];
        record.nz = c.plane[2];
        record.h0 = c.plane[3];
        put(out, record);
        indexAt += int32_t(c.corners.size());
    }
    int32_t refAt = 0;
    for (const Corridor& k : corridors) {
        vxgl::S_PATH_CORRIDOR record{};
        record.firstCell = int16_t(k.firstCell);
        record.cellCount = int8_t(k.cellCount);
        record.firstPortal = k.firstPortal;
        record.firstLinkRef = int16_t(refAt);
        record.linkRefCount = int8_t(k.refs.size());
        // The first cell can speak for the run, since a change of attribute starts a new corridor.
        record.attribute = int16_t(cells[size_t(k.firstCell)].attribute);
        put(out, record);
        refAt += int32_t(k.refs.size());
    }
    for (const Point& p : portals)
        put(out, vxgl::S_PATH_VERTEX{p[0], p[1]});
    int32_t distanceAt = 0;
    for (int32_t l = 0; l < linkCount; ++l) {
        const Link& link = links[size_t(l)];
        vxgl::S_PATH_LINK record{};
        record.cell0 = int16_t(link.cell0);
        record.cell1 = int16_t(link.cell1);
        record.partner = int16_t(link.partner);
        record.firstDistance = distanceAt;
        record.vertex0 = link.vertex0;
        record.vertex1 = link.vertex1;
        record.x = link.point[0];
        record.y = link.point[1];
        put(out, record);
        // Advances by this link's entries, matching the distance table below, where each map
        // yields its entries in ascending order of the other link.
        distanceAt += int32_t(distances[size_t(l)].size());
    }
    for (const Corridor& k : corridors)
        for (const auto& [link, side] : k.refs)
            put(out, vxgl::S_PATH_LINK_REF{int16_t(link), 0, side, {}});
    for (int32_t l = 0; l < linkCount; ++l)
        for (const auto& [other, entry] : distances[size_t(l)])
            put(out, vxgl::S_PATH_LINK_DISTANCE{0, 0, other, entry.first, entry.second});
    for (const auto& g : grids)
        for (uint32_t w : g)
            put(out, w);
    for (int32_t i = 0; i < header.attributeRecords * input.attributeRecordSize; ++i)
        put(out, input.attributeWords[size_t(i)]);
    // The full size is known only once everything is appended, so it is patched into bytes 12 to
    // 15 of the header already written.
    const uint32_t total = uint32_t(out.size());
    std::memcpy(out.data() + 12, &total, 4);
    return out;
}

} // namespace nerithpath
