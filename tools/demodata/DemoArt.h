// The demo set's drawn pictures: a small RGBA canvas with anti-aliased shapes and text set through
// FreeType in the free DejaVu faces, the one palette every frame, panel, icon and logo uses, and the
// pictures themselves (the two boot logos, the title's background and name, window frames and
// panels, cursors, icons and pad buttons), each made from code alone.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace demodata::art {

struct Colour {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};
constexpr Colour rgb(uint32_t hex, uint8_t alpha = 255) {
    return {uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex), alpha};
}
// The colour a of the way from one colour to another (0 the first, 1 the second).
Colour mix(Colour from, Colour to, float a);

// The palette: deep blue panels with a light frame, a warm accent, light text.
namespace palette {
inline constexpr Colour kNight = rgb(0x0B1226);      // the darkest blue: backgrounds, shadows
inline constexpr Colour kPanel = rgb(0x18264A);      // panel fill
inline constexpr Colour kPanelLight = rgb(0x2A4078); // panel fill towards its top edge
inline constexpr Colour kFrame = rgb(0xD4E0F2);      // the light frame
inline constexpr Colour kAccent = rgb(0xF0A040);     // the warm accent: cursors, highlights
inline constexpr Colour kAccentDeep = rgb(0xC0602A); // the accent's darker side
inline constexpr Colour kText = rgb(0xF4F6FA);       // text and glyphs
inline constexpr Colour kMuted = rgb(0x8496BC);      // secondary text, tracks
} // namespace palette

enum class Face { Sans, SansBold, Mono };

class Canvas {
public:
    Canvas() = default;
    Canvas(uint32_t width, uint32_t height, Colour fill = {});

    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    const std::vector<uint8_t>& rgba() const { return m_rgba; }
    // The texels in blue, green, red, alpha order: what a sprite sheet's format code 0 holds (the
    // device reads it as B8G8R8A8), where a texture file's code 0 holds red first.
    std::vector<uint8_t> bgra() const;
    Colour at(uint32_t x, uint32_t y) const;

    // Draws colour over the texel at (x, y) with the given coverage (0..1), alpha blended.
    void blend(int32_t x, int32_t y, Colour colour, float coverage);
    // The whole canvas from top to bottom (or left to right) through two colours.
    void verticalGradient(Colour top, Colour bottom);
    void horizontalGradient(Colour left, Colour right);
    // Shapes in texel units, edges anti-aliased; a rounded rectangle from (x0, y0) to (x1, y1).
    void fillRoundedRect(float x0, float y0, float x1, float y1, float radius, Colour colour);
    void strokeRoundedRect(float x0, float y0, float x1, float y1, float radius, float lineWidth, Colour colour);
    void fillDisc(float cx, float cy, float radius, Colour colour);
    void strokeCircle(float cx, float cy, float radius, float lineWidth, Colour colour);
    // A polygon filled by the even-odd rule, sampled 4 x 4 per texel.
    void fillPolygon(const std::vector<std::pair<float, float>>& points, Colour colour);
    // A line of the given width with round ends.
    void line(float x0, float y0, float x1, float y1, float lineWidth, Colour colour);
    // Another canvas drawn over this one with its top-left corner at (x, y).
    void draw(const Canvas& other, int32_t x, int32_t y);
    // The texels from (x0, y0) up to (x1, y1), exclusive, made fully transparent.
    void erase(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1);

private:
    // Coverage of a texel centre at signed distance d from a shape's edge (negative inside).
    template <typename Distance> void fillByDistance(float x0, float y0, float x1, float y1, Colour colour,
                                                     Distance distance);
    uint32_t m_width = 0, m_height = 0;
    std::vector<uint8_t> m_rgba;
};

// Text in one line: its advance width in texels (letterSpacing added between characters), and the
// text drawn with its left end at x and its base line at baseline. False, with the reason, when the
// face cannot be loaded or sized.
bool textWidth(Face face, uint32_t pixelHeight, const std::string& text, float letterSpacing, float* width,
               std::string* error);
bool drawText(Canvas& canvas, Face face, uint32_t pixelHeight, const std::string& text, float x, float baseline,
              Colour colour, float letterSpacing, std::string* error);
// The text centred on cx.
bool drawTextCentred(Canvas& canvas, Face face, uint32_t pixelHeight, const std::string& text, float cx,
                     float baseline, Colour colour, float letterSpacing, std::string* error);

// The texels as 4 x 4 blocks of two 5:6:5 end colours and 2-bit indices (format code 6), for an
// opaque canvas whose sides are multiples of 4.
std::vector<uint8_t> encodeBlocks(const Canvas& canvas);

// The pictures. The boot logos are drawn in the top-left 1280 x 720 texels of a 2048 x 1024
// canvas, since the boot shows one texel per screen unit.
inline constexpr uint32_t kLogoWidth = 2048, kLogoHeight = 1024;
inline constexpr uint32_t kScreenWidth = 1280, kScreenHeight = 720;
bool studioLogo(Canvas* out, std::string* error);
bool engineLogo(Canvas* out, std::string* error);
// The gallery's full-screen picture of a design-image kind ("chara", "arche", "common", "enemy",
// "2dback") and number (from 1), drawn like the logos in the top-left screen-sized texels of a
// kLogoWidth x kLogoHeight canvas: a subject of its kind on a ground of its own, clear along the
// top kGalleryTitleBand rows (above the phone's body, which stays under the picture), where the
// viewer's title and number show through.
inline constexpr uint32_t kGalleryTitleBand = 64;
bool galleryPicture(const std::string& kind, int number, Canvas* out, std::string* error);
// The album's page picture of page list entry 0..8 ("23_design_image_listNN"): a grid of four
// columns by three rows of kAlbumCell-texel cells, each of the page's pictures shrunk into its own
// cell, the cells past its category's last picture empty.
inline constexpr uint32_t kAlbumCell = 64;
bool albumPagePicture(uint32_t entry, Canvas* out, std::string* error);
// A layout picture by its sheet name (the title's background and name, window frames, cursors,
// bars); false for a name with no picture of its own.
bool layoutPicture(const std::string& name, Canvas* out, std::string* error);
// The raising window's pictures by entry of its texture list ("17_nurture_tex_NN"): the ten
// monsters, their ten names, then three answers for each of the five questions.
inline constexpr int kNurtureTextures = 35;
// The names layoutPicture draws besides the numbered slots.
std::vector<std::string> layoutPictureNames();
// The panel every other picture pane shows: deep blue under a light frame, its corners fit for
// nine-slice stretching (kPanelCorner texels each side).
inline constexpr uint32_t kPanelSide = 64, kPanelCorner = 12;
Canvas panel();
// The name of a window panel drawn for a picture pane of width x height layout units, which
// layoutPicture draws at that size in screen texels ("dialog_window_320x64"); the name as it is
// for a picture that is not a window panel, or a size beyond the sides below.
inline constexpr uint32_t kPanelMinimumSide = 16, kPanelMaximumSide = 1280;
std::string sizedPanelName(const std::string& texture, int32_t width, int32_t height);
// An icon of side x side: a rounded tile with a shape chosen by the name, so that icons differ.
Canvas icon(const std::string& name, uint32_t side);
// The item and skill icons by their picture number (the item and skill tables' icon numbers, the
// entries of the "item_icon" and "skill_icon" lists), each a drawing of what it stands for on the
// panel's tile; numbers past kDemoIconCount wrap. And the battle's evaluation marks by icon number
// (4 the strongest hit, then 0, 3 an ordinary one, 1 and 2), on nothing.
inline constexpr uint32_t kDemoIconCount = 16;
Canvas itemIcon(uint32_t number, uint32_t side);
Canvas skillIcon(uint32_t number, uint32_t side);
Canvas evaluationIcon(uint32_t number, uint32_t side);
// A member's grade against an attack kind ("stt_eval_NN": 0 resists, 1 weak, 2 very weak, 3 as any
// other, 4 strongly resists, 5 immune) on the panel's tile, in the battle's evaluation marks' terms.
Canvas defenceGradeIcon(uint32_t grade, uint32_t side);
// A pad button's picture by its name ("pad_cross", "pad_l1", ...), side x side.
bool padButton(const std::string& name, uint32_t side, Canvas* out, std::string* error);
// The debug console's 16 x 8 grid of 8 x 16 cells, white glyphs of DejaVu Sans Mono on transparent.
bool consoleFont(Canvas* out, std::string* error);

} // namespace demodata::art
