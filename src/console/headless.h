// headless.h: hooks of the headless backend for the other console parts and the tests.
#pragma once

#include <string>

namespace zandrovia {

// Set by the window's glyph code when it is built in: enables the script command png.
extern bool (*headlessPngWriter)(const std::string& path, std::string& error);

double headlessTime();  // virtual seconds since start

}  // namespace zandrovia
