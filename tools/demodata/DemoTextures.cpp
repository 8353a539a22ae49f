// The demo set's texture files: the pictures the boot and the title show (the black cover and the
// two drawn logos, the studio's and the engine's) in every language's picture folder, the two
// textures the character shader parameters name, the three shared character textures, the shared
// textures of the loading sequence, the debug text console's 16 x 8 glyph font set in DejaVu Sans
// Mono, and the sky's files: the star and cloud-piece textures, the two cloud textures and the
// star file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DemoArt.h"
#include "DemoTables.h"
#include "StarFileWriter.h"
#include "TextureFileWriter.h"

#include "vxgl/math/Random.h"

namespace demodata {

namespace {

// Relative texture paths resolve under RES:, the game folder's Data/x64/.
constexpr const char* kResourceArchive = "PACK00_01.PAK";
constexpr const char* kPictureLanguageFolders[kLanguageCount] = {"Res_EN/", "Res_CH/", "Res_JP/"};

std::vector<uint8_t> oneTextureFile(texfile::Texture texture) {
    texfile::File file;
    file.textures.push_back(std::move(texture));
    return texfile::writeTextureFile(file);
}

// A picture of width x height texels: a diagonal two-colour band pattern, so that logos differ.
std::vector<uint8_t> bandPicture(uint32_t width, uint32_t height, uint32_t first, uint32_t second) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t colour = ((x + y) / 8) % 2 == 0 ? first : second;
            for (uint32_t c = 0; c < 4; ++c)
                rgba[(size_t(y) * width + x) * 4 + c] = uint8_t(colour >> (24 - 8 * c));
        }
    return rgba;
}

// A drawn picture in one texture: opaque pictures whose sides are multiples of 4 as 4 x 4 colour
// blocks (format code 6, an eighth of the texels' size), without mips since the boot shows them one
// texel per screen unit.
texfile::Texture blockTexture(const art::Canvas& canvas) {
    texfile::Texture texture;
    texture.code = 6;
    texture.log2Width = uint32_t(std::log2(canvas.width()));
    texture.log2Height = uint32_t(std::log2(canvas.height()));
    texture.mipCount = 1;
    texture.data = art::encodeBlocks(canvas);
    return texture;
}

} // namespace

void writeDemoTextures(DemoDataSet& set) {
    // The black cover, and the two logos drawn with their names.
    const std::vector<uint8_t> black =
        oneTextureFile(texfile::makeRgbaTexture(bandPicture(64, 32, 0x000000FF, 0x000000FF), 64, 32, true));
    art::Canvas studio, engine;
    std::string error;
    if (!art::studioLogo(&studio, &error) || !art::engineLogo(&engine, &error)) {
        set.fail("boot logos: " + error);
        return;
    }
    const std::pair<const char*, std::vector<uint8_t>> pictures[] = {
        {"bg_black.g1t", black},
        {"logo_tern.g1t", oneTextureFile(blockTexture(studio))},
        {"logo_vx.g1t", oneTextureFile(blockTexture(engine))},
    };
    for (const auto& [file, bytes] : pictures)
        for (const char* language : kPictureLanguageFolders)
            set.addFile(kResourceArchive, std::string("Data/x64/") + language + "Ipu/" + file, bytes);
    // The gallery's design pictures (picture ids 154 to 233), one file per picture of each kind. At a
    // mebibyte each they are written for the English pictures only, which the demo runs show.
    static const std::pair<const char*, int> kGalleryKinds[] = {
        {"chara", 27}, {"arche", 12}, {"common", 5}, {"enemy", 10}, {"2dback", 26}};
    for (const auto& [kind, count] : kGalleryKinds)
        for (int number = 1; number <= count; ++number) {
            art::Canvas picture;
            if (!art::galleryPicture(kind, number, &picture, &error)) {
                set.fail("gallery pictures: " + error);
                return;
            }
            char file[64];
            std::snprintf(file, sizeof file, "design_image_%s_%02d.g1t", kind, number);
            set.addFile(kResourceArchive,
                        std::string("Data/x64/") + kPictureLanguageFolders[0] + "Ipu/" + file,
                        oneTextureFile(blockTexture(picture)));
        }
    // A 32 x 4 ramp from dark to light, and a 16 x 16 rim strip, black across its left half (a
    // face turned to the eye) and brightening to its right end (a grazing view).
    std::vector<uint8_t> ramp(32 * 4 * 4);
    for (uint32_t i = 0; i < 32 * 4; ++i)
        for (uint32_t c = 0; c < 4; ++c)
            ramp[i * 4 + c] = c == 3 ? 0xFF : uint8_t((i % 32) * 8);
    set.addFile(kResourceArchive, "Data/x64/Shader/texture/demo_toon_ramp.g1t",
                oneTextureFile(texfile::makeRgbaTexture(ramp, 32, 4, false)));
    std::vector<uint8_t> rim(16 * 16 * 4);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const uint32_t turn = x < 8 ? 0 : x - 7;
            for (uint32_t c = 0; c < 4; ++c)
                rim[(y * 16 + x) * 4 + c] = c == 3 ? 0xFF : uint8_t(turn * turn * 2);
        }
    set.addFile(kResourceArchive, "Data/x64/Shader/texture/demo_rim.g1t",
                oneTextureFile(texfile::makeRgbaTexture(rim, 16, 16, true)));
    // The three shared character textures: an outline colour strip (dark to mid grey), a 32 x 4
    // ramp in three hard bands (the shade, nearly none of the light, where the light's half-Lambert
    // place is below a third, half of it to two thirds, most of it beyond) and a 16 x 16 highlight
    // spot bright at its centre.
    {
        std::vector<uint8_t> outline(16 * 4 * 4);
        for (uint32_t i = 0; i < 16 * 4; ++i)
            for (uint32_t c = 0; c < 4; ++c)
                outline[i * 4 + c] = c == 3 ? 0xFF : uint8_t(0x20 + (i % 16) * 4);
        set.addFile(kResourceArchive, "Data/x64/Shader/texture/School_Chara_outline.g1t",
                    oneTextureFile(texfile::makeRgbaTexture(outline, 16, 4, false)));
        std::vector<uint8_t> bands(32 * 4 * 4);
        constexpr uint8_t kBandLevels[3] = {0x10, 0x68, 0xD0};
        for (uint32_t i = 0; i < 32 * 4; ++i)
            for (uint32_t c = 0; c < 4; ++c)
                bands[i * 4 + c] = c == 3 ? 0xFF : kBandLevels[(i % 32) / 11];
        set.addFile(kResourceArchive, "Data/x64/Shader/texture/School_Chara_rmp.g1t",
                    oneTextureFile(texfile::makeRgbaTexture(bands, 32, 4, false)));
        std::vector<uint8_t> spot(16 * 16 * 4);
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                const float dx = float(x) - 7.5f, dy = float(y) - 7.5f;
                const float fall = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 8.0f);
                for (uint32_t c = 0; c < 4; ++c)
                    spot[(y * 16 + x) * 4 + c] = c == 3 ? 0xFF : uint8_t(255.0f * fall);
            }
        set.addFile(kResourceArchive, "Data/x64/Shader/texture/School_Chara_Highlight.g1t",
                    oneTextureFile(texfile::makeRgbaTexture(spot, 16, 16, false)));
    }
    // The shared textures the loading sequence holds: 4 x 4 plain white.
    for (const char* shared : {"ui/sys_feed.g1t", "ui/sys_no_image.g1t", "ui/sys_white.g1t",
                               "Shader/texture/lm_dummy_white.g1t", "Shader/texture/StreamWater.g1t"})
        set.addFile(kResourceArchive, std::string("Data/x64/") + shared,
                    oneTextureFile(texfile::makeRgbaTexture(bandPicture(4, 4, 0xFFFFFFFF, 0xFFFFFFFF), 4, 4, false)));
    // The river's wave normal map: eight 16 x 16 frames of a ripple travelling along one axis, the
    // normals packed as colour (x and z around 128, y up).
    {
        constexpr uint32_t kWaveSize = 16;
        constexpr uint32_t kWaveFrames = 8;
        texfile::File waves;
        for (uint32_t frame = 0; frame < kWaveFrames; ++frame) {
            std::vector<uint8_t> normals(kWaveSize * kWaveSize * 4);
            for (uint32_t y = 0; y < kWaveSize; ++y)
                for (uint32_t x = 0; x < kWaveSize; ++x) {
                    const float phase = 6.2831853f * (float(x) / float(kWaveSize) + float(frame) / float(kWaveFrames));
                    const float slope = 0.35f * std::cos(phase);
                    uint8_t* p = &normals[(y * kWaveSize + x) * 4];
                    p[0] = uint8_t(128.0f + 127.0f * slope);
                    p[1] = uint8_t(128.0f + 127.0f * std::sqrt(1.0f - slope * slope));
                    p[2] = 128;
                    p[3] = 0xFF;
                }
            waves.textures.push_back(texfile::makeRgbaTexture(normals, kWaveSize, kWaveSize, false));
        }
        set.addFile(kResourceArchive, "Data/x64/Shader/texture/wave.g1t", texfile::writeTextureFile(waves));
    }
    // The sky's star points (dim dots on black) and the cloud particles' atlas, cut 2 x 2 by the
    // sky: four white puffs of 64 x 64 texels, each a few overlapping soft lobes (smooth falloff,
    // so no rings show when a puff is drawn large) and clear towards its cell's edges.
    set.addFile(kResourceArchive, "Data/x64/sky/star.g1t",
                oneTextureFile(texfile::makeRgbaTexture(bandPicture(16, 16, 0x000000FF, 0xC0C8FFFF), 16, 16, false)));
    {
        constexpr uint32_t kCell = 64;
        constexpr uint32_t kAtlas = 2 * kCell;
        // Per cell: lobes (centre x, centre y, radius) in cell units.
        struct Lobe {
            float x, y, r;
        };
        const std::vector<Lobe> cells[4] = {
            {{0.5f, 0.55f, 0.32f}, {0.32f, 0.6f, 0.2f}, {0.68f, 0.58f, 0.22f}},
            {{0.45f, 0.5f, 0.28f}, {0.62f, 0.42f, 0.25f}, {0.3f, 0.62f, 0.16f}, {0.7f, 0.65f, 0.15f}},
            {{0.5f, 0.5f, 0.36f}},
            {{0.38f, 0.52f, 0.24f}, {0.6f, 0.55f, 0.27f}, {0.5f, 0.38f, 0.18f}},
        };
        std::vector<uint8_t> puffs(kAtlas * kAtlas * 4);
        for (uint32_t y = 0; y < kAtlas; ++y)
            for (uint32_t x = 0; x < kAtlas; ++x) {
                const std::vector<Lobe>& lobes = cells[(y / kCell) * 2 + x / kCell];
                const float u = (float(x % kCell) + 0.5f) / float(kCell);
                const float v = (float(y % kCell) + 0.5f) / float(kCell);
                // The densest lobe at the texel, each falling off smoothly to nothing at its rim.
                float density = 0.0f;
                for (const Lobe& lobe : lobes) {
                    const float d = std::sqrt((u - lobe.x) * (u - lobe.x) + (v - lobe.y) * (v - lobe.y)) / lobe.r;
                    const float t = std::clamp(1.0f - d, 0.0f, 1.0f);
                    density = std::max(density, t * t * (3.0f - 2.0f * t));
                }
                uint8_t* texel = &puffs[(y * kAtlas + x) * 4];
                // A little grey in the thin parts, white in the thick.
                const uint8_t shade = uint8_t(215.0f + 40.0f * density);
                texel[0] = texel[1] = shade;
                texel[2] = uint8_t(std::min(255.0f, float(shade) + 6.0f));
                texel[3] = uint8_t(std::lround(density * 235.0f));
            }
        set.addFile(kResourceArchive, "Data/x64/sky/cloudpiece.g1t",
                    oneTextureFile(texfile::makeRgbaTexture(puffs, kAtlas, kAtlas, false)));
    }
    // The cloud height map (soft round banks) and the cloud noise (seeded grey texels), 64 x 64 under
    // the names the field loads, and 500 stars over the upper sky.
    constexpr uint32_t kCloudSize = 64;
    std::vector<uint8_t> height(kCloudSize * kCloudSize * 4);
    std::vector<uint8_t> noise(kCloudSize * kCloudSize * 4);
    vxgl::LcgRandom random(165);
    for (uint32_t y = 0; y < kCloudSize; ++y)
        for (uint32_t x = 0; x < kCloudSize; ++x) {
            const int32_t dx = int32_t(x % 32) - 16;
            const int32_t dy = int32_t(y % 32) - 16;
            const uint8_t bank = uint8_t(std::max(0, 255 - (dx * dx + dy * dy)));
            const uint8_t grey = uint8_t(random.next() & 0xFF);
            for (uint32_t c = 0; c < 4; ++c) {
                height[(y * kCloudSize + x) * 4 + c] = c == 3 ? 0xFF : bank;
                noise[(y * kCloudSize + x) * 4 + c] = c == 3 ? 0xFF : grey;
            }
        }
    set.addFile(kResourceArchive, "Data/x64/sky/CloudHight_512.g1t",
                oneTextureFile(texfile::makeRgbaTexture(height, kCloudSize, kCloudSize, false)));
    set.addFile(kResourceArchive, "Data/x64/sky/CloudNoise_512.g1t",
                oneTextureFile(texfile::makeRgbaTexture(noise, kCloudSize, kCloudSize, false)));
    std::vector<uint8_t> skyColour, skyHaze;
    demoSkyTexels(skyColour, skyHaze);
    set.addFile(kResourceArchive, "Data/x64/sky/sky_gradient.g1t",
                oneTextureFile(texfile::makeRgbaTexture(skyColour, kDemoSkyWidth, kDemoSkyHeight, false)));
    set.addFile(kResourceArchive, "Data/x64/sky/sky_haze.g1t",
                oneTextureFile(texfile::makeRgbaTexture(skyHaze, kDemoSkyWidth, kDemoSkyHeight, false)));
    starfile::StarFileDesc stars;
    stars.stars = starfile::makeSky(500, 1);
    set.addFile(kResourceArchive, "Data/x64/sky/star.g1sv", starfile::writeStarFile(stars));
    art::Canvas console;
    if (!art::consoleFont(&console, &error)) {
        set.fail("console font: " + error);
        return;
    }
    set.addFile(kResourceArchive, "Data/x64/Font/debug_font.g1t",
                oneTextureFile(texfile::makeRgbaTexture(console.rgba(), 128, 128, false)));
}

// The sky plane's two textures, by height (the zenith at the top row, the horizon at 80 % of the
// way down, the ground below it) and the same all round. The colour: a deep blue overhead that
// keeps its blue well down the sky and pales to a light blue-grey only near the horizon; under
// it the far ground, a shade darker, eased into over the rows beneath. The haze: a pale veil whose
// alpha rises over the lower sky to its peak just above the horizon and stays thick under it. The
// rows under the horizon reach the screen squeezed into a few lines (every ray below the horizon
// reads the last row), so they stay close to the horizon's own look: a change there drew a hard
// band along every field's horizon. Both are dim: the sky lights them by its sun.
void demoSkyTexels(std::vector<uint8_t>& colour, std::vector<uint8_t>& haze) {
    constexpr float kHorizonV = 0.8f;
    const float zenith[3] = {0.05f, 0.14f, 0.44f};
    const float horizon[3] = {0.30f, 0.34f, 0.40f};
    const float ground[3] = {0.27f, 0.30f, 0.33f};
    const float veil[3] = {0.22f, 0.22f, 0.21f};
    colour.assign(size_t(kDemoSkyWidth) * kDemoSkyHeight * 4, 0);
    haze.assign(colour.size(), 0);
    for (uint32_t y = 0; y < kDemoSkyHeight; ++y) {
        const float v = (float(y) + 0.5f) / float(kDemoSkyHeight);
        float rgb[3];
        if (v <= kHorizonV) {
            const float t = std::pow(v / kHorizonV, 2.5f);
            for (int c = 0; c < 3; ++c)
                rgb[c] = zenith[c] + (horizon[c] - zenith[c]) * t;
        } else {
            const float t = std::min((v - kHorizonV) / (1.0f - kHorizonV), 1.0f);
            const float s = t * t * (3.0f - 2.0f * t);
            for (int c = 0; c < 3; ++c)
                rgb[c] = horizon[c] + (ground[c] - horizon[c]) * s;
        }
        const float from = v - (kHorizonV - 0.01f);
        const float width = from < 0.0f ? 0.14f : 0.1f;
        const float band = std::exp(-(from / width) * (from / width));
        const float alpha = 0.45f * (from < 0.0f ? band : 0.8f + 0.2f * band);
        for (uint32_t x = 0; x < kDemoSkyWidth; ++x) {
            uint8_t* texel = &colour[(size_t(y) * kDemoSkyWidth + x) * 4];
            uint8_t* mist = &haze[(size_t(y) * kDemoSkyWidth + x) * 4];
            for (int c = 0; c < 3; ++c) {
                texel[c] = uint8_t(rgb[c] * 255.0f + 0.5f);
                mist[c] = uint8_t(veil[c] * 255.0f + 0.5f);
            }
            texel[3] = 0xFF;
            mist[3] = uint8_t(alpha * 255.0f + 0.5f);
        }
    }
}

} // namespace demodata
