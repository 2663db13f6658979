// SPDX-License-Identifier: GPL-2.0-or-later
// The values option rows share: a file name and a number, told in one line when wrong,
// and how a fault quotes what it was given.
#include "console/core/core.h"
#include "console/core/messages.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace zandrovia {

std::string messageQuote(std::string_view text) { return echo(text); }

std::string takeFileName(const char* option, const char* text, std::string& into) {
    if (*text == '\0') return std::string("--") + option + " needs a file name";
    into = text;
    return "";
}

std::string takeNumber(const char* option, const char* text, double& into) {
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(value))
        return std::string("--") + option + " needs a number, not '" + echo(text) + "'";
    into = value;
    return "";
}

}  // namespace zandrovia
