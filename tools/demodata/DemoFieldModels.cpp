// The models of the demo field's placed objects, drawn with the map material: a street lantern (a
// post on a foot with a cross-arm and a lamp box hung from it, 2.4 m tall) and a watch tower (a
// square shaft on a wider base, a gallery and a roof block, 12 m tall) and a ford's stepping stone. Each is a set of blocks
// with per-face normals and texture coordinates on the root bone of a three-bone skeleton (the
// bones of the idle motion the placements play, which moves only the upper two), so the objects
// stand still while their motion runs. Beside them the models of the field's characters that are
// things, not people: the costume screen's stand, the item box's chest, the save point's stone, the
// map door, the making station and the phone in the player's hand; and the field's visible enemy, a horned shade of its own.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "DemoBlocks.h"
#include "DemoTables.h"
#include "ModelFileWriter.h"
#include "MotionFileWriter.h"
#include "TextureFileWriter.h"

namespace demodata {

// The writer's own names live in a namespace of their own: the set's sources build as one unit.
namespace fieldobjects {

constexpr uint8_t kFloat2 = 1, kFloat3 = 2, kUbyte4 = 5, kUbyte4N = 13;
constexpr uint8_t kPosition = 0, kBlendWeight = 1, kBlendIndices = 2, kNormal = 3, kTexCoord = 5;
// Position, normal, texture coordinate, blend indices and weights.
constexpr uint32_t kBlockStride = 40;

// Field units (centimetres), the object's foot at the origin.
const std::vector<DemoBlock> kLanternBlocks = {
    {{-14.0f, 0.0f, -14.0f}, {14.0f, 12.0f, 14.0f}},  // foot
    {{-5.0f, 12.0f, -5.0f}, {5.0f, 230.0f, 5.0f}},     // post
    {{-5.0f, 220.0f, -5.0f}, {45.0f, 228.0f, 5.0f}},   // cross-arm
    {{28.0f, 180.0f, -10.0f}, {48.0f, 212.0f, 10.0f}}, // lamp box
    {{31.0f, 212.0f, -7.0f}, {45.0f, 220.0f, 7.0f}},   // lamp cap
};
// A ford's stepping stone, square and flat: a slab whose top stands 12 cm out of the stream (its
// surface 20 cm above the floor) under a narrower cap, so it reads as a stone from above and
// from the side.
const std::vector<DemoBlock> kFordStoneBlocks = {
    {{-0.5f * kDemoFordStoneSide, 0.0f, -0.5f * kDemoFordStoneSide}, {0.5f * kDemoFordStoneSide, 26.0f, 0.5f * kDemoFordStoneSide}},
    {{-0.42f * kDemoFordStoneSide, 26.0f, -0.42f * kDemoFordStoneSide}, {0.42f * kDemoFordStoneSide, 32.0f, 0.42f * kDemoFordStoneSide}},
};
const std::vector<DemoBlock> kTowerBlocks = {
    {{-150.0f, 0.0f, -150.0f}, {150.0f, 60.0f, 150.0f}},     // base
    {{-100.0f, 60.0f, -100.0f}, {100.0f, 1000.0f, 100.0f}},  // shaft
    {{-140.0f, 1000.0f, -140.0f}, {140.0f, 1040.0f, 140.0f}}, // gallery floor
    {{-90.0f, 1040.0f, -90.0f}, {90.0f, 1120.0f, 90.0f}},    // lantern room
    {{-130.0f, 1120.0f, -130.0f}, {130.0f, 1200.0f, 130.0f}}, // roof
};
// The dressing room's stand, its top at the origin where the character's feet go: a wide top slab
// on a narrower plinth and a foot.
const std::vector<DemoBlock> kStandBlocks = {
    {{-55.0f, -10.0f, -55.0f}, {55.0f, 0.0f, 55.0f}},   // top slab
    {{-45.0f, -60.0f, -45.0f}, {45.0f, -10.0f, 45.0f}}, // plinth
    {{-60.0f, -70.0f, -60.0f}, {60.0f, -60.0f, 60.0f}}, // foot
};

// The item box: a wooden chest 74 cm wide, 48 deep and 46 tall, its lid a darker wood, two iron
// bands over body and lid and a brass clasp on the front (-z, towards the player who faces +z at
// rotation 0) and the back. The cells of its atlas: wood, lid, iron, brass. The lid, with the
// bands' and the clasps' upper parts, hangs on bone 1, the hinge along the back of the body's top
// edge, which its opening motion turns; the rest stands on the root.
constexpr uint32_t kChestWood = 0, kChestLid = 1, kChestIron = 2, kChestBrass = 3;
constexpr float kChestRim = kDemoItemBoxHingeHeight;
const std::vector<DemoBlock> kChestBlocks = {
    atlasBlock({-35.0f, 0.0f, -22.0f}, {35.0f, kChestRim, 22.0f}, 0, kChestWood),   // body
    atlasBlock({-37.0f, kChestRim, -24.0f}, {37.0f, 44.0f, 24.0f}, 1, kChestLid),   // lid
    atlasBlock({-27.0f, 0.0f, -23.0f}, {-21.0f, kChestRim, 23.0f}, 0, kChestIron),  // left band
    atlasBlock({-27.0f, kChestRim, -25.0f}, {-21.0f, 46.0f, 25.0f}, 1, kChestIron), // over the lid
    atlasBlock({21.0f, 0.0f, -23.0f}, {27.0f, kChestRim, 23.0f}, 0, kChestIron),    // right band
    atlasBlock({21.0f, kChestRim, -25.0f}, {27.0f, 46.0f, 25.0f}, 1, kChestIron),   // over the lid
    atlasBlock({-6.0f, 24.0f, -25.0f}, {6.0f, kChestRim, 23.0f}, 0, kChestBrass),   // clasps, front and back
    atlasBlock({-6.0f, kChestRim, -26.0f}, {6.0f, 38.0f, 26.0f}, 1, kChestBrass),   // and their lid plates
};
const std::vector<uint32_t> kChestColours = {0x8A5A2B, 0x5E3A1C, 0x4E535C, 0xE0B040};
// The save point: a stone plinth, 1 m tall, under a blue crystal that stands above it, 1.5 m at
// its top. The cells: stone, light stone, crystal, the crystal's pale core.
constexpr uint32_t kStoneDark = 0, kStoneLight = 1, kCrystal = 2, kCrystalCore = 3;
const std::vector<DemoBlock> kSaveStoneBlocks = {
    atlasBlock({-40.0f, 0.0f, -40.0f}, {40.0f, 12.0f, 40.0f}, 0, kStoneDark),    // foot
    atlasBlock({-18.0f, 12.0f, -18.0f}, {18.0f, 90.0f, 18.0f}, 0, kStoneLight),  // pillar
    atlasBlock({-28.0f, 90.0f, -28.0f}, {28.0f, 100.0f, 28.0f}, 0, kStoneDark),  // top slab
    atlasBlock({-13.0f, 108.0f, -13.0f}, {13.0f, 150.0f, 13.0f}, 0, kCrystal),   // crystal
    atlasBlock({-8.0f, 150.0f, -8.0f}, {8.0f, 158.0f, 8.0f}, 0, kCrystalCore),   // its tip
};
const std::vector<uint32_t> kSaveStoneColours = {0x8C877D, 0xB9B3A6, 0x3CA8E8, 0xB8ECFF};
// The map door: a red door in a pale frame on a stone step, 1.8 m wide, 0.6 deep and 2.75 tall,
// the frame deep enough to be seen from the side; a brass knob on both faces. The cells: stone,
// frame, door, brass.
constexpr uint32_t kDoorStep = 0, kDoorFrame = 1, kDoorPanel = 2, kDoorKnob = 3;
const std::vector<DemoBlock> kDoorBlocks = {
    atlasBlock({-90.0f, 0.0f, -35.0f}, {90.0f, 8.0f, 35.0f}, 0, kDoorStep),       // step
    atlasBlock({-80.0f, 8.0f, -25.0f}, {-60.0f, 250.0f, 25.0f}, 0, kDoorFrame),   // left post
    atlasBlock({60.0f, 8.0f, -25.0f}, {80.0f, 250.0f, 25.0f}, 0, kDoorFrame),     // right post
    atlasBlock({-90.0f, 250.0f, -30.0f}, {90.0f, 275.0f, 30.0f}, 0, kDoorFrame),  // lintel
    atlasBlock({-60.0f, 8.0f, -6.0f}, {60.0f, 250.0f, 6.0f}, 0, kDoorPanel),      // door
    atlasBlock({36.0f, 110.0f, -11.0f}, {46.0f, 122.0f, 11.0f}, 0, kDoorKnob),    // knobs
};
const std::vector<uint32_t> kDoorColours = {0x8C877D, 0xE6DCC8, 0xC0392B, 0xE0B040};
// The making station: a workbench 1.3 m wide, 0.9 deep and 0.92 tall on four legs, a green pot on
// it with a bright rim, 1.48 m at the rim. The cells: legs, bench top, pot, rim.
constexpr uint32_t kBenchLeg = 0, kBenchTop = 1, kPot = 2, kPotRim = 3;
const std::vector<DemoBlock> kMakingStationBlocks = {
    atlasBlock({-60.0f, 0.0f, -40.0f}, {-48.0f, 80.0f, -28.0f}, 0, kBenchLeg),
    atlasBlock({48.0f, 0.0f, -40.0f}, {60.0f, 80.0f, -28.0f}, 0, kBenchLeg),
    atlasBlock({-60.0f, 0.0f, 28.0f}, {-48.0f, 80.0f, 40.0f}, 0, kBenchLeg),
    atlasBlock({48.0f, 0.0f, 28.0f}, {60.0f, 80.0f, 40.0f}, 0, kBenchLeg),
    atlasBlock({-65.0f, 80.0f, -45.0f}, {65.0f, 92.0f, 45.0f}, 0, kBenchTop),  // top
    atlasBlock({-30.0f, 92.0f, -30.0f}, {30.0f, 140.0f, 30.0f}, 0, kPot),      // pot
    atlasBlock({-34.0f, 140.0f, -34.0f}, {34.0f, 148.0f, 34.0f}, 0, kPotRim),  // rim
};
const std::vector<uint32_t> kMakingStationColours = {0x5E3A1C, 0x9A6A3A, 0x2E7D4F, 0x8EE07A};
// The phone the player takes out on the field and holds in the hand it hangs on: a slab 7 cm
// wide, 14 tall and 1 deep about the hand's joint, a lit screen on the face towards the player
// (-z) and a dark band with the camera's dot at its top. The cells: case, screen, band, lens.
constexpr uint32_t kPhoneCase = 0, kPhoneScreen = 1, kPhoneBand = 2, kPhoneLens = 3;
const std::vector<DemoBlock> kPhoneBlocks = {
    atlasBlock({-3.5f, -3.0f, -0.5f}, {3.5f, 11.0f, 0.5f}, 0, kPhoneCase),     // body
    atlasBlock({-3.0f, -2.2f, -0.7f}, {3.0f, 9.2f, -0.5f}, 0, kPhoneScreen),   // screen
    atlasBlock({-3.0f, 9.2f, -0.7f}, {3.0f, 10.4f, -0.5f}, 0, kPhoneBand),     // band over it
    atlasBlock({-1.6f, 8.4f, 0.5f}, {-0.4f, 9.6f, 0.7f}, 0, kPhoneLens),       // camera at the back
};
const std::vector<uint32_t> kPhoneColours = {0x2C3440, 0x7FC8F0, 0x161A20, 0x0A0C10};

// The field's visible enemy: a squat horned shade 1.28 m tall on four stubby legs, facing +z as
// the characters do, its head forward over a dark body with a red crest down its back and a tail,
// two yellow eyes on its face. Unlike every person on the field it stands low and wide, in colours
// no clothes take. The cells: hide, legs and tail, eyes, crest and horns.
constexpr uint32_t kShadeHide = 0, kShadeLegs = 1, kShadeEyes = 2, kShadeCrest = 3;
const std::vector<DemoBlock> kFieldEnemyBlocks = {
    atlasBlock({-30.0f, 0.0f, 10.0f}, {-16.0f, 26.0f, 26.0f}, 0, kShadeLegs),   // front legs
    atlasBlock({16.0f, 0.0f, 10.0f}, {30.0f, 26.0f, 26.0f}, 0, kShadeLegs),
    atlasBlock({-30.0f, 0.0f, -34.0f}, {-16.0f, 26.0f, -18.0f}, 0, kShadeLegs), // hind legs
    atlasBlock({16.0f, 0.0f, -34.0f}, {30.0f, 26.0f, -18.0f}, 0, kShadeLegs),
    atlasBlock({-34.0f, 22.0f, -42.0f}, {34.0f, 80.0f, 34.0f}, 0, kShadeHide),  // body
    atlasBlock({-27.0f, 50.0f, 30.0f}, {27.0f, 100.0f, 74.0f}, 0, kShadeHide),  // head
    atlasBlock({-19.0f, 78.0f, 74.0f}, {-7.0f, 88.0f, 77.0f}, 0, kShadeEyes),   // eyes
    atlasBlock({7.0f, 78.0f, 74.0f}, {19.0f, 88.0f, 77.0f}, 0, kShadeEyes),
    atlasBlock({-23.0f, 100.0f, 46.0f}, {-13.0f, 128.0f, 56.0f}, 0, kShadeCrest), // horns
    atlasBlock({13.0f, 100.0f, 46.0f}, {23.0f, 128.0f, 56.0f}, 0, kShadeCrest),
    atlasBlock({-5.0f, 80.0f, -34.0f}, {5.0f, 94.0f, 24.0f}, 0, kShadeCrest),   // crest
    atlasBlock({-6.0f, 46.0f, -76.0f}, {6.0f, 58.0f, -42.0f}, 0, kShadeLegs),   // tail
};
const std::vector<uint32_t> kFieldEnemyColours = {0x3A2D5C, 0x221A36, 0xFFD84A, 0xD8452E};

std::array<float, 12> bone(float y, float z = 0.0f) {
    return {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, y, z, 1.0f};
}


// A block model drawn with the shader row; texture is its material's stage texture in the map's
// shared texture set (-1: none). Its one parameter set carries the material colour, white, which
// the model's colour operation writes (a model without it leaves the shader's colour unset), and on
// the character shader also the unlit emissive range.
// shadowShader names the shader row of a second mesh group of the blocks, the group the shadow
// and light-injection passes draw (null: the model casts nothing).
// bones, when given, replace the three-bone skeleton: bone i (a child of the root) is palette entry
// i, which a block's bone names; without them every block is on the root.
std::vector<uint8_t> blockModel(const std::vector<DemoBlock>& blocks, const char* shader, int texture,
                                const char* shadowShader = nullptr,
                                const std::vector<std::array<float, 12>>& bones = {}) {
    modelfile::ModelFile file;
    modelfile::Skeleton skeleton;
    skeleton.first = {0, 1, 2};
    skeleton.bones = {bone(0.0f), bone(80.0f), bone(150.0f)};
    if (!bones.empty()) {
        skeleton.first.clear();
        for (size_t i = 0; i < bones.size(); ++i)
            skeleton.first.push_back(uint16_t(i));
        skeleton.bones = bones;
    }
    modelfile::addSkeleton(file, skeleton);
    // The blocks' vertices are in model space: a bone other than the root takes them through its
    // inverse bind matrix (matrix i for bone i), which brings a vertex into the bone's frame before
    // the bone's pose places it. Without the matrix the palette's entry is the identity, and the
    // bone's blocks drew in model space at the world's origin, not on the character.
    if (bones.size() > 1) {
        std::vector<std::array<float, 16>> inverseBinds;
        for (const std::array<float, 12>& b : bones)
            inverseBinds.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -b[8], -b[9], -b[10], 1});
        modelfile::addMatrices(file, inverseBinds);
    }

    modelfile::Geometry geometry;
    std::vector<DemoBlockVertex> faces;
    std::vector<uint32_t> indices;
    appendBlockFaces(blocks, faces, indices);
    const modelfile::Bytes vertices = blockVertexBytes(faces);
    geometry.vertexBuffers = {{kBlockStride, 0, vertices.data()}};
    modelfile::VertexLayout layout;
    layout.buffers = {0};
    layout.elements = {{0, 0, kFloat3, 0, kPosition, 0},
                       {0, 12, kFloat3, 0, kNormal, 0},
                       {0, 24, kFloat2, 0, kTexCoord, 0},
                       {0, 32, kUbyte4, 0, kBlendIndices, 0},
                       {0, 36, kUbyte4N, 0, kBlendWeight, 0}};
    geometry.layouts = {layout};
    geometry.indexBuffers = {{16, 0, indices}};
    geometry.palettes = {{{0, 0, 0}}};
    for (uint32_t i = 1; i < bones.size(); ++i)
        geometry.palettes.front().push_back({i, 0, i});
    geometry.section1 = {std::array<uint8_t, 64>{}};
    modelfile::Submesh submesh;
    submesh.words[0] = 1;
    submesh.ranges = {{kTriangleList, 0, 0, 0, uint32_t(indices.size())}};
    geometry.submeshes = {submesh};
    modelfile::Material material;
    if (texture >= 0)
        // Texture index, coordinate set 0, usage 1 (the stage texture).
        material.textures.push_back({uint8_t(texture), uint8_t(texture >> 8), 0, 0, 1, 0});
    geometry.materials = {material};
    geometry.parameterSets = {{modelColourParameter()}};
    if (std::string(shader) == kCharacterShader)
        geometry.parameterSets.front().push_back(emissiveRangeParameter());
    modelfile::MeshEntry mesh;
    // Named after the shader-table row it draws with.
    mesh.name = shader;
    // A model on bones of its own is a skinned entry (kind 1) on palette 0, whose bones move its
    // blocks; the others draw as one piece on their node.
    if (!bones.empty()) {
        mesh.kind = 1;
        mesh.value16 = 0;
    }
    mesh.submeshes = {0};
    modelfile::MeshGroup group;
    group.lists[0] = {mesh};
    geometry.meshGroups = {group};
    if (shadowShader != nullptr) {
        modelfile::MeshGroup shadow = group;
        shadow.kind = 1;
        shadow.lists[0].front().name = shadowShader;
        geometry.meshGroups.push_back(shadow);
    }
    for (int axis = 0; axis < 3; ++axis) {
        geometry.boundsMin[axis] = blocks.front().min[axis];
        geometry.boundsMax[axis] = blocks.front().max[axis];
        for (const DemoBlock& block : blocks) {
            geometry.boundsMin[axis] = std::min(geometry.boundsMin[axis], block.min[axis]);
            geometry.boundsMax[axis] = std::max(geometry.boundsMax[axis], block.max[axis]);
        }
    }
    modelfile::addGeometry(file, geometry);
    return modelfile::writeModelFile(file);
}

} // namespace fieldobjects

std::vector<uint8_t> demoLanternModel() {
    return fieldobjects::blockModel(fieldobjects::kLanternBlocks, kMapObjectShader, kLanternTexture,
                                    kMapObjectSolidShadowMapShader);
}

std::vector<uint8_t> demoTowerModel() {
    return fieldobjects::blockModel(fieldobjects::kTowerBlocks, kMapObjectShader, kTowerTexture,
                                    kMapObjectSolidShadowMapShader);
}

std::vector<uint8_t> demoFordStoneModel() {
    return fieldobjects::blockModel(fieldobjects::kFordStoneBlocks, kMapObjectShader, kFordStoneTexture,
                                    kMapObjectSolidShadowMapShader);
}

std::vector<uint8_t> demoStandModel() {
    // Lit as the character on it is, and drawn with the stone texture of its own model set; it
    // casts through the characters' programs as they do, from the shadow row of casters without
    // cut-outs.
    return fieldobjects::blockModel(fieldobjects::kStandBlocks, kCharacterShader, 0, kCharacterSolidShadowMapShader);
}

std::vector<uint8_t> demoItemBoxModel() {
    // It casts as the field's characters do; when it fades out as it is taken, its shadow stays
    // until the box's colour reaches no alpha and then goes with it.
    return fieldobjects::blockModel(fieldobjects::kChestBlocks, kCharacterShader, 0, kCharacterSolidShadowMapShader,
                                    {fieldobjects::bone(0.0f), fieldobjects::bone(fieldobjects::kChestRim,
                                                                                  kDemoItemBoxHingeDepth)});
}

std::vector<uint8_t> demoItemBoxOpenMotion() {
    // A curve motion (the kind the characters' motion player reads; packed keys it does not):
    // the hinge (bone 1) turns the lid back about x until it stands open past upright, then
    // holds, since the reaction plays it once. The hinge keeps its place on the body's back edge
    // and the root its bind pose. The opening is quick: the box's reaction starts its fade out a
    // few frames after its motion starts.
    constexpr float kDuration = kDemoItemBoxOpenSeconds;
    constexpr int kSegments = 4;
    // The rotation's quaternion (sin(a/2), 0, 0, cos(a/2)) sampled at the segments' ends, each
    // segment linear between them: the lid turns at an even pace and stays a rotation.
    modelfile::MotionCurve halfSin, halfCos;
    for (int k = 0; k < kSegments; ++k) {
        const float a0 = kDemoItemBoxLidOpenAngle * float(k) / kSegments * 0.5f;
        const float a1 = kDemoItemBoxLidOpenAngle * float(k + 1) / kSegments * 0.5f;
        const float end = kDuration * float(k + 1) / kSegments;
        halfSin.segments.push_back({0.0f, 0.0f, std::sin(a1) - std::sin(a0), std::sin(a0)});
        halfSin.ends.push_back(end);
        halfCos.segments.push_back({0.0f, 0.0f, std::cos(a1) - std::cos(a0), std::cos(a0)});
        halfCos.ends.push_back(end);
    }
    modelfile::CurveMotionFile file;
    file.duration = kDuration;
    std::vector<modelfile::MotionChannel> channels(2);
    channels[0] = {0, 0, {}};
    // Kind 4: quaternion curves 0-3, position curves 4-6.
    channels[1] = {1, 4,
                   {halfSin, modelfile::constantCurve(0.0f, kDuration), modelfile::constantCurve(0.0f, kDuration),
                    halfCos, modelfile::constantCurve(0.0f, kDuration),
                    modelfile::constantCurve(fieldobjects::kChestRim, kDuration),
                    modelfile::constantCurve(kDemoItemBoxHingeDepth, kDuration)}};
    file.objects = {channels};
    return modelfile::writeCurveMotion(file);
}

// The save point, the door, the making station and the field enemy stand on the field and cast
// through the characters' programs, from the shadow row of casters without cut-outs (their
// atlases are opaque).
std::vector<uint8_t> demoSavePointModel() {
    return fieldobjects::blockModel(fieldobjects::kSaveStoneBlocks, kCharacterShader, 0, kCharacterSolidShadowMapShader);
}

std::vector<uint8_t> demoDoorModel() {
    return fieldobjects::blockModel(fieldobjects::kDoorBlocks, kCharacterShader, 0, kCharacterSolidShadowMapShader);
}

std::vector<uint8_t> demoMakingStationModel() {
    return fieldobjects::blockModel(fieldobjects::kMakingStationBlocks, kCharacterShader, 0, kCharacterSolidShadowMapShader);
}

std::vector<uint8_t> demoPhoneModel() {
    return fieldobjects::blockModel(fieldobjects::kPhoneBlocks, kCharacterShader, 0, kCharacterSolidShadowMapShader);
}

std::vector<uint8_t> demoFieldEnemyModel() {
    return fieldobjects::blockModel(fieldobjects::kFieldEnemyBlocks, kCharacterShader, 0, kCharacterSolidShadowMapShader);
}

std::vector<uint8_t> demoFieldObjectTexture(DemoFieldThing thing) {
    const std::vector<uint32_t>& colours = thing == DemoFieldThing::SavePoint ? fieldobjects::kSaveStoneColours
                                           : thing == DemoFieldThing::FieldEnemy ? fieldobjects::kFieldEnemyColours
                                           : thing == DemoFieldThing::Door    ? fieldobjects::kDoorColours
                                           : thing == DemoFieldThing::Phone   ? fieldobjects::kPhoneColours
                                           : thing == DemoFieldThing::MakingStation
                                               ? fieldobjects::kMakingStationColours
                                               : fieldobjects::kChestColours;
    texfile::File file;
    file.textures.push_back(texfile::makeColourTexture(demoAtlasTexels(colours), kDemoAtlasSize, kDemoAtlasSize, false));
    return texfile::writeTextureFile(file);
}

std::vector<uint8_t> demoStandTexture() {
    const std::vector<uint32_t> stone(size_t(kDemoAtlasCells) * kDemoAtlasCells, 0x9A948Au);
    texfile::File file;
    file.textures.push_back(texfile::makeColourTexture(demoAtlasTexels(stone), kDemoAtlasSize, kDemoAtlasSize, false));
    return texfile::writeTextureFile(file);
}

} // namespace demodata
