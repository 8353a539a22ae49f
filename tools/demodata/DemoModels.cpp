// The demo set's model files: the demo character's model set "RES:Chara000/chara000.ambrix.gz"
// (the path its character base row names), a container whose "default.g1m" section is a skinned
// low-poly figure (blocks with normals and texture coordinates into its texture atlas of skin,
// hair and clothes) on two skeletons with one cloth
// record (the cape), one ponytail record (two bones under the head), one Verlet cloth record
// (a ribbon hanging from the belt) and one skinned cloth record (the sash's other end, whose six
// particles drive six bones under the root), followed by its shape
// file "face.g1h" (one part of two targets: a wider top and a forward lean) and its swing file
// "hair.swg" (one hair swing on the top bone) and its object-id table "chara000_nodes.bin" (the
// names of the two weapon nodes, a sword and a staff) and the player's texture "chara000.g1t"; the
// other characters' texture "Chara000/chara000_other.g1t"; beside it the face sequence
// "Chara000/chara000_face.ambrix.gz" (section "face00.pac": a blink on track 0, a nod on track 1);
// and the demo character's motions in the motion set its character row names (motion
// set 0, "Character/Motion00/motion00_<number>"): an idle (motion 0), a walk (motion 11) and a
// run (motion 21), all of cubic curves, and the battle's idle (motion 1000, the idle's curves). Also the shared models the loading sequence holds for every screen and
// the battle cursor's base motion.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "ContainerWriter.h"
#include "DemoTables.h"
#include "GzBlockWriter.h"
#include "ModelFileWriter.h"
#include "DemoBlocks.h"
#include "MotionFileWriter.h"
#include "ShapeFileWriter.h"
#include "SwingFileWriter.h"
#include "TextureFileWriter.h"

namespace demodata {

namespace {

constexpr const char* kModelArchive = "PACK00_01.PAK";
constexpr const char* kDemoCharacterModelSet = "Data/x64/Chara000/chara000.ambrix.gz";
constexpr const char* kDemoIdleMotion = "Data/x64/Character/Motion00/motion00_000.ambrix.gz";
constexpr const char* kDemoWalkMotion = "Data/x64/Character/Motion00/motion00_011.ambrix.gz";
constexpr const char* kDemoRunMotion = "Data/x64/Character/Motion00/motion00_021.ambrix.gz";
// The item box's opening: motion 0 of its own motion set (kDemoItemBoxMotionSet).
constexpr const char* kDemoItemBoxOpenMotionFile = "Data/x64/Character/Motion37/motion37_000.ambrix.gz";
static_assert(kDemoItemBoxMotionSet == 37, "the opening's file is in the item box's motion set");
// The battle's idle (motion 1000, the first battle motion every character of the set plays when it
// stands in the fight): the same curves as the field's idle.
constexpr const char* kDemoBattleIdleMotion = "Data/x64/Character/Motion00/motion00_1000.ambrix.gz";
constexpr const char* kDemoFaceSequence = "Data/x64/Chara000/chara000_face.ambrix.gz";
// The body skeleton's bones (ids 0 to 2) stand at these heights over bone 0, in field units
// (centimetres), like everything the field places.
constexpr float kBoneHeights[3] = {0.0f, kDemoFigureChestHeight, 150.0f};
// The weapons' bones (5 and 6) and their node names, which the model set's object-id table
// "chara000_nodes.bin" gives them; node id n is bone n.
constexpr uint32_t kSwordBone = 5, kStaffBone = 6;
// Vertex element types and usages of the body's layout.
constexpr uint8_t kFloat2 = 1, kFloat3 = 2, kUbyte4 = 5, kUbyte4N = 13;
constexpr uint8_t kPosition = 0, kBlendWeight = 1, kBlendIndices = 2, kNormal = 3, kTexCoord = 5;
// Position, normal, texture coordinate, blend indices and weights.
constexpr uint32_t kBodyStride = 40;
// Cloth numbers from 10000 name the Verlet cloth records, in order.
constexpr uint16_t kRibbonClothNumber = 10000;

std::array<float, 12> bone(float y) {
    return {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, y, 0.0f, 1.0f};
}
// A bone under parent (its index in the fourth word), turned by the quaternion q and placed at p
// in the parent's frame.
std::array<float, 12> childBone(int32_t parent, const std::array<float, 4>& q, const std::array<float, 3>& p) {
    std::array<float, 12> b = {1.0f, 1.0f, 1.0f, 0.0f, q[0], q[1], q[2], q[3], p[0], p[1], p[2], 1.0f};
    std::memcpy(&b[3], &parent, 4);
    return b;
}

// The ponytail: two segments of 15 cm from the back of the head (bones 3 and 4 under the head
// bone). At rest the chain sticks out straight behind the head (the segments' x axis turned to
// -z); the step lets it fall and hang.
constexpr float kPonytailSegment = 15.0f;
constexpr float kHalfTurn = 0.70710677f;

// The cells of the figure's texture atlas (DemoBlocks.h): what each part of the figure is made of.
enum FigureCell : uint32_t { kSkin, kHair, kShirt, kTrousers, kCapeCloth, kSashCloth, kMetal, kWood };
// The atlas's colours, by cell, of the player's clothes and of everybody else's: the same skin and
// metal and wood, their own hair, shirt, trousers, cape and sash.
constexpr uint32_t kPlayerColours[] = {0xE9BF9A, 0x4A3322, 0x3A5FA8, 0x3B3B46, 0x7A2630, 0xD6B04A, 0xB8BCC4, 0x7A5532};
constexpr uint32_t kOtherColours[] = {0xD9A57F, 0xC9A25A, 0x4F8A3C, 0x6B5A44, 0x35506B, 0x9B3F86, 0xB8BCC4, 0x7A5532};

// A low-poly figure 170 cm tall: legs in trousers on the root bone, the trunk and arms in the
// shirt on the chest bone, the head's skin on the head bone with a cap of hair over its top.
constexpr DemoBlock kBodyParts[] = {
    atlasBlock({-17.0f, 0.0f, -8.0f}, {-3.0f, 80.0f, 8.0f}, 0, kTrousers),       // right leg
    atlasBlock({3.0f, 0.0f, -8.0f}, {17.0f, 80.0f, 8.0f}, 0, kTrousers),         // left leg
    atlasBlock({-21.0f, 78.0f, -11.0f}, {21.0f, 140.0f, 11.0f}, 1, kShirt),      // trunk
    atlasBlock({-30.0f, 86.0f, -6.0f}, {-21.0f, 138.0f, 6.0f}, 1, kShirt),       // right arm
    atlasBlock({21.0f, 86.0f, -6.0f}, {30.0f, 138.0f, 6.0f}, 1, kShirt),         // left arm
    atlasBlock({-11.0f, 141.0f, -11.0f}, {11.0f, 170.0f, 11.0f}, 2, kSkin),      // head
    atlasBlock({-11.5f, 163.0f, -11.5f}, {11.5f, 171.5f, 11.5f}, 2, kHair),      // hair
};
constexpr float kBodyMin[3] = {-30.0f, 0.0f, -19.0f}; // to the staff on the back
constexpr float kBodyMax[3] = {30.0f, 171.5f, 11.5f};

void bodyMesh(std::vector<DemoBlockVertex>& vertices, std::vector<uint32_t>& indices) {
    appendBlockFaces(kBodyParts, vertices, indices);
}

// The cape's sheet: a grid of two columns and three rows behind the trunk, its top row at the
// shoulders, each lower row 30 cm down, a little wider and further back. Point r x 2 + c.
constexpr int kCapeColumns = 2, kCapeRows = 3;
std::array<float, 4> capePoint(int r, int c) {
    constexpr float kTop = 138.0f, kRowDrop = 30.0f, kHalfWidth = 18.0f, kFlare = 2.0f, kBack = -13.0f;
    const float side = c == 0 ? -1.0f : 1.0f;
    return {side * (kHalfWidth + kFlare * float(r)), kTop - kRowDrop * float(r), kBack - float(r), 1.0f};
}

// The cape's mesh: one vertex per point of the sheet (its cloth mesh draws the sheet's points as
// these vertices), all on the root bone, and each cell's two triangles from both sides.
void capeMesh(std::vector<DemoBlockVertex>& vertices, std::vector<uint32_t>& indices) {
    for (int r = 0; r < kCapeRows; ++r)
        for (int c = 0; c < kCapeColumns; ++c) {
            const std::array<float, 4> p = capePoint(r, c);
            DemoBlockVertex vertex{};
            for (int axis = 0; axis < 3; ++axis)
                vertex.position[axis] = p[size_t(axis)];
            vertex.normal[2] = -1.0f;
            const DemoAtlasRect cell = demoAtlasCell(kCapeCloth);
            vertex.uv[0] = cell.uv[0] + (cell.uv[2] - cell.uv[0]) * float(c);
            vertex.uv[1] = cell.uv[1] + (cell.uv[3] - cell.uv[1]) * float(r) / float(kCapeRows - 1);
            vertex.bone = 0;
            vertices.push_back(vertex);
        }
    for (uint32_t r = 0; r + 1 < uint32_t(kCapeRows); ++r) {
        const uint32_t a = r * kCapeColumns, b = a + 1, c = a + kCapeColumns, d = c + 1;
        indices.insert(indices.end(), {a, b, c, b, d, c, a, c, b, b, c, d});
    }
}

// The sash's ribbon: a strip of two columns and three rows hanging behind the left leg from the
// belt, below the cape's hem, 6 cm wide, each lower row 18 cm down and a little further back.
// Point r x 2 + c.
constexpr int kRibbonColumns = 2, kRibbonRows = 3;
std::array<float, 4> ribbonPoint(int r, int c) {
    constexpr float kTop = 80.0f, kRowDrop = 18.0f, kLeft = 7.0f, kWidth = 6.0f, kBack = -10.0f;
    return {kLeft + kWidth * float(c), kTop - kRowDrop * float(r), kBack - float(r), 1.0f};
}

// The ribbon's mesh: one vertex per point of the strip, all on the root bone, each cell's two
// triangles from both sides.
void ribbonMesh(std::vector<DemoBlockVertex>& vertices, std::vector<uint32_t>& indices) {
    for (int r = 0; r < kRibbonRows; ++r)
        for (int c = 0; c < kRibbonColumns; ++c) {
            const std::array<float, 4> p = ribbonPoint(r, c);
            DemoBlockVertex vertex{};
            for (int axis = 0; axis < 3; ++axis)
                vertex.position[axis] = p[size_t(axis)];
            vertex.normal[2] = -1.0f;
            const DemoAtlasRect cell = demoAtlasCell(kSashCloth);
            vertex.uv[0] = cell.uv[0] + (cell.uv[2] - cell.uv[0]) * float(c);
            vertex.uv[1] = cell.uv[1] + (cell.uv[3] - cell.uv[1]) * float(r) / float(kRibbonRows - 1);
            vertex.bone = 0;
            vertices.push_back(vertex);
        }
    for (uint32_t r = 0; r + 1 < uint32_t(kRibbonRows); ++r) {
        const uint32_t a = r * kRibbonColumns, b = a + 1, c = a + kRibbonColumns, d = c + 1;
        indices.insert(indices.end(), {a, b, c, b, d, c, a, c, b, b, c, d});
    }
}

// The sash's other end: a skinned cloth of two columns and three rows hanging behind the right
// leg from the belt, mirroring the ribbon, each lower row 18 cm down and 4 cm further back, so at
// rest it trails behind and the step lets it swing down. Particle r x 2 + c drives bone
// kSashEndFirstBone + r x 2 + c, a bone under the root standing at the particle's rest place,
// turned to its rest frame.
constexpr int kSashEndColumns = 2, kSashEndRows = 3;
constexpr uint32_t kSashEndFirstBone = 7;
constexpr uint32_t kSashEndParticles = uint32_t(kSashEndColumns * kSashEndRows);
std::array<float, 4> sashEndPoint(int r, int c) {
    constexpr float kTop = 80.0f, kRowDrop = 18.0f, kRight = -13.0f, kWidth = 6.0f, kBack = -10.0f, kTrail = 4.0f;
    return {kRight + kWidth * float(c), kTop - kRowDrop * float(r), kBack - kTrail * float(r), 1.0f};
}

// A particle's frame at rest, as the cloth's step builds it: x along the sheet towards the
// particle's child (from its parent for the bottom row), y the sheet's normal (across x along),
// z across towards the next column. Answered as the unit quaternion (x, y, z, w) that turns a
// bone's axes onto these.
std::array<float, 4> sashEndRestTurn(int r, int c) {
    const auto sub = [](const std::array<float, 4>& p, const std::array<float, 4>& q) {
        return std::array<float, 3>{p[0] - q[0], p[1] - q[1], p[2] - q[2]};
    };
    const auto unit = [](std::array<float, 3> v) {
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return std::array<float, 3>{v[0] / length, v[1] / length, v[2] / length};
    };
    const auto cross = [](const std::array<float, 3>& p, const std::array<float, 3>& q) {
        return std::array<float, 3>{p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
    };
    const std::array<float, 3> along = unit(r + 1 < kSashEndRows ? sub(sashEndPoint(r + 1, c), sashEndPoint(r, c))
                                                                 : sub(sashEndPoint(r, c), sashEndPoint(r - 1, c)));
    const std::array<float, 3> across = unit(c + 1 < kSashEndColumns ? sub(sashEndPoint(r, c + 1), sashEndPoint(r, c))
                                                                     : sub(sashEndPoint(r, c), sashEndPoint(r, c - 1)));
    const std::array<float, 3> normal = unit(cross(across, along));
    const std::array<float, 3> side = unit(cross(along, normal));
    // The rotation's columns are the turned axes: m[i][j] is axis j's component i.
    const float m[3][3] = {{along[0], normal[0], side[0]}, {along[1], normal[1], side[1]}, {along[2], normal[2], side[2]}};
    const float w = 0.5f * std::sqrt(1.0f + m[0][0] + m[1][1] + m[2][2]);
    return {(m[2][1] - m[1][2]) / (4.0f * w), (m[0][2] - m[2][0]) / (4.0f * w), (m[1][0] - m[0][1]) / (4.0f * w), w};
}

// The sash end's mesh. The vertex programs place every vertex of a draw by its palette's first
// bone, so the sheet is drawn as six rigid plates, one submesh each on a palette of its
// particle's bone alone: a plate runs from its particle along the sheet to the next row (8 cm of
// fringe below the bottom row) and over half the sheet's width towards the other column, 1 cm
// thick, in its bone's frame. Answers where each plate's indices start, and the end.
std::array<uint32_t, kSashEndParticles + 1> sashEndMesh(std::vector<DemoBlockVertex>& vertices,
                                                          std::vector<uint32_t>& indices) {
    std::array<uint32_t, kSashEndParticles + 1> starts{};
    for (int r = 0; r < kSashEndRows; ++r)
        for (int c = 0; c < kSashEndColumns; ++c) {
            starts[size_t(r * kSashEndColumns + c)] = uint32_t(indices.size());
            float length = 8.0f;
            if (r + 1 < kSashEndRows) {
                const std::array<float, 4> p = sashEndPoint(r, c), q = sashEndPoint(r + 1, c);
                length = std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) +
                                   (q[2] - p[2]) * (q[2] - p[2]));
            }
            const float halfWidth = 3.0f;
            const DemoBlock plate[] = {atlasBlock({0.0f, -0.5f, c == 0 ? 0.0f : -halfWidth},
                                                  {length, 0.5f, c == 0 ? halfWidth : 0.0f}, 0, kSashCloth)};
            appendBlockFaces(plate, vertices, indices);
        }
    starts[kSashEndParticles] = uint32_t(indices.size());
    return starts;
}

// The weapons the figure carries as nodes of its own model, each on a bone of its own under the
// root (at the root's place, so a weapon's vertices stand where they are written): a sword hanging
// from the right hand (weapon 0) and a staff across the back (weapon 1). Each is one submesh whose
// palette names only its bone, so hiding the bone leaves the weapon out of the drawing.
constexpr DemoBlock kSwordBlocks[] = {
    atlasBlock({-26.5f, 78.0f, -1.5f}, {-24.5f, 88.0f, 1.5f}, 0, kWood),  // grip, in the hand
    atlasBlock({-29.0f, 75.0f, -4.0f}, {-22.0f, 78.0f, 4.0f}, 0, kMetal), // guard
    atlasBlock({-26.8f, 25.0f, -1.0f}, {-24.2f, 75.0f, 1.0f}, 0, kMetal), // blade
};
constexpr DemoBlock kStaffBlocks[] = {
    atlasBlock({-2.0f, 10.0f, -19.0f}, {2.0f, 175.0f, -16.0f}, 0, kWood),
};

void addBody(modelfile::Geometry& geometry, const std::string& shader) {
    std::vector<DemoBlockVertex> mesh;
    std::vector<uint32_t> indices;
    bodyMesh(mesh, indices);
    const modelfile::Bytes vertices = blockVertexBytes(mesh);
    std::vector<DemoBlockVertex> capeVertices;
    std::vector<uint32_t> capeIndices;
    capeMesh(capeVertices, capeIndices);
    const modelfile::Bytes capeBytes = blockVertexBytes(capeVertices);
    // The weapons share one buffer: the sword's faces, then the staff's.
    std::vector<DemoBlockVertex> weaponVertices;
    std::vector<uint32_t> weaponIndices;
    appendBlockFaces(kSwordBlocks, weaponVertices, weaponIndices);
    const uint32_t swordIndexCount = uint32_t(weaponIndices.size());
    appendBlockFaces(kStaffBlocks, weaponVertices, weaponIndices);
    const modelfile::Bytes weaponBytes = blockVertexBytes(weaponVertices);
    std::vector<DemoBlockVertex> ribbonVertices;
    std::vector<uint32_t> ribbonIndices;
    ribbonMesh(ribbonVertices, ribbonIndices);
    const modelfile::Bytes ribbonBytes = blockVertexBytes(ribbonVertices);
    std::vector<DemoBlockVertex> sashEndVertices;
    std::vector<uint32_t> sashEndIndices;
    const std::array<uint32_t, kSashEndParticles + 1> plateStarts = sashEndMesh(sashEndVertices, sashEndIndices);
    const modelfile::Bytes sashEndBytes = blockVertexBytes(sashEndVertices);
    geometry.vertexBuffers = {{kBodyStride, 0, vertices.data()},
                              {kBodyStride, 0, capeBytes.data()},
                              {kBodyStride, 0, weaponBytes.data()},
                              {kBodyStride, 0, ribbonBytes.data()},
                              {kBodyStride, 0, sashEndBytes.data()}};
    modelfile::VertexLayout layout;
    layout.buffers = {0};
    layout.elements = {{0, 0, kFloat3, 0, kPosition, 0},
                       {0, 12, kFloat3, 0, kNormal, 0},
                       {0, 24, kFloat2, 0, kTexCoord, 0},
                       {0, 32, kUbyte4, 0, kBlendIndices, 0},
                       {0, 36, kUbyte4N, 0, kBlendWeight, 0}};
    modelfile::VertexLayout capeLayout = layout;
    capeLayout.buffers = {1};
    modelfile::VertexLayout weaponLayout = layout;
    weaponLayout.buffers = {2};
    modelfile::VertexLayout ribbonLayout = layout;
    ribbonLayout.buffers = {3};
    modelfile::VertexLayout sashEndLayout = layout;
    sashEndLayout.buffers = {4};
    geometry.layouts = {layout, capeLayout, weaponLayout, ribbonLayout, sashEndLayout};
    geometry.indexBuffers = {{16, 0, indices},       {16, 0, capeIndices},   {16, 0, weaponIndices},
                             {16, 0, ribbonIndices}, {16, 0, sashEndIndices}};
    // Palette 0 gives each body part its own bone: the root as it stands (it rests at the model's
    // origin), the chest and the head through their inverse bind matrices (the model's matrices 1
    // and 2), since their vertices are in model space. Palettes 1 and 2: the sword's bone and the
    // staff's, each taken as it stands; palettes 3 to 8: the bones of the sash end's six plates,
    // likewise.
    geometry.palettes = {{{0, 0, 0}, {1, 0, 1}, {2, 0, 2}},
                         {{0, kSwordBone, kSwordBone}},
                         {{0, kStaffBone, kStaffBone}}};
    for (uint32_t i = 0; i < kSashEndParticles; ++i)
        geometry.palettes.push_back({{0, kSashEndFirstBone + i, kSashEndFirstBone + i}});
    // One triangle list over all the indices, with its own format record (zero colours, mask 0).
    geometry.section1 = {std::array<uint8_t, 64>{}};
    modelfile::Submesh submesh;
    submesh.words[0] = 1;
    submesh.words[2] = 0;
    submesh.words[3] = 0;
    submesh.ranges = {{kTriangleList, 0, 0, 0, uint32_t(indices.size())}};
    modelfile::Submesh capeSubmesh = submesh;
    capeSubmesh.words[1] = 1; // the cape's layout
    capeSubmesh.words[7] = 1; // and its indices
    capeSubmesh.ranges = {{kTriangleList, 0, 0, 0, uint32_t(capeIndices.size())}};
    modelfile::Submesh swordSubmesh = submesh;
    swordSubmesh.words[1] = 2; // the weapons' layout
    swordSubmesh.words[2] = 1; // the sword's palette
    swordSubmesh.words[7] = 2; // and the weapons' indices
    swordSubmesh.ranges = {{kTriangleList, 0, 0, 0, swordIndexCount}};
    modelfile::Submesh staffSubmesh = swordSubmesh;
    staffSubmesh.words[2] = 2;
    staffSubmesh.ranges = {{kTriangleList, 0, 0, swordIndexCount, uint32_t(weaponIndices.size()) - swordIndexCount}};
    modelfile::Submesh ribbonSubmesh = submesh;
    ribbonSubmesh.words[1] = 3; // the ribbon's layout
    ribbonSubmesh.words[7] = 3; // and its indices
    ribbonSubmesh.ranges = {{kTriangleList, 0, 0, 0, uint32_t(ribbonIndices.size())}};
    geometry.submeshes = {submesh, capeSubmesh, swordSubmesh, staffSubmesh, ribbonSubmesh};
    std::vector<uint32_t> plateSubmeshes;
    for (uint32_t i = 0; i < kSashEndParticles; ++i) {
        modelfile::Submesh plate = submesh;
        plate.words[1] = 4;     // the sash end's layout
        plate.words[2] = 3 + i; // its particle's bone
        plate.words[7] = 4;     // and the sash end's indices
        plate.ranges = {{kTriangleList, 0, 0, plateStarts[i], plateStarts[i + 1] - plateStarts[i]}};
        plateSubmeshes.push_back(uint32_t(geometry.submeshes.size()));
        geometry.submeshes.push_back(plate);
    }
    // The one material draws texture 0 of the figure's texture set (coordinate set 0, usage 1: the
    // stage texture), its atlas.
    modelfile::Material material;
    material.textures.push_back({0, 0, 0, 0, 1, 0});
    geometry.materials = {material};
    // One parameter set, which every submesh names (set 0): the model colour and the unlit emissive
    // range of the figure's one material (material group 0).
    geometry.parameterSets = {{modelColourParameter(), emissiveRangeParameter()}};
    modelfile::MeshEntry body;
    // A mesh entry is named after the shader-table row it draws with (its scene slot).
    body.name = shader;
    // A skinned entry (kind 1) on bone palette 0: the model object's palette places it in the world.
    // Its buffer is not one vertex per point of cloth record 0, so the sheet leaves it as it is.
    body.kind = 1;
    body.value16 = 0;
    body.submeshes = {0};
    // The cape: the cloth mesh of cloth record 0, one vertex per point, on the same palette.
    modelfile::MeshEntry cape = body;
    cape.submeshes = {1};
    modelfile::MeshEntry sword = body;
    sword.submeshes = {2};
    modelfile::MeshEntry staff = body;
    staff.submeshes = {3};
    // The ribbon: the cloth mesh of Verlet cloth record 0 (cloth number 10000).
    modelfile::MeshEntry ribbon = body;
    ribbon.value16 = kRibbonClothNumber;
    ribbon.submeshes = {4};
    // The sash end: an ordinary skinned entry on the bones its skinned cloth drives.
    modelfile::MeshEntry sashEnd = body;
    sashEnd.submeshes = plateSubmeshes;
    modelfile::MeshGroup skinned;
    skinned.lists[0] = {body, cape, ribbon};
    // The second group draws the body, the cape and the ribbon again, on the cape's skeleton: the
    // weapons' bones and the sash end's are not in it.
    modelfile::MeshGroup second = skinned;
    // It is the group the shadow passes draw: its entries name the characters' shadow-map shader,
    // which writes the light depth into the cascades' maps (and whose reflective-shadow-map variant
    // draws the group for the light propagation).
    for (modelfile::MeshEntry& entry : second.lists[0])
        entry.name = kCharacterShadowMapShader;
    // The staff stays the last entry: a plain entry drawn after the figure with the same shader
    // takes the palette uploaded last, and the staff's bone stands at the root's place.
    skinned.lists[0].push_back(sashEnd);
    skinned.lists[0].push_back(sword);
    skinned.lists[0].push_back(staff);
    second.skeleton = 1;
    second.kind = 1;
    geometry.meshGroups = {skinned, second};
    for (int axis = 0; axis < 3; ++axis) {
        geometry.boundsMin[axis] = kBodyMin[axis];
        geometry.boundsMax[axis] = kBodyMax[axis];
    }
}

// A cape behind the trunk: a grid of two columns and three rows hung from the root bone. The top
// row is pinned (skinned to palette entry 0, the root bone, so it stays where it rests in the
// root's frame); the two lower rows swing, held to their rest lengths by the column and row
// chains and kept straight by vertical bend and shear springs. Sixty sub-steps a second.
// A cape is light for its size: the air damps its swing (drag across the sheet 1.5 a second, along
// it 1.5), and pin springs hold the segment under each pinned point to the back's line, so the
// swing a quick turn gives it dies within a third of a second and walking leaves it trailing a
// little behind. With next to no drag and no pin springs the sheet, once swung, kept swinging for
// seconds, up over the shoulders and through the body.
std::vector<uint8_t> demoCapeRecord(modelfile::ModelFile& file) {
    constexpr int kColumns = kCapeColumns, kRows = kCapeRows;
    modelfile::ClothRecord cape;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            cape.points.push_back(capePoint(r, c));
    const auto distance = [&](int a, int b) {
        float sum = 0.0f;
        for (int axis = 0; axis < 3; ++axis) {
            const float d = cape.points[size_t(a)][size_t(axis)] - cape.points[size_t(b)][size_t(axis)];
            sum += d * d;
        }
        return std::sqrt(sum);
    };
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const int i = r * kColumns + c;
            modelfile::ClothNeighbor n;
            if (c > 0)
                n.left = i - 1;
            if (c + 1 < kColumns) {
                n.right = i + 1;
                n.restRight = distance(i, i + 1);
            }
            if (r > 0)
                n.up = i - kColumns;
            if (r + 1 < kRows) {
                n.down = i + kColumns;
                n.restDown = distance(i, i + kColumns);
            }
            cape.neighbors.push_back(n);
        }
    cape.pins.resize(kColumns); // the top row, on palette entry 0 with weight 1
    for (modelfile::ClothPin& pin : cape.pins)
        pin.normal = {0.0f, 0.0f, -1.0f, 0.0f};
    for (int c = 0; c < kColumns; ++c)
        cape.columnStarts.push_back(uint32_t(c));
    for (int r = 1; r < kRows; ++r)
        cape.rowStarts.push_back(uint32_t(r * kColumns));
    const auto putWord = [&](size_t at, uint32_t value) { std::memcpy(cape.head.data() + at, &value, 4); };
    const auto putFloat = [&](size_t at, float value) { std::memcpy(cape.head.data() + at, &value, 4); };
    putWord(0x00, 0);           // root bone
    putWord(0x20, 0xFFFFFFFFu); // palette list entry 0: the model's palette
    putFloat(0x24, 1.0f);       // gravity scale
    putFloat(0x28, 0.1f);       // air drag
    putFloat(0x2C, 0.05f);      // tangential drag
    putFloat(0x34, 2.0f);       // vertical bend
    putFloat(0x38, 0.5f);       // shear
    putFloat(0x3C, 1.1f);       // stretch limit
    putFloat(0x40, 0.5f);       // slide factor
    putFloat(0x44, 60.0f);      // step rate
    const uint16_t multiplier = 1;
    std::memcpy(cape.head.data() + 0x48, &multiplier, 2);
    cape.head[0x4B] = 1;        // pin springs
    putFloat(0x4C, 0.5f);         // pre-roll time
    putFloat(0x50, 1.0f / 30.0f); // pre-roll step
    putFloat(0x5C, 1.0f);         // loop relaxation
    return modelfile::clothRecordBytes(file, cape);
}

// The ribbon's Verlet cloth record: the top row pinned to palette entry 0 (the root bone, the
// frame the points are written in); the lower rows fall by position Verlet, held to their rest
// lengths across, down and along the cell diagonals, three passes a step, sixty steps a second.
std::vector<uint8_t> demoRibbonRecord(modelfile::ModelFile& file) {
    modelfile::VerletClothRecord ribbon;
    for (int r = 0; r < kRibbonRows; ++r)
        for (int c = 0; c < kRibbonColumns; ++c)
            ribbon.points.push_back(ribbonPoint(r, c));
    const auto distance = [&](int a, int b) {
        float sum = 0.0f;
        for (int axis = 0; axis < 3; ++axis) {
            const float d = ribbon.points[size_t(a)][size_t(axis)] - ribbon.points[size_t(b)][size_t(axis)];
            sum += d * d;
        }
        return std::sqrt(sum);
    };
    for (int r = 0; r < kRibbonRows; ++r)
        for (int c = 0; c < kRibbonColumns; ++c) {
            const int i = r * kRibbonColumns + c;
            modelfile::ClothNeighbor n;
            if (c > 0)
                n.left = i - 1;
            if (c + 1 < kRibbonColumns) {
                n.right = i + 1;
                n.restRight = distance(i, i + 1);
            }
            if (r > 0)
                n.up = i - kRibbonColumns;
            if (r + 1 < kRibbonRows) {
                n.down = i + kRibbonColumns;
                n.restDown = distance(i, i + kRibbonColumns);
            }
            ribbon.neighbors.push_back(n);
        }
    ribbon.pins.resize(kRibbonColumns); // the top row, on palette entry 0 with weight 1
    for (modelfile::ClothPin& pin : ribbon.pins)
        pin.normal = {0.0f, 0.0f, -1.0f, 0.0f};
    const auto putWord = [&](size_t at, uint32_t value) { std::memcpy(ribbon.head.data() + at, &value, 4); };
    const auto putFloat = [&](size_t at, float value) { std::memcpy(ribbon.head.data() + at, &value, 4); };
    putWord(0x00, 0);           // root bone
    putWord(0x10, 0xFFFFFFFFu); // palette list entry 0: the model's palette
    putFloat(0x14, 1.0f);       // gravity scale
    putFloat(0x18, 0.02f);      // air drag
    putFloat(0x1C, 0.01f);      // tangential drag
    putFloat(0x20, 0.1f);       // damping
    putFloat(0x24, 1.0f);       // stiffness across
    putFloat(0x28, 1.0f);       // stiffness down
    putFloat(0x2C, 0.5f);       // stiffness along the diagonals
    putFloat(0x48, 0.5f);       // slide factor
    putFloat(0x4C, 60.0f);      // step rate
    putFloat(0x50, 0.5f);       // pre-roll time
    putFloat(0x54, 1.0f / 30.0f); // pre-roll step
    ribbon.head[0x60] = 0;      // no rest bend
    ribbon.head[0x62] = 3;      // passes a step
    return modelfile::verletClothRecordBytes(file, ribbon);
}

// The sash end's skinned cloth record, on the root bone: the top row is pinned and skinned each
// frame to its own bones (weight 1: the bone's origin in the root's frame, where the skeleton puts
// it), the two rows below are the one simulated range, held to their rest lengths across and
// down and by the diagonals. Sixty steps a second, half a second of pre-roll, no collider groups.
std::vector<uint8_t> demoSashEndRecord(modelfile::ModelFile& file) {
    modelfile::SkinnedClothRecord sash;
    for (int r = 0; r < kSashEndRows; ++r)
        for (int c = 0; c < kSashEndColumns; ++c)
            sash.points.push_back(sashEndPoint(r, c));
    const auto distance = [&](int a, int b) {
        float sum = 0.0f;
        for (int axis = 0; axis < 3; ++axis) {
            const float d = sash.points[size_t(a)][size_t(axis)] - sash.points[size_t(b)][size_t(axis)];
            sum += d * d;
        }
        return std::sqrt(sum);
    };
    for (int r = 0; r < kSashEndRows; ++r)
        for (int c = 0; c < kSashEndColumns; ++c) {
            const int i = r * kSashEndColumns + c;
            modelfile::SkinnedClothParticle p;
            if (c + 1 < kSashEndColumns)
                p.acrossNext = i + 1;
            if (c > 0) {
                p.acrossPrev = i - 1;
                p.acrossLength = distance(i, i - 1);
            }
            if (r > 0)
                p.parent = i - kSashEndColumns;
            if (r + 1 < kSashEndRows) {
                p.child = i + kSashEndColumns;
                p.childLength = distance(i, i + kSashEndColumns);
            }
            if (r == 0) {
                p.flags = 1; // pinned
                modelfile::SkinnedClothSkin skin;
                skin.particle = uint32_t(i);
                skin.sources[0] = int32_t(kSashEndFirstBone) + i;
                sash.skins.push_back(skin);
            }
            sash.particles.push_back(p);
            sash.bones.push_back(int32_t(kSashEndFirstBone) + i);
        }
    sash.ranges = {{uint32_t(kSashEndColumns), kSashEndParticles - 1}};
    const auto putFloat = [&](size_t at, float value) { std::memcpy(sash.head.data() + 48 + at, &value, 4); };
    std::memset(sash.head.data(), 0, 4); // root bone 0
    putFloat(0, 1.0f);            // gravity scale
    putFloat(4, 0.02f);           // air drag
    putFloat(8, 0.01f);           // tangential drag
    putFloat(12, 0.1f);           // damping
    putFloat(16, 1.0f);           // stiffness across
    putFloat(20, 1.0f);           // stiffness down
    putFloat(24, 0.5f);           // stiffness along the diagonals
    putFloat(52, 0.5f);           // slide factor
    putFloat(56, 60.0f);          // step rate
    putFloat(60, 0.5f);           // pre-roll time
    putFloat(64, 1.0f / 30.0f);   // pre-roll step
    sash.head[48 + 76] = 0;       // no rest bend
    sash.head[48 + 78] = 3;       // constraint passes a step
    return modelfile::skinnedClothRecordBytes(file, sash);
}

// The ponytail record: the chain of bones 3 and 4 hanging from the head bone, 60 sub-steps a
// second, no side limits, no end anchor, no collider groups.
std::vector<uint8_t> demoPonytailRecord(modelfile::ModelFile& file) {
    modelfile::PonytailRecord tail;
    tail.joints = {{3, kPonytailSegment, 3.0f, 2.0f}, {4, kPonytailSegment, 2.0f, 1.5f}};
    const auto putWord = [&](size_t at, uint32_t value) { std::memcpy(tail.head.data() + at, &value, 4); };
    const auto putFloat = [&](size_t at, float value) { std::memcpy(tail.head.data() + at, &value, 4); };
    putWord(0, 2);             // root bone: the head
    putWord(4, 0xFFFFFFFFu);   // no end bone
    putFloat(16, 1.0f);        // gravity scale
    putFloat(20, 0.02f);       // drag
    putFloat(28, 0.2f);        // twist stiffness
    putFloat(32, 0.05f);       // bend stiffness about y
    putFloat(36, 0.05f);       // bend stiffness about z
    putFloat(40, 1.05f);       // largest stretch
    putFloat(44, 0.5f);        // slide factor
    putFloat(48, 60.0f);       // step rate
    tail.head[52] = 1;         // step multiplier
    putFloat(56, 0.5f);        // pre-roll time
    putFloat(60, 1.0f / 30.0f); // pre-roll step
    return modelfile::ponytailRecordBytes(file, tail);
}

} // namespace

std::vector<uint8_t> demoCharacterModel(const std::string& shader) {
    modelfile::ModelFile file;
    modelfile::Skeleton body;
    body.first = {0, 1, 2, 3, 4, 5, 6};
    body.bones = {bone(kBoneHeights[0]), bone(kBoneHeights[1]), bone(kBoneHeights[2]),
                  childBone(2, {0.0f, kHalfTurn, 0.0f, kHalfTurn}, {0.0f, 15.0f, -9.0f}),
                  childBone(3, {0.0f, 0.0f, 0.0f, 1.0f}, {kPonytailSegment, 0.0f, 0.0f}),
                  childBone(0, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}),
                  childBone(0, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f})};
    // The sash end's bones, each at its particle's rest place in its rest frame; the cloth's step
    // writes each one's frame from then on.
    for (int r = 0; r < kSashEndRows; ++r)
        for (int c = 0; c < kSashEndColumns; ++c) {
            const std::array<float, 4> p = sashEndPoint(r, c);
            body.first.push_back(uint16_t(body.first.size()));
            body.bones.push_back(childBone(0, sashEndRestTurn(r, c), {p[0], p[1], p[2]}));
        }
    modelfile::addSkeleton(file, body);
    modelfile::Skeleton cape;
    cape.first = {0, 1};
    cape.bones = {bone(140.0f), bone(90.0f)};
    modelfile::addSkeleton(file, cape);
    // The body bones' inverse bind matrices (row-major, translation in the last row): each takes
    // a vertex from model space into its bone's frame.
    std::vector<std::array<float, 16>> inverseBinds;
    for (const float height : kBoneHeights)
        inverseBinds.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -height, 0, 1});
    modelfile::addMatrices(file, inverseBinds);
    modelfile::Geometry geometry;
    addBody(geometry, shader);
    modelfile::addGeometry(file, geometry);
    modelfile::addBlockChunk(file, modelfile::word("ONUN"), modelfile::word("5200"),
                             {modelfile::Block{1, {demoCapeRecord(file)}, 0},
                              modelfile::Block{2, {demoPonytailRecord(file)}, 0}});
    modelfile::addBlockChunk(file, modelfile::word("VNUN"), modelfile::word("0300"),
                             {modelfile::Block{1, {demoRibbonRecord(file)}, 0}});
    modelfile::addBlockChunk(file, modelfile::word("SNUN"), modelfile::word("0100"),
                             {modelfile::Block{1, {demoSashEndRecord(file)}, 0}});
    return modelfile::writeModelFile(file);
}

namespace {

// A curve from a at time 0 to b at half the duration and back to a at its end.
modelfile::MotionCurve thereAndBack(float a, float b, float duration) {
    return modelfile::MotionCurve{{{0.0f, 0.0f, b - a, a}, {0.0f, 0.0f, a - b, b}}, {duration * 0.5f, duration}};
}

} // namespace

// Half a second of breathing: the chest (bone 1) rises 2 cm and the head (bone 2) tips forward by
// 0.05 rad about x and back; the root keeps its bind pose (channel kind 0). The field's waits on
// the player's motion (the item box's reaction) end after one pass of the looping idle, so a
// short breath keeps them as short as the set's missing gestures would.
std::vector<uint8_t> demoIdleMotion() {
    constexpr float kDuration = 0.5f;
    const float halfTip = 0.025f; // half the angle: the quaternion's x
    modelfile::CurveMotionFile file;
    file.duration = kDuration;
    std::vector<modelfile::MotionChannel> channels(3);
    channels[0] = {0, 0, {}};
    // Kind 4: quaternion curves 0-3, position curves 4-6.
    channels[1] = {1, 4,
                   {modelfile::constantCurve(0.0f, kDuration), modelfile::constantCurve(0.0f, kDuration),
                    modelfile::constantCurve(0.0f, kDuration), modelfile::constantCurve(1.0f, kDuration),
                    modelfile::constantCurve(0.0f, kDuration),
                    thereAndBack(kBoneHeights[1], kBoneHeights[1] + 2.0f, kDuration),
                    modelfile::constantCurve(0.0f, kDuration)}};
    channels[2] = {2, 4,
                   {thereAndBack(0.0f, std::sin(halfTip), kDuration), modelfile::constantCurve(0.0f, kDuration),
                    modelfile::constantCurve(0.0f, kDuration), thereAndBack(1.0f, std::cos(halfTip), kDuration),
                    modelfile::constantCurve(0.0f, kDuration), modelfile::constantCurve(kBoneHeights[2], kDuration),
                    modelfile::constantCurve(0.0f, kDuration)}};
    file.objects = {channels};
    return modelfile::writeCurveMotion(file);
}

namespace {

// A curve through the given values at the given times (the first at time 0), straight between
// them.
modelfile::MotionCurve throughPoints(const std::vector<float>& values, const std::vector<float>& times) {
    modelfile::MotionCurve curve;
    for (size_t k = 1; k < values.size(); ++k) {
        curve.segments.push_back({0.0f, 0.0f, values[k] - values[k - 1], values[k - 1]});
        curve.ends.push_back(times[k]);
    }
    return curve;
}

// A stride: the body (bone 0) sways about y to each side and back once a cycle and bobs up
// `bobs` times; chest and head keep their heights and turn against the sway. The turns are
// quaternion curves through the sway's turning points and the upright between them, so a turn
// stays a rotation of its own length between the samples.
std::vector<uint8_t> strideMotion(float cycle, float sway, float chestTurn, float headTurn, float bob, int bobs) {
    const std::vector<float> swayTimes = {0.0f, cycle * 0.25f, cycle * 0.5f, cycle * 0.75f, cycle};
    auto turn = [&](uint32_t bone, float angle, float height, float lift) {
        std::vector<float> x, y, z, w;
        for (const float share : {0.0f, 1.0f, 0.0f, -1.0f, 0.0f}) {
            const float half = angle * share * 0.5f;
            x.push_back(0.0f);
            y.push_back(std::sin(half));
            z.push_back(0.0f);
            w.push_back(std::cos(half));
        }
        std::vector<float> heights = {height}, liftTimes = {0.0f};
        for (int b = 0; b < bobs; ++b) {
            heights.push_back(height + lift);
            heights.push_back(height);
            liftTimes.push_back(cycle * (float(b) + 0.5f) / float(bobs));
            liftTimes.push_back(cycle * float(b + 1) / float(bobs));
        }
        // Kind 4: quaternion curves 0-3, position curves 4-6.
        return modelfile::MotionChannel{int32_t(bone), 4,
                                        {throughPoints(x, swayTimes), throughPoints(y, swayTimes),
                                         throughPoints(z, swayTimes), throughPoints(w, swayTimes),
                                         modelfile::constantCurve(0.0f, cycle), throughPoints(heights, liftTimes),
                                         modelfile::constantCurve(0.0f, cycle)}};
    };
    modelfile::CurveMotionFile file;
    file.duration = cycle;
    file.objects = {{turn(0, sway, kBoneHeights[0], bob), turn(1, chestTurn, kBoneHeights[1], 0.0f),
                     turn(2, headTurn, kBoneHeights[2], 0.0f)}};
    return modelfile::writeCurveMotion(file);
}

} // namespace

// One second of walking: the body sways 0.15 rad about y to each side and bobs 3 cm; chest and
// head turn against the sway. A motion of cubic curves, the kind the characters' motion player
// reads (packed keys give it no motion data: the figure walked in its bind pose).
std::vector<uint8_t> demoWalkMotion() {
    return strideMotion(kDemoWalkSeconds, kDemoWalkSway, -0.1f, -0.05f, kDemoWalkBob, 1);
}

// The run the player plays at full stick (the keys' speed): a quicker stride of 0.6 s with a
// wider sway and a bob of 4 cm on each of its two steps.
std::vector<uint8_t> demoRunMotion() {
    return strideMotion(kDemoRunSeconds, kDemoRunSway, -0.12f, -0.06f, kDemoRunBob, 2);
}

namespace {

// A one-section container file, packed as the game reads it.
bool addContainer(DemoDataSet& set, const char* path, const char* section, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> image;
    std::vector<uint8_t> packed;
    if (!nerithcontainer::buildContainer({{section, bytes}}, 1, image) ||
        !gzblock::writeUnpackableContainer(packed, image.data(), image.size()))
        return false;
    set.addFile(kModelArchive, path, packed);
    return true;
}

} // namespace

namespace {

// A position-only model of eight corners (the shared unit box).
std::vector<uint8_t> cornerModel(float (*offset)(int corner, int axis)) {
    modelfile::Bytes vertices;
    for (int corner = 0; corner < 8; ++corner)
        vertices.f32(offset(corner, 0)).f32(offset(corner, 1)).f32(offset(corner, 2));
    modelfile::Geometry geometry;
    geometry.vertexBuffers = {{12, 0, vertices.data()}};
    modelfile::VertexLayout layout;
    layout.buffers = {0};
    layout.elements = {{0, 0, kFloat3, 0, kPosition, 0}};
    geometry.layouts = {layout};
    modelfile::ModelFile file;
    modelfile::addGeometry(file, geometry);
    return modelfile::writeModelFile(file);
}

// A target model for the body's layout: every body vertex's offset (positions only).
std::vector<uint8_t> bodyShapeTarget(void (*offset)(const DemoBlockVertex& vertex, float out[3])) {
    std::vector<DemoBlockVertex> mesh;
    std::vector<uint32_t> indices;
    bodyMesh(mesh, indices);
    modelfile::Bytes vertices;
    for (const DemoBlockVertex& vertex : mesh) {
        float out[3] = {};
        offset(vertex, out);
        vertices.f32(out[0]).f32(out[1]).f32(out[2]);
    }
    modelfile::Geometry geometry;
    geometry.vertexBuffers = {{12, 0, vertices.data()}};
    modelfile::VertexLayout layout;
    layout.buffers = {0};
    layout.elements = {{0, 0, kFloat3, 0, kPosition, 0}};
    geometry.layouts = {layout};
    modelfile::ModelFile file;
    modelfile::addGeometry(file, geometry);
    return modelfile::writeModelFile(file);
}

std::vector<uint8_t> demoCharacterShape() {
    modelfile::ShapePart part;
    // Target 0 widens the upper body (the vertices on the chest and head bones) by 10 cm each side;
    // target 1 leans it 20 cm along z.
    part.targets = {bodyShapeTarget([](const DemoBlockVertex& vertex, float out[3]) {
                        if (vertex.bone != 0)
                            out[0] = vertex.position[0] < 0.0f ? -10.0f : 10.0f;
                    }),
                    bodyShapeTarget([](const DemoBlockVertex& vertex, float out[3]) {
                        if (vertex.bone != 0)
                            out[2] = 20.0f;
                    })};
    modelfile::ShapeFile file;
    file.parts = {part};
    return modelfile::writeShapeFile(file);
}

std::vector<uint8_t> demoCharacterSwing() {
    modelfile::SwingFile file;
    vxgl::S_SWING_RECORD hair = modelfile::swingRecord(1, 2, 4); // a tip swing on the top bone
    hair.angleLimits[0] = hair.angleLimits[1] = hair.angleLimits[2] = hair.angleLimits[3] = 45.0f;
    hair.tipLength = 1.0f;
    hair.stiffness = 30;
    hair.gravity = -2;
    hair.windDelay = 3.0f;
    hair.windResistance = 0.5f;
    hair.noiseRate = 2.0f;
    hair.limitSmoothing = 1;
    file.records = {hair};
    return modelfile::writeSwingFile(file);
}

std::vector<uint8_t> demoCharacterFace() {
    modelfile::FaceSequenceFile file;
    file.lengthFrames = 60;
    file.tracks[0] = {{0, 0, 0}, {1, 127, 4}, {0, 0, 4}};    // a blink
    file.tracks[1] = {{0, 0, 0}, {2, 90, 20}, {0, 0, 20}};   // a nod
    file.baseTargets = {0, 0, 0};
    return modelfile::writeFaceSequence(file);
}

// The shared models every screen may show (the item stand-in, the battle cursor, the target floor
// mark), each a unit box in a one-section container, and the cursor's base motion: one second in
// the bind pose.
void writeSharedModels(DemoDataSet& set) {
    const std::vector<uint8_t> box =
        cornerModel([](int corner, int axis) { return ((corner >> axis) & 1) != 0 ? 0.5f : -0.5f; });
    const std::pair<const char*, const char*> models[] = {
        {"Data/x64/Obj/E3D_COMMON_ITEM_DUMMY_01/E3D_COMMON_ITEM_DUMMY_01_MODEL.ambrix.gz", "item_dummy.g1m"},
        {"Data/x64/Obj/B_CURSOR/B_CURSOR_MODEL.ambrix.gz", "cursor.g1m"},
        {"Data/x64/Obj/xEF_TGT_C00_FLOOR/xEF_TGT_C00_FLOOR.ambrix.gz", "target_floor.g1m"},
    };
    for (const auto& [path, section] : models)
        if (!addContainer(set, path, section, box))
            set.fail(std::string("the shared model ") + path + " could not be built");
    modelfile::CurveMotionFile motion;
    motion.duration = 1.0f;
    motion.objects = {{{0, 0, {}}}};
    if (!addContainer(set, "Data/x64/Obj/B_CURSOR/B_CURSOR_BASE_MOTION1.ambrix.gz", "cursor_base.g1a",
                      modelfile::writeCurveMotion(motion)))
        set.fail("the cursor's base motion could not be built");
}

} // namespace

std::vector<uint8_t> demoCharacterNodeNames() {
    std::vector<uint8_t> bytes;
    const auto token = [&](const std::string& text) {
        bytes.push_back(uint8_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    };
    token("HeaderCharaOid");
    token("chara000");
    token("1");
    token(std::to_string(kSwordBone) + "," + kDemoSwordNode);
    token(std::to_string(kStaffBone) + "," + kDemoStaffNode);
    bytes.push_back(255);
    return bytes;
}

// The costumes' clothes: the player's skin and hair, the weapons' metal and wood, and the shirt,
// trousers, cape and sash of each kind.
struct CostumeColours {
    const char* texture;
    uint32_t shirt, trousers, cape, sash;
};
constexpr CostumeColours kCostumeColours[] = {
    {"chara000_gym_wear", 0xF2F2EE, 0x2E4FA0, 0x2E4FA0, 0xE04040},       // white shirt, blue track wear
    {"chara000_swimwear", 0x2AA8C8, 0x1E6E9A, 0xF0E6C8, 0xF8D048},       // cyan and a towel
    {"chara000_festival_robe", 0xC83A5A, 0xC83A5A, 0x6A2848, 0xF0C040}, // a red robe, a gold sash
    {"chara000_winter_coat", 0x8A5A3A, 0x3A3A44, 0xD8D0C0, 0xB03030},    // a brown coat and a scarf
    {"chara000_pajamas", 0xA8C8F0, 0xA8C8F0, 0xF0F0F8, 0xF8F0A0},        // light blue all over
    {"chara000_formal_wear", 0x202430, 0x202430, 0x101218, 0xE8E8F0},    // a black suit
    {"chara000_casual_clothes", 0xE89A3A, 0x4A6A9A, 0x5A3A2A, 0xF0E0A0}, // an orange top and jeans
};

std::vector<uint8_t> demoCostumeTexture(const std::string& texture) {
    for (const CostumeColours& look : kCostumeColours) {
        if (texture != look.texture)
            continue;
        uint32_t colours[std::size(kPlayerColours)];
        std::copy(std::begin(kPlayerColours), std::end(kPlayerColours), colours);
        colours[kShirt] = look.shirt;
        colours[kTrousers] = look.trousers;
        colours[kCapeCloth] = look.cape;
        colours[kSashCloth] = look.sash;
        texfile::File file;
        file.textures.push_back(
            texfile::makeColourTexture(demoAtlasTexels(std::span<const uint32_t>(colours)), kDemoAtlasSize,
                                       kDemoAtlasSize, false));
        return texfile::writeTextureFile(file);
    }
    return {};
}

std::vector<uint8_t> demoFigureTexture(bool player) {
    texfile::File file;
    file.textures.push_back(texfile::makeColourTexture(
        demoAtlasTexels(player ? std::span<const uint32_t>(kPlayerColours) : std::span<const uint32_t>(kOtherColours)),
        kDemoAtlasSize, kDemoAtlasSize, false));
    return texfile::writeTextureFile(file);
}

void writeDemoModels(DemoDataSet& set) {
    std::vector<uint8_t> image;
    std::vector<uint8_t> packed;
    // The model set carries the player's texture; every other character on the figure names the
    // other texture file in its row, which the game loads in place of the set's.
    if (!nerithcontainer::buildContainer({{"default.g1m", demoCharacterModel(kCharacterShader)},
                                          {"face.g1h", demoCharacterShape()},
                                          {"hair.swg", demoCharacterSwing()},
                                          {"chara000_nodes.bin", demoCharacterNodeNames()},
                                          {"chara000.g1t", demoFigureTexture(true)}},
                                         1, image) ||
        !gzblock::writeUnpackableContainer(packed, image.data(), image.size())) {
        set.fail("the demo character's model set could not be built");
        return;
    }
    set.addFile(kModelArchive, kDemoCharacterModelSet, packed);
    set.addFile(kModelArchive, std::string("Data/x64/Chara000/") + kDemoOtherFigureTexture + ".g1t",
                demoFigureTexture(false));
    for (const DemoCostumeLook& look : kDemoCostumeLooks) {
        const std::vector<uint8_t> texture = demoCostumeTexture(look.texture);
        if (texture.empty()) {
            set.fail(std::string("the costume texture ") + look.texture + " has no clothes");
            return;
        }
        set.addFile(kModelArchive, std::string("Data/x64/Chara000/") + look.texture + ".g1t", texture);
    }
    if (!addContainer(set, kDemoIdleMotion, "idle.g1a", demoIdleMotion()) ||
        !addContainer(set, kDemoBattleIdleMotion, "idle.g1a", demoIdleMotion()) ||
        !addContainer(set, kDemoWalkMotion, "walk.g1a", demoWalkMotion()) ||
        !addContainer(set, kDemoRunMotion, "run.g1a", demoRunMotion()) ||
        !addContainer(set, kDemoItemBoxOpenMotionFile, "open.g1a", demoItemBoxOpenMotion()))
        set.fail("the demo character's motions could not be built");
    if (!addContainer(set, kDemoFaceSequence, "face00.pac", demoCharacterFace()))
        set.fail("the demo character's face sequence could not be built");
    // The things that stand as characters: each model set in a folder of its own, its sections
    // named after it (sections enter the resource cache by name alone: under the figure's
    // "default.g1m" each would be given the figure's model).
    const struct {
        const char* folder;
        const char* model;
        std::vector<uint8_t> geometry;
        std::vector<uint8_t> texture;
        const char* what;
    } things[] = {
        {kDemoStandFolder, kDemoStandModel, demoStandModel(), demoStandTexture(), "the dressing room's stand"},
        {kDemoItemBoxFolder, kDemoItemBoxModel, demoItemBoxModel(), demoFieldObjectTexture(DemoFieldThing::ItemBox),
         "the item box"},
        {kDemoSavePointFolder, kDemoSavePointModel, demoSavePointModel(),
         demoFieldObjectTexture(DemoFieldThing::SavePoint), "the save point"},
        {kDemoDoorFolder, kDemoDoorModel, demoDoorModel(), demoFieldObjectTexture(DemoFieldThing::Door), "the map door"},
        {kDemoMakingStationFolder, kDemoMakingStationModel, demoMakingStationModel(),
         demoFieldObjectTexture(DemoFieldThing::MakingStation), "the making station"},
        {kDemoPhoneFolder, kDemoPhoneModel, demoPhoneModel(), demoFieldObjectTexture(DemoFieldThing::Phone),
         "the phone"},
        {kDemoFieldEnemyFolder, kDemoFieldEnemyModel, demoFieldEnemyModel(),
         demoFieldObjectTexture(DemoFieldThing::FieldEnemy), "the field's enemy"},
    };
    for (const auto& thing : things) {
        image.clear();
        packed.clear();
        if (!nerithcontainer::buildContainer({{std::string(thing.model) + ".g1m", thing.geometry},
                                              {std::string(thing.model) + ".g1t", thing.texture}},
                                             1, image) ||
            !gzblock::writeUnpackableContainer(packed, image.data(), image.size()))
            set.fail(std::string(thing.what) + " could not be built");
        else
            set.addFile(kModelArchive, std::string("Data/x64/") + thing.folder + "/" + thing.model + ".ambrix.gz",
                        packed);
    }
    writeSharedModels(set);
}

} // namespace demodata
