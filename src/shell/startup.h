// SPDX-License-Identifier: GPL-2.0-or-later
// startup.h: the opening of the program, up to the choice of language.
#pragma once

namespace zandrovia {

// Random seed from the clock (and the computers' from it), the computer players of the
// command line, the language screen until 1 or 2, Orb and Full-E on.
void startUp();

}  // namespace zandrovia
