// SPDX-License-Identifier: GPL-2.0-or-later
// Which glyphs the program draws with: its built-in table, or a font named at run time.
#include "console/media/glyphs.h"

#include <cstdlib>

namespace zandrovia {

const GlyphSet* fontGlyphs(std::string& error) {
    static GlyphSet loaded;
    static const GlyphSet* chosen = nullptr;
    if (!chosen) {
        const char* path = std::getenv("ZANDROVIA_FONT");
        if (!path || !*path) chosen = &bakedGlyphs();
        else if (loadGlyphs(path, loaded, error)) chosen = &loaded;
    }
    return chosen;
}

}  // namespace zandrovia
