// The texture format code table.
#include "vxgl/dx11/TextureFormats.h"

#include <algorithm>
#include <iterator>

#include "platform/gpu/Gpu.h"

namespace vxgl {

namespace {

// One entry of the code table, matched by code alone. The formats are raw numbers, and 0 means the
// code has no format for that slot: code 2 holds 0 in both sRGB slots because it only has linear
// views.
struct FormatRow {
    int32_t code;
    // Resource, shader view, shader view sRGB, target view, target view sRGB.
    uint32_t formats[5];
    // For the codes in kBlockCodes this is an average over the block, not the size of a stored
    // element. Code 6 has 4 bits per pixel, so a 4x4 block takes 4 * 16 = 64 bits, or 8 bytes.
    int32_t bitsPerPixel;
};

// Codes missing here map to unknown formats.
constexpr FormatRow kFormatRows[] = {
    {0, {27, 28, 29, 28, 29}, 32},
    {1, {90, 87, 91, 87, 91}, 32},
    {2, {39, 41, 0, 41, 0}, 32},
    {3, {9, 10, 0, 10, 0}, 64},
    {4, {1, 2, 0, 2, 0}, 128},
    {5, {44, 46, 0, 45, 0}, 32},
    {6, {70, 71, 72, 71, 72}, 4},
    {7, {73, 74, 75, 74, 75}, 8},
    {8, {76, 77, 78, 77, 78}, 8},
    {9, {27, 28, 29, 28, 29}, 32},
    {10, {90, 87, 91, 87, 91}, 32},
    {11, {39, 41, 0, 41, 0}, 32},
    {12, {9, 10, 0, 10, 0}, 64},
    {13, {1, 2, 0, 2, 0}, 128},
    {15, {65, 65, 0, 65, 0}, 8},
    {16, {70, 71, 72, 71, 72}, 4},
    {17, {73, 74, 75, 74, 75}, 8},
    {18, {76, 77, 78, 77, 78}, 8},
    {19, {44, 46, 0, 45, 0}, 32},
    {20, {53, 56, 0, 55, 0}, 16},
    {21, {53, 56, 0, 55, 0}, 16},
    {22, {53, 56, 0, 56, 0}, 16},
    {23, {53, 56, 0, 56, 0}, 16},
    {24, {65, 65, 0, 65, 0}, 8},
    {25, {85, 85, 0, 85, 0}, 16},
    {26, {86, 86, 0, 86, 0}, 16},
    {28, {85, 85, 0, 85, 0}, 16},
    {29, {86, 86, 0, 86, 0}, 16},
    {33, {92, 88, 93, 88, 93}, 32},
    {34, {92, 88, 93, 88, 93}, 32},
    {35, {33, 35, 0, 35, 0}, 32},
    {36, {33, 35, 0, 35, 0}, 32},
    {42, {61, 61, 0, 61, 0}, 8},
    {64, {24, 24, 0, 24, 0}, 32},
    {65, {9, 11, 0, 11, 0}, 64},
    {66, {24, 24, 0, 24, 0}, 32},
    {67, {9, 11, 0, 11, 0}, 64},
    {70, {49, 49, 0, 49, 0}, 16},
    {76, {15, 16, 0, 16, 0}, 64},
    {77, {15, 16, 0, 16, 0}, 64},
    {78, {39, 41, 0, 40, 0}, 32},
    {79, {39, 41, 0, 40, 0}, 32},
    {89, {70, 71, 72, 71, 72}, 4},
    {90, {73, 74, 75, 74, 75}, 8},
    {91, {76, 77, 78, 77, 78}, 8},
    {92, {79, 80, 0, 80, 0}, 4},
    {93, {82, 83, 0, 83, 0}, 8},
    {94, {94, 95, 0, 95, 0}, 8},
    {95, {97, 98, 99, 98, 99}, 8},
    {96, {70, 71, 72, 71, 72}, 4},
    {97, {73, 74, 75, 74, 75}, 8},
    {98, {76, 77, 78, 77, 78}, 8},
    {99, {79, 80, 0, 80, 0}, 4},
    {100, {82, 83, 0, 83, 0}, 8},
    {101, {94, 95, 0, 95, 0}, 8},
    {102, {97, 98, 99, 98, 99}, 8},
    {103, {27, 30, 0, 30, 0}, 32},
    {104, {48, 50, 0, 50, 0}, 16},
    {105, {33, 34, 0, 34, 0}, 32},
    {106, {53, 54, 0, 54, 0}, 16},
    {107, {26, 26, 0, 26, 0}, 32},
    {108, {19, 21, 0, 20, 0}, 64},
};

// Unmapped codes that still carry a size.
constexpr int32_t kSixteenBitUnmapped[] = {27, 30};
// These codes have no table row, so getFormatCodeBitsPerPixel finds their size here. They also
// appear in kDepthCodes.
constexpr int32_t kThirtyTwoBitUnmapped[] = {31, 32};
constexpr int32_t kDepthCodes[] = {5, 19, 20, 21, 31, 32, 47, 48, 74, 75, 78, 79, 108, 109, 110};
// Listing a code here or in kDepthCodes is independent of giving it a row. Code 71 counts as a
// block code but has no row, so its formats stay at their defaults and its size is 0.
constexpr int32_t kBlockCodes[] = {6,  7,  8,  16, 17, 18, 71, 72, 80, 81, 82, 83, 86,  87,  88, 89,
                                   90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102};
constexpr uint32_t kStencilRead24 = 47; // X24_TYPELESS_G8_UINT
constexpr uint32_t kStencilRead32 = 22; // X32_TYPELESS_G8X24_UINT

// Linear search that returns the first row with this code, or null when there is none. The pointer
// refers to the constant table, so callers neither own it nor need to copy the row.
const FormatRow* findRow(int32_t code) {
    const auto* found = std::find_if(std::begin(kFormatRows), std::end(kFormatRows),
                                     [code](const FormatRow& row) { return row.code == code; });
    return found != std::end(kFormatRows) ? found : nullptr;
}

// The array length is deduced from the argument, so a code can be added to a list without updating
// a count.
template <size_t N> bool listed(const int32_t (&codes)[N], int32_t code) {
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

} // namespace

void getDefaultFormatInfo(S_FORMAT_INFO& info, int32_t code) {
    // Reset first, so a code without a row leaves default values rather than whatever the caller
    // had in info.
    info = S_FORMAT_INFO{};
    const FormatRow* row = findRow(code);
    if (row == nullptr)
        return;
    info.resourceFormat = row->formats[0];
    info.shaderViewFormat = row->formats[1];
    info.shaderViewFormatSrgb = row->formats[2];
    info.targetFormat = row->formats[3];
    info.targetFormatSrgb = row->formats[4];
    // Unordered access shares the linear shader view format, not the target format. For code 5
    // that gives 46, while the target gets 45.
    info.uavFormat = row->formats[1];
}

int32_t getFormatCodeBitsPerPixel(int32_t code) {
    // The table takes precedence, and the two lists are consulted only for codes without a row.
    // Code 0 returns 32 from its row, code 27 returns 16 from the first list, and code 14 matches
    // nothing and returns 0.
    if (const FormatRow* row = findRow(code))
        return row->bitsPerPixel;
    if (listed(kSixteenBitUnmapped, code))
        return 16;
    if (listed(kThirtyTwoBitUnmapped, code))
        return 32;
    return 0;
}

bool isDepthFormatCode(int32_t code) { return listed(kDepthCodes, code); }

bool isBlockFormatCode(int32_t code) { return listed(kBlockCodes, code); }

// Gives the format for reading the stencil part of a depth code, or 0 when the code has none here.
// Being a depth code is not enough: 20 is in kDepthCodes but returns 0.
uint32_t getStencilReadFormat(int32_t code) {
    if (code == 5 || code == 19)
        return kStencilRead24;
    if (code == 108 || code == 109)
        return kStencilRead32;
    return 0;
}

bool formatCodeKeepsAlpha(int32_t code) {
    S_FORMAT_INFO info;
    getDefaultFormatInfo(info, code);
    // The linear target format decides, so codes that share one get the same answer. A target
    // format outside these cases counts as keeping alpha.
    switch (info.targetFormat) {
    case platform::gpu::kFormatR11G11B10Float:
    case platform::gpu::kFormatR32G32B32Float:
    case platform::gpu::kFormatR32G32Float:
    case platform::gpu::kFormatR16G16Float:
    case platform::gpu::kFormatR32Float:
    case platform::gpu::kFormatR16Float:
    case platform::gpu::kFormatR8Unorm:
    case platform::gpu::kFormatB5G6R5Unorm:
        return false;
    default:
        return true;
    }
}

} // namespace vxgl
