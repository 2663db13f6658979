// SPDX-License-Identifier: GPL-2.0-or-later
// png.h: RGB pictures to and from PNG files, through zlib.
//
//   writePng("screen.png", 640, 400, pixels, error);   // pixels 0xRRGGBB, row by row
//   readPng(bytes, width, height, pixels, error);       // what writePng writes, and any 8-bit RGB PNG
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zandrovia {

// Writes width x height pixels as an 8-bit RGB PNG, compressed; false with a one-line error.
bool writePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels, std::string& error);
// Decodes an 8-bit RGB, non-interlaced PNG, checking every chunk's CRC and the stream's
// Adler-32; false with a one-line error for anything else or anything damaged.
bool readPng(const std::vector<uint8_t>& file, int& width, int& height, std::vector<uint32_t>& pixels,
             std::string& error);

}  // namespace zandrovia
