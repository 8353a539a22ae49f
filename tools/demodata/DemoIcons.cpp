// The demo set's item, skill and evaluation icons: each a small drawing of what it stands for (a
// grass, a lantern, a key; a sword, a shield, a flame; an arrow for a strong or weak hit), so that a
// list of items or skills reads at a glance. Items and skills sit on the panel's rounded tile; the
// evaluation marks stand on nothing beside a target's name.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "DemoArt.h"

namespace demodata::art {

namespace {

using namespace palette;

constexpr float kPi = 3.14159265f;

// Draws in a unit square: (0, 0) the top-left corner, (1, 1) the bottom-right, lengths in sides.
class Pen {
public:
    explicit Pen(Canvas& canvas) : m_canvas(canvas), m_s(float(canvas.width())) {}

    void polygon(std::initializer_list<std::pair<float, float>> points, Colour colour) {
        std::vector<std::pair<float, float>> scaled;
        for (const auto& [x, y] : points)
            scaled.emplace_back(x * m_s, y * m_s);
        m_canvas.fillPolygon(scaled, colour);
    }
    void line(float x0, float y0, float x1, float y1, float width, Colour colour) {
        m_canvas.line(x0 * m_s, y0 * m_s, x1 * m_s, y1 * m_s, width * m_s, colour);
    }
    void disc(float cx, float cy, float r, Colour colour) { m_canvas.fillDisc(cx * m_s, cy * m_s, r * m_s, colour); }
    void ring(float cx, float cy, float r, float width, Colour colour) {
        m_canvas.strokeCircle(cx * m_s, cy * m_s, r * m_s, width * m_s, colour);
    }
    void box(float x0, float y0, float x1, float y1, float radius, Colour colour) {
        m_canvas.fillRoundedRect(x0 * m_s, y0 * m_s, x1 * m_s, y1 * m_s, radius * m_s, colour);
    }
    void frame(float x0, float y0, float x1, float y1, float radius, float width, Colour colour) {
        m_canvas.strokeRoundedRect(x0 * m_s, y0 * m_s, x1 * m_s, y1 * m_s, radius * m_s, width * m_s, colour);
    }
    // An arc from angle a0 to a1 (radians, 0 along +x, turning towards +y), as short strokes.
    void arc(float cx, float cy, float r, float a0, float a1, float width, Colour colour) {
        constexpr int kSteps = 12;
        for (int i = 0; i < kSteps; ++i) {
            const float t0 = a0 + (a1 - a0) * float(i) / kSteps, t1 = a0 + (a1 - a0) * float(i + 1) / kSteps;
            line(cx + r * std::cos(t0), cy + r * std::sin(t0), cx + r * std::cos(t1), cy + r * std::sin(t1), width,
                 colour);
        }
    }
    void star(float cx, float cy, float outer, float inner, Colour colour) {
        std::vector<std::pair<float, float>> points;
        for (int i = 0; i < 10; ++i) {
            const float a = kPi / 5.0f * float(i) - kPi / 2.0f;
            const float r = i % 2 == 0 ? outer : inner;
            points.emplace_back((cx + r * std::cos(a)) * m_s, (cy + r * std::sin(a)) * m_s);
        }
        m_canvas.fillPolygon(points, colour);
    }

private:
    Canvas& m_canvas;
    float m_s;
};

// The tile every item and skill icon is drawn on: the panel's blue inside its light frame.
Canvas tile(uint32_t side) {
    Canvas canvas(side, side);
    const float s = float(side);
    canvas.fillRoundedRect(0.0f, 0.0f, s, s, s * 0.2f, kPanel);
    canvas.strokeRoundedRect(0.0f, 0.0f, s, s, s * 0.2f, std::max(1.0f, s / 16.0f), kFrame);
    return canvas;
}

constexpr Colour kSteel = rgb(0xC8D0DC);
constexpr Colour kSteelDark = rgb(0x7C8696);
constexpr Colour kBrass = rgb(0xD8B048);
constexpr Colour kBrassDark = rgb(0x8E6A22);
constexpr Colour kCopper = rgb(0xD07A42);
constexpr Colour kLeaf = rgb(0x5CB860);
constexpr Colour kLeafDark = rgb(0x2E7A3A);
constexpr Colour kWood = rgb(0xA8743C);
constexpr Colour kWoodDark = rgb(0x6A4420);
constexpr Colour kPaper = rgb(0xF2EEE0);
constexpr Colour kRuby = rgb(0xE04858);
constexpr Colour kIce = rgb(0xA8E0F8);
constexpr Colour kFlame = rgb(0xF07830);
constexpr Colour kGold = rgb(0xF8D048);

void drawItem(Pen& p, uint32_t number) {
    switch (number) {
    case 0: // magic grass: a tuft of pale blades tied at the foot, with two glints of light
        p.polygon({{0.40f, 0.84f}, {0.22f, 0.30f}, {0.46f, 0.80f}}, kLeafDark);
        p.polygon({{0.44f, 0.84f}, {0.46f, 0.16f}, {0.54f, 0.84f}}, kLeaf);
        p.polygon({{0.52f, 0.84f}, {0.78f, 0.26f}, {0.60f, 0.84f}}, kLeafDark);
        p.polygon({{0.48f, 0.84f}, {0.64f, 0.40f}, {0.56f, 0.84f}}, kLeaf);
        p.box(0.36f, 0.76f, 0.64f, 0.84f, 0.02f, kWood);
        p.star(0.28f, 0.22f, 0.09f, 0.035f, kGold);
        p.star(0.76f, 0.16f, 0.07f, 0.028f, kText);
        break;
    case 1: // cobalt grass: a light blue sprig of paired leaves on a bent stem, light on the tile
        p.line(0.30f, 0.86f, 0.62f, 0.18f, 0.06f, rgb(0x7FB0F0));
        for (int leaf = 0; leaf < 3; ++leaf) {
            const float y = 0.70f - 0.18f * float(leaf), x = 0.38f + 0.085f * float(leaf);
            p.polygon({{x, y}, {x - 0.24f, y - 0.10f}, {x - 0.04f, y - 0.14f}}, rgb(0x5C9CF0));
            p.polygon({{x, y}, {x + 0.24f, y - 0.02f}, {x + 0.10f, y - 0.14f}}, rgb(0xB0D8FF));
        }
        p.disc(0.62f, 0.18f, 0.06f, kIce);
        break;
    case 2: // lantern: a handle, a dark frame and its warm light
        p.ring(0.50f, 0.20f, 0.10f, 0.05f, kSteelDark);
        p.box(0.30f, 0.28f, 0.70f, 0.36f, 0.02f, kSteelDark);
        p.box(0.33f, 0.36f, 0.67f, 0.78f, 0.05f, kGold);
        p.disc(0.50f, 0.56f, 0.10f, kText);
        p.line(0.33f, 0.36f, 0.33f, 0.78f, 0.05f, kSteelDark);
        p.line(0.67f, 0.36f, 0.67f, 0.78f, 0.05f, kSteelDark);
        p.box(0.28f, 0.78f, 0.72f, 0.86f, 0.02f, kSteelDark);
        break;
    case 3: // silver charm: a pendant on its chain
        p.arc(0.50f, 0.30f, 0.20f, kPi, 2.0f * kPi, 0.04f, kSteel);
        p.disc(0.50f, 0.62f, 0.22f, kSteel);
        p.star(0.50f, 0.63f, 0.15f, 0.065f, kSteelDark);
        break;
    case 4: // old key: a ring bow, a shaft and its teeth in brass
        p.ring(0.30f, 0.34f, 0.15f, 0.07f, kBrass);
        p.line(0.40f, 0.44f, 0.80f, 0.84f, 0.08f, kBrass);
        p.line(0.66f, 0.70f, 0.56f, 0.80f, 0.07f, kBrass);
        p.line(0.76f, 0.80f, 0.68f, 0.88f, 0.07f, kBrass);
        break;
    case 5: // copper wire: a coil of turns with its loose end
        for (int turn = 0; turn < 4; ++turn)
            p.ring(0.34f + 0.08f * float(turn), 0.52f, 0.22f, 0.05f, turn % 2 == 0 ? kCopper : kBrassDark);
        p.line(0.78f, 0.50f, 0.88f, 0.22f, 0.05f, kCopper);
        break;
    case 6: // mint drop: a sweet in its twisted wrapper
        p.polygon({{0.30f, 0.50f}, {0.12f, 0.34f}, {0.12f, 0.66f}}, kIce);
        p.polygon({{0.70f, 0.50f}, {0.88f, 0.34f}, {0.88f, 0.66f}}, kIce);
        p.disc(0.50f, 0.50f, 0.22f, kLeaf);
        p.line(0.38f, 0.40f, 0.62f, 0.60f, 0.06f, kText);
        break;
    case 7: // rope: a coil seen from above, its end hanging out
        p.ring(0.50f, 0.50f, 0.32f, 0.08f, kWood);
        p.ring(0.50f, 0.50f, 0.21f, 0.08f, kWoodDark);
        p.ring(0.50f, 0.50f, 0.10f, 0.07f, kWood);
        p.line(0.78f, 0.66f, 0.86f, 0.86f, 0.08f, kWood);
        break;
    case 8: // lucky ribbon: a bow with two tails
        p.polygon({{0.50f, 0.46f}, {0.16f, 0.26f}, {0.16f, 0.62f}}, kRuby);
        p.polygon({{0.50f, 0.46f}, {0.84f, 0.26f}, {0.84f, 0.62f}}, kRuby);
        p.polygon({{0.46f, 0.50f}, {0.32f, 0.86f}, {0.42f, 0.82f}, {0.50f, 0.54f}}, kRuby);
        p.polygon({{0.54f, 0.50f}, {0.68f, 0.86f}, {0.58f, 0.82f}, {0.50f, 0.54f}}, kRuby);
        p.disc(0.50f, 0.46f, 0.08f, rgb(0xF08898));
        break;
    case 9: // letter: an envelope with its flap and a red seal
        p.box(0.16f, 0.28f, 0.84f, 0.74f, 0.04f, kPaper);
        p.line(0.18f, 0.30f, 0.50f, 0.54f, 0.04f, kMuted);
        p.line(0.82f, 0.30f, 0.50f, 0.54f, 0.04f, kMuted);
        p.disc(0.50f, 0.54f, 0.08f, kRuby);
        break;
    case 10: // crystal shard: a long clear crystal with a bright face
        p.polygon({{0.50f, 0.12f}, {0.70f, 0.36f}, {0.62f, 0.86f}, {0.38f, 0.86f}, {0.30f, 0.36f}}, rgb(0x58B8E8));
        p.polygon({{0.50f, 0.12f}, {0.56f, 0.38f}, {0.50f, 0.86f}, {0.38f, 0.86f}, {0.30f, 0.36f}}, kIce);
        break;
    case 11: // honey bread: a loaf with honey running down it
        p.box(0.16f, 0.40f, 0.84f, 0.80f, 0.18f, kWood);
        p.box(0.20f, 0.36f, 0.80f, 0.56f, 0.12f, rgb(0xC88C4C));
        p.polygon({{0.36f, 0.40f}, {0.64f, 0.40f}, {0.60f, 0.56f}, {0.56f, 0.50f}, {0.50f, 0.64f}, {0.44f, 0.50f},
                   {0.40f, 0.58f}},
                  kGold);
        break;
    case 12: // a bundle of materials: a sack tied at its neck
        p.polygon({{0.30f, 0.36f}, {0.70f, 0.36f}, {0.84f, 0.74f}, {0.72f, 0.86f}, {0.28f, 0.86f}, {0.16f, 0.74f}},
                  kWood);
        p.polygon({{0.36f, 0.18f}, {0.64f, 0.18f}, {0.58f, 0.34f}, {0.42f, 0.34f}}, kWood);
        p.line(0.36f, 0.35f, 0.64f, 0.35f, 0.06f, kWoodDark);
        break;
    case 13: // a salve jar with its lid
        p.box(0.24f, 0.40f, 0.76f, 0.84f, 0.10f, kPaper);
        p.box(0.24f, 0.56f, 0.76f, 0.70f, 0.0f, kLeaf);
        p.box(0.20f, 0.28f, 0.80f, 0.42f, 0.05f, kRuby);
        break;
    case 14: // a compass for the field
        p.disc(0.50f, 0.52f, 0.32f, kBrass);
        p.disc(0.50f, 0.52f, 0.25f, kPaper);
        p.polygon({{0.50f, 0.30f}, {0.56f, 0.52f}, {0.44f, 0.52f}}, kRuby);
        p.polygon({{0.50f, 0.74f}, {0.56f, 0.52f}, {0.44f, 0.52f}}, kSteelDark);
        break;
    default: // a ring with its stone, worn as an accessory
        p.ring(0.50f, 0.58f, 0.24f, 0.08f, kGold);
        p.polygon({{0.50f, 0.16f}, {0.62f, 0.30f}, {0.50f, 0.42f}, {0.38f, 0.30f}}, kRuby);
        break;
    }
}

void drawSkill(Pen& p, uint32_t number) {
    switch (number) {
    case 0: // a sword: a blade from the lower left up to its point, its guard and grip
        p.line(0.34f, 0.66f, 0.80f, 0.20f, 0.10f, kSteel);
        p.line(0.22f, 0.58f, 0.42f, 0.78f, 0.07f, kBrass);
        p.line(0.30f, 0.70f, 0.18f, 0.82f, 0.08f, kWood);
        break;
    case 1: // two crossed swords
        p.line(0.22f, 0.78f, 0.80f, 0.20f, 0.08f, kSteel);
        p.line(0.78f, 0.78f, 0.20f, 0.20f, 0.08f, kSteel);
        p.line(0.18f, 0.66f, 0.34f, 0.82f, 0.06f, kBrass);
        p.line(0.82f, 0.66f, 0.66f, 0.82f, 0.06f, kBrass);
        break;
    case 2: // a banner on its pole, to rally
        p.line(0.28f, 0.16f, 0.28f, 0.86f, 0.06f, kWood);
        p.polygon({{0.30f, 0.18f}, {0.80f, 0.26f}, {0.66f, 0.38f}, {0.80f, 0.50f}, {0.30f, 0.52f}}, kAccent);
        break;
    case 3: // a shield
        p.polygon({{0.20f, 0.20f}, {0.80f, 0.20f}, {0.78f, 0.52f}, {0.50f, 0.86f}, {0.22f, 0.52f}}, kSteel);
        p.polygon({{0.28f, 0.27f}, {0.72f, 0.27f}, {0.70f, 0.51f}, {0.50f, 0.76f}, {0.30f, 0.51f}}, rgb(0x4A78C8));
        p.line(0.50f, 0.30f, 0.50f, 0.70f, 0.06f, kSteel);
        break;
    case 4: // a dash: two chevrons with speed lines behind them
        p.line(0.44f, 0.26f, 0.64f, 0.50f, 0.08f, kIce);
        p.line(0.64f, 0.50f, 0.44f, 0.74f, 0.08f, kIce);
        p.line(0.62f, 0.26f, 0.82f, 0.50f, 0.08f, kText);
        p.line(0.82f, 0.50f, 0.62f, 0.74f, 0.08f, kText);
        p.line(0.14f, 0.40f, 0.34f, 0.40f, 0.05f, kMuted);
        p.line(0.18f, 0.60f, 0.34f, 0.60f, 0.05f, kMuted);
        break;
    case 5: // an eye, to focus
        p.polygon({{0.12f, 0.50f}, {0.30f, 0.32f}, {0.50f, 0.27f}, {0.70f, 0.32f}, {0.88f, 0.50f}, {0.70f, 0.68f},
                   {0.50f, 0.73f}, {0.30f, 0.68f}},
                  kPaper);
        p.disc(0.50f, 0.50f, 0.16f, rgb(0x3A8AD0));
        p.disc(0.50f, 0.50f, 0.07f, kNight);
        break;
    case 6: // wind: three sweeping strokes
        p.arc(0.42f, 0.40f, 0.18f, -0.5f * kPi, 0.6f * kPi, 0.06f, kIce);
        p.line(0.12f, 0.22f, 0.44f, 0.22f, 0.06f, kIce);
        p.arc(0.58f, 0.62f, 0.16f, -0.6f * kPi, 0.5f * kPi, 0.06f, kText);
        p.line(0.18f, 0.46f, 0.60f, 0.46f, 0.06f, kText);
        p.line(0.20f, 0.78f, 0.58f, 0.78f, 0.06f, kIce);
        break;
    case 7: // a heart, to hold on
        p.disc(0.36f, 0.40f, 0.16f, kRuby);
        p.disc(0.64f, 0.40f, 0.16f, kRuby);
        p.polygon({{0.21f, 0.46f}, {0.79f, 0.46f}, {0.50f, 0.84f}}, kRuby);
        break;
    case 8: // a lightning bolt
        p.polygon({{0.56f, 0.12f}, {0.26f, 0.54f}, {0.48f, 0.54f}, {0.40f, 0.88f}, {0.76f, 0.42f}, {0.54f, 0.42f}},
                  kGold);
        break;
    case 9: // a flame
        p.polygon({{0.50f, 0.12f}, {0.74f, 0.46f}, {0.78f, 0.66f}, {0.66f, 0.84f}, {0.34f, 0.84f}, {0.22f, 0.66f},
                   {0.30f, 0.42f}, {0.40f, 0.52f}},
                  kFlame);
        p.polygon({{0.52f, 0.42f}, {0.64f, 0.64f}, {0.58f, 0.82f}, {0.42f, 0.82f}, {0.38f, 0.64f}}, kGold);
        break;
    case 10: // a healing cross
        p.box(0.40f, 0.18f, 0.60f, 0.82f, 0.05f, kLeaf);
        p.box(0.18f, 0.40f, 0.82f, 0.60f, 0.05f, kLeaf);
        break;
    case 11: // a snowflake
        for (int i = 0; i < 3; ++i) {
            const float a = kPi / 3.0f * float(i) + kPi / 2.0f;
            const float dx = 0.32f * std::cos(a), dy = 0.32f * std::sin(a);
            p.line(0.50f - dx, 0.50f - dy, 0.50f + dx, 0.50f + dy, 0.06f, kIce);
        }
        p.disc(0.50f, 0.50f, 0.07f, kText);
        break;
    case 12: // a fist: four knuckles over the palm and the thumb across it
        p.box(0.24f, 0.30f, 0.76f, 0.80f, 0.14f, rgb(0xE9BF9A));
        for (int finger = 1; finger < 4; ++finger)
            p.line(0.24f + 0.13f * float(finger), 0.32f, 0.24f + 0.13f * float(finger), 0.52f, 0.035f,
                   rgb(0xA87858));
        p.box(0.30f, 0.54f, 0.66f, 0.66f, 0.05f, rgb(0xD0A07A));
        break;
    case 13: // a dazzling flash: a bright star
        p.star(0.50f, 0.52f, 0.36f, 0.14f, kGold);
        p.disc(0.50f, 0.52f, 0.08f, kText);
        break;
    case 14: // raising a guard: an arrow up over a bar
        p.polygon({{0.50f, 0.14f}, {0.80f, 0.46f}, {0.62f, 0.46f}, {0.62f, 0.70f}, {0.38f, 0.70f}, {0.38f, 0.46f},
                   {0.20f, 0.46f}},
                  kLeaf);
        p.box(0.24f, 0.76f, 0.76f, 0.84f, 0.02f, kLeaf);
        break;
    default: // a song: a musical note
        p.disc(0.36f, 0.72f, 0.12f, kText);
        p.line(0.47f, 0.72f, 0.47f, 0.20f, 0.06f, kText);
        p.polygon({{0.45f, 0.18f}, {0.76f, 0.28f}, {0.76f, 0.42f}, {0.49f, 0.32f}}, kText);
        break;
    }
}

} // namespace

Canvas itemIcon(uint32_t number, uint32_t side) {
    Canvas canvas = tile(side);
    Pen pen(canvas);
    drawItem(pen, number % kDemoIconCount);
    return canvas;
}

Canvas skillIcon(uint32_t number, uint32_t side) {
    Canvas canvas = tile(side);
    Pen pen(canvas);
    drawSkill(pen, number % kDemoIconCount);
    return canvas;
}

Canvas evaluationIcon(uint32_t number, uint32_t side) {
    Canvas canvas(side, side);
    Pen p(canvas);
    // The battle shows icon 4 for the strongest hits, then 0, 3 (an ordinary hit), 1 and 2.
    switch (number) {
    case 4: // very effective: two warm chevrons up
        p.line(0.20f, 0.56f, 0.50f, 0.26f, 0.12f, kAccentDeep);
        p.line(0.50f, 0.26f, 0.80f, 0.56f, 0.12f, kAccentDeep);
        p.line(0.20f, 0.82f, 0.50f, 0.52f, 0.12f, kAccent);
        p.line(0.50f, 0.52f, 0.80f, 0.82f, 0.12f, kAccent);
        break;
    case 0: // effective: one warm chevron up
        p.line(0.20f, 0.68f, 0.50f, 0.36f, 0.13f, kAccent);
        p.line(0.50f, 0.36f, 0.80f, 0.68f, 0.13f, kAccent);
        break;
    case 3: // an ordinary hit: a light ring
        p.ring(0.50f, 0.52f, 0.28f, 0.10f, kText);
        break;
    case 1: // resisted: a cool chevron down
        p.line(0.20f, 0.36f, 0.50f, 0.68f, 0.13f, kIce);
        p.line(0.50f, 0.68f, 0.80f, 0.36f, 0.13f, kIce);
        break;
    default: // next to no effect: a muted cross
        p.line(0.26f, 0.28f, 0.74f, 0.76f, 0.12f, kMuted);
        p.line(0.74f, 0.28f, 0.26f, 0.76f, 0.12f, kMuted);
        break;
    }
    return canvas;
}

Canvas defenceGradeIcon(uint32_t grade, uint32_t side) {
    Canvas canvas = tile(side);
    Pen p(canvas);
    // The battle's evaluation marks read from the attacker's side: a member weak to a kind takes
    // that kind's hits as the battle's effective ones (warm chevrons up), a member who resists it
    // as resisted ones (cool chevrons down).
    switch (grade) {
    case 0: // resist: one cool chevron down
        p.line(0.22f, 0.40f, 0.50f, 0.68f, 0.12f, kIce);
        p.line(0.50f, 0.68f, 0.78f, 0.40f, 0.12f, kIce);
        break;
    case 4: // strongly resist: two cool chevrons down
        p.line(0.22f, 0.24f, 0.50f, 0.50f, 0.11f, kIce);
        p.line(0.50f, 0.50f, 0.78f, 0.24f, 0.11f, kIce);
        p.line(0.22f, 0.50f, 0.50f, 0.76f, 0.11f, rgb(0x58B8E8));
        p.line(0.50f, 0.76f, 0.78f, 0.50f, 0.11f, rgb(0x58B8E8));
        break;
    case 1: // weak: one warm chevron up
        p.line(0.22f, 0.64f, 0.50f, 0.36f, 0.12f, kAccent);
        p.line(0.50f, 0.36f, 0.78f, 0.64f, 0.12f, kAccent);
        break;
    case 2: // very weak: two warm chevrons up
        p.line(0.22f, 0.52f, 0.50f, 0.26f, 0.11f, kAccentDeep);
        p.line(0.50f, 0.26f, 0.78f, 0.52f, 0.11f, kAccentDeep);
        p.line(0.22f, 0.78f, 0.50f, 0.52f, 0.11f, kAccent);
        p.line(0.50f, 0.52f, 0.78f, 0.78f, 0.11f, kAccent);
        break;
    case 5: // immune: a muted cross
        p.line(0.28f, 0.28f, 0.72f, 0.72f, 0.11f, kMuted);
        p.line(0.72f, 0.28f, 0.28f, 0.72f, 0.11f, kMuted);
        break;
    default: // as any other: a plain light dash
        p.line(0.28f, 0.50f, 0.72f, 0.50f, 0.11f, kText);
        break;
    }
    return canvas;
}

} // namespace demodata::art
