/*
 * Checks the PNG writer by reading its files back with a small decoder for the one form expected
 * of it: 8-bit RGB in stored deflate blocks. readStoredPng walks the chunks, joins the IDAT data,
 * unpacks the blocks into scanlines and hands the pixels back in a DecodedPng for comparison. The
 * decoder calls the same crc32 and adler32 that one test compares with known values, so a fault in
 * those would show there. Another test covers a folder that does not exist and too few pixels.
 */
#include "console/media/png_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zandrovia {
namespace {

// PNG stores numbers with the high byte first. Four bytes must exist from at on, since nothing
// checks the range.
uint32_t get32(const std::vector<uint8_t>& d, std::size_t at) {
    return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
}

struct DecodedPng {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Reads back what writePng writes (8-bit RGB, stored deflate blocks), checking every
// length, CRC and the Adler-32 on the way.
DecodedPng readStoredPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses make this a variable; without them it would declare a function.
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedPng png;
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(d.size() > 8 && std::equal(signature, signature + 8, d.begin()));
    std::vector<uint8_t> zlib;
    std::vector<std::string> types;
    // A chunk needs at least 12 bytes: length, type and CRC. IHDR at offset 8 holds 13 data bytes,
    // so the next chunk starts at 8 + 25 = 33.
    for (std::size_t at = 8; at + 12 <= d.size();) {
        uint32_t length = get32(d, at);
        std::string type(d.begin() + at + 4, d.begin() + at + 8);
        types.push_back(type);
        EXPECT_LE(at + 12 + length, d.size());
        // The CRC covers type and data but not the length.
        EXPECT_EQ(get32(d, at + 8 + length), crc32(&d[at + 4], 4 + length)) << type;
        if (type == "IHDR") {
            png.width = get32(d, at + 8);
            png.height = get32(d, at + 12);
            // Eight bits a channel, colour type RGB, then compression, filter and interlace
            // methods 0.
            EXPECT_EQ(std::vector<uint8_t>(d.begin() + at + 16, d.begin() + at + 21), (std::vector<uint8_t>{8, 2, 0, 0, 0}));
        } else if (type == "IDAT") {
            zlib.insert(zlib.end(), d.begin() + at + 8, d.begin() + at + 8 + length);
        }
        at += 12 + length;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    EXPECT_EQ((zlib[0] * 256 + zlib[1]) % 31, 0);  // the zlib header check
    std::vector<uint8_t> raw;
    std::size_t at = 2;
    for (bool last = false; !last;) {
        // Bit 0 marks the final block. at() throws if the data ends before one was seen.
        last = zlib.at(at) & 1;
        EXPECT_EQ(zlib[at] & 6, 0);  // stored
        // Block lengths have the low byte first, unlike the chunk numbers, and are followed by
        // their complement: 1 goes with 0xFFFE.
        uint16_t len = uint16_t(zlib[at + 1] | zlib[at + 2] << 8);
        uint16_t nlen = uint16_t(zlib[at + 3] | zlib[at + 4] << 8);
        EXPECT_EQ(uint16_t(~len), nlen);
        raw.insert(raw.end(), zlib.begin() + at + 5, zlib.begin() + at + 5 + len);
        at += 5 + len;
    }
    EXPECT_EQ(get32(zlib, at), adler32(raw.data(), raw.size()));
    // A scanline is a filter byte and three bytes a pixel, so 640 x 400 gives 400 * 1921 =
    // 768,400. The filter must be 0, as the loop takes the bytes as plain colours.
    EXPECT_EQ(raw.size(), png.height * (1 + 3 * png.width));
    for (uint32_t y = 0; y < png.height; ++y) {
        const uint8_t* line = &raw[y * (1 + 3 * png.width)];
        EXPECT_EQ(line[0], 0);
        for (uint32_t x = 0; x < png.width; ++x)
            png.pixels.push_back(uint32_t(line[1 + 3 * x]) << 16 | line[2 + 3 * x] << 8 | line[3 + 3 * x]);
    }
    return png;
}

TEST(PngWriter, ChecksumsMatchTheirStandardValues) {
    const std::string nine = "123456789";
    EXPECT_EQ(crc32(reinterpret_cast<const uint8_t*>(nine.data()), nine.size()), 0xCBF43926u);
    const std::string wiki = "Wikipedia";
    EXPECT_EQ(adler32(reinterpret_cast<const uint8_t*>(wiki.data()), wiki.size()), 0x11E60398u);
}

TEST(PngWriter, PixelsSurviveAcrossSeveralStoredBlocks) {
    // 640 x 400 RGB is 768 400 bytes of scanlines: twelve blocks, the last one short.
    const int width = 640, height = 400;
    std::vector<uint32_t> pixels(width * height);
    // A stored block holds at most 65,535 bytes, so eleven are full and the last has 47,515.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    std::string path = (std::filesystem::temp_directory_path() / "zandrovia_png_writer_test.png").string();
    std::string error;
    ASSERT_TRUE(writePng(path, width, height, pixels, error)) << error;
    DecodedPng png = readStoredPng(path);
    std::remove(path.c_str());
    EXPECT_EQ(png.width, uint32_t(width));
    EXPECT_EQ(png.height, uint32_t(height));
    EXPECT_TRUE(png.pixels == pixels);
}

TEST(PngWriter, ReportsWhatItCannotWrite) {
    std::string error;
    EXPECT_FALSE(writePng("/nonexistent-folder/x.png", 1, 1, {0}, error));
    EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos);
    EXPECT_FALSE(writePng("x.png", 2, 2, {0}, error));  // fewer pixels than the size says
}

}  // namespace
}  // namespace zandrovia
