// SPDX-License-Identifier: GPL-2.0-or-later
// draw-icons: writes the program's icon as PNG files, one per size, from the built-in glyphs.
//
//   draw-icons OUTPUT_DIR 16 32 48     writes OUTPUT_DIR/16x16/zandrovia.png and so on
//
// Run by the build for the desktop files; prints nothing on success, a one-line error and
// status 1 when a file cannot be written.
#include "console/media/icon.h"
#include "console/media/png.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace zandrovia;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: draw-icons OUTPUT_DIR SIZE...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "draw-icons: not a size: %s\n", argv[i]);
            return 2;
        }
        const std::string folder = std::string(argv[1]) + "/" + argv[i] + "x" + argv[i];
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        Picture icon;
        drawIcon(bakedGlyphs(), size, icon);
        std::string error;
        if (!writePng(folder + "/zandrovia.png", size, size, icon.pixels, error)) {
            std::fprintf(stderr, "draw-icons: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
