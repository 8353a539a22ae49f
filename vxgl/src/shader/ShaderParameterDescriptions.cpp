// Row tables of the concrete shader classes and of the scenes' shared tables.
#include "vxgl/shader/ShaderParameterDescriptions.h"

#include <iterator>

namespace vxgl {

namespace {

// Holds the constant row tables that describe shader parameters by name and type code, and hands
// them out by pointer. A row array lists the parameters, a set descriptor wraps the array with its
// row count and an optional base set, and a getter returns the descriptor's address. The calm and
// stream water sets chain to one common water set, while the other sets stand alone. The two
// predicates at the end recognise a parameter block by the descriptor address it carries, so the
// address of a set matters as well as its contents.
constexpr int8_t kF = PARAM_TYPE_FLOAT, kF2 = PARAM_TYPE_FLOAT2, kF3 = PARAM_TYPE_FLOAT3, kF4 = PARAM_TYPE_FLOAT4,
                 kI = PARAM_TYPE_INT, kM = PARAM_TYPE_FLOAT4X4;

// These fifteen rows are shared by the three water sets that name kWaterBase as their base. Adding
// or removing one changes a count that is written as a literal in four descriptors: kWaterBase
// itself, kCalmWater2, kCalmWater and kStreamWater.
const S_PARAM_ROW_DESC kWaterBaseRows[] = {
    {"wtCol0", 0x02, kF4, 0, 0}, {"wtCol1", 0x02, kF4, 0, 0}, {"wtCol2", 0x02, kF4, 0, 0},
    {"wtFad", 0x02, kF4, 0, 0},  {"wtFDif", 0x02, kF3, 0, 0}, {"wtFAmb", 0x02, kF3, 0, 0},
    {"wtF0", 0x02, kF4, 0, 0},   {"wtF1", 0x02, kF4, 0, 0},   {"wtW2T", 0x03, kF4, 3, 0},
    {"wtW2E", 0x03, kF4, 3, 0},  {"wtAmp", 0x02, kF, 0, 0},   {"wtRGBS", 0x02, kF, 0, 0},
    {"wtRfIdx", 0x00, kF4, 0, 0}, {"wtDep", 0x00, kF, 0, 0},  {"wtRfCol", 0x00, kF3, 0, 0},
};
// The count is a literal that has to equal the length of kWaterBaseRows: a larger one would let a
// reader run past the array, a smaller one would hide the last rows.
const S_PARAM_SET_DESC kWaterBase = {nullptr, 0, 15, kWaterBaseRows};
// Only the rows added to the water base are listed here, so with its 15 rows this set describes 17
// parameters.
const S_PARAM_ROW_DESC kCalmWater2Rows[] = {{"cwTrs", 0x03, kF4, 0, 0}, {"cwCyc", 0x00, kF2, 0, 0}};
const S_PARAM_ROW_DESC kCalmWaterRows[] = {{"cwScl", 0x03, kF4, 0, 0}};
const S_PARAM_ROW_DESC kStreamWaterRows[] = {{"swTrs", 0x03, kF4, 0, 0}, {"swSpd", 0x00, kF4, 0, 0}};
const S_PARAM_ROW_DESC kHairRows[] = {{"clSp2", 0x02, kF4, 0, 0}, {"spShif", 0x02, kF2, 0, 0}};
const S_PARAM_ROW_DESC kEnergyBladeRows[] = {
    {"g_fAmplitude", 0x01, kF, 0, 0}, {"alpha_offset", 0x01, kF, 0, 0}, {"threshold", 0x01, kF, 0, 0},
    {"params", 0x00, kF2, 0, 0},      {"pulse", 0x00, kI, 0, 0},
};
const S_PARAM_ROW_DESC kMotionBlurRows[] = {
    {"mPrevL2W", 0x01, kF4, 96, 0}, {"mPrevW2P", 0x01, kM, 0, 0},
    {"mCurW2V", 0x01, kM, 0, 0},    {"mPrevW2V", 0x01, kM, 0, 0},
};
const S_PARAM_ROW_DESC kMultiBRDFRows[] = {
    {"MBNum", 0x00, kI, 0, 0},  {"MBIdx", 0x00, kI, 4, 0},  {"rDirt", 0x02, kF, 0, 0}, {"MBOff", 0x02, kF4, 4, 0},
    {"MBSiz", 0x02, kF4, 4, 0}, {"MBsc", 0x02, kF4, 4, 0}, {"MBAmb", 0x02, kF4, 4, 0},
};
const S_PARAM_ROW_DESC kNDFRows[] = {{"Nsc", 0x02, kF3, 4, 0}, {"NDFNum", 0x02, kI, 0, 0}};
const S_PARAM_ROW_DESC kSkinRows[] = {
    {"gbDis", 0x00, kF3, 0, 0}, {"gbPix", 0x01, kF2, 0, 0}, {"gbOff", 0x01, kF4, 4, 0},
    {"gbW", 0x02, kF4, 8, 0},   {"vLMOf", 0x02, kF2, 0, 0},
};
// Two sets share this array, and one of them takes just the first three rows. The order is
// therefore fixed: mTwinkleRGBScale and mTwinkleAlphaScale must stay last, and a row meant for
// both sets has to go before them, with both literal counts raised.
const S_PARAM_ROW_DESC kTwinkleEyeRows[] = {
    {"mTwinkleW2V", 0x01, kM, 0, 0}, {"spMax", 0x00, kF, 0, 0}, {"prvSpMax", 0x02, kF, 0, 0},
    {"mTwinkleRGBScale", 0x02, kF, 0, 0}, {"mTwinkleAlphaScale", 0x02, kF, 0, 0},
};
const S_PARAM_ROW_DESC kWavingAnimationRows[] = {
    {"waTatt", 0x01, kF4, 0, 0}, {"waLatt", 0x01, kF3, 0, 0}, {"waUV", 0x01, kF4, 0, 0}, {"waMrg", 0x01, kF2, 0, 0},
    {"waWNum", 0x01, kF4, 0, 0}, {"waTrnk", 0x00, kF4, 0, 0}, {"waLeaf", 0x00, kF3, 0, 0}, {"waTex", 0x00, kF4, 0, 0},
};
const S_PARAM_ROW_DESC kFurRows[] = {
    {"furEm", 0x02, kF, 0, 0},     {"furRt", 0x00, kF4, 0, 0},    {"furEnd", 0x00, kF4, 0, 0},
    {"PoreSc", 0x00, kF, 0, 0},    {"PoreIndSR", 0x00, kF3, 0, 0}, {"PoreIndT", 0x00, kF2, 0, 0},
    {"mIndPore", 0x02, kF3, 2, 0}, {"lLen", 0x00, kF, 0, 0},      {"nLayer", 0x00, kI, 0, 0},
    {"bEqInt", 0x00, kI, 0, 0},    {"RoC", 0x00, kF2, 0, 0},      {"vFur", 0x01, kF2, 0, 0},
};
const S_PARAM_ROW_DESC kEnvironmentMapRows[] = {
    {"cRefl", 0x00, kF4, 0, 0},   {"cF0", 0x03, kF4, 0, 0},     {"mW2E", 0x03, kF4, 3, 0}, {"cRefr", 0x03, kF4, 0, 0},
    {"rRefIdx", 0x03, kF4, 0, 0}, {"cRefIdx", 0x00, kF4, 0, 0}, {"cRl", 0x03, kF4, 0, 0},
};
const S_PARAM_ROW_DESC kWavingSharedRows[] = {
    {"waWind", 0x01, kF4, 0, 0}, {"waPhs", 0x01, kF, 0, 0},   {"animF", 0x01, kF4, 16, 0},
    {"osciF", 0x01, kF4, 16, 0}, {"waMask", 0x01, kF4, 4, 0}, {"waCycle", 0x00, kF, 0, 0},
};
const S_PARAM_ROW_DESC kWaterSharedRows[] = {{"wtDRange", 0x03, kF4, 0, 0}};

// Takes the array by reference so that its length is deduced at compile time; kFurRows, for
// example, gives 12. A plain pointer does not match the parameter, so a count cannot be taken by
// mistake from an array that has decayed.
template <size_t N> constexpr uint32_t rowsOf(const S_PARAM_ROW_DESC (&)[N]) {
    return uint32_t(N);
}

// The second member, 15, repeats the row count of kWaterBase, whereas sets without a base have 0
// there. It must follow any change to the length of the base array.
const S_PARAM_SET_DESC kCalmWater2 = {&kWaterBase, 15, rowsOf(kCalmWater2Rows), kCalmWater2Rows};
const S_PARAM_SET_DESC kCalmWater = {&kWaterBase, 15, rowsOf(kCalmWaterRows), kCalmWaterRows};
const S_PARAM_SET_DESC kStreamWater = {&kWaterBase, 15, rowsOf(kStreamWaterRows), kStreamWaterRows};
const S_PARAM_SET_DESC kHair = {nullptr, 0, rowsOf(kHairRows), kHairRows};
const S_PARAM_SET_DESC kEnergyBlade = {nullptr, 0, rowsOf(kEnergyBladeRows), kEnergyBladeRows};
const S_PARAM_SET_DESC kMotionBlur = {nullptr, 0, rowsOf(kMotionBlurRows), kMotionBlurRows};
const S_PARAM_SET_DESC kMultiBRDF = {nullptr, 0, rowsOf(kMultiBRDFRows), kMultiBRDFRows};
const S_PARAM_SET_DESC kNDF = {nullptr, 0, rowsOf(kNDFRows), kNDFRows};
const S_PARAM_SET_DESC kSkin = {nullptr, 0, rowsOf(kSkinRows), kSkinRows};
// Counts 3 of the array's 5 rows, so rowsOf cannot be used here: it would add the two scale rows
// that belong to the translucent set only.
const S_PARAM_SET_DESC kTwinkleEye = {nullptr, 0, 3, kTwinkleEyeRows};
const S_PARAM_SET_DESC kTwinkleEyeTranslucence = {nullptr, 0, 5, kTwinkleEyeRows};
const S_PARAM_SET_DESC kWavingAnimation = {nullptr, 0, rowsOf(kWavingAnimationRows), kWavingAnimationRows};
// Has the same rows as kWavingAnimation but is an object of its own, so the two getters return
// different pointers and code that compares descriptor addresses can tell the sets apart.
const S_PARAM_SET_DESC kWavingAnimationShadowMap = {nullptr, 0, rowsOf(kWavingAnimationRows),
                                                    kWavingAnimationRows};
const S_PARAM_SET_DESC kFur = {nullptr, 0, rowsOf(kFurRows), kFurRows};
const S_PARAM_SET_DESC kEnvironmentMap = {nullptr, 0, rowsOf(kEnvironmentMapRows), kEnvironmentMapRows};
const S_PARAM_SET_DESC kWavingShared = {nullptr, 0, rowsOf(kWavingSharedRows), kWavingSharedRows};
const S_PARAM_SET_DESC kWaterShared = {nullptr, 0, rowsOf(kWaterSharedRows), kWaterSharedRows};

} // namespace

// Like the getters below, this returns the address of a constant with static storage: each call
// gives the same pointer, it stays valid while the program runs, and the caller must not free it.
const S_PARAM_SET_DESC* getWaterBaseParameterDescription() { return &kWaterBase; }
const S_PARAM_SET_DESC* getCalmWater2ParameterDescription() { return &kCalmWater2; }
const S_PARAM_SET_DESC* getCalmWaterParameterDescription() { return &kCalmWater; }
const S_PARAM_SET_DESC* getStreamWaterParameterDescription() { return &kStreamWater; }
const S_PARAM_SET_DESC* getHairParameterDescription() { return &kHair; }
const S_PARAM_SET_DESC* getEnergyBladeParameterDescription() { return &kEnergyBlade; }
const S_PARAM_SET_DESC* getMotionBlurParameterDescription() { return &kMotionBlur; }
const S_PARAM_SET_DESC* getMultiBRDFParameterDescription() { return &kMultiBRDF; }
const S_PARAM_SET_DESC* getNDFParameterDescription() { return &kNDF; }
const S_PARAM_SET_DESC* getSkinParameterDescription() { return &kSkin; }
const S_PARAM_SET_DESC* getTwinkleEyeParameterDescription() { return &kTwinkleEye; }
const S_PARAM_SET_DESC* getTwinkleEyeTranslucenceParameterDescription() { return &kTwinkleEyeTranslucence; }
const S_PARAM_SET_DESC* getWavingAnimationParameterDescription() { return &kWavingAnimation; }
const S_PARAM_SET_DESC* getWavingAnimationShadowMapParameterDescription() { return &kWavingAnimationShadowMap; }
const S_PARAM_SET_DESC* getFurParameterDescription() { return &kFur; }
const S_PARAM_SET_DESC* getEnvironmentMapParameterDescription() { return &kEnvironmentMap; }
const S_PARAM_SET_DESC* getWavingSharedParameterDescription() { return &kWavingShared; }
const S_PARAM_SET_DESC* getWaterSharedParameterDescription() { return &kWaterShared; }

// Compares the descriptor's address, not its rows, so a copy of kWavingShared would not be
// recognised. A block made for the waving animation shader gives false, and so does a null table.
bool isWavingParameterTable(const CShaderParamBlock* table) {
    return table != nullptr && table->description == &kWavingShared;
}

// Matches the scene's shared water set alone. The base chain is not followed, and blocks described
// by kWaterBase or by a set derived from it give false.
bool isWaterParameterTable(const CShaderParamBlock* table) {
    return table != nullptr && table->description == &kWaterShared;
}

} // namespace vxgl
