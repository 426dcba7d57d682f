// Key scripts from outside files, made at random from a fixed seed: a script of known pieces
// gives their words in order; any other text gives key words or std::invalid_argument, never a
// crash, a hang or another exception.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "dos/keyboard.h"

namespace {

struct Piece {
    const char* text;
    std::vector<uint16_t> words;
};

const std::vector<Piece>& pieces() {
    static const std::vector<Piece> all = {
        {"{Enter}", {0x1C0D}},    {"{Esc}", {0x011B}}, {"{PgDn}", {0x5100}}, {"{F10}", {0x4400}},
        {"{Alt+X}", {0x2D00}},    {"{{", {0x1A7B}},    {"q", {0x1071}},      {"1", {0x0231}},
        {" ", {0x3920}},          {"Й", {0x1089}},     {"я", {0x2CEF}},      {"{#4F31}", {0x4F31}},
        {"{#FFFF}", {0xFFFF}},    {"{#0D}", {0x000D}}, {"\n", {0x1C0D}},     {"{#D}", {0x000D}},
        {"{Ctrl+End}", {0x7500}},
    };
    return all;
}

// Texts that must be refused wherever they stand in a script.
const char* const kRefused[] = {
    "{#10000000D}", "{#1000D}", "{#FFFFFFFFFFFFFFFF1}",
    "{#}",          "{#G0}",    "{Nope}",
    "{Enter",       "€",        "{Alt+}",
    "\xFF",         "\xD0",
};

TEST(KeyScriptRandom, KnownPiecesGiveTheirWordsInOrder) {
    std::mt19937 rng(20261226);
    for (int round = 0; round < 300; ++round) {
        std::string script;
        std::vector<uint16_t> expected;
        int n = int(rng() % 40);
        for (int i = 0; i < n; ++i) {
            const Piece& p = pieces()[rng() % pieces().size()];
            script += p.text;
            expected.insert(expected.end(), p.words.begin(), p.words.end());
        }
        EXPECT_EQ(dos::parse_key_script(script), expected) << script;
    }
}

TEST(KeyScriptRandom, ARefusedPieceAnywhereRefusesTheScript) {
    std::mt19937 rng(866);
    for (int round = 0; round < 300; ++round) {
        std::string script;
        for (int i = int(rng() % 6); i > 0; --i) script += pieces()[rng() % pieces().size()].text;
        const char* bad = kRefused[rng() % std::size(kRefused)];
        script += bad;
        for (int i = int(rng() % 6); i > 0; --i) script += pieces()[rng() % pieces().size()].text;
        EXPECT_THROW(dos::parse_key_script(script), std::invalid_argument) << script;
    }
}

TEST(KeyScriptRandom, AnyBytesGiveWordsOrARefusal) {
    std::mt19937 rng(437);
    const std::string alphabet =
        "{}#+0123456789ABCDEFabcdefAltCtrlEnterPgDnF\n\r\t \xD0\xB9\xFF\x80";
    for (int round = 0; round < 400; ++round) {
        std::string script;
        for (int i = int(rng() % 64); i > 0; --i)
            script += rng() % 8 == 0 ? char(rng() % 256) : alphabet[rng() % alphabet.size()];
        try {
            dos::parse_key_script(script);
        } catch (const std::invalid_argument&) {
        }
    }
}

}  // namespace
