// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/core/messages.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

TEST(Echo, ShowsTextAsItIsAndEveryOtherByteAsItsCode) {
    struct Case {
        std::string bytes, shown;
    // clang-format off
    } cases[] = {
        {"key Space", "key Space"},
        {"2 = Español ►", "2 = Español ►"},                       // whole UTF-8 sequences stay
        {"\x1b]0;title\x07\x1b[2J", "\\x1b]0;title\\x07\\x1b[2J"},
        {"a\tb\r\n\\", "a\\tb\\r\\n\\\\"},
        {"\x7f\xc2\x9b", "\\x7f\\xc2\\x9b"},                       // DEL and the C1 control CSI
        {"\xff\xc3", "\\xff\\xc3"},                                // no sequence, a cut sequence
        {"\xe0\x80\xaf\xed\xa0\x80", "\\xe0\\x80\\xaf\\xed\\xa0\\x80"},  // overlong, a surrogate
        {std::string("a\0b", 3), "a\\x00b"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(echo(c.bytes), c.shown) << c.shown;
}

TEST(Echo, CutsAfterTheLimitInCharacters) {
    EXPECT_EQ(echo(std::string(10, 'x'), 10), std::string(10, 'x'));
    EXPECT_EQ(echo(std::string(11, 'x'), 10), std::string(10, 'x') + "...");
    EXPECT_EQ(echo("ñññ", 2), "ññ...");
    EXPECT_EQ(echo(std::string(10'000'000, '\x1b')).size(), ECHO_LIMIT * 4 + 3);
}

}  // namespace
}  // namespace zandrovia
