/*
 * Pins down the conversions between integers and text, and between UTF-8 and code page 1251. The
 * integer checks are tables: a row goes through a parameterized fixture into one test body, so a
 * new case needs just a new row. Accepted and refused texts have separate tables, because a
 * refusal is also checked for its message.
 */
#include "vcl/sysutils.h"

#include <gtest/gtest.h>

#include "vcl/cp1251.h"

namespace {

struct GoodInteger {
    const char* text;
    int value;
};

class StrToIntAccepts : public testing::TestWithParam<GoodInteger> {};

TEST_P(StrToIntAccepts, GivesTheValue) {
    EXPECT_EQ(StrToInt(GetParam().text), GetParam().value) << GetParam().text;
}

// Hex digits give a 32-bit pattern, so $FFFFFFFF is -1, while $3F8 is 3*256 + 15*16 + 8 = 1016.
// Leading zeros do not count towards the width, which lets the nine digits of $000000001 pass. The
// lowest value is written as a subtraction because 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Table, StrToIntAccepts,
    testing::Values(GoodInteger{"$3F8", 1016}, GoodInteger{"$3f8", 1016}, GoodInteger{"-5", -5},
                    GoodInteger{"+7", 7}, GoodInteger{"$1FF", 511}, GoodInteger{"0", 0},
                    GoodInteger{"007", 7}, GoodInteger{"255", 255},
                    GoodInteger{"2147483647", 2147483647},
                    GoodInteger{"-2147483648", -2147483647 - 1},
                    GoodInteger{"$7FFFFFFF", 2147483647}, GoodInteger{"$FFFFFFFF", -1},
                    GoodInteger{"$80000000", -2147483647 - 1}, GoodInteger{"$000000001", 1}));

class StrToIntRefuses : public testing::TestWithParam<const char*> {};

TEST_P(StrToIntRefuses, RaisesConvertError) {
    try {
        (void)StrToInt(GetParam());
        // Reached when nothing was thrown; FAIL ends the test there.
        FAIL() << "no exception for '" << GetParam() << "'";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, "'" + String(GetParam()) + "' is not a valid integer value");
    }
}

// The decimal limits are tried one past either end, and $100000000 needs a 33rd bit. Blanks are
// not trimmed, and a sign may not follow the $.
INSTANTIATE_TEST_SUITE_P(Table, StrToIntRefuses,
                         testing::Values("", "$", "12a", "-", "+", "a12", " 5", "5 ", "$G", "$-1",
                                         "1.0", "0x10", "--5", "+-5", "2147483648", "-2147483649",
                                         "99999999999999999999", "$100000000", "$FFFFFFFFF"));

struct HexCase {
    int value;
    // A minimum width: shorter results are padded with zeros, longer ones are not cut.
    int digits;
    const char* text;
};

class IntToHexTable : public testing::TestWithParam<HexCase> {};

TEST_P(IntToHexTable, Formats) {
    EXPECT_EQ(IntToHex(GetParam().value, GetParam().digits), GetParam().text);
}

// Negative values print as their 32-bit two's complement, so -2 gives FFFFFFFE even with 2 digits
// asked for.
INSTANTIATE_TEST_SUITE_P(Table, IntToHexTable,
                         testing::Values(HexCase{0, 2, "00"}, HexCase{255, 2, "FF"},
                                         HexCase{0x3F8, 3, "3F8"}, HexCase{0xA, 3, "00A"},
                                         HexCase{0x12345, 3, "12345"}, HexCase{-1, 3, "FFFFFFFF"},
                                         HexCase{-2, 2, "FFFFFFFE"},
                                         HexCase{-2147483647 - 1, 3, "80000000"},
                                         HexCase{0xAB, 0, "AB"}));

TEST(IntToStr, DecimalWithoutLeadingZeros) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(255), "255");
    EXPECT_EQ(IntToStr(-17), "-17");
    EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
}

TEST(Exception, CarriesItsMessageAndIsAStdException) {
    try {
        throw EConvertError("bad");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "bad");
        // Catching by reference keeps the thrown type, so the cast can find Exception behind the
        // standard base.
        EXPECT_NE(dynamic_cast<const Exception*>(&e), nullptr);
    }
}

TEST(Cp1251, RoundTripsEveryByte) {
    std::string all;
    // The string starts with a zero byte, so both conversions must go by length and not stop at a
    // terminator.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

TEST(Cp1251, MapsCyrillicAndMarksTheUnmappable) {
    EXPECT_EQ(Cp1251ToUtf8("\xCF\xF0\xEE\xF1\xEC\xEE\xF2\xF0"), "Просмотр");
    EXPECT_EQ(Utf8ToCp1251("Ёё№"), "\xA8\xB8\xB9");
    // The character takes three bytes in UTF-8 but gives one question mark, not three.
    EXPECT_EQ(Utf8ToCp1251("a\u4E2Db"), "a?b");
    EXPECT_EQ(Utf8ToCp1251("\xFF"), "?");  // malformed UTF-8
    // Five bytes, as the two Cyrillic letters take two each, but three characters.
    EXPECT_EQ(Utf8Length("Пр1"), 3u);
}

}  // namespace
