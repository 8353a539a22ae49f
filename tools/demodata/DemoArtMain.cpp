// nerith-demoart <folder>: writes the demo set's drawn pictures as PNG files into the folder (the
// boot logos cut to the screen's 1280 x 720, every named layout picture, the panel, a row of icons,
// the pad buttons and the console font), so they can be looked at without running the game.
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DemoArt.h"
#include "ambrix/layout/TextImage.h"

namespace {

using demodata::art::Canvas;

// The top-left width x height texels of the canvas as a PNG file.
bool writePng(const std::string& path, const Canvas& canvas, uint32_t width, uint32_t height) {
    // The size_t casts here and in the index below keep the products out of 32-bit arithmetic.
    // Rows are packed without padding, which the write call relies on.
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const demodata::art::Colour c = canvas.at(x, y);
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    // libpng's simplified API wants the struct zeroed, with its version set, before the first
    // call; the braces clear its internal pointer and message.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    // The first 0 keeps the samples as the 8-bit values they are, the second takes the row stride
    // from the width, and the null means no colour map. A zero result is failure, with the reason
    // left in image.message.
    if (png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "nerith-demoart: %s: %s\n", path.c_str(), image.message);
        return false;
    }
    return true;
}

bool writePng(const std::string& path, const Canvas& canvas) {
    return writePng(path, canvas, canvas.width(), canvas.height());
}

// The pictures side by side on one sheet of the night colour, each scaled up by a whole factor.
Canvas row(const std::vector<Canvas>& pictures, uint32_t scale) {
    // A margin of 8 texels surrounds each picture: nine 32 x 32 icons at scale 3 need 8 + 9 * (96
    // + 8) = 944 by 96 + 16 = 112. An empty list gives a sheet of no height.
    uint32_t width = 8, height = 0;
    for (const Canvas& picture : pictures) {
        width += picture.width() * scale + 8;
        height = std::max(height, picture.height() * scale + 16);
    }
    // Opaque, since rgb's alpha defaults to 255, so the pictures' clear texels show this grey.
    Canvas sheet(width, height, demodata::art::rgb(0x505860));
    int32_t x = 8;
    for (const Canvas& picture : pictures) {
        // Walks the enlarged texels and divides back, so at scale 3 columns 0 to 2 all read source
        // column 0 and edges stay hard. Full coverage leaves the blending to each texel's own
        // alpha.
        for (uint32_t v = 0; v < picture.height() * scale; ++v)
            for (uint32_t u = 0; u < picture.width() * scale; ++u)
                sheet.blend(x + int32_t(u), 8 + int32_t(v), picture.at(u / scale, v / scale), 1.0f);
        x += int32_t(picture.width() * scale + 8);
    }
    return sheet;
}

} // namespace

// Returns 2 for wrong arguments and 1 for a failure. A picture that cannot be drawn mostly ends
// the run at once, while a failed write only clears ok, so the remaining files are still
// attempted.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nerith-demoart <folder>\n");
        return 2;
    }
    // The folder has to exist already, as nothing here creates it.
    const std::string folder = std::string(argv[1]) + "/";
    std::string error;
    Canvas canvas;
    bool ok = true;
    if (!demodata::art::studioLogo(&canvas, &error))
        return std::fprintf(stderr, "nerith-demoart: %s\n", error.c_str()), 1;
    // &= evaluates its right side even when ok is already false; && would skip the later writes.
    ok &= writePng(folder + "logo_tern.png", canvas, demodata::art::kScreenWidth, demodata::art::kScreenHeight);
    if (!demodata::art::engineLogo(&canvas, &error))
        return std::fprintf(stderr, "nerith-demoart: %s\n", error.c_str()), 1;
    ok &= writePng(folder + "logo_vx.png", canvas, demodata::art::kScreenWidth, demodata::art::kScreenHeight);
    for (const std::string& name : demodata::art::layoutPictureNames()) {
        if (!demodata::art::layoutPicture(name, &canvas, &error))
            return std::fprintf(stderr, "nerith-demoart: %s: %s\n", name.c_str(), error.c_str()), 1;
        ok &= writePng(folder + name + ".png", canvas);
    }
    // A sample of the numbered slots. Here a name that cannot be drawn is just left off the sheet,
    // and the run goes on.
    std::vector<Canvas> slots;
    for (const char* name : {"23_design_image_list00", "17_juke_bg03", "17_wpc_pic_image05", "17_tc_char_icon00",
                             "17_tc_char_icon01"})
        if (demodata::art::layoutPicture(name, &canvas, &error))
            slots.push_back(canvas);
    ok &= writePng(folder + "slots.png", row(slots, 2));
    ok &= writePng(folder + "placeholder.png", row({demodata::art::panel()}, 2));
    std::vector<Canvas> icons;
    for (const char* name : {"cmn_item_icon_0", "cmn_item_icon_1", "cmn_item_icon_2", "cmn_item_icon_3",
                             "cmn_skl_icon_0", "cmn_skl_icon_1", "cmn_skl_icon_2", "cmn_skl_icon_3", "mm_icn_unknown"})
        icons.push_back(demodata::art::icon(name, 32));
    ok &= writePng(folder + "icons.png", row(icons, 3));
    std::vector<Canvas> items, skills, marks;
    // Stops at kDemoIconCount because higher numbers wrap round to the same drawings.
    for (uint32_t n = 0; n < demodata::art::kDemoIconCount; ++n) {
        items.push_back(demodata::art::itemIcon(n, 48));
        skills.push_back(demodata::art::skillIcon(n, 48));
    }
    for (uint32_t n = 0; n < 5; ++n)
        marks.push_back(demodata::art::evaluationIcon(n, 48));
    ok &= writePng(folder + "item_icons.png", row(items, 2));
    ok &= writePng(folder + "skill_icons.png", row(skills, 2));
    ok &= writePng(folder + "evaluation_icons.png", row(marks, 2));
    // Names come from TextImage by index, so the sheet keeps that order, and each one needs a
    // picture or the run ends.
    std::vector<Canvas> buttons;
    for (int32_t i = 0; i < ambrix::TextImage::kPictureIconCount; ++i) {
        if (!demodata::art::padButton(ambrix::TextImage::getIconPictureName(i), 16, &canvas, &error))
            return std::fprintf(stderr, "nerith-demoart: %s\n", error.c_str()), 1;
        buttons.push_back(canvas);
    }
    ok &= writePng(folder + "pad_buttons.png", row(buttons, 4));
    if (!demodata::art::consoleFont(&canvas, &error))
        return std::fprintf(stderr, "nerith-demoart: %s\n", error.c_str()), 1;
    // Passing through row lays the white glyphs on grey, where they can be seen.
    ok &= writePng(folder + "console_font.png", row({canvas}, 3));
    return ok ? 0 : 1;
}
