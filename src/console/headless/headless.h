// headless.h: hooks of the headless backend for the other console parts and the tests.
#pragma once

#include <string>

namespace zandrovia {

double headlessTime();  // virtual seconds since start

}  // namespace zandrovia
