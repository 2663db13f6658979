// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/media/png.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zandrovia {
namespace {

// Stream buffer iterators copy the bytes unchanged, white space included. A file that cannot be
// opened gives an empty vector.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string tempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// A picture like a screen (flat colours in cells) and one of noise, which deflate cannot shrink.
std::vector<uint32_t> screenLike(int width, int height) {
    // The cells are 8 x 16 in three greys: pixel (8, 16) gives (1 + 1) % 3 = 2, so 0xAAAAAA.
    std::vector<uint32_t> pixels(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[std::size_t(y) * width + x] = ((x / 8 + y / 16) % 3) * 0x555555;
    return pixels;
}

// The multiplier is odd, so the low 24 bits do not repeat within 2^24 pixels. The mask keeps the
// unused top byte zero, and the values are the same on every run.
std::vector<uint32_t> noise(int width, int height) {
    std::vector<uint32_t> pixels(std::size_t(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    return pixels;
}

TEST(Png, PixelsSurviveTheRoundTripExactly) {
    const int width = 640, height = 400;
    for (const auto& pixels : {screenLike(width, height), noise(width, height)}) {
        std::string path = tempPath("zandrovia_png_test.png"), error;
        ASSERT_TRUE(writePng(path, width, height, pixels, error)) << error;
        std::vector<uint8_t> file = readBytes(path);
        std::remove(path.c_str());
        int w = 0, h = 0;
        std::vector<uint32_t> back;
        ASSERT_TRUE(readPng(file, w, h, back, error)) << error;
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        // Compared as a plain bool, so a failure does not print the pixel vectors.
        EXPECT_TRUE(back == pixels);
    }
}

TEST(Png, AScreenPictureIsSmall) {
    std::string path = tempPath("zandrovia_png_small.png"), error;
    ASSERT_TRUE(writePng(path, 640, 400, screenLike(640, 400), error)) << error;
    EXPECT_LT(std::filesystem::file_size(path), 20'000u);  // stored blocks took 770 kB
    std::remove(path.c_str());
}

TEST(Png, DamagedFilesAreRefused) {
    std::string path = tempPath("zandrovia_png_damaged.png"), error;
    ASSERT_TRUE(writePng(path, 16, 16, noise(16, 16), error)) << error;
    const std::vector<uint8_t> good = readBytes(path);
    std::remove(path.c_str());
    struct Damage {
        const char* what;
        std::size_t at;
    };  // a byte flipped at this offset
    // The IHDR chunk takes 4 length, 4 type, 13 data and 4 CRC bytes. Its CRC therefore starts 21
    // bytes in, at offset 29, and the IDAT data starts at 41.
    const std::size_t idatData = 8 + 25 + 8;              // signature, IHDR chunk, IDAT length and type
    // good.size() - 5 is the last letter of the IEND type, just before the final four CRC bytes.
    for (Damage d : {Damage{"signature", 1}, Damage{"IHDR CRC", 8 + 21}, Damage{"IDAT data", idatData + 3},
                     Damage{"IEND", good.size() - 5}}) {
        // A fresh copy keeps the damage to one byte per case.
        std::vector<uint8_t> bad = good;
        bad[d.at] ^= 0x40;
        int w, h;
        std::vector<uint32_t> pixels;
        EXPECT_FALSE(readPng(bad, w, h, pixels, error)) << d.what;
    }
    // Removes the 12-byte IEND chunk and the last 8 bytes of the chunk before it.
    std::vector<uint8_t> cut(good.begin(), good.end() - 20);
    int w, h;
    std::vector<uint32_t> pixels;
    EXPECT_FALSE(readPng(cut, w, h, pixels, error));
}

TEST(Png, ReportsWhatItCannotWrite) {
    std::string error;
    EXPECT_FALSE(writePng("/nonexistent-folder/x.png", 1, 1, {0}, error));
    // The message must name the path that failed.
    EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos);
    EXPECT_FALSE(writePng("x.png", 2, 2, {0}, error));  // fewer pixels than the size says
}

}  // namespace
}  // namespace zandrovia
