// SPDX-License-Identifier: GPL-2.0-or-later
// window-shot: compares a screenshot of the window, as the X server holds it, with what
// the window must show for a screen picture.
//
//   xwd -silent -id WINDOW > shot.xwd
//   window-shot shot.xwd screen.png 000000     # the png command's picture, the border colour
//
// The shot may also be a binary PPM (P6, 8 bits a channel): the browser test writes the
// page's canvas so, which must show what a window of its size shows.
//
// The expected output is windowPicture of the PNG at the screenshot's size. Prints one
// line; status 0 when every pixel is the same, 1 when not, 2 when a file cannot be read.
#include "console/media/picture.h"
#include "console/media/png.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace zandrovia;

namespace {

std::vector<uint8_t> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t big32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// xwd's dump: a header of big-endian 32-bit fields, the window name, the colour map,
// then the pixels in the byte order the header names.
bool readXwd(const std::vector<uint8_t>& file, Picture& out, std::string& error) {
    if (file.size() < 100) return error = "too short for an XWD header", false;
    auto field = [&](int n) { return big32(&file[std::size_t(n) * 4]); };
    const uint32_t headerSize = field(0), version = field(1), format = field(2);
    const uint32_t width = field(4), height = field(5), byteOrder = field(7);
    const uint32_t bitsPerPixel = field(11), bytesPerLine = field(12);
    const uint32_t masks[3] = {field(14), field(15), field(16)};
    const uint32_t colours = field(19), windowWidth = field(20), windowHeight = field(21);
    if (version != 7 || format != 2) return error = "not a version 7 ZPixmap XWD", false;
    // xwd keeps only what lies on the screen, which would shift the expected picture.
    if (width != windowWidth || height != windowHeight) return error = "the window is partly off the screen", false;
    if (bitsPerPixel != 32 && bitsPerPixel != 24) return error = "not 24 or 32 bits a pixel", false;
    const std::size_t pixelsAt = std::size_t(headerSize) + std::size_t(colours) * 12;
    if (width == 0 || height == 0 || width > 16384 || height > 16384 ||
        file.size() < pixelsAt + std::size_t(bytesPerLine) * height || bytesPerLine < width * bitsPerPixel / 8)
        return error = "pixels missing", false;
    out.width = int(width);
    out.height = int(height);
    out.pixels.resize(std::size_t(width) * height);
    const int bytes = int(bitsPerPixel / 8);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &file[pixelsAt + std::size_t(y) * bytesPerLine + std::size_t(x) * bytes];
            uint32_t value = 0;
            for (int b = 0; b < bytes; ++b) value |= uint32_t(p[b]) << (8 * (byteOrder == 0 ? b : bytes - 1 - b));
            uint32_t rgb = 0;
            for (uint32_t mask : masks) {
                if (!mask) return error = "a colour mask is empty", false;
                int shift = 0;
                while (!((mask >> shift) & 1)) ++shift;
                rgb = rgb << 8 | (((value & mask) >> shift) & 0xFF);
            }
            out.pixels[std::size_t(y) * width + x] = rgb;
        }
    return true;
}

// "P6 WIDTH HEIGHT 255" and one blank, then RGB bytes; no comments.
bool readPpm(const std::vector<uint8_t>& file, Picture& out, std::string& error) {
    std::size_t at = 2;
    long fields[3] = {};
    for (long& field : fields) {
        while (at < file.size() && std::isspace(file[at])) ++at;
        if (at >= file.size() || !std::isdigit(file[at])) return error = "a PPM header field is missing", false;
        while (at < file.size() && std::isdigit(file[at]) && field < 100000) field = field * 10 + (file[at++] - '0');
    }
    if (at >= file.size() || !std::isspace(file[at++])) return error = "the PPM header does not end", false;
    const long width = fields[0], height = fields[1];
    if (fields[2] != 255) return error = "not 8 bits a channel", false;
    if (width == 0 || height == 0 || width > 16384 || height > 16384 ||
        file.size() - at != std::size_t(width) * std::size_t(height) * 3)
        return error = "pixels missing", false;
    out.width = int(width);
    out.height = int(height);
    out.pixels.resize(std::size_t(width) * height);
    for (std::size_t i = 0; i < out.pixels.size(); ++i, at += 3)
        out.pixels[i] = uint32_t(file[at]) << 16 | uint32_t(file[at + 1]) << 8 | file[at + 2];
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: window-shot SHOT.xwd|SHOT.ppm SCREEN.png BORDER_RRGGBB\n");
        return 2;
    }
    Picture shot, screenPicture;
    std::string error;
    const std::vector<uint8_t> shotFile = readFile(argv[1]);
    const bool ppm = shotFile.size() >= 2 && shotFile[0] == 'P' && shotFile[1] == '6';
    if (!(ppm ? readPpm(shotFile, shot, error) : readXwd(shotFile, shot, error)) ||
        !readPng(readFile(argv[2]), screenPicture.width, screenPicture.height, screenPicture.pixels, error)) {
        std::fprintf(stderr, "window-shot: %s\n", error.c_str());
        return 2;
    }
    const uint32_t border = uint32_t(std::strtoul(argv[3], nullptr, 16));
    Picture expected;
    windowPicture(screenPicture, border, shot.width, shot.height, expected);
    long long differ = 0, shown = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < shot.pixels.size(); ++i) {
        if (shot.pixels[i] != expected.pixels[i] && differ++ == 0) first = i;
        shown += expected.pixels[i] != border;
    }
    if (differ) {
        std::printf("%d x %d: %lld pixels differ, the first at %zu,%zu: %06X, not %06X\n", shot.width, shot.height,
                    differ, first % shot.width, first / shot.width, shot.pixels[first], expected.pixels[first]);
        return 1;
    }
    if (shown == 0) {
        std::printf("%d x %d: nothing but the border colour, which proves nothing\n", shot.width, shot.height);
        return 1;
    }
    std::printf("%d x %d: the same, %lld pixels not in the border colour\n", shot.width, shot.height, shown);
    return 0;
}
