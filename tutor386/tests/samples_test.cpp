// The sample lessons and questions installed beside the programs: each is written to its
// section's page plan and checkpoints, a reading of each reaches every picture of the plan in
// either work mode, and a reading with questions goes through to the result. The screens of that
// reading are kept for a look in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <dos/cp866.h>

#include "session.h"

namespace tutor386_test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::vector<std::string> out;
    std::string text = s.str(), line;
    for (char c : text) {
        if (c == '\n') {
            out.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    EXPECT_TRUE(line.empty()) << file << " ends without a line end";
    return out;
}

// A picture of a section's plan: the first page it goes with, the key that opens it (empty for a
// side picture) and a text it draws. A full-screen picture of pic220 takes two keys to close.
struct Shown {
    int page;
    std::string key;
    std::string text;
    int closing_keys = 1;
};

// A section's page plan: its pages, the pages read in the bottom band under a top-band picture
// (9 lines of 76 characters), the question checkpoints and the pictures.
struct Plan {
    int section, pages, checkpoints;
    std::vector<std::pair<int, int>> band;  // first and last page
    std::vector<Shown> pictures;
    bool in_band(int page) const {
        for (auto [first, last] : band)
            if (page >= first && page <= last) return true;
        return false;
    }
};

void PrintTo(const Plan& p, std::ostream* os) {
    *os << "section " << p.section;
}

// The same full-screen picture on each of the pages first to last.
std::vector<Shown> on_pages(int first, int last, const std::string& text) {
    std::vector<Shown> out;
    for (int p = first; p <= last; ++p) out.push_back({p, "{F10}", text});
    return out;
}

std::vector<Shown> operator+(std::vector<Shown> a, const std::vector<Shown>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::string kPanel = "МИКРОПРОЦЕССОР НОВОГО ПОКОЛЕНИЯ.";
const std::string kUse = "ТАБЛИЦА ИСПОЛЬЗОВАНИЯ РИГИСТРОВ МИКРОПРОЦЕССОРА  intel 80386";
const std::string kVectors = "ТАБЛИЦА ВЕКТОРОВ ПРЕРЫВАНИЙ МИКРОПРОЦЕССОРА  intel 80386";

const std::vector<Plan>& plans() {
    static const std::vector<Plan> all = {
        {11,
         29,
         0,
         {{7, 20}},
         {{1, "", "общая структура микропроцессора"},
          {4, "", "программно-доступные регистры"},
          {6, "", "общие регистры и указатель команд"},
          {7, "", "РЕЗЕРВ ДЛЯ INTEL"},
          {18, "", "РЕГИСТРЫ ДЕСКРИПТОРА(загружаются автоматически)"},
          {21, "", "РЕГИСТР КОНТРОЛЯ"},
          {26, "", "УПРАВЛЯЮЩИЕ РЕГИСТРЫ 2 И 3"},
          {27, "", "регистры систeмного адреса и сегмента"},
          {28, "", "тестовые и отладочные регистры "},
          {28, "{F10}", kUse},
          {29, "{F10}", kUse}}},
        {12,
         6,
         0,
         {{1, 6}},
         std::vector<Shown>{
             {1, "", "БАЗОВЫЕ И ИНДЕКСНЫЕ РЕГИСТРЫ В 16-ти И 32-х РАЗРЯДНОЙ АДРЕСАЦИИ"}} +
             on_pages(5, 6, "СЕГМЕНТНЫЕ РЕГИСТРЫ")},
        {13, 3, 2, {}, {{1, "", kPanel}}},
        {14,
         7,
         6,
         {},
         std::vector<Shown>{{1, "", kPanel}} + on_pages(1, 3, "ВЫЧИСЛЕНИЕ") +
             on_pages(4, 7, "ТАБЛИЦА ПРАВИЛ ВЫБОРА СЕГМЕНТНОГО РЕГИСТРА")},
        {15, 2, 1, {}, {{1, "", kPanel}}},
        {16,
         13,
         12,
         {},
         std::vector<Shown>{{1, "", "таблица приоритетов прерываний"}} + on_pages(1, 13, kVectors)},
        {17, 2, 1, {}, {{1, "", "таблица значений регистров после сброса"}}},
        {18,
         9,
         2,
         {{4, 8}},
         {{1, "", "тестовые регистры "},
          {4, "", " LEN  R W  LEN  R W  LEN  R W  LEN  R W"},
          {9, "", "таблица зависимости от значений"}}},
        {21,
         6,
         5,
         {},
         std::vector<Shown>{{1, "", "Адресация в реальной"}} + on_pages(1, 6, kVectors)},
        {22, 3, 2, {}, {{1, "", "Адресация"}, {3, "{F10}", "48 бит указателя", 2}}},
        {23,
         22,
         21,
         {},
         {{1, "", kPanel},
          {4, "{F10}", "РЕГИСТРЫ  ТАБЛИЦЫ  ДЕСКРИПТОРА."},
          {7, "{F10}", "Байтовый"},
          {8, "{F10}", "Байт права"},
          {9, "{F10}", "ДЕСКРИПТОР СИСТЕМНОГО СЕГМЕНТА."},
          {16, "{F10}", "ФОРМАТ ДЕСКРИПТОРА ВЕНТИЛЯ     "},
          {18, "{F10}", "Индикаторная"},
          {19, "{F10}", "Индикаторная"},
          {21, "{F10}", "СОСТАВ РЕГИСТРА КШ-ДЕСКРИПТОРА ДЛЯ РЕАЛЬНОЙ АДРЕСАЦИИ."},
          {22, "{F10}", "СОСТАВ РЕГИСТРА КШ-ДЕСКРИПТОРА ДЛЯ ВИРТУАЛЬНОГО 8086 ЗАЩИЩЕННОГО РЕЖИМА."},
          {22, "{F9}", "СОСТАВ РЕГИСТРА КШ-ДЕСКРИПТОРА ДЛЯ ЗАЩИЩЕННОГО РЕЖИМА."}}},
        {24, 15, 9, {}, std::vector<Shown>{{1, "", kPanel}} + on_pages(14, 15, "Предел TSS")},
        {25,
         13,
         6,
         {},
         std::vector<Shown>{{1, "", kPanel}} + on_pages(2, 3, "Два уровня") +
             on_pages(12, 13, "ФИЗИЧЕСКАЯ ПАМЯТЬ")},
    };
    return all;
}

// The lines of a shipped file, in UTF-8.
std::vector<std::string> shipped(const std::string& name) {
    auto lines = lines_of(fs::path(KIT_BIN_DIR) / name);
    for (std::string& l : lines) l = dos::cp866::to_utf8(l);
    return lines;
}

// A question block: its first line that is not empty, all its lines joined by blanks and its
// expected answer.
struct Question {
    std::string first_line, text, answer;
};

// The question blocks of a shipped question file, read as the reader reads them: the answer is
// the characters from 30h up between the two dollars.
std::vector<Question> questions_of(int section) {
    std::ifstream in(fs::path(KIT_BIN_DIR) / file_of("vopr", section), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Question> out;
    for (size_t i = 0; i < text.size();) {
        size_t open = text.find('$', i);
        if (open == std::string::npos) break;
        size_t close = text.find('$', open + 1);
        Question q;
        std::istringstream block(text.substr(i, open - i));
        for (std::string l; std::getline(block, l);) {
            l = dos::cp866::to_utf8(l);
            if (q.first_line.empty()) q.first_line = l;
            q.text += (q.text.empty() ? "" : " ") + l;
        }
        for (size_t j = open + 1; j < close; ++j)
            if (uint8_t(text[j]) >= 0x30) q.answer += text[j];
        q.answer = dos::cp866::to_utf8(q.answer);
        out.push_back(q);
        i = close + 1;
    }
    return out;
}

class Sample : public testing::TestWithParam<Plan> {};

// Every page of the plan is there and fits its text area: 24 lines of 38 characters in the left
// panel, 9 lines of 76 in the bottom band; the questions fit the panel above the answer box, one
// or more for every checkpoint, with answers that can be typed.
TEST_P(Sample, FitsThePlanAndTheCheckpoints) {
    const Plan& p = GetParam();
    auto lesson = lines_of(fs::path(KIT_BIN_DIR) / file_of("text", p.section));
    EXPECT_GE(int(lesson.size()), 24 * std::max(p.pages - 1, p.checkpoints) + 1);
    EXPECT_LT(lesson.size(), 745u);
    for (size_t i = 0; i < lesson.size(); ++i) {
        int page = int(i / 24) + 1, row = int(i % 24);
        SCOPED_TRACE(testing::Message() << "page " << page << " line " << row + 1);
        if (!p.in_band(page)) {
            EXPECT_LE(lesson[i].size(), 38u) << lesson[i];
        } else if (row < 9) {
            EXPECT_LE(lesson[i].size(), 76u) << lesson[i];
        } else {
            EXPECT_EQ(lesson[i], "") << "hidden under the help bar";
        }
        if (row == 0 && page <= p.pages) {
            EXPECT_NE(lesson[i], "") << "the page has its text";
        }
    }

    fs::path questions = fs::path(KIT_BIN_DIR) / file_of("vopr", p.section);
    if (p.checkpoints == 0) {
        EXPECT_FALSE(fs::exists(questions));
        return;
    }
    int dollars = 0, block_lines = 0;
    for (const std::string& l : lines_of(questions)) {
        dollars += int(std::count(l.begin(), l.end(), '$'));
        if (l.find('$') == std::string::npos) {
            EXPECT_LE(l.size(), 38u) << l;
            EXPECT_LE(++block_lines, 10) << "the question stands above the answer box";
        } else {
            block_lines = 0;
        }
    }
    EXPECT_EQ(dollars, 2 * p.checkpoints);
    for (const Question& q : questions_of(p.section)) {
        EXPECT_FALSE(q.first_line.empty());
        EXPECT_FALSE(q.answer.empty());
        EXPECT_LE(dos::cp866::from_utf8(q.answer)->size(), 9u) << "typed in the box";
        // Answers are compared exactly: a question answered in letters asks for capitals.
        bool letters = std::any_of(q.answer.begin(), q.answer.end(),
                                   [](char c) { return c < '0' || c > '9'; });
        if (letters) {
            EXPECT_NE(q.text.find("заглавн"), std::string::npos) << q.text;
        }
    }
}

// The screen y of a page's first line: the left panel, the bottom band under D4 and D5 or under
// T2 and picture3, the unclipped viewport of D7 at the screen's corner. A full-screen picture
// opened on an earlier page leaves the reader's own text viewport: the left panel, or in section
// 12 the bottom band one line higher.
int text_y(const Plan& p, int page) {
    bool opened = false;
    for (const Shown& sh : p.pictures) opened |= !sh.key.empty() && sh.page < page;
    if (p.section == 11 && page >= 26) return opened ? 12 : 10;
    if (!p.in_band(page)) return 12;
    return p.section == 11 || opened ? 190 : 191;
}

struct Walk {
    const Plan* plan;
    int mode;
};

void PrintTo(const Walk& w, std::ostream* os) {
    *os << "section " << w.plan->section << (w.mode ? " review" : " with questions");
}

class Reading : public testing::TestWithParam<Walk> {};

// A reading of the shipped lesson by PgDn from its first page, in either work mode: every page of
// the plan comes with its text where its picture leaves room, every side picture is drawn as its
// page comes and every full-screen picture opens on its pages; with questions, every checkpoint
// shows its question and takes its answer as correct, and the end message comes only after the
// last page.
TEST_P(Reading, ReachesEveryPictureOfThePlan) {
    const Plan& p = *GetParam().plan;
    int mode = GetParam().mode;
    auto lesson = shipped(file_of("text", p.section));
    std::vector<Question> qs =
        mode == 0 && p.checkpoints ? questions_of(p.section) : std::vector<Question>{};
    Session s;
    for (const auto& e : fs::directory_iterator(KIT_BIN_DIR))
        if (e.path().extension() == ".txt")
            fs::copy_file(e.path(), s.folder() / e.path().filename());
    Keys k;
    k.start("Ковалева", mode).section(p.section);
    size_t asked = 0;
    for (int page = 1; page <= p.pages; ++page) {
        std::string n = std::to_string(page);
        if (page > 1) {
            if (asked < qs.size() && int(asked) < p.checkpoints) {
                std::string a = std::to_string(asked);
                k.add("{PgDn}").mark("question" + a).add(qs[asked].answer + "{Enter}");
                k.mark("verdict" + a).add("{Space}");
                ++asked;
            } else {
                k.add("{PgDn}");
            }
        }
        k.mark("page" + n);
        for (size_t i = 0; i < p.pictures.size(); ++i) {
            const Shown& sh = p.pictures[i];
            if (sh.page != page || sh.key.empty()) continue;
            k.add(sh.key).mark("picture" + std::to_string(i));
            for (int c = 0; c < sh.closing_keys; ++c) k.add("{Space}");
        }
    }
    k.add("{PgDn}").mark("past-end").add("{Esc}");
    s.run(k);
    TextLog log(s);
    EXPECT_EQ(int(asked), mode == 0 ? p.checkpoints : 0);

    const std::string end = "ДЛЯ ПРОДОЛЖЕНИЯ РАБОТЫ";
    for (int page = 1; page <= p.pages; ++page) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        int w = k.wait_of("page" + std::to_string(page));
        const std::string& first = lesson.at(size_t(24 * (page - 1)));
        const Drawn* d = log.find(w, first);
        ASSERT_TRUE(d) << first;
        EXPECT_EQ(d->page, 0);
        EXPECT_EQ(d->y, text_y(p, page));
        EXPECT_FALSE(log.find(w, end));
        for (size_t i = 0; i < p.pictures.size(); ++i) {
            const Shown& sh = p.pictures[i];
            if (sh.page != page) continue;
            int at = sh.key.empty() ? w : k.wait_of("picture" + std::to_string(i));
            const Drawn* t = log.find(at, sh.text);
            ASSERT_TRUE(t) << sh.key << " " << sh.text;
            EXPECT_EQ(t->page, sh.key.empty() ? 0 : 1) << sh.text;
            if (!sh.key.empty()) {
                EXPECT_EQ(log.page[size_t(at)], 1) << sh.text;
            }
        }
    }
    for (size_t i = 0; i < asked; ++i) {
        SCOPED_TRACE(testing::Message() << "question " << i + 1);
        std::string a = std::to_string(i);
        EXPECT_TRUE(log.find(k.wait_of("question" + a), qs[i].first_line)) << qs[i].first_line;
        EXPECT_TRUE(log.find(k.wait_of("verdict" + a), "МОЛОДЕЦ,ОТВЕТ ПРАВИЛЬНЫЙ!"))
            << qs[i].answer;
    }
    if (mode == 0) {
        EXPECT_TRUE(log.find(k.wait_of("past-end"), end));
    }
}

std::vector<Walk> walks() {
    std::vector<Walk> out;
    for (const Plan& p : plans())
        for (int mode : {0, 1}) out.push_back({&p, mode});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Sections, Sample, testing::ValuesIn(plans()),
                         [](const testing::TestParamInfo<Plan>& info) {
                             return "Section" + std::to_string(info.param.section);
                         });

INSTANTIATE_TEST_SUITE_P(Sections, Reading, testing::ValuesIn(walks()),
                         [](const testing::TestParamInfo<Walk>& info) {
                             return "Section" + std::to_string(info.param.plan->section) +
                                    (info.param.mode ? "Review" : "WithQuestions");
                         });

// The text of a page of a shipped lesson, its lines joined by single blanks.
std::string page_text(int section, int page) {
    auto lesson = shipped(file_of("text", section));
    std::string out;
    for (size_t i = size_t(24 * (page - 1)); i < lesson.size() && i < size_t(24 * page); ++i) {
        for (char c : lesson[i] + ' ')
            if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    }
    return out;
}

// A statement the lessons once made wrong or unclear: the old wording is gone from its page and
// the right one stands there.
struct Statement {
    int section, page;
    std::string gone, said;
};

TEST(Samples, TeachTheCorrectedStatements) {
    const Statement table[] = {
        {11, 7, "текст читается здесь", "Рисунок вверху показывает все 32 бита регистра"},
        {11, 22, "LGDT и LIDT; 3) запрещает прерывания (CLI)",
         "2) запретить прерывания (CLI); 3) загрузить GDTR и IDTR командами LGDT и LIDT;"},
        {11, 22, "", "загрузить в IDTR таблицу реального режима: база 0, граница 3FFh"},
        {21, 6, "2) загружает LGDT и LIDT; 3) запрещает прерывания CLI;",
         "2) запрещает прерывания CLI; 3) загружает GDTR и IDTR командами LGDT и LIDT;"},
        {21, 6, "", "загрузить в IDTR таблицу реального режима (база 0, предел 3FFh)"},
        {23, 15, "для CALL и JMP на более привилегированный",
         "JMP через шлюз вызова уровень не меняет"},
        {23, 15, "шлюзы задачи - во всех трех",
         "Шлюзы вызова лежат в GDT или LDT, шлюзы прерывания и ловушки - в IDT, шлюзы задачи - "
         "в любой из трех."},
        {23, 18, "от 0 до N.", "от 0 до 8191."},
        {24, 15, "присутствует и предел не меньше 67h, иначе исключение 10",
         "если TSS нет в памяти (P = 0) - исключение 11, если предел меньше 67h - исключение 10"},
        {25, 8, "удвоило бы", "три цикла памяти: элемент каталога, элемент таблицы и сам операнд"},
        {24, 7, "CR0-CR3", "MOV в регистры CR0, CR2, CR3,"},
        {24, 3, "CPL меняется только", "а также при переключении задачи"},
        {25, 5, "",
         "D (dirty): в страницу писали; только в элементе таблицы, в элементе каталога бит 6 - "
         "резерв"},
        {14, 1, "имеет 32 линии", "30 линий адреса A31-A2 и четыре сигнала выбора байта BE3#-BE0#"},
        {16, 4, "да, это исключение", "вызывает исключение 0; в стек записывается адрес"},
        {18, 2, "4 набора (пути) по 8 строк", "8 строк (наборов) по 4 элемента"},
        {18, 3, "номер набора", "в REP номер пути"},
    };
    for (const Statement& st : table) {
        SCOPED_TRACE(testing::Message() << "section " << st.section << " page " << st.page);
        std::string text = page_text(st.section, st.page);
        if (!st.gone.empty()) {
            EXPECT_EQ(text.find(st.gone), std::string::npos) << st.gone;
        }
        EXPECT_NE(text.find(st.said), std::string::npos) << st.said << "\n" << text;
    }
    // The question on the address bus asks what the lesson says.
    Question bus = questions_of(14).at(0);
    EXPECT_NE(bus.text.find("линий адреса"), std::string::npos) << bus.text;
    EXPECT_NE(bus.text.find("BE3#-BE0#"), std::string::npos) << bus.text;
    EXPECT_EQ(bus.answer, "30");
}

TEST(Samples, ReadingWithQuestionsToTheResult) {
    Session s;
    for (const auto& e : fs::directory_iterator(KIT_BIN_DIR))
        if (e.path().extension() == ".txt")
            fs::copy_file(e.path(), s.folder() / e.path().filename());
    Keys k;
    k.start("Смирнова", 0).mark("main-menu").add("{Enter}").mark("part1-menu");
    k.add("{Right}{Right}{Enter}").mark("lesson-page").add("{PgDn}").mark("question");
    k.add("32{Enter}").mark("verdict").add("{Space}{PgDn}127{Enter}{Space}{PgDn}").mark("end");
    k.add("{Esc}{Esc}{Right}{Enter}").mark("part2-menu").add("{Esc}{Left}{Enter}").mark("result");
    k.add("{Alt+X}");
    ASSERT_EQ(s.run(k), 0);
    const auto& r = s.screens.at(k.wait_of("result"));
    EXPECT_EQ(r[14], "    Товарищ Смирнова,в процессе работы с программой");
    EXPECT_EQ(r[17], "    100% от общего их числа.");
    EXPECT_EQ(r[21], std::string(34, ' ') + "Вы получили оценку: ОТЛИЧНО.");
    EXPECT_TRUE(s.panel(k.wait_of("end")).end_message);

    fs::create_directories(KIT_SCREENS_DIR);
    for (const char* name :
         {"main-menu", "part1-menu", "lesson-page", "question", "verdict", "part2-menu", "result"})
        fs::copy_file(s.shot(k.wait_of(name)),
                      fs::path(KIT_SCREENS_DIR) / (std::string(name) + ".png"),
                      fs::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace tutor386_test
