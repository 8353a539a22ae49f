// The demo set's pictures, drawn on the canvas in the one palette: the studio's and the engine's
// boot logos, the title's dusk background and the game's name, the window panel and frames, the
// cursors and bars of the menus, icons with a shape each, pad buttons and the console's font.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <utility>

#include "DemoArt.h"
#include "DemoTables.h"
#include "FreeTimeTables.h"

namespace demodata::art {

namespace {

using namespace palette;

constexpr float kPi = 3.14159265f;

Colour withAlpha(Colour colour, uint8_t alpha) { return {colour.r, colour.g, colour.b, alpha}; }

// The colour of a smooth fill at texel (x, y), its channels moved by an ordered 4 x 4 dither of
// under one step, so that dark gradients stretched over the screen show no bands.
Colour dithered(Colour from, Colour to, float a, uint32_t x, uint32_t y) {
    static constexpr float kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const float offset = (kBayer[y % 4][x % 4] + 0.5f) / 16.0f - 0.5f;
    a = std::clamp(a, 0.0f, 1.0f);
    auto channel = [&](uint8_t p, uint8_t q) {
        return uint8_t(std::clamp(std::lround(float(p) + (float(q) - float(p)) * a + offset), 0l, 255l));
    };
    return {channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), channel(from.a, to.a)};
}

// A stable small number of a name, so that pictures drawn by name keep their shape between runs.
uint32_t nameHash(const std::string& name) {
    uint32_t hash = 2166136261u;
    for (char c : name)
        hash = (hash ^ uint8_t(c)) * 16777619u;
    return hash;
}

// The number a name ends in ("..._03" gives 3); 0 when there is none.
uint32_t trailingNumber(const std::string& name) {
    size_t end = name.size();
    while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9')
        --end;
    return end < name.size() ? uint32_t(std::stoul(name.substr(end, 6))) : 0;
}

// The studio's mark: a sea bird in flight, two swept wings meeting at a small body, and a forked
// tail, centred on (cx, cy) and span wide.
void birdMark(Canvas& canvas, float cx, float cy, float span, Colour colour) {
    const float s = span / 2.0f;
    canvas.fillPolygon({{cx - s, cy - 0.30f * s},
                        {cx - 0.45f * s, cy - 0.12f * s},
                        {cx - 0.08f * s, cy + 0.10f * s},
                        {cx, cy - 0.02f * s},
                        {cx + 0.08f * s, cy + 0.10f * s},
                        {cx + 0.45f * s, cy - 0.12f * s},
                        {cx + s, cy - 0.30f * s},
                        {cx + 0.50f * s, cy + 0.06f * s},
                        {cx + 0.10f * s, cy + 0.26f * s},
                        {cx, cy + 0.22f * s},
                        {cx - 0.10f * s, cy + 0.26f * s},
                        {cx - 0.50f * s, cy + 0.06f * s}},
                       colour);
    // The forked tail below the body.
    canvas.fillPolygon({{cx - 0.06f * s, cy + 0.22f * s},
                        {cx - 0.14f * s, cy + 0.52f * s},
                        {cx, cy + 0.34f * s},
                        {cx + 0.14f * s, cy + 0.52f * s},
                        {cx + 0.06f * s, cy + 0.22f * s}},
                       colour);
}

// A six-sided outline around (cx, cy), a point up.
void hexagon(Canvas& canvas, float cx, float cy, float radius, float lineWidth, Colour colour) {
    for (int i = 0; i < 6; ++i) {
        const float a0 = kPi / 3.0f * float(i) - kPi / 2.0f;
        const float a1 = a0 + kPi / 3.0f;
        canvas.line(cx + radius * std::cos(a0), cy + radius * std::sin(a0), cx + radius * std::cos(a1),
                    cy + radius * std::sin(a1), lineWidth, colour);
    }
}

// A five-pointed star around (cx, cy).
void star(Canvas& canvas, float cx, float cy, float outer, float inner, Colour colour) {
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < 10; ++i) {
        const float a = kPi / 5.0f * float(i) - kPi / 2.0f;
        const float r = i % 2 == 0 ? outer : inner;
        points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    canvas.fillPolygon(points, colour);
}

// The window panel of w x h: a deep blue fill lighter towards the top, a light frame inset by a
// texel, and a thin accent rule under the top edge.
Canvas windowPanel(uint32_t w, uint32_t h, float radius, uint8_t alpha) {
    Canvas canvas(w, h);
    const float fw = float(w), fh = float(h);
    canvas.fillRoundedRect(0.0f, 0.0f, fw, fh, radius, withAlpha(kNight, uint8_t(alpha * 3 / 4)));
    Canvas fill(w, h);
    fill.verticalGradient(withAlpha(kPanelLight, alpha), withAlpha(kPanel, alpha));
    // The gradient only inside the rounded shape.
    Canvas shape(w, h);
    shape.fillRoundedRect(1.0f, 1.0f, fw - 1.0f, fh - 1.0f, radius - 1.0f, rgb(0xFFFFFF));
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            canvas.blend(int32_t(x), int32_t(y), fill.at(x, y), float(shape.at(x, y).a) / 255.0f);
    canvas.strokeRoundedRect(2.0f, 2.0f, fw - 2.0f, fh - 2.0f, radius - 2.0f, 2.0f, kFrame);
    return canvas;
}

// A frame alone: the light outline with an accent inner line, the middle left clear.
Canvas frameOnly(uint32_t w, uint32_t h, float radius) {
    Canvas canvas(w, h);
    canvas.strokeRoundedRect(1.0f, 1.0f, float(w) - 1.0f, float(h) - 1.0f, radius, 3.0f, kFrame);
    canvas.strokeRoundedRect(5.0f, 5.0f, float(w) - 5.0f, float(h) - 5.0f, radius - 4.0f, 1.0f,
                             withAlpha(kAccent, 200));
    return canvas;
}

// A highlight bar of w x h: the accent fading from left to right inside an accent outline.
Canvas highlightBar(uint32_t w, uint32_t h) {
    Canvas canvas(w, h);
    for (uint32_t x = 0; x < w; ++x) {
        const float a = 1.0f - float(x) / float(w);
        for (uint32_t y = 1; y + 1 < h; ++y)
            canvas.blend(int32_t(x), int32_t(y), withAlpha(kAccent, uint8_t(60 + 110 * a)), 1.0f);
    }
    canvas.strokeRoundedRect(0.0f, 0.0f, float(w), float(h), float(h) / 4.0f, 2.0f, kAccent);
    return canvas;
}

// The title menu's cursor band, w x h: the accent's glow fading out towards both ends, brighter
// along its middle, with a fine accent line along its top and its bottom.
Canvas cursorBand(uint32_t w, uint32_t h) {
    Canvas canvas(w, h);
    for (uint32_t x = 0; x < w; ++x) {
        const float edge = std::min(float(x), float(w - 1 - x)) / (float(w) / 4.0f);
        const float fade = std::min(edge, 1.0f);
        for (uint32_t y = 2; y + 2 < h; ++y) {
            const float middle = 1.0f - std::abs(float(y) - float(h) / 2.0f) / (float(h) / 2.0f);
            canvas.blend(int32_t(x), int32_t(y), withAlpha(kAccent, uint8_t(fade * (70.0f + 60.0f * middle))), 1.0f);
        }
        canvas.blend(int32_t(x), 0, withAlpha(kAccent, uint8_t(fade * 230.0f)), 1.0f);
        canvas.blend(int32_t(x), int32_t(h - 1), withAlpha(kAccent, uint8_t(fade * 230.0f)), 1.0f);
    }
    return canvas;
}

// A bar of w x h in the night blue that fades out towards both ends.
Canvas fadingBar(uint32_t w, uint32_t h) {
    Canvas canvas(w, h);
    for (uint32_t x = 0; x < w; ++x) {
        const float edge = std::min(float(x), float(w - 1 - x)) / (float(w) / 6.0f);
        const uint8_t alpha = uint8_t(210.0f * std::min(edge, 1.0f));
        for (uint32_t y = 0; y < h; ++y)
            canvas.blend(int32_t(x), int32_t(y), withAlpha(kNight, alpha), 1.0f);
        canvas.blend(int32_t(x), 0, withAlpha(kFrame, uint8_t(alpha * 2 / 3)), 1.0f);
        canvas.blend(int32_t(x), int32_t(h - 1), withAlpha(kFrame, uint8_t(alpha * 2 / 3)), 1.0f);
    }
    return canvas;
}

// The menu cursor: a warm pointer pointing right, with a light edge.
Canvas cursor(uint32_t side) {
    Canvas canvas(side, side);
    const float s = float(side);
    const std::vector<std::pair<float, float>> arrow = {
        {0.18f * s, 0.14f * s}, {0.86f * s, 0.50f * s}, {0.18f * s, 0.86f * s}, {0.34f * s, 0.50f * s}};
    std::vector<std::pair<float, float>> shadow;
    for (const auto& [x, y] : arrow)
        shadow.emplace_back(x + 0.05f * s, y + 0.05f * s);
    canvas.fillPolygon(shadow, withAlpha(kNight, 160));
    canvas.fillPolygon(arrow, kAccent);
    for (size_t i = 0; i < arrow.size(); ++i) {
        const auto& [x0, y0] = arrow[i];
        const auto& [x1, y1] = arrow[(i + 1) % arrow.size()];
        canvas.line(x0, y0, x1, y1, std::max(1.0f, s / 24.0f), kText);
    }
    return canvas;
}

// A light arrow pointing right, side x side: a shaft and a head, for a value's "from -> to".
Canvas rightArrow(uint32_t side) {
    Canvas canvas(side, side);
    const float s = float(side);
    canvas.line(0.12f * s, 0.5f * s, 0.62f * s, 0.5f * s, std::max(2.0f, s / 10.0f), kText);
    canvas.fillPolygon({{0.52f * s, 0.26f * s}, {0.88f * s, 0.5f * s}, {0.52f * s, 0.74f * s}}, kText);
    return canvas;
}

// The title's background, w x h: a dusk sky from night blue down to a warm glow at the horizon,
// stars in the upper sky, a low sun behind three ranges of hills and a lake that mirrors the glow.
Canvas titleBackground(uint32_t w, uint32_t h) {
    Canvas canvas(w, h);
    const float fw = float(w), fh = float(h);
    const float horizon = 0.66f * fh;
    // The sky's colour of each row, kept in floats until it is dithered to texels.
    auto lerp = [](Colour from, Colour to, float a, float out[3]) {
        out[0] = float(from.r) + (float(to.r) - float(from.r)) * a;
        out[1] = float(from.g) + (float(to.g) - float(from.g)) * a;
        out[2] = float(from.b) + (float(to.b) - float(from.b)) * a;
    };
    static constexpr float kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (uint32_t y = 0; y < h; ++y) {
        const float t = float(y) / horizon;
        float row[3];
        if (t < 0.55f) {
            lerp(kNight, kPanel, t / 0.55f, row);
        } else if (t < 1.0f) {
            const float u = (t - 0.55f) / 0.45f;
            float blue[3];
            lerp(kPanel, kPanelLight, u, blue);
            const float warm[3] = {float(kAccentDeep.r), float(kAccentDeep.g), float(kAccentDeep.b)};
            for (int c = 0; c < 3; ++c)
                row[c] = blue[c] + (warm[c] - blue[c]) * u * u * 0.85f;
        } else {
            lerp(mix(kAccentDeep, kPanel, 0.55f), kNight, std::min((float(y) - horizon) / (fh - horizon) * 1.6f, 1.0f),
                 row);
        }
        for (uint32_t x = 0; x < w; ++x) {
            const float offset = (kBayer[y % 4][x % 4] + 0.5f) / 16.0f - 0.5f;
            auto texel = [&](int c) { return uint8_t(std::clamp(std::lround(row[c] + offset), 0l, 255l)); };
            canvas.blend(int32_t(x), int32_t(y), {texel(0), texel(1), texel(2), 255}, 1.0f);
        }
    }
    // Stars: a fixed sequence, denser and brighter higher up.
    uint32_t seed = 20261230u;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 110; ++i) {
        const float x = next() * fw, y = next() * next() * horizon * 0.7f;
        const float bright = 0.35f + 0.65f * next() * (1.0f - y / horizon);
        canvas.fillDisc(x, y, 0.5f + next() * 0.9f, withAlpha(kText, uint8_t(255.0f * bright)));
    }
    // The sun, half set.
    const float sunX = 0.68f * fw, sunY = horizon - 0.11f * fh;
    const float glow = 0.22f * fh;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const float d = std::hypot(float(x) + 0.5f - sunX, float(y) + 0.5f - sunY) / glow;
            if (d < 1.0f)
                canvas.blend(int32_t(x), int32_t(y), kAccent, 0.45f * (1.0f - d) * (1.0f - d));
        }
    canvas.fillDisc(sunX, sunY, 0.055f * fh, mix(kAccent, kText, 0.35f));
    // Three ranges of hills, the nearest darkest, from sums of sines.
    const struct {
        float base, height, f1, f2, phase;
        Colour colour;
    } ranges[] = {{0.60f, 0.08f, 2.1f, 5.3f, 0.7f, mix(kPanel, kAccentDeep, 0.25f)},
                  {0.64f, 0.10f, 1.4f, 3.9f, 2.1f, mix(kPanel, kNight, 0.35f)},
                  {0.68f, 0.09f, 0.9f, 2.7f, 4.0f, kNight}};
    for (const auto& range : ranges) {
        std::vector<std::pair<float, float>> outline = {{0.0f, horizon + 0.01f * fh}};
        for (int step = 0; step <= 64; ++step) {
            const float u = float(step) / 64.0f;
            const float rise = 0.5f + 0.35f * std::sin(u * range.f1 * 6.2832f + range.phase) +
                               0.15f * std::sin(u * range.f2 * 6.2832f + range.phase * 1.7f);
            outline.emplace_back(u * fw, (range.base - range.height * rise) * fh);
        }
        outline.emplace_back(fw, horizon + 0.01f * fh);
        canvas.fillPolygon(outline, range.colour);
    }
    // The lake: the sun's reflection in a few light ripples.
    for (int i = 0; i < 9; ++i) {
        const float y = horizon + 0.025f * fh + float(i) * 0.03f * fh;
        const float half = (0.12f - 0.01f * float(i)) * fw;
        canvas.line(sunX - half, y, sunX + half, y, 1.2f, withAlpha(kAccent, uint8_t(120 - 11 * i)));
    }
    return canvas;
}

// The game's name for the title, w x h on a clear ground: the name in bold light letters with a
// soft shadow, over a warm rule with a small diamond at its middle.
bool titleName(uint32_t w, uint32_t h, Canvas* out, std::string* error) {
    Canvas canvas(w, h);
    const float cx = float(w) / 2.0f;
    const uint32_t size = h * 55 / 100;
    const float baseline = float(h) * 0.64f;
    for (int dy = 1; dy <= 4; ++dy)
        if (!drawTextCentred(canvas, Face::SansBold, size, "NERITH", cx + float(dy), baseline + float(dy),
                             withAlpha(kNight, 70), float(size) * 0.12f, error))
            return false;
    if (!drawTextCentred(canvas, Face::SansBold, size, "NERITH", cx, baseline, kText, float(size) * 0.12f, error))
        return false;
    const float ruleY = float(h) * 0.80f;
    canvas.line(cx - float(w) * 0.32f, ruleY, cx - 14.0f, ruleY, 3.0f, kAccent);
    canvas.line(cx + 14.0f, ruleY, cx + float(w) * 0.32f, ruleY, 3.0f, kAccent);
    canvas.fillPolygon({{cx, ruleY - 9.0f}, {cx + 9.0f, ruleY}, {cx, ruleY + 9.0f}, {cx - 9.0f, ruleY}}, kAccent);
    *out = std::move(canvas);
    return true;
}

// A ring of eight dots, the first brightest, for the loading mark.
Canvas loadingRing(uint32_t side) {
    Canvas canvas(side, side);
    const float c = float(side) / 2.0f, r = float(side) * 0.36f;
    for (int i = 0; i < 8; ++i) {
        const float a = kPi / 4.0f * float(i) - kPi / 2.0f;
        canvas.fillDisc(c + r * std::cos(a), c + r * std::sin(a), float(side) * 0.085f,
                        withAlpha(i == 0 ? kAccent : kFrame, uint8_t(255 - 26 * i)));
    }
    return canvas;
}

// A small picture for a numbered slot (wallpapers, gallery and music pictures): a two-colour sky
// over a hill, its hue turned by the number.
Canvas numberedScene(uint32_t w, uint32_t h, uint32_t number) {
    const Colour tops[] = {kNight, kPanel, kPanelLight, kAccentDeep, kMuted};
    Canvas canvas(w, h);
    canvas.verticalGradient(tops[number % 5], mix(tops[(number + 2) % 5], kAccent, 0.35f));
    const float fw = float(w), fh = float(h);
    canvas.fillDisc(fw * (0.25f + 0.06f * float(number % 9)), fh * 0.35f, fh * 0.14f, mix(kAccent, kText, 0.4f));
    canvas.fillPolygon({{0.0f, fh}, {0.0f, fh * 0.7f}, {fw * 0.35f, fh * (0.5f + 0.03f * float(number % 4))},
                        {fw * 0.7f, fh * 0.68f}, {fw, fh * 0.55f}, {fw, fh}},
                       withAlpha(kNight, 230));
    canvas.strokeRoundedRect(0.0f, 0.0f, fw, fh, 3.0f, 1.5f, kFrame);
    return canvas;
}

// The phone's wallpapers by number, in the order of their names (Dusk, Dawn, Noon, Night, Stripes,
// Checks, Dots, Waves, Festival): four skies at their times of day over a hill, four patterns and a
// night of lanterns, each its own picture. The wallpaper change's thumbnails and the home screen's
// wallpaper are the same drawing at their own sizes; a pattern's period follows the shorter side so
// it reads at both. A number past the nine wraps.
Canvas wallpaperScene(uint32_t w, uint32_t h, uint32_t number, bool framed) {
    Canvas canvas(w, h);
    const float fw = float(w), fh = float(h), s = float(std::min(w, h));
    const auto hill = [&](Colour colour) {
        canvas.fillPolygon({{0.0f, fh},
                            {0.0f, fh * 0.72f},
                            {fw * 0.35f, fh * 0.58f},
                            {fw * 0.7f, fh * 0.7f},
                            {fw, fh * 0.6f},
                            {fw, fh}},
                           colour);
    };
    switch (number % 9) {
    case 0: // Dusk: violet over orange, the sun half down behind the hill.
        canvas.verticalGradient(rgb(0x3A2A5C), rgb(0xE8783A));
        canvas.fillDisc(fw * 0.6f, fh * 0.64f, s * 0.2f, rgb(0xFFC060));
        hill(rgb(0x2A1A30));
        break;
    case 1: // Dawn: pale blue over pink, a small sun just up.
        canvas.verticalGradient(rgb(0x8CB4E0), rgb(0xF4B8A8));
        canvas.fillDisc(fw * 0.28f, fh * 0.5f, s * 0.12f, rgb(0xFFF0C8));
        hill(rgb(0x6A6488));
        break;
    case 2: // Noon: a deep blue sky, the sun high, a green hill.
        canvas.verticalGradient(rgb(0x2E7CD8), rgb(0xB8DCF8));
        canvas.fillDisc(fw * 0.7f, fh * 0.18f, s * 0.14f, rgb(0xFFF8D0));
        hill(rgb(0x3C8C44));
        break;
    case 3: // Night: dark blue, a crescent moon and stars.
        canvas.verticalGradient(kNight, kPanel);
        for (int i = 0; i < 14; ++i)
            canvas.fillDisc(fw * float((i * 37) % 100) / 100.0f, fh * 0.5f * float((i * 53) % 100) / 100.0f,
                            std::max(0.8f, s * 0.02f), kFrame);
        canvas.fillDisc(fw * 0.7f, fh * 0.22f, s * 0.13f, rgb(0xF4F0D8));
        canvas.fillDisc(fw * 0.7f + s * 0.06f, fh * 0.22f - s * 0.03f, s * 0.11f, kNight);
        hill(rgb(0x050A18));
        break;
    case 4: { // Stripes: broad diagonal bands of two blues.
        canvas.verticalGradient(kPanelLight, kPanelLight);
        const float period = s * 0.36f;
        for (float x = -fh; x < fw + fh; x += period)
            canvas.fillPolygon(
                {{x, 0.0f}, {x + period * 0.5f, 0.0f}, {x + period * 0.5f - fh, fh}, {x - fh, fh}},
                rgb(0x7A9AD8));
        break;
    }
    case 5: { // Checks: squares of dark and light blue.
        const float side = s * 0.25f;
        canvas.verticalGradient(kPanel, kPanel);
        for (int row = 0; float(row) * side < fh; ++row)
            for (int column = 0; float(column) * side < fw; ++column)
                if ((row + column) % 2 == 0)
                    canvas.fillRoundedRect(float(column) * side, float(row) * side, float(column + 1) * side,
                                           float(row + 1) * side, 0.0f, rgb(0x9AB0D8));
        break;
    }
    case 6: { // Dots: warm dots in staggered rows on dark blue.
        const float step = s * 0.25f;
        canvas.verticalGradient(kPanel, kNight);
        for (int row = 0; float(row) * step < fh + step; ++row)
            for (int column = -1; float(column) * step < fw + step; ++column)
                canvas.fillDisc((float(column) + (row % 2 == 0 ? 0.5f : 0.0f)) * step,
                                (float(row) + 0.5f) * step, step * 0.28f, kAccent);
        break;
    }
    case 7: { // Waves: light swells across a sea green ground.
        canvas.verticalGradient(rgb(0x1A6A7A), rgb(0x0C3A52));
        const float period = s * 0.5f, amplitude = s * 0.06f, gap = s * 0.22f;
        for (float y = gap * 0.5f; y < fh + gap; y += gap)
            for (float x = 0.0f; x < fw; x += period / 8.0f) {
                const float a = 2.0f * kPi * x / period, b = 2.0f * kPi * (x + period / 8.0f) / period;
                canvas.line(x, y + amplitude * std::sin(a), x + period / 8.0f, y + amplitude * std::sin(b),
                            std::max(1.5f, s * 0.04f), rgb(0xBFEAF0));
            }
        break;
    }
    default: { // Festival: a string of red lanterns across a plum night, a burst of fireworks above.
        canvas.verticalGradient(rgb(0x2A0E2E), rgb(0x5A1A3A));
        const float cx = fw * 0.62f, cy = fh * 0.22f, r = s * 0.2f;
        for (int i = 0; i < 12; ++i) {
            const float a = kPi / 6.0f * float(i);
            canvas.line(cx + r * 0.3f * std::cos(a), cy + r * 0.3f * std::sin(a), cx + r * std::cos(a),
                        cy + r * std::sin(a), std::max(1.0f, s * 0.025f), rgb(0xFFD870));
        }
        const float ropeY = fh * 0.55f;
        canvas.line(0.0f, ropeY, fw, ropeY, std::max(1.0f, s * 0.02f), rgb(0x1A0A14));
        for (int i = 0; i < 4; ++i) {
            const float x = fw * (0.125f + 0.25f * float(i));
            canvas.fillDisc(x, ropeY + s * 0.12f, s * 0.14f, rgb(0xFF9A50, 90));
            canvas.fillRoundedRect(x - s * 0.08f, ropeY + s * 0.02f, x + s * 0.08f, ropeY + s * 0.22f,
                                   s * 0.06f, rgb(0xE0302A));
        }
        break;
    }
    }
    if (framed)
        canvas.strokeRoundedRect(0.0f, 0.0f, fw, fh, 3.0f, 1.5f, kFrame);
    return canvas;
}

std::string libraryTabMarkName(uint32_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "listchange_%02u", number);
    return name;
}

// The mark a fragment kind's picture shows, by the picture's name: "fragment_00" to "fragment_02"
// (the highlighted row's with "_s") and the reinforcement detail's "mmr_type_atk", "_rcv" and
// "_cmm" are the marks of kinds 0, 1 and 2; empty for any other name.
std::string fragmentKindMarkName(const std::string& name) {
    static const char* const kMarks[] = {"fragment_00", "fragment_01", "fragment_02"};
    static const char* const kDetailTypes[] = {"mmr_type_atk", "mmr_type_rcv", "mmr_type_cmm"};
    for (size_t kind = 0; kind < std::size(kMarks); ++kind)
        if (name == kMarks[kind] || name == std::string(kMarks[kind]) + "_s" || name == kDetailTypes[kind])
            return kMarks[kind];
    return {};
}

// A round portrait: head and shoulders in night blue inside a ring of a colour the number picks.
Canvas portrait(uint32_t side, uint32_t number) {
    const Colour rings[] = {kAccent, kFrame, kMuted, kAccentDeep};
    Canvas canvas(side, side);
    const float c = float(side) / 2.0f, s = float(side);
    canvas.fillDisc(c, c, c - 1.0f, kPanelLight);
    canvas.fillDisc(c, c * 0.80f, s * 0.18f, kNight);
    canvas.fillRoundedRect(c - s * 0.30f, c + s * 0.10f, c + s * 0.30f, s * 0.95f, s * 0.18f, kNight);
    canvas.strokeCircle(c, c, c - 1.0f, std::max(2.0f, s / 16.0f), rings[number % 4]);
    return canvas;
}

// A party member's own round portrait, as the status page shows it: the face in the figures'
// skin with its eyes, under hair, and the shoulders in a shirt, inside the ring of the round
// portrait. Member 0 wears the player figure's dark hair and blue shirt (the model's atlas
// colours); members 1 to 3 the fair short hair of the other figures and a shirt of their own
// colour. Further numbers (the album's and the table chat's people) take their shirt from seven
// colours by the number, their hair colour from five by each run of four numbers and, from 4 on,
// one of three cuts (short, long, tied up), with the ring's four colours: no two of the first 140
// numbers look alike, and neighbours differ in their shirts.
Canvas memberPortrait(uint32_t side, uint32_t number) {
    const Colour rings[] = {kAccent, kFrame, kMuted, kAccentDeep};
    const Colour shirts[] = {rgb(0x3A5FA8), rgb(0x4F8A3C), rgb(0x9B3F86), rgb(0xB0702C),
                             rgb(0x2F8C8C), rgb(0xA83A3A), rgb(0x6E7380)};
    const Colour hairs[] = {rgb(0xC9A25A), rgb(0x1E1A1C), rgb(0x8A3A1E), rgb(0xB8B2A8), rgb(0x4A3322)};
    enum class Cut { Short, Long, Tied };
    const Cut cut = number < 4 ? Cut::Short : Cut(number % 3);
    const Colour skin = rgb(number == 0 ? 0xE9BF9A : 0xD9A57F);
    const Colour hair = number == 0 ? rgb(0x4A3322) : hairs[(number / 4) % 5];
    Canvas canvas(side, side);
    const float c = float(side) / 2.0f, s = float(side);
    canvas.fillDisc(c, c, c - 1.0f, kPanelLight);
    // Long hair falls behind the shoulders, so it is drawn first.
    if (cut == Cut::Long)
        canvas.fillRoundedRect(c - s * 0.22f, c * 0.60f, c + s * 0.22f, c + s * 0.20f, s * 0.08f, hair);
    // Shoulders and neck, the head over them.
    canvas.fillRoundedRect(c - s * 0.30f, c + s * 0.14f, c + s * 0.30f, s * 0.95f, s * 0.16f, shirts[number % 7]);
    canvas.fillRoundedRect(c - s * 0.06f, c + s * 0.02f, c + s * 0.06f, c + s * 0.18f, s * 0.02f, skin);
    if (cut == Cut::Tied)
        canvas.fillDisc(c, c * 0.34f, s * 0.09f, hair);
    canvas.fillDisc(c, c * 0.76f, s * 0.20f, hair);
    canvas.fillDisc(c, c * 0.84f, s * 0.17f, skin);
    canvas.fillRoundedRect(c - s * 0.19f, c * 0.44f, c + s * 0.19f, c * 0.68f, s * 0.08f, hair);
    for (const float side_ : {-1.0f, 1.0f})
        canvas.fillDisc(c + side_ * s * 0.065f, c * 0.86f, s * 0.022f, kNight);
    canvas.fillRoundedRect(c - s * 0.05f, c * 0.99f, c + s * 0.05f, c * 1.01f, s * 0.01f, mix(skin, kNight, 0.45f));
    canvas.strokeCircle(c, c, c - 1.0f, std::max(2.0f, s / 16.0f), rings[number % 4]);
    return canvas;
}

// The phone: a rounded night-blue body around an open screen (its texel margins at the sides and
// at the top and the bottom).
constexpr uint32_t kPhoneScreenSide = 8;
constexpr uint32_t kPhoneScreenTop = 20;

Canvas phoneBody(uint32_t w, uint32_t h) {
    Canvas canvas(w, h);
    const float fw = float(w), fh = float(h);
    canvas.fillRoundedRect(0.0f, 0.0f, fw, fh, fw * 0.14f, kNight);
    canvas.strokeRoundedRect(0.0f, 0.0f, fw, fh, fw * 0.14f, 2.0f, kFrame);
    // The screen is a hole: the phone is drawn over its wallpaper and apps, which show through it.
    canvas.strokeRoundedRect(float(kPhoneScreenSide) - 1.0f, float(kPhoneScreenTop) - 1.0f,
                             fw - float(kPhoneScreenSide) + 1.0f, fh - float(kPhoneScreenTop) + 1.0f, 1.0f, 1.0f,
                             kMuted);
    canvas.erase(kPhoneScreenSide, kPhoneScreenTop, w - kPhoneScreenSide, h - kPhoneScreenTop);
    canvas.fillRoundedRect(fw * 0.38f, 8.0f, fw * 0.62f, 12.0f, 2.0f, kMuted);
    canvas.strokeCircle(fw / 2.0f, fh - 10.0f, 6.0f, 1.5f, kFrame);
    return canvas;
}

// The school map's plan, w x h: the grounds in the panel blue with paths across them, the school
// building a long block at the top, the facilities' smaller blocks below it and a round court.
Canvas schoolPlan(uint32_t w, uint32_t h) {
    Canvas canvas(w, h);
    const float fw = float(w), fh = float(h);
    canvas.fillRoundedRect(0.0f, 0.0f, fw, fh, fh * 0.06f, kPanel);
    canvas.strokeRoundedRect(0.0f, 0.0f, fw, fh, fh * 0.06f, 2.0f, kFrame);
    canvas.line(fw * 0.08f, fh * 0.55f, fw * 0.92f, fh * 0.55f, fh * 0.04f, kMuted);
    canvas.line(fw * 0.50f, fh * 0.30f, fw * 0.50f, fh * 0.92f, fh * 0.04f, kMuted);
    const float blocks[][4] = {{0.10f, 0.10f, 0.90f, 0.34f}, {0.10f, 0.64f, 0.30f, 0.90f},
                               {0.34f, 0.64f, 0.46f, 0.82f}, {0.56f, 0.64f, 0.70f, 0.90f}};
    for (const auto& b : blocks) {
        canvas.fillRoundedRect(fw * b[0], fh * b[1], fw * b[2], fh * b[3], 3.0f, kPanelLight);
        canvas.strokeRoundedRect(fw * b[0], fh * b[1], fw * b[2], fh * b[3], 3.0f, 1.5f, kFrame);
    }
    canvas.strokeCircle(fw * 0.82f, fh * 0.76f, fh * 0.13f, 2.0f, kFrame);
    return canvas;
}

// The mark of a chosen area on the school plan, w x h: a frame (or, round, a ring) of the accent
// with nothing inside, so that the plan shows through it.
Canvas schoolPlanMark(uint32_t w, uint32_t h, bool round) {
    Canvas canvas(w, h);
    const float fw = float(w), fh = float(h);
    if (round)
        canvas.strokeCircle(fw / 2.0f, fh / 2.0f, std::min(fw, fh) / 2.0f - 3.0f, 4.0f, kAccent);
    else
        canvas.strokeRoundedRect(2.0f, 2.0f, fw - 2.0f, fh - 2.0f, 6.0f, 4.0f, kAccent);
    return canvas;
}

// The main menu's background, w x h: night blue turning to the panel blue from the top left
// corner, crossed by two soft light bands, darker towards the edges.
Canvas menuBackground(uint32_t w, uint32_t h) {
    Canvas canvas(w, h);
    const float fw = float(w), fh = float(h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const float u = float(x) / fw, v = float(y) / fh;
            Colour c = mix(kNight, kPanelLight, 0.15f + 0.55f * (1.0f - v) * (0.4f + 0.6f * u));
            // Bands along the diagonal.
            const float band = std::abs(std::fmod(u * 1.4f + v + 0.15f, 0.9f) - 0.45f);
            c = mix(c, kMuted, 0.10f * std::max(0.0f, 1.0f - band / 0.08f));
            const float edge = std::hypot(u - 0.5f, v - 0.5f);
            c = dithered(c, kNight, std::clamp((edge - 0.35f) * 1.6f, 0.0f, 0.6f), x, y);
            canvas.blend(int32_t(x), int32_t(y), c, 1.0f);
        }
    return canvas;
}

// A faint light grid over a clear ground, w x h, with a small accent mark at every fourth crossing.
Canvas menuGrid(uint32_t w, uint32_t h, uint32_t step) {
    Canvas canvas(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (x % step == 0 || y % step == 0)
                canvas.blend(int32_t(x), int32_t(y), withAlpha(kFrame, 28), 1.0f);
    for (uint32_t y = 0; y < h; y += step * 4)
        for (uint32_t x = 0; x < w; x += step * 4)
            canvas.fillDisc(float(x) + 0.5f, float(y) + 0.5f, 1.6f, withAlpha(kAccent, 150));
    return canvas;
}

// A gauge's bar, w x h: a muted track filled with the accent, light along its top.
Canvas gauge(uint32_t w, uint32_t h) {
    Canvas canvas(w, h);
    const float fw = float(w), fh = float(h);
    canvas.fillRoundedRect(0.0f, 0.0f, fw, fh, fh / 2.0f, kNight);
    Canvas fill(w, h);
    fill.horizontalGradient(kAccentDeep, kAccent);
    Canvas shape(w, h);
    shape.fillRoundedRect(1.0f, 1.0f, fw - 1.0f, fh - 1.0f, fh / 2.0f - 1.0f, rgb(0xFFFFFF));
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            canvas.blend(int32_t(x), int32_t(y), fill.at(x, y), float(shape.at(x, y).a) / 255.0f);
    canvas.line(fh / 2.0f, 2.5f, fw - fh / 2.0f, 2.5f, 1.0f, withAlpha(kText, 140));
    return canvas;
}

// A quarter of the growth chart, 64 x 64: the accent triangle with its right angle at the chart's
// middle (the left or right and the top or bottom corner, as the quarter lies right of or below
// the middle), its outer edge lighter.
Canvas radarQuarter(bool right, bool below) {
    constexpr float kSide = 64.0f;
    Canvas canvas(64, 64);
    const float mx = right ? 0.0f : kSide, my = below ? 0.0f : kSide;
    const float ax = right ? kSide : 0.0f, by = below ? kSide : 0.0f;
    canvas.fillPolygon({{mx, my}, {ax, my}, {mx, by}}, withAlpha(kAccent, 170));
    canvas.line(ax, my, mx, by, 2.0f, withAlpha(kText, 220));
    return canvas;
}

// The window panels a picture pane shows, by name: the corner radius and the fill's alpha. A
// picture pane stretches its texture over its rectangle, so a panel is drawn at the size of the
// pane that shows it (sizedPanelName), and its frame keeps its width on every pane.
struct PanelStyle {
    const char* name;
    float radius;
    uint8_t alpha;
};
constexpr PanelStyle kPanelStyles[] = {{"title_menu_frame", 10.0f, 210}, {"dialog_window", 10.0f, 255},
                                       {"field_window", 10.0f, 255},     {"phone_list_frame", 10.0f, 235},
                                       {"jukebox_frame", 10.0f, 235},    {"tablechat_frame", 10.0f, 235},
                                       {"phone_question_frame", 10.0f, 255}};

const PanelStyle* panelStyle(const std::string& name) {
    for (const PanelStyle& style : kPanelStyles)
        if (name == style.name)
            return &style;
    return nullptr;
}

// "dialog_window_320x64" -> the dialog panel drawn at 320 x 64 texels; false for another name.
bool sizedPanel(const std::string& name, Canvas* out) {
    const size_t cut = name.find_last_of('_');
    if (cut == std::string::npos)
        return false;
    const PanelStyle* style = panelStyle(name.substr(0, cut));
    unsigned width = 0, height = 0;
    char rest = 0;
    if (style == nullptr || std::sscanf(name.c_str() + cut + 1, "%ux%u%c", &width, &height, &rest) != 2 ||
        width < kPanelMinimumSide || height < kPanelMinimumSide || width > kPanelMaximumSide ||
        height > kPanelMaximumSide)
        return false;
    *out = windowPanel(width, height, std::min(style->radius, float(std::min(width, height)) / 2.0f), style->alpha);
    return true;
}

using Painter = std::function<bool(Canvas*, std::string*)>;

Painter plain(std::function<Canvas()> paint) {
    return [paint](Canvas* out, std::string*) {
        *out = paint();
        return true;
    };
}

const std::map<std::string, Painter>& namedPictures() {
    static const std::map<std::string, Painter> pictures = {
        // The title: its background (stretched over the screen), its name and the menu's panel.
        {"title_bg", plain([] { return titleBackground(480, 270); })},
        {"title_logo", [](Canvas* out, std::string* error) { return titleName(640, 214, out, error); }},
        {"title_menu_frame", plain([] { return windowPanel(kPanelSide, kPanelSide, 10.0f, 210); })},
        {"title_menu_cursor", plain([] { return cursorBand(256, 32); })},
        // The common sheet.
        {"cmn_cursor", plain([] { return cursor(32); })},
        // The growth preview's arrow from the level now to the level after: a light shaft and head.
        {"grw_stt_arw", plain([] { return rightArrow(32); })},
        // A mission's new stamp: "NEW" in dark letters on a tag of the accent's colour.
        {"msn_stamp_new",
         [](Canvas* out, std::string* error) {
             Canvas canvas(48, 24);
             canvas.fillRoundedRect(0.0f, 0.0f, 48.0f, 24.0f, 6.0f, kAccent);
             if (!drawTextCentred(canvas, Face::SansBold, 16, "NEW", 24.0f, 18.0f, kNight, 0.5f, error))
                 return false;
             *out = canvas;
             return true;
         }},
        {"cmn_frame_a", plain([] { return frameOnly(kPanelSide, kPanelSide, 10.0f); })},
        {"cmn_gradation", plain([] {
             Canvas canvas(256, 16);
             canvas.horizontalGradient(withAlpha(kPanel, 230), withAlpha(kPanel, 0));
             return canvas;
         })},
        {"cmn_btn_base", plain([] { return windowPanel(96, 32, 15.0f, 235); })},
        // The making station's ornaments: a gem, a diamond of the accent's colour with a lighter face.
        {"making_box_gem", plain([] {
             Canvas canvas(32, 32);
             canvas.fillPolygon({{16.0f, 2.0f}, {30.0f, 16.0f}, {16.0f, 30.0f}, {2.0f, 16.0f}}, kAccentDeep);
             canvas.fillPolygon({{16.0f, 7.0f}, {25.0f, 16.0f}, {16.0f, 25.0f}, {7.0f, 16.0f}}, kAccent);
             return canvas;
         })},
        {"cmn_loading_dot", plain([] {
             Canvas canvas(16, 16);
             canvas.fillDisc(8.0f, 8.0f, 6.5f, kAccent);
             return canvas;
         })},
        // The dialog, the button help, the loading mark and the battle's skill list. The dialog's
        // window (which also backs the craft, costume and menu panels) is opaque: it stands over
        // other screens' text, which showed through a fill of alpha 235.
        {"dialog_window", plain([] { return windowPanel(kPanelSide, kPanelSide, 10.0f, 255); })},
        {"dialog_sel_frame", plain([] { return highlightBar(128, 32); })},
        {"btn_help_bar", plain([] { return fadingBar(512, 32); })},
        // The chapter and time-zone cards' bands.
        {"chapter_band", plain([] { return fadingBar(512, 64); })},
        {"timezone_band", plain([] { return fadingBar(512, 32); })},
        // The time-zone card's cover: the night blue at the top brightening to the panel's blue.
        {"timezone_cover", plain([] {
             Canvas canvas(64, 64);
             canvas.verticalGradient(kNight, kPanel);
             return canvas;
         })},
        {"short_loading_ring", plain([] { return loadingRing(64); })},
        {"skill_scroll_bar", plain([] {
             Canvas canvas(8, 64);
             canvas.fillRoundedRect(1.0f, 0.0f, 7.0f, 64.0f, 3.0f, withAlpha(kMuted, 160));
             canvas.fillRoundedRect(1.0f, 2.0f, 7.0f, 22.0f, 3.0f, kAccent);
             return canvas;
         })},
        {"skill_cursor", plain([] { return highlightBar(128, 32); })},
        // The field's message window: its panel (opaque, as its sized panels are, so nothing of the
        // scene shows through the words), the speaker's name plate and the page arrow.
        {"field_window",
         plain([] { return windowPanel(kPanelSide, kPanelSide, 10.0f, panelStyle("field_window")->alpha); })},
        {"field_window_name", plain([] {
             Canvas canvas = windowPanel(80, 24, 8.0f, 240);
             canvas.line(10.0f, 21.0f, 70.0f, 21.0f, 1.5f, kAccent);
             return canvas;
         })},
        {"field_window_arrow", plain([] {
             Canvas canvas(32, 32);
             canvas.fillPolygon({{7.0f, 10.0f}, {25.0f, 10.0f}, {16.0f, 24.0f}}, withAlpha(kNight, 150));
             canvas.fillPolygon({{6.0f, 8.0f}, {26.0f, 8.0f}, {16.0f, 22.0f}}, kAccent);
             return canvas;
         })},
        // The main menu's background and grid, and the options' gauges.
        {"mainmenu_bg", plain([] { return menuBackground(320, 180); })},
        {"mainmenu_grid", plain([] { return menuGrid(320, 180, 10); })},
        {"school_map_plan", plain([] { return schoolPlan(320, 180); })},
        // The chosen area's marks, at half the size of the panes that show them on the plan.
        {"school_map_area_00", plain([] { return schoolPlanMark(340, 70, false); })},
        {"school_map_area_01", plain([] { return schoolPlanMark(94, 75, false); })},
        {"school_map_area_02", plain([] { return schoolPlanMark(70, 75, false); })},
        {"school_map_area_03", plain([] { return schoolPlanMark(74, 74, true); })},
        // The growth chart's quarters: each the triangle between its two axes, its right angle at
        // the chart's middle (the corner named last).
        {"grw_radar_lt", plain([] { return radarQuarter(false, false); })},
        {"grw_radar_rt", plain([] { return radarQuarter(true, false); })},
        {"grw_radar_rb", plain([] { return radarQuarter(true, true); })},
        {"grw_radar_lb", plain([] { return radarQuarter(false, true); })},
        {"cfg_gauge", plain([] { return gauge(200, 12); })},
        // The making station's mark of a material held in full: a tick of the accent's colour.
        {"craft_check_mark", plain([] {
             Canvas canvas(32, 32);
             canvas.line(6.0f, 17.0f, 13.0f, 25.0f, 4.0f, kAccent);
             canvas.line(13.0f, 25.0f, 27.0f, 7.0f, 4.0f, kAccent);
             return canvas;
         })},
        {"cfg_choice_mark", plain([] {
             Canvas canvas(64, 8);
             canvas.fillRoundedRect(0.0f, 1.0f, 64.0f, 7.0f, 3.0f, kAccent);
             return canvas;
         })},
        // The track a battle or an options gauge runs along: dark, with a muted edge, so that a gauge
        // short of full shows how much is missing.
        {"btl_gauge_track", plain([] {
             Canvas canvas(200, 12);
             canvas.fillRoundedRect(0.0f, 0.0f, 200.0f, 12.0f, 6.0f, withAlpha(kNight, 220));
             canvas.strokeRoundedRect(0.0f, 0.0f, 200.0f, 12.0f, 6.0f, 1.5f, withAlpha(kMuted, 200));
             return canvas;
         })},
        // The phone.
        {"phone_body", plain([] { return phoneBody(96, 192); })},
        {"phone_band", plain([] { return fadingBar(256, 32); })},
        // The gallery viewer's band along the top: a dark ground with the accent's rule under it.
        {"artbook_band", plain([] {
             Canvas band(64, 32, kNight);
             band.fillRoundedRect(0.0f, 29.0f, 64.0f, 31.0f, 0.0f, kAccent);
             return band;
         })},
        {"phone_icon_frame", plain([] { return frameOnly(64, 64, 14.0f); })},
        {"phone_music_bar", plain([] { return fadingBar(256, 16); })},
        {"phone_list_frame", plain([] { return windowPanel(kPanelSide, kPanelSide, 10.0f, 235); })},
        // A panel over a page that stays set beneath it: opaque, so the page does not show through.
        {"phone_question_frame", plain([] { return windowPanel(kPanelSide, kPanelSide, 10.0f, 255); })},
        {"jukebox_frame", plain([] { return windowPanel(kPanelSide, kPanelSide, 10.0f, 235); })},
        {"tablechat_frame", plain([] { return windowPanel(kPanelSide, kPanelSide, 10.0f, 235); })},
        // The phone apps' list marks: the cursor row's bar, a "new" or "in the playlist" dot and
        // the "playing" triangle.
        {"phone_row_hilight", plain([] { return highlightBar(128, 32); })},
        {"phone_new_mark", plain([] {
             Canvas canvas(16, 16);
             canvas.fillDisc(8.0f, 8.0f, 6.5f, kAccent);
             return canvas;
         })},
        {"phone_play_mark", plain([] {
             Canvas canvas(16, 16);
             canvas.fillPolygon({{3.0f, 2.0f}, {14.0f, 8.0f}, {3.0f, 14.0f}}, kText);
             return canvas;
         })},
    };
    return pictures;
}

} // namespace

bool studioLogo(Canvas* out, std::string* error) {
    const Colour ground = rgb(0xF0E0C0), ink = rgb(0x303848);
    Canvas canvas(kLogoWidth, kLogoHeight, ground);
    // A lighter disc behind the mark and the name, with a crisp edge: the blocks keep two flat
    // colours exactly, where a soft glow would break into rings.
    const float cx = float(kScreenWidth) / 2.0f, cy = float(kScreenHeight) / 2.0f;
    canvas.fillDisc(cx, cy - 10.0f, 320.0f, rgb(0xF8EEDA));
    birdMark(canvas, cx, cy - 120.0f, 230.0f, ink);
    if (!drawTextCentred(canvas, Face::SansBold, 132, "TERN", cx, cy + 110.0f, ink, 30.0f, error))
        return false;
    canvas.line(cx - 150.0f, cy + 142.0f, cx + 150.0f, cy + 142.0f, 3.0f, kAccentDeep);
    if (!drawTextCentred(canvas, Face::Sans, 30, "S T U D I O", cx, cy + 190.0f, kAccentDeep, 6.0f, error))
        return false;
    *out = std::move(canvas);
    return true;
}

bool engineLogo(Canvas* out, std::string* error) {
    // A flat blue ground (the blocks keep flat colours exactly) with a lighter hexagon behind the
    // name.
    Canvas canvas(kLogoWidth, kLogoHeight, rgb(0x1C7CC8));
    const float cx = float(kScreenWidth) / 2.0f, cy = float(kScreenHeight) / 2.0f;
    std::vector<std::pair<float, float>> face;
    for (int i = 0; i < 6; ++i) {
        const float a = kPi / 3.0f * float(i) - kPi / 2.0f;
        face.emplace_back(cx + 206.0f * std::cos(a), cy - 40.0f + 206.0f * std::sin(a));
    }
    canvas.fillPolygon(face, rgb(0x2690DA));
    hexagon(canvas, cx, cy - 40.0f, 210.0f, 8.0f, withAlpha(kText, 230));
    hexagon(canvas, cx, cy - 40.0f, 186.0f, 2.0f, withAlpha(kText, 120));
    if (!drawTextCentred(canvas, Face::SansBold, 190, "VX", cx, cy + 28.0f, kText, 10.0f, error))
        return false;
    if (!drawTextCentred(canvas, Face::Sans, 34, "E N G I N E", cx, cy + 250.0f, kText, 8.0f, error))
        return false;
    *out = std::move(canvas);
    return true;
}

namespace {

// A line of text on nothing, centred in a picture of width x height.
bool textPicture(const std::string& text, uint32_t width, uint32_t height, Colour colour, Canvas* out,
                 std::string* error) {
    Canvas canvas(width, height);
    const uint32_t size = height * 2 / 3;
    float wide = 0.0f;
    if (!textWidth(Face::Sans, size, text, 0.0f, &wide, error))
        return false;
    // A text wider than the picture is set smaller.
    const uint32_t fitted =
        wide > float(width) - 8.0f ? uint32_t(float(size) * (float(width) - 8.0f) / wide) : size;
    if (!drawTextCentred(canvas, Face::Sans, fitted, text, float(width) / 2.0f,
                         float(height) * 0.5f + float(fitted) * 0.36f, colour, 0.0f, error))
        return false;
    *out = std::move(canvas);
    return true;
}

std::string growText(const std::string& name) {
    static const std::vector<std::pair<std::string, std::string>> texts = demoGrowTexts();
    for (const auto& [key, words] : texts)
        if (key == name)
            return words;
    return name;
}

// A round little monster: its body in a colour of its own, two eyes, and ears or a crest by its
// number.
Canvas nurtureMonster(uint32_t side, int number) {
    const Colour bodies[] = {kAccent, rgb(0x7FC8A0), rgb(0xE88AA8), rgb(0x8AB0F0), rgb(0xC8A060)};
    const Colour body = number == 0 ? kFrame : bodies[(number - 1) % 5];
    Canvas canvas(side, side);
    const float s = float(side), c = s / 2.0f;
    if (number % 3 == 1)
        for (float side2 : {-1.0f, 1.0f})
            canvas.fillPolygon({{c + side2 * s * 0.30f, s * 0.20f},
                                {c + side2 * s * 0.12f, s * 0.38f},
                                {c + side2 * s * 0.36f, s * 0.42f}},
                               body);
    if (number % 3 == 2)
        canvas.fillPolygon({{c - s * 0.10f, s * 0.30f}, {c, s * 0.10f}, {c + s * 0.10f, s * 0.30f}},
                           kAccentDeep);
    canvas.fillDisc(c, s * 0.58f, s * 0.34f, body);
    canvas.fillDisc(c, s * 0.66f, s * 0.20f, mix(body, kText, 0.45f));
    for (float eye : {-1.0f, 1.0f}) {
        canvas.fillDisc(c + eye * s * 0.12f, s * 0.50f, s * 0.065f, kNight);
        canvas.fillDisc(c + eye * s * 0.12f - s * 0.02f, s * 0.48f, s * 0.022f, kText);
    }
    canvas.strokeCircle(c, s * 0.58f, s * 0.34f, std::max(1.5f, s / 48.0f), withAlpha(kNight, 180));
    return canvas;
}

// The raising window's pictures by name: its field, gauges, marks, menu items and the texture
// list's entries.
bool nurturePicture(const std::string& name, Canvas* out, std::string* error) {
    auto gaugePane = [](Colour colour) {
        Canvas canvas(16, 12);
        canvas.fillRoundedRect(0.5f, 0.5f, 15.5f, 11.5f, 3.0f, colour);
        return canvas;
    };
    if (name == "nurture_field") {
        Canvas canvas(128, 48);
        canvas.verticalGradient(kPanelLight, mix(kPanelLight, kFrame, 0.35f));
        canvas.fillRoundedRect(-8.0f, 30.0f, 136.0f, 60.0f, 16.0f, mix(kMuted, kNight, 0.35f));
        canvas.strokeRoundedRect(0.0f, 0.0f, 128.0f, 48.0f, 4.0f, 1.5f, kFrame);
        *out = std::move(canvas);
        return true;
    }
    if (name == "nurture_gauge_track") {
        Canvas canvas(64, 16);
        canvas.fillRoundedRect(0.5f, 0.5f, 63.5f, 15.5f, 5.0f, withAlpha(kNight, 210));
        canvas.strokeRoundedRect(0.5f, 0.5f, 63.5f, 15.5f, 5.0f, 1.0f, withAlpha(kMuted, 200));
        *out = std::move(canvas);
        return true;
    }
    if (name == "nurture_gauge_kept" || name == "nurture_gauge_lost" || name == "nurture_gauge_gained") {
        *out = gaugePane(name == "nurture_gauge_kept"   ? kFrame
                         : name == "nurture_gauge_lost" ? withAlpha(kAccentDeep, 150)
                                                        : kAccent);
        return true;
    }
    if (name == "nurture_star") {
        Canvas canvas(24, 24);
        std::vector<std::pair<float, float>> star;
        for (int i = 0; i < 10; ++i) {
            const float a = kPi / 5.0f * float(i) - kPi / 2.0f, r = i % 2 == 0 ? 11.0f : 4.6f;
            star.emplace_back(12.0f + r * std::cos(a), 12.5f + r * std::sin(a));
        }
        canvas.fillPolygon(star, kAccent);
        *out = std::move(canvas);
        return true;
    }
    if (name == "nurture_dot") {
        Canvas canvas(12, 12);
        canvas.fillDisc(6.0f, 6.0f, 4.0f, kMuted);
        *out = std::move(canvas);
        return true;
    }
    static const std::pair<const char*, const char*> kItems[] = {{"nurture_item_start", "Start raising"},
                                                                 {"nurture_item_leave", "Not now"},
                                                                 {"nurture_item_next", "Next"}};
    for (const auto& [item, words] : kItems)
        for (const bool on : {true, false})
            if (name == std::string(item) + (on ? "_on" : "_off"))
                return textPicture(words, 280, 32, on ? kAccent : kText, out, error);
    constexpr const char* kEntry = "17_nurture_tex_";
    if (name.rfind(kEntry, 0) != 0 || name.size() != std::strlen(kEntry) + 2)
        return false;
    const int entry = std::atoi(name.c_str() + std::strlen(kEntry));
    if (entry < 10) {
        *out = nurtureMonster(128, entry);
        return true;
    }
    char key[64];
    if (entry < 20) {
        std::snprintf(key, sizeof key, "STR_CHANNEL_GROW_TRAINER_MONSTER_%02d", entry - 10 + 1);
        return textPicture(growText(key), 200, 32, kText, out, error);
    }
    std::snprintf(key, sizeof key, "STR_CHANNEL_GROW_ANS%d_%d", (entry - 20) / 3 + 1, (entry - 20) % 3);
    return textPicture(growText(key), 280, 32, kText, out, error);
}

// The library's category titles, by row: a panel with the category's name, the selected look with
// an accent frame and name.
bool libraryTitle(const std::string& name, Canvas* out, std::string* error) {
    static const char* const kCategories[] = {
        "FRAGMENT EPISODES", "FRAGMENT EFFECTS", "MONSTERS", "ITEMS", "GLOSSARY", "HELP"};
    constexpr const char* kPrefix = "list_title_";
    if (name.rfind(kPrefix, 0) != 0)
        return false;
    const std::string rest = name.substr(std::strlen(kPrefix));
    const bool selected = rest.size() == 4 && rest.compare(2, 2, "_s") == 0;
    if ((rest.size() != 2 && !selected) || !std::isdigit(static_cast<unsigned char>(rest[0])) ||
        !std::isdigit(static_cast<unsigned char>(rest[1])))
        return false;
    const size_t row = size_t(std::atoi(rest.substr(0, 2).c_str()));
    if (row >= std::size(kCategories))
        return false;
    Canvas canvas = windowPanel(232, 40, 10.0f, 235);
    if (selected)
        canvas.strokeRoundedRect(1.0f, 1.0f, 231.0f, 39.0f, 10.0f, 2.5f, kAccent);
    if (!drawTextCentred(canvas, Face::SansBold, 15, kCategories[row], 116.0f, 25.0f,
                         selected ? kAccent : kText, 0.5f, error))
        return false;
    *out = std::move(canvas);
    return true;
}

} // namespace

namespace {

// The gallery pictures are drawn at a quarter of the screen's size: the full-screen picture scales
// the drawing up four times (so that the eighty pictures are quick to make), and the album's pages
// take their thumbnails from the same drawing.
constexpr uint32_t kGalleryScale = 4, kGallerySmallWidth = kScreenWidth / kGalleryScale,
                   kGallerySmallHeight = kScreenHeight / kGalleryScale;

bool gallerySubject(const std::string& kind, int number, Canvas* out, std::string* error) {
    constexpr uint32_t kSmallWidth = kGallerySmallWidth, kSmallHeight = kGallerySmallHeight;
    const uint32_t n = uint32_t(number);
    Canvas small(kSmallWidth, kSmallHeight);
    const float w = float(kSmallWidth), h = float(kSmallHeight);
    if (kind == "2dback") {
        small = numberedScene(kSmallWidth, kSmallHeight, n);
    } else {
        const Colour grounds[] = {kPanel, kPanelLight, kAccentDeep, kMuted, kNight};
        small.verticalGradient(mix(grounds[n % 5], kFrame, 0.25f), grounds[(n + 1) % 5]);
        if (kind == "chara") {
            small.draw(memberPortrait(140, n), int32_t(w / 2.0f) - 70, int32_t(h / 2.0f) - 76);
        } else if (kind == "arche") {
            // A school building: a block with rows of windows, a clock over its door.
            const float left = w * 0.18f, right = w * 0.82f, top = h * (0.30f + 0.02f * float(n % 4));
            small.fillPolygon({{left, h * 0.86f}, {left, top}, {right, top}, {right, h * 0.86f}},
                              mix(kFrame, kMuted, 0.4f));
            small.fillPolygon({{left - 6.0f, top}, {w / 2.0f, top - 26.0f}, {right + 6.0f, top}},
                              kAccentDeep);
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 6; ++col) {
                    const float x = left + 12.0f + float(col) * (right - left - 24.0f) / 6.0f,
                                y = top + 12.0f + 24.0f * float(row);
                    small.fillRoundedRect(x, y, x + 14.0f, y + 14.0f, 2.0f,
                                          (col + row + int(n)) % 4 == 0 ? kAccent : kPanel);
                }
            small.fillDisc(w / 2.0f, top - 10.0f, 7.0f, kText);
        } else if (kind == "common") {
            small.draw(icon("design_common_" + std::to_string(n), 120), int32_t(w / 2.0f) - 60,
                       int32_t(h / 2.0f) - 64);
        } else if (kind == "enemy") {
            small.draw(nurtureMonster(150, int(n)), int32_t(w / 2.0f) - 75, int32_t(h / 2.0f) - 80);
        } else {
            *error = "no gallery pictures of the kind " + kind;
            return false;
        }
    }
    *out = std::move(small);
    return true;
}

} // namespace

bool galleryPicture(const std::string& kind, int number, Canvas* out, std::string* error) {
    Canvas small;
    if (!gallerySubject(kind, number, &small, error))
        return false;
    Canvas canvas(kLogoWidth, kLogoHeight, kNight);
    for (uint32_t y = 0; y < kScreenHeight; ++y)
        for (uint32_t x = 0; x < kScreenWidth; ++x)
            canvas.blend(int32_t(x), int32_t(y), small.at(x / kGalleryScale, y / kGalleryScale), 1.0f);
    // The band along the top stays clear: the viewer's title and number show there, on the band of
    // the gallery's layout, which is drawn before the picture.
    canvas.erase(0, 0, kScreenWidth, kGalleryTitleBand);
    *out = std::move(canvas);
    return true;
}

namespace {

// The album's page pictures by page list entry ("23_design_image_listNN"): the entries' kinds and
// first picture numbers, in the gallery's menu order (three pages of people, one of buildings, one
// of emblems, one of monsters and three of scenes), and how many pictures each kind holds.
struct AlbumPage {
    const char* kind;
    int first;
    int count;
};
constexpr AlbumPage kAlbumPages[9] = {{"chara", 1, 27},  {"chara", 13, 27},  {"chara", 25, 27},
                                      {"arche", 1, 12},  {"common", 1, 5},   {"enemy", 1, 10},
                                      {"2dback", 1, 26}, {"2dback", 13, 26}, {"2dback", 25, 26}};

} // namespace

bool albumPagePicture(uint32_t entry, Canvas* out, std::string* error) {
    // Four columns by three rows of square cells, as the album's cell frames stand over them: each
    // of the page's pictures shrunk into its cell (the middle square of the picture), the cells
    // past the category's last picture left empty.
    if (entry >= std::size(kAlbumPages)) {
        *error = "no album page " + std::to_string(entry);
        return false;
    }
    const AlbumPage& page = kAlbumPages[entry];
    Canvas canvas(4 * kAlbumCell, 3 * kAlbumCell, kNight);
    constexpr uint32_t kMargin = 4, kThumb = kAlbumCell - 2 * kMargin;
    for (int cell = 0; cell < 12; ++cell) {
        const uint32_t x0 = uint32_t(cell % 4) * kAlbumCell, y0 = uint32_t(cell / 4) * kAlbumCell;
        const int number = page.first + cell;
        if (number > page.count) {
            canvas.strokeRoundedRect(float(x0 + kMargin), float(y0 + kMargin),
                                     float(x0 + kAlbumCell - kMargin), float(y0 + kAlbumCell - kMargin), 3.0f,
                                     1.0f, withAlpha(kMuted, 120));
            continue;
        }
        Canvas subject;
        if (!gallerySubject(page.kind, number, &subject, error))
            return false;
        // The middle square of the drawing, averaged down to the thumbnail's side.
        const uint32_t side = subject.height(), left = (subject.width() - side) / 2;
        for (uint32_t y = 0; y < kThumb; ++y)
            for (uint32_t x = 0; x < kThumb; ++x) {
                const uint32_t sx0 = left + x * side / kThumb, sx1 = left + (x + 1) * side / kThumb;
                const uint32_t sy0 = y * side / kThumb, sy1 = (y + 1) * side / kThumb;
                uint32_t sum[3] = {}, count = 0;
                for (uint32_t sy = sy0; sy < sy1; ++sy)
                    for (uint32_t sx = sx0; sx < sx1; ++sx) {
                        const Colour c = subject.at(sx, sy);
                        sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, ++count;
                    }
                canvas.blend(
                    int32_t(x0 + kMargin + x), int32_t(y0 + kMargin + y),
                    Colour{uint8_t(sum[0] / count), uint8_t(sum[1] / count), uint8_t(sum[2] / count), 255},
                    1.0f);
            }
        canvas.strokeRoundedRect(float(x0 + kMargin), float(y0 + kMargin), float(x0 + kAlbumCell - kMargin),
                                 float(y0 + kAlbumCell - kMargin), 2.0f, 1.0f, kFrame);
    }
    *out = std::move(canvas);
    return true;
}

namespace {

// The battle's turn timeline: its bar and middle notch, the cards (a party member's in a colour of
// its slot with a head and shoulders, the monster's a red plate that the monster's icon is laid
// over, a timed skill's in violet with a star), the marks laid on a card and the pointers that
// stand over and under one, in texels of the 1280 x 720 screen (the layout's units are half as
// large again).
constexpr uint32_t kTimelineCard = 48;
const Colour kPartyCardColours[3] = {kAccent, rgb(0x58C8B0), rgb(0xE878A8)};
constexpr Colour kMonsterCard = rgb(0xD04848);
constexpr Colour kSkillCard = rgb(0x9870E0);

Canvas timelineCard(Colour colour, int kind) {
    const float s = float(kTimelineCard), c = s / 2.0f;
    Canvas canvas(kTimelineCard, kTimelineCard);
    canvas.fillRoundedRect(1.0f, 1.0f, s - 1.0f, s - 1.0f, 8.0f, kPanel);
    canvas.fillRoundedRect(4.0f, 4.0f, s - 4.0f, s - 4.0f, 6.0f, mix(colour, kPanel, 0.35f));
    if (kind == 0) {
        // A party member: the head and shoulders in the dark blue of the portraits.
        canvas.fillDisc(c, s * 0.40f, s * 0.16f, kNight);
        canvas.fillRoundedRect(c - s * 0.27f, s * 0.60f, c + s * 0.27f, s - 4.0f, s * 0.14f, kNight);
    } else if (kind == 2) {
        star(canvas, c, c + 1.0f, 15.0f, 6.5f, kText);
    }
    canvas.strokeRoundedRect(1.0f, 1.0f, s - 1.0f, s - 1.0f, 8.0f, 2.0f, kFrame);
    return canvas;
}

// A monster's head, drawn in the middle of a square canvas at k times the card's scale: a round head
// with two horns and two eyes, its eyes' colour and its horns' length by its number.
void drawMonsterHead(Canvas& canvas, uint32_t number, float k) {
    const Colour eyes[] = {kText, rgb(0xF8E060), rgb(0x80F0FF), kAccent};
    // The card's square, k times as large, centred on the canvas.
    const float c = float(canvas.width()) / 2.0f;
    const float top = (float(canvas.height()) - float(kTimelineCard) * k) / 2.0f;
    const float cy = top + float(kTimelineCard) / 2.0f * k;
    const float horn = (5.0f + 2.0f * float(number % 3)) * k;
    for (const float side : {-1.0f, 1.0f})
        canvas.fillPolygon({{c + side * 13.0f * k, top + 20.0f * k},
                            {c + side * 16.0f * k, top + 12.0f * k - horn},
                            {c + side * 6.0f * k, top + 15.0f * k}},
                           kNight);
    canvas.fillDisc(c, cy + 4.0f * k, 14.0f * k, kNight);
    canvas.fillDisc(c - 5.5f * k, cy + 2.0f * k, 2.5f * k, eyes[number % 4]);
    canvas.fillDisc(c + 5.5f * k, cy + 2.0f * k, 2.5f * k, eyes[number % 4]);
}

// A monster's icon, laid over a monster card.
Canvas timelineMonsterIcon(uint32_t number) {
    Canvas canvas(kTimelineCard, kTimelineCard);
    drawMonsterHead(canvas, number, 1.0f);
    return canvas;
}

// A monster's portrait on the library's monster page: its head on the battle's monster plate.
Canvas monsterPortrait(uint32_t number) {
    constexpr uint32_t kSide = 128;
    const float s = float(kSide);
    Canvas canvas(kSide, kSide);
    canvas.fillRoundedRect(1.0f, 1.0f, s - 1.0f, s - 1.0f, 16.0f, kPanel);
    canvas.fillRoundedRect(8.0f, 8.0f, s - 8.0f, s - 8.0f, 12.0f, mix(kMonsterCard, kPanel, 0.35f));
    canvas.strokeRoundedRect(2.0f, 2.0f, s - 2.0f, s - 2.0f, 15.0f, 3.0f, kFrame);
    drawMonsterHead(canvas, number, s / float(kTimelineCard) * 0.8f);
    return canvas;
}

bool timelinePicture(const std::string& name, Canvas* out, std::string* error) {
    const float card = float(kTimelineCard);
    if (name.rfind("tex_btl_num_timeflag_", 0) == 0) {
        // An order number: white digits on a dark disc, at a card's lower right corner; two digits
        // are set smaller so that they keep inside the disc.
        Canvas canvas(20, 20);
        canvas.fillDisc(10.0f, 10.0f, 9.5f, kNight);
        canvas.strokeCircle(10.0f, 10.0f, 9.0f, 1.5f, kFrame);
        const std::string digits = std::to_string(trailingNumber(name));
        const bool single = digits.size() == 1;
        if (!drawTextCentred(canvas, Face::SansBold, single ? 15 : 11, digits, 10.0f, single ? 15.5f : 14.0f, kText,
                             single ? 0.0f : -0.5f, error))
            return false;
        *out = std::move(canvas);
        return true;
    }
    if (name.rfind("tex_btl_target_icon_", 0) == 0) {
        *out = timelineMonsterIcon(trailingNumber(name));
        return true;
    }
    if (name.rfind("btl_tmflg_card_pc", 0) == 0) {
        *out = timelineCard(kPartyCardColours[trailingNumber(name) % 3], 0);
        return true;
    }
    if (name == "btl_tmflg_card_monster") {
        *out = timelineCard(kMonsterCard, 1);
        return true;
    }
    if (name == "btl_tmflg_card_skill") {
        *out = timelineCard(kSkillCard, 2);
        return true;
    }
    if (name == "btl_tmflg_bar") {
        // The track: a dark band with a light rule along its middle, brightening towards the middle.
        Canvas canvas(256, 16);
        canvas.fillRoundedRect(0.0f, 2.0f, 256.0f, 14.0f, 6.0f, withAlpha(kNight, 200));
        canvas.line(6.0f, 8.0f, 250.0f, 8.0f, 2.0f, withAlpha(kMuted, 230));
        canvas.line(96.0f, 8.0f, 160.0f, 8.0f, 2.0f, kFrame);
        *out = std::move(canvas);
        return true;
    }
    if (name == "btl_tmflg_centre") {
        Canvas canvas(16, 36);
        canvas.fillRoundedRect(4.0f, 0.0f, 12.0f, 36.0f, 4.0f, kAccent);
        *out = std::move(canvas);
        return true;
    }
    if (name == "btl_tmflg_arrow" || name == "btl_tmflg_target") {
        // The turn arrow points down at its card, the target marker up at its card.
        const bool down = name == "btl_tmflg_arrow";
        Canvas canvas(32, down ? 28 : 20);
        const float h = float(canvas.height());
        const Colour colour = down ? kAccent : kMonsterCard;
        if (down)
            canvas.fillPolygon({{3.0f, 2.0f}, {29.0f, 2.0f}, {16.0f, h - 2.0f}}, colour);
        else
            canvas.fillPolygon({{3.0f, h - 2.0f}, {29.0f, h - 2.0f}, {16.0f, 2.0f}}, colour);
        *out = std::move(canvas);
        return true;
    }
    if (name == "btl_tmflg_focus") {
        Canvas canvas(56, 56);
        canvas.strokeRoundedRect(2.0f, 2.0f, 54.0f, 54.0f, 10.0f, 3.0f, kMonsterCard);
        *out = std::move(canvas);
        return true;
    }
    if (name == "btl_tmflg_next_pc" || name == "btl_tmflg_next_ene") {
        // The mark round the card that acts next, which the bar draws in front of the cards: a
        // glowing ring with a clear middle, so the card's face and number show through it, warm
        // for the party, red for the others.
        const Colour colour = name == "btl_tmflg_next_pc" ? kAccent : kMonsterCard;
        Canvas canvas(68, 68);
        canvas.strokeRoundedRect(1.0f, 1.0f, 67.0f, 67.0f, 14.0f, 2.0f, withAlpha(colour, 110));
        canvas.strokeRoundedRect(3.5f, 3.5f, 64.5f, 64.5f, 12.0f, 3.5f, withAlpha(colour, 235));
        *out = std::move(canvas);
        return true;
    }
    if (name == "btl_tmflg_done") {
        // A member who has acted this round: a tick on a light disc.
        Canvas canvas(20, 20);
        canvas.fillDisc(10.0f, 10.0f, 9.5f, kFrame);
        canvas.line(5.0f, 10.5f, 8.5f, 14.0f, 2.5f, kPanel);
        canvas.line(8.5f, 14.0f, 15.0f, 6.0f, 2.5f, kPanel);
        *out = std::move(canvas);
        return true;
    }
    if (name == "btl_tmflg_ko") {
        // A fallen fighter: the card veiled dark with a cross over it.
        Canvas canvas(kTimelineCard, kTimelineCard);
        canvas.fillRoundedRect(1.0f, 1.0f, card - 1.0f, card - 1.0f, 8.0f, withAlpha(kNight, 170));
        canvas.line(12.0f, 12.0f, card - 12.0f, card - 12.0f, 4.0f, kMonsterCard);
        canvas.line(card - 12.0f, 12.0f, 12.0f, card - 12.0f, 4.0f, kMonsterCard);
        *out = std::move(canvas);
        return true;
    }
    return false;
}

// The field's icon of a kind (the advertise core's kinds: 0 a person to talk to, 1 a thing to use,
// 2 something to gather, 3 and 4 a way to another map, 5 a person with news, 6 a mission, 7 a
// person with an event, 8 and 9 an enemy that has seen or heard the player): a speech bubble
// pointing down at what it marks, its mark dark on the warm accent, an enemy's light on red.
bool fieldIcon(uint32_t kind, Canvas* out, std::string* error) {
    static const char* const kMarks[] = {"\u2026", "!", "\u2726", "\u00BB", "\u00BB", "!", "\u2605", "\u2026", "!", "?"};
    if (kind >= std::size(kMarks))
        return false;
    const bool enemy = kind >= 8;
    const Colour fill = enemy ? rgb(0xD83A3A) : kAccent;
    const Colour ink = enemy ? kText : kNight;
    Canvas canvas(48, 54);
    canvas.fillPolygon({{17.0f, 38.0f}, {31.0f, 38.0f}, {24.0f, 51.0f}}, kNight);
    canvas.fillRoundedRect(2.0f, 2.0f, 46.0f, 42.0f, 13.0f, kNight);
    canvas.fillPolygon({{19.0f, 38.0f}, {29.0f, 38.0f}, {24.0f, 47.5f}}, fill);
    canvas.fillRoundedRect(4.5f, 4.5f, 43.5f, 39.5f, 11.0f, fill);
    if (!drawTextCentred(canvas, Face::SansBold, 28, kMarks[kind], 24.0f, 32.0f, ink, 0.0f, error))
        return false;
    *out = std::move(canvas);
    return true;
}

// The two app icons the phone and the field's news header share, by app: 0 the table chat (two
// speech bubbles), 1 the jukebox (a note); each a light mark on its app's colour.
bool sharedAppIcon(uint32_t app, Canvas* out) {
    static constexpr Colour kAppColours[] = {rgb(0x3A8FD8), rgb(0xB05AD0)};
    if (app >= std::size(kAppColours))
        return false;
    Canvas canvas(48, 48);
    canvas.fillRoundedRect(1.0f, 1.0f, 47.0f, 47.0f, 10.0f, kNight);
    canvas.fillRoundedRect(3.0f, 3.0f, 45.0f, 45.0f, 9.0f, kAppColours[app]);
    if (app == 0) {
        canvas.fillRoundedRect(8.0f, 9.0f, 32.0f, 26.0f, 6.0f, kText);
        canvas.fillPolygon({{12.0f, 25.0f}, {18.0f, 25.0f}, {11.0f, 31.0f}}, kText);
        canvas.fillRoundedRect(20.0f, 22.0f, 40.0f, 37.0f, 6.0f, withAlpha(kText, 200));
        canvas.fillPolygon({{32.0f, 36.0f}, {37.0f, 36.0f}, {38.0f, 41.0f}}, withAlpha(kText, 200));
    } else {
        canvas.fillDisc(18.0f, 33.0f, 6.0f, kText);
        canvas.line(23.0f, 33.0f, 23.0f, 11.0f, 3.0f, kText);
        canvas.fillPolygon({{21.5f, 10.0f}, {35.0f, 15.0f}, {35.0f, 21.0f}, {21.5f, 16.0f}}, kText);
    }
    *out = std::move(canvas);
    return true;
}

// The phone's app icons ("17_freespe_app_icon_NN", by app id), which the field's news header
// ("fld_icon_frsp_0N") shows too, so that a lit badge there names the app the phone shows: 0 the
// table chat and 1 the jukebox, 2 the journal (a page of lines), 3 the raising (a sprout
// out of its pot), 4 hide-and-seek (a magnifying glass), 5 the wallpaper (a framed hill under the
// sun), 6 the gallery (two pictures, one behind the other) and 7 the movies (a strip of film with
// its play mark); each a light mark on its app's colour, so that the home screen tells its apps
// apart at a glance.
bool phoneAppIcon(uint32_t app, Canvas* out) {
    if (app <= 1)
        return sharedAppIcon(app, out);
    static constexpr Colour kAppColours[] = {rgb(0x4AA868), rgb(0x6AA03A), rgb(0x3A7AB8),
                                             rgb(0xC8883A), rgb(0xB84A6A), rgb(0x7A5AC8)};
    if (app - 2 >= std::size(kAppColours))
        return false;
    const Colour colour = kAppColours[app - 2];
    Canvas canvas(48, 48);
    canvas.fillRoundedRect(1.0f, 1.0f, 47.0f, 47.0f, 10.0f, kNight);
    canvas.fillRoundedRect(3.0f, 3.0f, 45.0f, 45.0f, 9.0f, colour);
    switch (app) {
    case 2:
        canvas.fillRoundedRect(12.0f, 8.0f, 36.0f, 40.0f, 3.0f, kText);
        canvas.fillRoundedRect(12.0f, 8.0f, 16.0f, 40.0f, 1.5f, withAlpha(kNight, 90));
        for (int32_t row = 0; row < 5; ++row)
            canvas.line(19.0f, 14.0f + 5.0f * float(row), row == 4 ? 27.0f : 32.0f, 14.0f + 5.0f * float(row), 2.0f,
                        kNight);
        break;
    case 3:
        canvas.fillPolygon({{14.0f, 29.0f}, {34.0f, 29.0f}, {31.0f, 40.0f}, {17.0f, 40.0f}}, kText);
        canvas.line(24.0f, 29.0f, 24.0f, 17.0f, 3.0f, kText);
        canvas.fillPolygon({{24.0f, 19.0f}, {14.0f, 12.0f}, {13.0f, 20.0f}}, kText);
        canvas.fillPolygon({{24.0f, 17.0f}, {34.0f, 9.0f}, {35.0f, 17.0f}}, kText);
        break;
    case 4:
        canvas.strokeCircle(21.0f, 21.0f, 9.0f, 4.0f, kText);
        canvas.line(28.0f, 28.0f, 37.0f, 37.0f, 5.0f, kText);
        break;
    case 5:
        canvas.strokeRoundedRect(9.0f, 11.0f, 39.0f, 37.0f, 2.5f, 3.0f, kText);
        canvas.fillDisc(30.0f, 19.0f, 3.5f, kText);
        canvas.fillPolygon({{11.0f, 35.0f}, {20.0f, 22.0f}, {28.0f, 35.0f}}, kText);
        canvas.fillPolygon({{22.0f, 35.0f}, {29.0f, 27.0f}, {37.0f, 35.0f}}, withAlpha(kText, 200));
        break;
    case 6:
        canvas.fillRoundedRect(15.0f, 8.0f, 40.0f, 30.0f, 2.5f, withAlpha(kText, 170));
        canvas.fillRoundedRect(8.0f, 17.0f, 33.0f, 40.0f, 2.5f, kText);
        canvas.fillPolygon({{11.0f, 37.0f}, {19.0f, 26.0f}, {27.0f, 37.0f}}, colour);
        canvas.fillDisc(27.0f, 23.0f, 2.5f, colour);
        break;
    default:
        canvas.fillRoundedRect(8.0f, 12.0f, 40.0f, 36.0f, 2.0f, kText);
        for (int32_t hole = 0; hole < 4; ++hole) {
            const float x = 11.0f + 8.0f * float(hole);
            canvas.fillRoundedRect(x, 14.0f, x + 4.0f, 17.0f, 0.8f, colour);
            canvas.fillRoundedRect(x, 31.0f, x + 4.0f, 34.0f, 0.8f, colour);
        }
        canvas.fillPolygon({{20.0f, 19.0f}, {30.0f, 24.0f}, {20.0f, 29.0f}}, colour);
        break;
    }
    *out = std::move(canvas);
    return true;
}

// The main menu's entry icons, "mm_icn_<entry>", one picture each on the panel's plate: a flask
// for the items, a star for the missions, a figure for the status, a floppy disk for the save, a
// book for the library and a cog for the options.
bool mainMenuEntryIcon(const std::string& name, Canvas* out) {
    static const std::vector<std::string> kEntries = {"itm", "msn", "stt", "sav", "db", "cfg"};
    const std::string prefix = "mm_icn_";
    if (name.rfind(prefix, 0) != 0)
        return false;
    const auto entry = std::find(kEntries.begin(), kEntries.end(), name.substr(prefix.size()));
    if (entry == kEntries.end())
        return false;
    constexpr float s = 48.0f, c = 24.0f;
    Canvas canvas(48, 48);
    canvas.fillRoundedRect(0.0f, 0.0f, s, s, 9.0f, kPanel);
    canvas.strokeRoundedRect(0.0f, 0.0f, s, s, 9.0f, 2.0f, kFrame);
    switch (entry - kEntries.begin()) {
    case 0:
        canvas.fillDisc(c, 30.0f, 11.0f, kAccent);
        canvas.fillRoundedRect(20.0f, 9.0f, 28.0f, 22.0f, 1.5f, kAccent);
        canvas.fillRoundedRect(18.0f, 7.0f, 30.0f, 11.0f, 1.5f, kText);
        break;
    case 1:
        star(canvas, c, 25.0f, 16.0f, 7.0f, kAccent);
        break;
    case 2:
        canvas.fillDisc(c, 15.0f, 6.5f, kText);
        canvas.fillRoundedRect(14.0f, 24.0f, 34.0f, 40.0f, 6.0f, kText);
        break;
    case 3:
        canvas.fillRoundedRect(10.0f, 10.0f, 38.0f, 38.0f, 3.0f, kAccent);
        canvas.fillRoundedRect(16.0f, 10.0f, 32.0f, 20.0f, 1.0f, kText);
        canvas.fillRoundedRect(15.0f, 26.0f, 33.0f, 38.0f, 1.5f, kText);
        break;
    case 4:
        canvas.fillRoundedRect(9.0f, 11.0f, 23.0f, 37.0f, 2.0f, kText);
        canvas.fillRoundedRect(25.0f, 11.0f, 39.0f, 37.0f, 2.0f, kText);
        for (int32_t row = 0; row < 3; ++row) {
            const float y = 17.0f + 6.0f * float(row);
            canvas.line(12.0f, y, 20.0f, y, 1.5f, kPanel);
            canvas.line(28.0f, y, 36.0f, y, 1.5f, kPanel);
        }
        break;
    default:
        for (int32_t tooth = 0; tooth < 8; ++tooth) {
            const float a = float(tooth) * 0.785398f;
            canvas.line(c + 9.0f * std::cos(a), c + 9.0f * std::sin(a), c + 16.0f * std::cos(a),
                        c + 16.0f * std::sin(a), 5.0f, kAccent);
        }
        canvas.fillDisc(c, c, 11.0f, kAccent);
        canvas.fillDisc(c, c, 4.5f, kPanel);
        break;
    }
    *out = std::move(canvas);
    return true;
}

// The shared tab bar's pictures ("tabbar_..."): a tab's plate with its caption, the chosen tab's
// ("_s") framed and lettered in the accent; a party member's small portrait (the member's own
// face, as on the status page), the pip that stands
// for a neighbour the shoulder buttons lead to, and the two shoulder buttons' caps.
constexpr std::pair<const char*, const char*> kTabCaptions[] = {
    {"all", "ALL"},       {"use", "USE"},         {"mat", "MATERIAL"}, {"oth", "OTHER"},  {"atk", "ATTACK"},
    {"hel", "RECOVERY"}, {"cmn", "COMMON"},      {"now", "CURRENT"},  {"hst", "DONE"},
};
constexpr uint32_t kTabWidth = 88, kTabHeight = 28;

bool tabBarPicture(const std::string& name, Canvas* out, std::string* error) {
    const std::string key = name.substr(std::strlen("tabbar_"));
    if (key.rfind("pc_", 0) == 0) {
        *out = memberPortrait(40, trailingNumber(key));
        return true;
    }
    if (key == "pip") {
        Canvas canvas(12, 12);
        canvas.fillDisc(6.0f, 6.0f, 5.0f, kPanelLight);
        canvas.strokeCircle(6.0f, 6.0f, 4.5f, 1.5f, kFrame);
        *out = canvas;
        return true;
    }
    if (key == "btn_l1" || key == "btn_r1") {
        Canvas canvas(40, 24);
        canvas.fillRoundedRect(0.0f, 0.0f, 40.0f, 24.0f, 8.0f, kPanelLight);
        canvas.strokeRoundedRect(0.0f, 0.0f, 40.0f, 24.0f, 8.0f, 1.5f, kFrame);
        if (!drawTextCentred(canvas, Face::SansBold, 14, key == "btn_l1" ? "L1" : "R1", 20.0f, 17.0f, kText, 0.0f,
                             error))
            return false;
        *out = canvas;
        return true;
    }
    const bool chosen = key.ends_with("_s");
    const std::string tab = chosen ? key.substr(0, key.size() - 2) : key;
    const auto caption = std::find_if(std::begin(kTabCaptions), std::end(kTabCaptions),
                                      [&](const auto& entry) { return tab == entry.first; });
    if (caption == std::end(kTabCaptions)) {
        *error = name + " names no tab";
        return false;
    }
    const float w = float(kTabWidth), h = float(kTabHeight);
    Canvas canvas(kTabWidth, kTabHeight);
    canvas.fillRoundedRect(0.0f, 0.0f, w, h, 8.0f, chosen ? mix(kPanel, kAccentDeep, 0.35f) : withAlpha(kPanel, 230));
    canvas.strokeRoundedRect(0.0f, 0.0f, w, h, 8.0f, chosen ? 2.5f : 1.5f, chosen ? kAccent : kFrame);
    if (!drawTextCentred(canvas, Face::SansBold, 13, caption->second, w / 2.0f, 19.0f, chosen ? kAccent : kText, 0.0f,
                         error))
        return false;
    *out = canvas;
    return true;
}

// A digit of the battle menus' number images (the actions left of an overdriven turn, the
// overdrive level being chosen): a white digit with a dark rim on a warm disc, readable over the
// menu's panels and the field behind them.
bool battleMenuNumber(uint32_t digit, Canvas* out, std::string* error) {
    Canvas canvas(48, 48);
    canvas.fillDisc(24.0f, 24.0f, 23.0f, withAlpha(kNight, 220));
    canvas.fillDisc(24.0f, 24.0f, 19.5f, kAccentDeep);
    canvas.strokeCircle(24.0f, 24.0f, 22.0f, 2.0f, kFrame);
    const std::string text = std::to_string(digit % 10);
    if (!drawTextCentred(canvas, Face::SansBold, 32, text, 24.5f, 36.5f, kNight, 0.0f, error) ||
        !drawTextCentred(canvas, Face::SansBold, 32, text, 24.0f, 35.0f, kText, 0.0f, error))
        return false;
    *out = std::move(canvas);
    return true;
}

// The commentary's speaker faces ("battle_live_icon"): after the list's first twelve entries,
// four for each support member (characters 20 on), drawn as the member's round portrait with the
// mouth of the face: 0 calm (the portrait's own), 1 a smile, 2 a shout, 3 worried under lowered
// brows.
constexpr uint32_t kLiveIconFirstFace = 12;
bool liveFaceIcon(uint32_t entry, Canvas* out) {
    if (entry < kLiveIconFirstFace)
        return false;
    const uint32_t member = (entry - kLiveIconFirstFace) / 4, face = (entry - kLiveIconFirstFace) % 4;
    constexpr uint32_t kSide = 96;
    Canvas canvas = memberPortrait(kSide, 20 + member);
    const float c = float(kSide) / 2.0f, s = float(kSide);
    const Colour skin = rgb(0xD9A57F), ink = mix(skin, kNight, 0.6f);
    // The portrait's flat mouth is covered in skin before the face's own is drawn.
    if (face != 0)
        canvas.fillRoundedRect(c - s * 0.07f, c * 0.97f, c + s * 0.07f, c * 1.03f, s * 0.01f, skin);
    if (face == 1) {
        canvas.fillPolygon({{c - s * 0.07f, c * 0.97f}, {c + s * 0.07f, c * 0.97f}, {c, c * 1.06f}}, ink);
    } else if (face == 2) {
        canvas.fillDisc(c, c * 1.00f, s * 0.035f, ink);
    } else if (face == 3) {
        canvas.fillPolygon({{c - s * 0.06f, c * 1.03f}, {c + s * 0.06f, c * 1.03f}, {c, c * 0.97f}}, ink);
        for (const float side : {-1.0f, 1.0f})
            canvas.line(c + side * s * 0.10f, c * 0.76f, c + side * s * 0.03f, c * 0.80f, s * 0.015f, kNight);
    }
    *out = std::move(canvas);
    return true;
}

} // namespace

bool layoutPicture(const std::string& name, Canvas* out, std::string* error) {
    if (name.rfind("tex_btl_live_icon_", 0) == 0)
        return liveFaceIcon(trailingNumber(name), out);
    if (name.rfind("tex_btl_num_m_", 0) == 0)
        return battleMenuNumber(trailingNumber(name), out, error);
    if (name.rfind("tabbar_", 0) == 0)
        return tabBarPicture(name, out, error);
    if (mainMenuEntryIcon(name, out))
        return true;
    if (name.rfind("field_icon_", 0) == 0)
        return fieldIcon(trailingNumber(name), out, error);
    if (name.rfind("fld_icon_frsp_", 0) == 0)
        return phoneAppIcon(trailingNumber(name), out);
    if (name.rfind("btl_tmflg_", 0) == 0 || name.rfind("tex_btl_num_timeflag_", 0) == 0 ||
        name.rfind("tex_btl_target_icon_", 0) == 0)
        return timelinePicture(name, out, error);
    if (name.rfind("list_title_", 0) == 0)
        return libraryTitle(name, out, error);
    if (name.rfind("tex_extra_mob_icon_", 0) == 0) {
        *out = monsterPortrait(trailingNumber(name));
        return true;
    }
    if (name.rfind("nurture_", 0) == 0 || name.rfind("17_nurture_", 0) == 0)
        return nurturePicture(name, out, error);
    if (auto found = namedPictures().find(name); found != namedPictures().end())
        return found->second(out, error);
    if (sizedPanel(name, out))
        return true;
    // Numbered slots of the gallery, the music backgrounds, the movie pages and the wallpaper
    // change, and the chat's portraits.
    if (name.rfind("23_design_image_list", 0) == 0)
        return albumPagePicture(trailingNumber(name), out, error);
    if (name.rfind("17_juke_bg", 0) == 0) {
        *out = numberedScene(64, 36, trailingNumber(name));
        return true;
    }
    // The movie channel's page pictures: a scene of its own for each page of three movies.
    if (name.rfind("23_movie_image_list", 0) == 0) {
        *out = numberedScene(128, 72, trailingNumber(name));
        return true;
    }
    // The wallpapers: the wallpaper change's thumbnails and the home screen's wallpapers.
    if (name.rfind("17_wpc_pic_image", 0) == 0) {
        *out = wallpaperScene(128, 72, trailingNumber(name), true);
        return true;
    }
    if (name.rfind("phone_wallpaper_", 0) == 0) {
        *out = wallpaperScene(64, 128, trailingNumber(name), false);
        return true;
    }
    // The growth screen's digit pictures: a white digit on nothing (the screen tints a changed value).
    for (const char* digits : {"pt_num_", "grw_num_"})
        if (name.rfind(digits, 0) == 0 && name.size() == std::strlen(digits) + 1 &&
            std::isdigit(static_cast<unsigned char>(name.back()))) {
            Canvas canvas(24, 36);
            if (!drawTextCentred(canvas, Face::SansBold, 30, name.substr(name.size() - 1), 12.0f, 30.0f, kText, 0.0f,
                                 error))
                return false;
            *out = canvas;
            return true;
        }
    // The support formation's team labels ("frm_txt_team_NN", NN 0 to 2): "TEAM 1" to "TEAM 3" in
    // light letters on a light-framed plate, drawn at the 5:1 of the pane that shows them.
    if (name.rfind("frm_txt_team_", 0) == 0) {
        const uint32_t team = trailingNumber(name);
        Canvas canvas(160, 32);
        canvas.fillRoundedRect(0.0f, 0.0f, 160.0f, 32.0f, 10.0f, kPanelLight);
        canvas.strokeRoundedRect(1.0f, 1.0f, 159.0f, 31.0f, 9.0f, 2.0f, kFrame);
        if (!drawTextCentred(canvas, Face::SansBold, 22, "TEAM " + std::to_string(team + 1), 80.0f, 24.0f, kText,
                             1.0f, error))
            return false;
        *out = canvas;
        return true;
    }
    // The support formation's name pictures ("frm_name_NN", support member NN - 3): the member's
    // first name in light letters on the light-framed plate, drawn for the 320 x 64 pane.
    if (name.rfind("frm_name_", 0) == 0) {
        const uint32_t number = trailingNumber(name);
        if (number < 3 || number - 3 >= std::size(kDemoSupportGivenNames)) {
            *error = name + " names no support member";
            return false;
        }
        Canvas canvas(214, 43);
        canvas.fillRoundedRect(0.0f, 0.0f, 214.0f, 43.0f, 21.0f, kPanelLight);
        canvas.strokeRoundedRect(0.0f, 0.0f, 214.0f, 43.0f, 21.0f, 2.0f, kFrame);
        if (!drawTextCentred(canvas, Face::SansBold, 28, kDemoSupportGivenNames[number - 3], 107.0f, 31.0f, kText,
                             0.0f, error))
            return false;
        *out = canvas;
        return true;
    }
    // The growth screen's name capsule of party slot NN ("29_grw_chr_name_pcNN"): the member's
    // name in light letters on a panel with the light frame, sized for its 320 x 64 pane.
    if (name.rfind("29_grw_chr_name_pc", 0) == 0) {
        const uint32_t slot = trailingNumber(name);
        if (slot >= std::size(kDemoCharacterNames)) {
            *error = name + " names no character";
            return false;
        }
        Canvas canvas(214, 43);
        canvas.fillRoundedRect(0.0f, 0.0f, 214.0f, 43.0f, 21.0f, kPanelLight);
        canvas.strokeRoundedRect(0.0f, 0.0f, 214.0f, 43.0f, 21.0f, 2.0f, kFrame);
        if (!drawTextCentred(canvas, Face::SansBold, 28, kDemoCharacterNames[slot], 107.0f, 31.0f, kText, 0.0f, error))
            return false;
        *out = canvas;
        return true;
    }
    // The items' and skills' icons and the battle's evaluation marks by their numbers, and the
    // marks of the four skill types, one shape each.
    static constexpr std::pair<const char*, Canvas (*)(uint32_t, uint32_t)> kNumberedIcons[] = {
        {"tex_cmn_item_icon_", itemIcon}, {"tex_cmn_skl_icon_", skillIcon}, {"tex_btl_eval_icon_", evaluationIcon}};
    for (const auto& [prefix, draw] : kNumberedIcons)
        if (name.rfind(prefix, 0) == 0) {
            *out = draw(trailingNumber(name), 48);
            return true;
        }
    // The status page's and the library's grades against the four attack kinds.
    if (name.rfind("stt_eval_", 0) == 0) {
        *out = defenceGradeIcon(trailingNumber(name), 48);
        return true;
    }
    if (name.rfind("29_grw_skill_", 0) == 0) {
        *out = icon(name, 48);
        return true;
    }
    // The phone's app icons, one mark each.
    if (name.rfind("17_freespe_app_icon", 0) == 0 && phoneAppIcon(trailingNumber(name), out))
        return true;
    // The library's fragment tabs ("lib_tab_frag_NN"): the mark of the shared sheet's
    // "listchange_NN"; the chosen tab's ("_s") the same mark in a frame of the accent's colour.
    if (name.rfind("lib_tab_frag_", 0) == 0) {
        const bool chosen = name.ends_with("_s");
        Canvas canvas = icon(libraryTabMarkName(trailingNumber(chosen ? name.substr(0, name.size() - 2) : name)), 48);
        if (chosen)
            canvas.strokeRoundedRect(1.5f, 1.5f, 46.5f, 46.5f, 9.6f, 3.0f, kAccent);
        *out = canvas;
        return true;
    }
    // The shared sheet's chosen tab icons ("listchange_NN_s", the glossary's and help's tab rows): the
    // plain tab's mark in a frame of the accent's colour, as every other tab row marks its current
    // tab. Drawn by their own name they had been another mark with no frame.
    if (name.size() == std::strlen("listchange_00_s") && name.rfind("listchange_", 0) == 0 && name.ends_with("_s") &&
        std::isdigit(static_cast<unsigned char>(name[11])) && std::isdigit(static_cast<unsigned char>(name[12]))) {
        Canvas canvas = icon(name.substr(0, name.size() - 2), kDrawnIconSide);
        canvas.strokeRoundedRect(1.0f, 1.0f, float(kDrawnIconSide) - 1.0f, float(kDrawnIconSide) - 1.0f,
                                 float(kDrawnIconSide) * 0.2f, 2.0f, kAccent);
        *out = canvas;
        return true;
    }
    // The fragment kinds' marks ("fragment_NN", kind 0 attack, 1 recovery, 2 common), one mark each
    // on every screen that lists fragments; the highlighted row's ("_s") the same mark in a frame
    // of the accent's colour. The reinforcement detail's type pictures are the same marks.
    if (const std::string mark = fragmentKindMarkName(name); !mark.empty()) {
        const bool chosen = name.ends_with("_s");
        Canvas canvas = icon(mark, kDrawnIconSide);
        if (chosen)
            canvas.strokeRoundedRect(1.0f, 1.0f, float(kDrawnIconSide) - 1.0f, float(kDrawnIconSide) - 1.0f,
                                     float(kDrawnIconSide) * 0.2f, 2.0f, kAccent);
        *out = canvas;
        return true;
    }
    // The support members' pictures on the fragment screens: the fragment list's ("tex_frag_owner_NN",
    // member NN) and the reinforcement detail's ("frag_owner_pic_NN", member NN - 3).
    for (const char* owner : {"tex_frag_owner_", "frag_owner_pic_"})
        if (name.rfind(owner, 0) == 0) {
            *out = portrait(64, trailingNumber(name));
            return true;
        }
    // The fragment screen's skill name bar in the colour of the skill's type ("colorbase_skill_NN",
    // types 0 to 3): a rounded bar of the panel's blue turned towards the type's colour, under the
    // light frame, dark enough for the light name over it.
    if (name.rfind("colorbase_skill_", 0) == 0) {
        static constexpr Colour kTypeColours[] = {rgb(0xD86A3A), rgb(0x4AA868), rgb(0x3A8FD8), rgb(0xB05AD0)};
        const Colour type = kTypeColours[trailingNumber(name) % std::size(kTypeColours)];
        Canvas canvas(256, 40);
        canvas.fillRoundedRect(0.0f, 0.0f, 256.0f, 40.0f, 12.0f, mix(kPanel, type, 0.45f));
        canvas.fillRoundedRect(4.0f, 4.0f, 252.0f, 18.0f, 8.0f, withAlpha(mix(kPanelLight, type, 0.4f), 160));
        canvas.strokeRoundedRect(0.5f, 0.5f, 255.5f, 39.5f, 12.0f, 1.5f, kFrame);
        *out = canvas;
        return true;
    }
    // A skill's slots on the fragment screen's skill list ("fragment_set_NN", NN + 1 slots): a strip
    // of five sockets of which the first NN + 1 are drawn, dark rings the set fragments' kind marks
    // fill; the highlighted row's ("_s") rings in the accent's colour.
    if (name.rfind("fragment_set_", 0) == 0) {
        const bool chosen = name.ends_with("_s");
        const uint32_t slots = std::min<uint32_t>(trailingNumber(chosen ? name.substr(0, name.size() - 2) : name) + 1, 5);
        constexpr uint32_t kSocket = 32;
        Canvas canvas(5 * kSocket, kSocket);
        for (uint32_t slot = 0; slot < slots; ++slot) {
            const float c = float(slot * kSocket) + float(kSocket) * 0.5f;
            canvas.fillDisc(c, float(kSocket) * 0.5f, float(kSocket) * 0.42f, withAlpha(kNight, 220));
            canvas.strokeCircle(c, float(kSocket) * 0.5f, float(kSocket) * 0.42f, 2.0f, chosen ? kAccent : kFrame);
        }
        *out = canvas;
        return true;
    }
    // The equipping member's marks on the fragment screens: the reinforcement row's and detail's
    // ("equip_icon_01_NN", "mmr_e_box_NN", member NN) and the fragment choice's ("equip_icon_NN":
    // 00 to 02 set on member NN, 03 not fit for the skill, 04 to 06 not fit and set on member NN - 4),
    // a small portrait, with a caution triangle in the accent's colour where the fragment does not fit.
    if (name.rfind("equip_icon_", 0) == 0 || name.rfind("mmr_e_box_", 0) == 0) {
        const uint32_t n = trailingNumber(name);
        const bool choice = name.rfind("equip_icon_", 0) == 0 && name.rfind("equip_icon_01_", 0) != 0;
        const bool unfit = choice && n >= 3;
        const float s = float(kDrawnIconSide);
        if (choice && n == 3) {
            // Not fit and set on nobody: the caution triangle alone on a tile.
            Canvas canvas(kDrawnIconSide, kDrawnIconSide);
            canvas.fillRoundedRect(0.0f, 0.0f, s, s, s * 0.2f, kPanel);
            canvas.strokeRoundedRect(0.0f, 0.0f, s, s, s * 0.2f, 2.0f, kFrame);
            canvas.fillPolygon({{s * 0.5f, s * 0.18f}, {s * 0.84f, s * 0.80f}, {s * 0.16f, s * 0.80f}}, kAccent);
            canvas.fillRoundedRect(s * 0.46f, s * 0.36f, s * 0.54f, s * 0.60f, 1.0f, kNight);
            canvas.fillDisc(s * 0.5f, s * 0.69f, s * 0.045f, kNight);
            *out = canvas;
            return true;
        }
        Canvas canvas = portrait(kDrawnIconSide, unfit ? n - 4 : n);
        if (unfit)
            canvas.fillPolygon({{s * 0.70f, s * 0.52f}, {s * 0.98f, s * 0.98f}, {s * 0.42f, s * 0.98f}}, kAccent);
        *out = canvas;
        return true;
    }
    // The status page's picture of party member NN: the member itself, not the anonymous mark.
    if (name.rfind("stt_chara_pic_", 0) == 0) {
        *out = memberPortrait(256, trailingNumber(name));
        return true;
    }
    // The mission panel's small captions: who asked for it and what it pays, in the accent's colour
    // on a plate of the panels' colour.
    if (name == "msn_caption_from" || name == "msn_caption_reward") {
        Canvas canvas(128, 40);
        canvas.fillRoundedRect(0.0f, 0.0f, 128.0f, 40.0f, 10.0f, withAlpha(kPanel, 200));
        canvas.strokeRoundedRect(0.0f, 0.0f, 128.0f, 40.0f, 10.0f, 1.5f, kFrame);
        if (!drawTextCentred(canvas, Face::SansBold, 20, name == "msn_caption_from" ? "FROM" : "REWARD", 64.0f, 27.0f,
                             kAccent, 0.5f, error))
            return false;
        *out = canvas;
        return true;
    }
    // The missions' clients by portrait number, each a person with a face (the anonymous figure
    // read as a slot nobody had filled); number 15, which the panel shows while no mission is (an
    // empty tab), is clear: nobody stands where there is no client (a question mark there read as a
    // picture gone missing). The clients are not the player: their numbers start at the others'.
    if (name.rfind("tex_msn_chara_icon_", 0) == 0) {
        const uint32_t n = trailingNumber(name);
        *out = n == 15 ? Canvas(64, 64) : memberPortrait(64, n + 1);
        return true;
    }
    // The table chats' faces by face number (0 the player, then the others): each a person of their
    // own, so that the lines of an open chat show who says them.
    if (name.rfind("17_tc_char_icon", 0) == 0) {
        *out = memberPortrait(64, trailingNumber(name));
        return true;
    }
    return false;
}

std::vector<std::string> layoutPictureNames() {
    std::vector<std::string> names;
    for (const auto& [name, painter] : namedPictures())
        names.push_back(name);
    return names;
}

Canvas panel() { return windowPanel(kPanelSide, kPanelSide, 10.0f, 235); }

std::string sizedPanelName(const std::string& texture, int32_t width, int32_t height) {
    // Layout units are screen pixels at 1920 x 1080; the panel is drawn for the 1280 x 720 screen.
    const int32_t w = (width * 2 + 2) / 3, h = (height * 2 + 2) / 3;
    if (panelStyle(texture) == nullptr || w < int32_t(kPanelMinimumSide) || h < int32_t(kPanelMinimumSide) ||
        w > int32_t(kPanelMaximumSide) || h > int32_t(kPanelMaximumSide))
        return texture;
    return texture + "_" + std::to_string(w) + "x" + std::to_string(h);
}

Canvas icon(const std::string& name, uint32_t side) {
    Canvas canvas(side, side);
    const float s = float(side), c = s / 2.0f;
    canvas.fillRoundedRect(0.0f, 0.0f, s, s, s * 0.2f, kPanel);
    canvas.strokeRoundedRect(0.0f, 0.0f, s, s, s * 0.2f, std::max(1.0f, s / 16.0f), kFrame);
    const uint32_t hash = nameHash(name);
    // Locked, unknown or disabled entries show a question mark in the muted colour.
    const bool muted = name.find("unknown") != std::string::npos || name.find("lock") != std::string::npos ||
                       name.find("false") != std::string::npos;
    const Colour ink = muted ? kMuted : (hash >> 8) % 2 == 0 ? kAccent : kText;
    // Numbers and labels show their number.
    if (!muted && (name.find("num") != std::string::npos || name.find("txt") != std::string::npos)) {
        std::string ignored;
        drawTextCentred(canvas, Face::SansBold, side / 2, std::to_string(trailingNumber(name)), c, s * 0.68f, ink,
                        0.0f, &ignored);
        return canvas;
    }
    switch (muted ? 7 : hash % 7) {
    case 0:
        star(canvas, c, c + s * 0.03f, s * 0.34f, s * 0.15f, ink);
        break;
    case 1:
        canvas.fillPolygon({{c, s * 0.16f}, {s * 0.82f, c}, {c, s * 0.84f}, {s * 0.18f, c}}, ink);
        break;
    case 2:
        canvas.fillDisc(c, c, s * 0.28f, ink);
        canvas.fillDisc(c, c, s * 0.14f, kPanel);
        break;
    case 3: // a flask
        canvas.fillDisc(c, s * 0.60f, s * 0.24f, ink);
        canvas.fillRoundedRect(c - s * 0.08f, s * 0.18f, c + s * 0.08f, s * 0.45f, s * 0.03f, ink);
        break;
    case 4: // a blade
        canvas.line(s * 0.26f, s * 0.74f, s * 0.74f, s * 0.26f, s * 0.12f, ink);
        canvas.line(s * 0.22f, s * 0.56f, s * 0.44f, s * 0.78f, s * 0.08f, ink);
        break;
    case 5:
        canvas.fillPolygon({{c, s * 0.18f}, {s * 0.82f, s * 0.78f}, {s * 0.18f, s * 0.78f}}, ink);
        break;
    case 6:
        canvas.line(s * 0.28f, s * 0.28f, s * 0.72f, s * 0.72f, s * 0.12f, ink);
        canvas.line(s * 0.72f, s * 0.28f, s * 0.28f, s * 0.72f, s * 0.12f, ink);
        break;
    default: {
        std::string ignored;
        drawTextCentred(canvas, Face::SansBold, side * 6 / 10, "?", c, s * 0.72f, ink, 0.0f, &ignored);
        break;
    }
    }
    return canvas;
}

bool padButton(const std::string& name, uint32_t side, Canvas* out, std::string* error) {
    Canvas canvas(side, side);
    const float s = float(side), c = s / 2.0f;
    const std::string key = name.rfind("pad_", 0) == 0 ? name.substr(4) : name;
    auto disc = [&] {
        canvas.fillDisc(c, c, c - 0.5f, kNight);
        canvas.strokeCircle(c, c, c - 0.5f, std::max(1.0f, s / 14.0f), kFrame);
    };
    const float w = std::max(1.2f, s / 10.0f);
    if (key == "cross") {
        disc();
        canvas.line(s * 0.32f, s * 0.32f, s * 0.68f, s * 0.68f, w, kText);
        canvas.line(s * 0.68f, s * 0.32f, s * 0.32f, s * 0.68f, w, kText);
    } else if (key == "circle") {
        disc();
        canvas.strokeCircle(c, c, s * 0.22f, w, kText);
    } else if (key == "square") {
        disc();
        canvas.strokeRoundedRect(s * 0.31f, s * 0.31f, s * 0.69f, s * 0.69f, 0.5f, w, kText);
    } else if (key == "triangle") {
        disc();
        const float top = s * 0.30f, bottom = s * 0.66f, half = s * 0.21f;
        canvas.line(c, top, c + half, bottom, w, kText);
        canvas.line(c + half, bottom, c - half, bottom, w, kText);
        canvas.line(c - half, bottom, c, top, w, kText);
    } else if (key.rfind("crosskey", 0) == 0 || key == "l" || key == "r" || key == "u" || key == "d") {
        // The direction pad: a plus with the pressed arms in the accent.
        // A light outline around the plus, so that it reads on dark bars too.
        const float arm = s * 0.17f, rim = std::max(1.0f, s / 16.0f);
        canvas.fillRoundedRect(c - arm - rim, 0.0f, c + arm + rim, s, 2.0f + rim, kFrame);
        canvas.fillRoundedRect(0.0f, c - arm - rim, s, c + arm + rim, 2.0f + rim, kFrame);
        canvas.fillRoundedRect(c - arm, 1.0f, c + arm, s - 1.0f, 2.0f, kNight);
        canvas.fillRoundedRect(1.0f, c - arm, s - 1.0f, c + arm, 2.0f, kNight);
        const bool across = key == "crosskey_lr" || key == "l" || key == "r";
        const bool upDown = key == "crosskey_ud" || key == "u" || key == "d";
        if (key == "l" || across)
            canvas.fillRoundedRect(2.0f, c - arm + 2.0f, c - arm, c + arm - 2.0f, 1.0f, kAccent);
        if (key == "r" || across)
            canvas.fillRoundedRect(c + arm, c - arm + 2.0f, s - 2.0f, c + arm - 2.0f, 1.0f, kAccent);
        if (key == "u" || upDown)
            canvas.fillRoundedRect(c - arm + 2.0f, 2.0f, c + arm - 2.0f, c - arm, 1.0f, kAccent);
        if (key == "d" || upDown)
            canvas.fillRoundedRect(c - arm + 2.0f, c + arm, c + arm - 2.0f, s - 2.0f, 1.0f, kAccent);
        canvas.fillDisc(c, c, arm * 0.5f, kMuted);
    } else if (key == "l0" || key == "r0") {
        // A stick seen from above: its round well, and on it the stick's cap with the side's letter.
        // (Its name's "0" is the stick's number, not a label: the letters "L0" read as a missing
        // picture.)
        disc();
        canvas.strokeCircle(c, c, s * 0.33f, std::max(1.0f, s / 20.0f), kMuted);
        canvas.fillDisc(c, c, s * 0.27f, kFrame);
        const uint32_t size = std::max<uint32_t>(6, side * 40 / 100);
        if (!drawTextCentred(canvas, Face::SansBold, size, key == "l0" ? "L" : "R", c, c + float(size) * 0.36f,
                             kNight, 0.0f, error))
            return false;
    } else if (key == "start" || name.rfind("pad_", 0) != 0) {
        // The start button and the pad itself: a small rounded pill.
        canvas.fillRoundedRect(1.0f, s * 0.28f, s - 1.0f, s * 0.72f, s * 0.22f, kNight);
        canvas.strokeRoundedRect(1.0f, s * 0.28f, s - 1.0f, s * 0.72f, s * 0.22f, 1.0f, kFrame);
        canvas.fillDisc(s * 0.3f, c, s * 0.08f, kAccent);
        canvas.fillDisc(s * 0.7f, c, s * 0.08f, kText);
    } else {
        // Shoulder buttons and sticks ("l1", "r2", "l3", ...): the key's name on a rounded tab.
        canvas.fillRoundedRect(0.5f, s * 0.12f, s - 0.5f, s * 0.88f, s * 0.25f, kNight);
        canvas.strokeRoundedRect(0.5f, s * 0.12f, s - 0.5f, s * 0.88f, s * 0.25f, 1.0f, kFrame);
        std::string label = key;
        for (char& ch : label)
            ch = char(std::toupper(uint8_t(ch)));
        const uint32_t size = std::max<uint32_t>(6, side * (label.size() > 1 ? 45 : 60) / 100);
        if (!drawTextCentred(canvas, Face::SansBold, size, label, c, c + float(size) * 0.36f, kText, 0.0f, error))
            return false;
    }
    *out = std::move(canvas);
    return true;
}

bool consoleFont(Canvas* out, std::string* error) {
    constexpr uint32_t kCellWidth = 8, kCellHeight = 16;
    Canvas canvas(16 * kCellWidth, 8 * kCellHeight);
    for (uint32_t code = 0x21; code < 0x7F; ++code) {
        const float left = float((code & 15) * kCellWidth), top = float((code >> 4) * kCellHeight);
        float width = 0.0f;
        const std::string text(1, char(code));
        if (!textWidth(Face::Mono, 13, text, 0.0f, &width, error) ||
            !drawText(canvas, Face::Mono, 13, text, left + (float(kCellWidth) - width) / 2.0f, top + 12.0f,
                      rgb(0xFFFFFF), 0.0f, error))
            return false;
    }
    *out = std::move(canvas);
    return true;
}

} // namespace demodata::art
