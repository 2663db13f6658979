// The window backend (being written): until it lands, only --headless runs.
#include "console/core.h"

#include <cstdio>

namespace zandrovia {

namespace {
bool windowOpen() {
    std::fprintf(stderr, "zandrovia: the window display is not built yet; run zandrovia --headless --script FILE\n");
    return false;
}
void nothing() {}
double zero() { return 0; }
void waitNothing(double) {}
void soundNothing(const Note&) {}
int closeStatus(int status) { return status; }
}  // namespace

const Backend windowBackend = {"window", windowOpen, nothing, nothing, nothing, zero,
                                 waitNothing, soundNothing, zero, closeStatus};

}  // namespace zandrovia
