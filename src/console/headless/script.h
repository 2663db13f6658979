// script.h: what the headless runner's script lends to other parts of the kit.
#pragma once

#include <string>

namespace zandrovia {

// A script's key NAME as a key text ("Enter", "Up", "F5", "w"); "" when NAME names none.
std::string scriptKeyText(const std::string& name);

}  // namespace zandrovia
