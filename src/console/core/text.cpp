// SPDX-License-Identifier: GPL-2.0-or-later
// The text operations. Numbers print as the text screen printed them: a blank or a minus
// in front, at most seven significant digits, and ".5" rather than "0.5".
#include "console/core/core.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zandrovia {

// Converts numbers to text and back, and builds or alters strings of single-byte characters. The
// functions share no state and can be called in any order. numberText rounds to seven digits and
// then chooses between plain and exponent form, while numberValue reads the longest numeric start
// of a text and yields 0 when there is none. Bad counts and an empty text to repeat end in
// errorStop.
std::string numberText(double value) {
    char sign = value < 0 ? '-' : ' ';
    double magnitude = std::fabs(value);
    if (magnitude == 0) return " 0";
    // Below 1e7 a whole number has at most seven digits, so it needs no rounding and the cast to
    // long is exact.
    if (magnitude < 1e7 && magnitude == std::floor(magnitude)) {  // whole numbers, the common case
        std::string out(1, sign);
        out.append(std::to_string(long(magnitude)));
        return out;
    }
    char digits[32];
    // Rounding comes before the exponent is read, so a carry is already counted: 9999999.6 becomes
    // 1.000000e+07 and prints as 1E+07.
    std::snprintf(digits, sizeof digits, "%.6e", magnitude);  // d.dddddde±XX: 7 significant digits
    std::string mantissa(digits, 8);
    int exponent = std::atoi(digits + 9);
    mantissa.erase(1, 1);                                     // the 7 digits, no point
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    int places = int(mantissa.size());
    std::string out(1, sign);
    // The smallest power printed plainly is -7: 1e-7 gives .0000001, but 1e-8 gives 1E-08.
    if (exponent >= 7 || exponent < -7) {
        out.append(mantissa, 0, 1);
        if (places > 1) out.append(1, '.').append(mantissa, 1, std::string::npos);
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out.append(e);
    } else if (exponent >= 0) {
        // The append stops at the end of the mantissa, and zeros make up the missing places. For
        // 123.45 the digits are 12345 and the exponent 2, giving 123 and then .45; 99999.9999
        // rounds to the single digit 1 with exponent 5, so five zeros follow.
        out.append(mantissa, 0, std::size_t(exponent) + 1);
        if (places <= exponent + 1) out.append(std::size_t(exponent + 1 - places), '0');
        else out.append(1, '.').append(mantissa, std::size_t(exponent) + 1, std::string::npos);
    } else {
        // For 0.05 the exponent is -2, so one zero goes between the point and the 5.
        out.append(1, '.').append(std::size_t(-exponent - 1), '0').append(mantissa);
    }
    return out;
}

std::string trimLeft(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string upperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Where char is signed, codes from 0x80 up would be negative and match none of the cases
        // below.
        unsigned char code = c;
        if (code >= 'a' && code <= 'z') code -= 32;
        else if (code == 0x84) code = 0x8E;  // ä Ä
        else if (code == 0x94) code = 0x99;  // ö Ö
        else if (code == 0x81) code = 0x9A;  // ü Ü
        else if (code == 0x82) code = 0x90;  // é É
        else if (code == 0xA4) code = 0xA5;  // ñ Ñ
        else if (code == 0x86) code = 0x8F;  // å Å
        else if (code == 0x87) code = 0x80;  // ç Ç
        c = char(code);
    }
    return out;
}

std::string repeatChar(int count, std::string_view text) {
    if (count < 0 || count > 32767)
        errorStop(ERROR_ILLEGAL_CALL, "repeatChar: count " + std::to_string(count) + " is outside 0..32767");
    if (text.empty()) errorStop(ERROR_ILLEGAL_CALL, "repeatChar: the text is empty");
    // Only the first character is repeated; a count of 0 gives an empty string.
    return std::string(std::size_t(count), text[0]);
}

std::string spaces(int count) {
    if (count < 0 || count > 32767)
        errorStop(ERROR_ILLEGAL_CALL, "spaces: count " + std::to_string(count) + " is outside 0..32767");
    return std::string(std::size_t(count), ' ');
}

double numberValue(std::string_view text) {
    std::size_t i = 0, n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string number;
    if (i < n && (text[i] == '+' || text[i] == '-')) number += text[i++];
    bool digits = false;
    while (i < n && std::isdigit((unsigned char)text[i])) {
        number += text[i++];
        digits = true;
    }
    if (i < n && text[i] == '.') {
        number += text[i++];
        while (i < n && std::isdigit((unsigned char)text[i])) {
            number += text[i++];
            digits = true;
        }
    }
    // A lone sign or point counts as no number.
    if (!digits) return 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        // A separate index lets an exponent without digits be dropped: "2E+" reads as 2. A D is
        // rewritten as e because strtod does not take it, so "1D3" reads as 1000.
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < n && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        bool expDigits = false;
        while (j < n && std::isdigit((unsigned char)text[j])) {
            exponent += text[j++];
            expDigits = true;
        }
        if (expDigits) number += exponent;
    }
    double value = std::strtod(number.c_str(), nullptr);
    // A value too large for a double, such as 1e999, comes back from strtod as infinity and is
    // returned as 0.
    return std::isfinite(value) ? value : 0;
}

}  // namespace zandrovia
