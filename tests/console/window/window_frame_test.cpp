// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/window/window_frame.h"

#include <gtest/gtest.h>

#include <functional>

namespace zandrovia {
namespace {

// Takes one WindowFrame through a chain of small changes and, after each, compares it with a
// picture rendered and fitted from scratch. A step edits the model, look or place that the steps
// before it left behind, so the order of the table matters: a step inserted or moved alters the
// starting point of those after it. updateFrame() also reports what it redrew, and that report is
// checked against the step's flag and, for partial updates, against the pixels that really
// changed.
struct FrameStep {
    const char* name;
    std::function<void(ScreenModel&, PictureLook&, ScreenPlace&)> change;
    bool all;                       // the whole picture must be drawn again
};

// Fills the screen with varied codes and colours, so a cell left stale or drawn in the wrong place
// is likely to show. Codes wrap at 256. Where row + column is a multiple of 5 the attribute is
// 0x9E, which has the blink bit; the others run from 0x1F to 0x37 and lack it, so the blink steps
// alter only some cells.
ScreenModel patterned() {
    ScreenModel m;
    for (int p = 0; p < 16; ++p) m.palette[p] = startPalette(p);
    for (int row = 0; row < SCREEN_ROWS; ++row)
        for (int column = 0; column < SCREEN_MAX_COLUMNS; ++column)
            m.cells[row][column] = {uint8_t(row * 7 + column * 13),
                                    uint8_t((row + column) % 5 == 0 ? 0x9E : 0x1F + row)};
    return m;
}

// Every pixel that differs from the picture before must lie in a rectangle given.
void expectCovered(const Picture& before, const Picture& after, const FrameChanges& changes, const char* name) {
    // Pixels can be matched by position only when both pictures have the same size.
    if (before.width != after.width || before.height != after.height) return;
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x) {
            std::size_t i = std::size_t(y) * after.width + x;
            if (before.pixels[i] == after.pixels[i]) continue;
            bool inside = false;
            // The right and bottom edges are exclusive: x = 8 with width 8 covers pixels 8 to 15.
            for (const FrameRect& r : changes.rects)
                inside = inside || (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height);
            // A failed ASSERT returns from this helper only, so one stray pixel is reported
            // instead of thousands.
            ASSERT_TRUE(inside) << name << ": pixel " << x << "," << y << " changed outside the rectangles";
        }
}

// After each change the frame, updated cell by cell, must be exactly what a whole
// render and fitting of the model give, and its rectangles must hold every changed pixel.
TEST(WindowFrame, UpdatingTheChangedCellsGivesTheWholePicture) {
    const GlyphSet& glyphs = bakedGlyphs();
    // Builds a step that writes one cell. The inner lambda must capture by copy, because it runs
    // long after these parameters are gone.
    auto cell = [](int row, int column, uint8_t code, uint8_t attr) {
        return [=](ScreenModel& m, PictureLook&, ScreenPlace&) { m.cells[row][column] = {code, attr}; };
    };
    // clang-format off
    const FrameStep steps[] = {
        {"first frame", [](ScreenModel&, PictureLook&, ScreenPlace&) {}, true},
        {"nothing", [](ScreenModel&, PictureLook&, ScreenPlace&) {}, false},
        {"one cell", cell(11, 30, 'A', 0x4E), false},
        {"first column", cell(0, 0, 0xDB, 0x0C), false},
        {"last column", cell(24, 79, 0xDB, 0x0A), false},
        {"two cells apart", [](ScreenModel& m, PictureLook&, ScreenPlace&) {
             // Two changes far apart in one row, made in a single update.
             m.cells[5][3] = {'x', 0x07};
             m.cells[5][60] = {'y', 0x70};
         }, false},
        {"background only", cell(11, 31, 'B' , 0x2E), false},
        {"blink off", [](ScreenModel&, PictureLook& look, ScreenPlace&) { look.blinkShown = false; }, false},
        {"blink on", [](ScreenModel&, PictureLook& look, ScreenPlace&) { look.blinkShown = true; }, false},
        {"cursor moved", [](ScreenModel& m, PictureLook&, ScreenPlace&) { m.cursorRow = 12, m.cursorColumn = 31; }, false},
        {"cursor hidden", [](ScreenModel&, PictureLook& look, ScreenPlace&) { look.cursorShown = false; }, false},
        {"cursor shown past the last column", [](ScreenModel& m, PictureLook& look, ScreenPlace&) {
             look.cursorShown = true;
             // Column 81 lies outside an 80-column row, yet this step must still report a
             // rectangle.
             m.cursorRow = 25, m.cursorColumn = 81;
         }, false},
        {"palette", [](ScreenModel& m, PictureLook&, ScreenPlace&) { m.palette[1] = 63; }, true},
        {"forty columns", [](ScreenModel& m, PictureLook&, ScreenPlace&) { m.width = 40; }, true},
        {"a wide cell", cell(3, 39, 'W', 0x1F), false},
        {"eighty again", [](ScreenModel& m, PictureLook&, ScreenPlace&) { m.width = 80; }, true},
        {"nine dots", [](ScreenModel&, PictureLook& look, ScreenPlace&) { look.nineDot = true; }, true},
        {"a line character", cell(8, 40, 0xC4, 0x0F), false},
        {"another window size", [](ScreenModel&, PictureLook&, ScreenPlace& place) { place = fitScreen(1000, 700); }, true},
        {"a cell there", cell(20, 10, 0xC5, 0x3B), false},
        {"shrunk", [](ScreenModel&, PictureLook&, ScreenPlace& place) { place = fitScreen(640, 360); }, true},
        {"a cell shrunk", cell(2, 2, 'S', 0x5F), true},
        {"nothing shrunk", [](ScreenModel&, PictureLook&, ScreenPlace&) {}, false},
    };
    // clang-format on
    for (const auto& [width, height] : {std::pair{1067, 800}, std::pair{1920, 1080}}) {
        // A new frame for each window size, so "first frame" starts from an empty one and must
        // redraw everything.
        WindowFrame frame;
        ScreenModel model = patterned();
        // Starts with eight dots, blink and cursor shown, so that the steps which switch these
        // each make a real change.
        PictureLook look{false, true, true};
        ScreenPlace place = fitScreen(width, height);
        for (const FrameStep& step : steps) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", " + step.name);
            step.change(model, look, place);
            // A copy, taken before updateFrame() overwrites the fitted picture.
            const Picture before = frame.fitted;
            const FrameChanges changes = updateFrame(frame, model, glyphs, look, place);
            Picture picture, fitted;
            renderScreen(model, glyphs, look, picture);
            fitPicture(picture, place, fitted);
            // Stops the test at the first difference, since every later step would build on the
            // wrong frame.
            ASSERT_TRUE(frame.picture.pixels == picture.pixels) << "the picture differs";
            ASSERT_TRUE(frame.fitted.pixels == fitted.pixels) << "the fitted picture differs";
            // Once the picture is shrunk to 640 x 360, a single changed cell is expected to count
            // as a whole redraw, while an unchanged model still is not.
            EXPECT_EQ(changes.all, step.all);
            // The step's name decides here: only names beginning with "nothing" may report no
            // rectangles, so a whole redraw must list some too.
            EXPECT_EQ(changes.rects.empty(), std::string(step.name).starts_with("nothing"));
            if (!changes.all) expectCovered(before, frame.fitted, changes, step.name);
        }
    }
}

}  // namespace
}  // namespace zandrovia
