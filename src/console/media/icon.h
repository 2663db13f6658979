// SPDX-License-Identifier: GPL-2.0-or-later
// icon.h: the program's icon, player 1's face as the board shows it, for the desktop
// files and the window.
//
//   Picture icon;
//   drawIcon(bakedGlyphs(), 64, icon);   // 64 x 64, 0xRRGGBB
#pragma once

#include "console/media/glyphs.h"
#include "console/media/picture.h"

namespace zandrovia {

inline constexpr int ICON_CODE = 2;          // the filled face reads better than code 1 at 16 px
inline constexpr int ICON_FORE = 9;          // player 1's colour on the board
inline constexpr int ICON_BACK = 7;          // the board's floor

// A size x size square: the face's inked part scaled to fill it at the screen's 4:3
// pixel shape, edges smoothed by area; colours as at start-up.
void drawIcon(const GlyphSet& glyphs, int size, Picture& out);

}  // namespace zandrovia
