/*
 * Checks the conversion between Unicode and code page 866 at three points: single characters in
 * static_asserts, which fail the build itself, _cp866 literals against their expected bytes, and
 * the UTF-8 functions at run time. A character without a byte in the code page gives -1 from
 * from_unicode() and an empty result from from_utf8().
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dos/cp866.h"

namespace {

using namespace dos::cp866_literals;

static_assert(dos::cp866::ch(U'А') == char(0x80));
static_assert(dos::cp866::ch(U'я') == char(0xEF));
static_assert(dos::cp866::ch(U'Ё') == char(0xF0));
static_assert(dos::cp866::ch(U'►') == char(0x10));
static_assert(dos::cp866::from_unicode(U'€') == -1);
static_assert(dos::cp866::from_unicode(U'≡') == -1);  // code page 437 only

struct LiteralCase {
    const char* converted;
    std::string bytes;
};

TEST(Cp866, LiteralsConvertWhileCompiling) {
    const LiteralCase cases[] = {
        {"abc"_cp866, "abc"},
        {"Привет"_cp866, "\x8F\xE0\xA8\xA2\xA5\xE2"},
        {"ПРИЁМНИК"_cp866, "\x8F\x90\x88\xF0\x8C\x8D\x88\x8A"},
        {"К1810ВМ86"_cp866, "\x8A\x31\x38\x31\x30\x82\x8C\x38\x36"},
        {"┌─┐│└┘░▓█"_cp866, "\xDA\xC4\xBF\xB3\xC0\xD9\xB0\xB2\xDB"},
        {"► ◄ ⌂ °√№■"_cp866, "\x10\x20\x11\x20\x7F\x20\xF8\xFB\xFC\xFE"},
        {"\r\n\x1b"_cp866, "\r\n\x1b"},
        {""_cp866, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(std::string(c.converted), c.bytes);
}

TEST(Cp866, RunTimeConversionsBothWays) {
    EXPECT_EQ(dos::cp866::from_utf8("Ёж ■"), std::string("\xF0\xA6\x20\xFE"));
    EXPECT_FALSE(dos::cp866::from_utf8("€"));
    EXPECT_FALSE(dos::cp866::from_utf8("\xD0"));  // cut in the middle of a character
    std::string all;
    // A round trip over the 224 bytes from 0x20 to 0xFF shows that no two of them turn into the
    // same text.
    for (int b = 0x20; b < 0x100; ++b) all.push_back(char(b));
    EXPECT_EQ(dos::cp866::from_utf8(dos::cp866::to_utf8(all)), all);
    EXPECT_EQ(dos::cp866::to_utf8("\x10"), "►");
}

}  // namespace
