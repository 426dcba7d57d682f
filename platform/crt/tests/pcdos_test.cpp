// pcdos headless: key scripts, status 3, screenshots, shots, text and tone logs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dos/testing/pcdos_run.h"

namespace {

namespace fs = std::filesystem;
using dos::testing::read_png;
using dos::testing::Screen;

// The status stays at -1 until a run fills it in.
struct PcdosRun {
    int status = -1;
    std::string out;  // standard output, then standard error
};

// pcdos's own options, in a folder of the test's own.
class Pcdos : public testing::Test {
  protected:
    // The script always gets the same name, so a later call replaces the earlier script, and tests
    // pass it as --keys keys.txt.
    void keys(const std::string& script) { pcdos_.write("keys.txt", script); }
    PcdosRun run(const std::string& args) { return run_window("--headless " + args); }
    // pcdos as typed, with `env` before it (variables to set or, with env -u, to drop).
    PcdosRun run_window(const std::string& args, const std::string& env = "") {
        // The two streams are joined one after the other, so the result does not show how their
        // lines were interleaved in time.
        pcdos_.run_as_typed(args, env);
        return {pcdos_.status, pcdos_.output + pcdos_.errors};
    }
    std::string file(const std::string& name) { return pcdos_.read(name); }
    Screen screen(const std::string& name) { return read_png(pcdos_.path(name)); }

    dos::testing::PcdosRun pcdos_;
    // Initialised from pcdos_, so it has to stay declared after it.
    const fs::path dir = pcdos_.folder();
};

TEST_F(Pcdos, KeysAreFedAsTheProgramAsksAndItsExitCodeIsTheStatus) {
    keys("a{F10}{Esc}");
    PcdosRun r = run("--keys keys.txt keytest");
    EXPECT_EQ(r.status, 7);
    // Each word is the scan code followed by the character: 1Eh and 61h for a, 44h and no
    // character for F10. 011Bh is Esc, on which keytest calls exit(7).
    EXPECT_EQ(r.out, "key 1E61\r\nkey 4400\r\nkey 011B\r\n");
}

TEST_F(Pcdos, ScriptUsedUpAtAKeyWaitEndsWithStatus3AndTheScreenshot) {
    keys("ab");
    PcdosRun r = run("--keys keys.txt --screenshot end.png keytest");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out,
              "key 1E61\r\nkey 3062\r\n"
              "pcdos: keytest waits for a key at key wait 3; the key script has no more\n");
    Screen end = screen("end.png");
    EXPECT_EQ(end.width, 640);
    EXPECT_EQ(end.height, 350);
}

TEST_F(Pcdos, ShotsAtEveryKeyWait) {
    keys("x");
    // One key means two waits: the first takes x, the second finds the script used up and still
    // gets its picture.
    EXPECT_EQ(run("--keys keys.txt --shots shots keytest").status, 3);
    EXPECT_TRUE(fs::exists(dir / "shots" / "shot-0001.png"));
    EXPECT_TRUE(fs::exists(dir / "shots" / "shot-0002.png"));
    EXPECT_FALSE(fs::exists(dir / "shots" / "shot-0003.png"));
    EXPECT_NE(screen("shots/shot-0001.png"), screen("shots/shot-0002.png"));  // "key 2D78" shown
}

TEST_F(Pcdos, ToneLogHasEveryToneOnTheVirtualClock) {
    keys("xy");
    EXPECT_EQ(run("--keys keys.txt --tone-log tones.txt keytest").status, 3);
    // Each line has the frequency, the start and the length in milliseconds. keytest delays 100 ms
    // per tone and a key wait takes no virtual time, so the three tones before the three waits
    // start at 0, 100 and 200.
    EXPECT_EQ(file("tones.txt"), "440 0 100\n440 100 100\n440 200 100\n");
}

TEST_F(Pcdos, TextLogHasWaitsScreenRowsAndDosTexts) {
    keys("q");
    // Both programs run in turn on one machine, so the log holds egafont's text as well as
    // keytest's.
    EXPECT_EQ(run("--keys keys.txt --text-log log.txt egafont keytest").status, 3);
    std::string log = file("log.txt");
    EXPECT_NE(log.find("text page=0 x=0 y=0 colour=0 font=dos size=1 dir=h \"VARNOLIS"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("wait 1 mode=03"), std::string::npos) << log;
    EXPECT_NE(log.find("row 0 \"VARNOLIS"), std::string::npos) << log;
    // The text is logged as the bytes written, so the carriage return (0Dh) and line feed (0Ah) of
    // the printf appear as their code page symbols ♪ and ◙.
    EXPECT_NE(log.find("font=dos size=1 dir=h \"key 1071♪◙\""), std::string::npos) << log;
    EXPECT_NE(log.find("wait 2"), std::string::npos);
}

TEST_F(Pcdos, ConioTextIsLoggedInUtf8) {
    keys("");
    EXPECT_EQ(run("--keys keys.txt --text-log log.txt egafont cyrtext").status, 3);
    std::string log = file("log.txt");
    // gotoxy(3, 2) counts from 1 and the log from 0, hence x=2 y=1. Colour 30 is the attribute
    // byte: background 1 * 16 + foreground 14.
    EXPECT_NE(log.find("text page=0 x=2 y=1 colour=30 font=conio size=1 dir=h \"Привет, мир!"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("row 1 \"  Привет, мир!"), std::string::npos) << log;
}

TEST_F(Pcdos, CyrillicShowsThroughEgafontsFontAndNotWithoutIt) {
    keys("");
    // With an empty script the run ends at cyrtext's getch, after all its lines are drawn, so both
    // pictures show the finished screen.
    EXPECT_EQ(run("--keys keys.txt --screenshot with.png egafont cyrtext").status, 3);
    EXPECT_EQ(run("--keys keys.txt --screenshot without.png cyrtext").status, 3);
    Screen with = screen("with.png"), without = screen("without.png");
    // The cell comparison below reads both pictures at the same coordinates, so a difference in
    // size must stop the test first.
    ASSERT_EQ(with.rgb.size(), without.rgb.size());
    // Rows and columns count from 0: differs(1, 2) compares y 14 to 27 and x 16 to 23, and one
    // unequal pixel is enough.
    auto differs = [&](int row, int col) {  // one 8x14 cell
        for (int y = row * 14; y < row * 14 + 14; ++y)
            for (int x = col * 8; x < col * 8 + 8; ++x)
                if (with.at(x, y) != without.at(x, y)) return true;
        return false;
    };
    EXPECT_TRUE(differs(1, 2));    // П: Cyrillic from egafont, Å (8Fh) from the ROM
    EXPECT_FALSE(differs(5, 2));   // Latin line: the same code page 437 glyphs
    EXPECT_FALSE(differs(3, 36));  // ░: shading blocks are the same in both
}

TEST_F(Pcdos, RunsAreDeterministic) {
    keys("ab");
    run("--keys keys.txt --screenshot one.png --text-log one.txt egafont keytest");
    run("--keys keys.txt --screenshot two.png --text-log two.txt egafont keytest");
    // Whole files are compared, so anything taken from real time or left over from the first run
    // would show.
    EXPECT_EQ(file("one.png"), file("two.png"));
    EXPECT_EQ(file("one.txt"), file("two.txt"));
}

TEST_F(Pcdos, AKeyLoopOfTheProgramsOwnIsAKeyWaitButAFlushIsNot) {
    for (const char* program : {"blinker", "busypoll"}) {  // with delays, and without any
        keys("aq");
        PcdosRun r = run(std::string("--keys keys.txt ") + program);
        EXPECT_EQ(r.status, 0) << program;
        EXPECT_EQ(r.out, "got a\r\ngot q\r\n") << program;
        keys("a");
        r = run(std::string("--keys keys.txt ") + program);
        EXPECT_EQ(r.status, 3) << program;
        EXPECT_EQ(r.out, "got a\r\npcdos: " + std::string(program) +
                             " waits for a key at key wait 2; the key script has no more\n")
            << program;
    }
}

TEST_F(Pcdos, AKeyScriptFileWrittenOnWindowsGivesOneEnterPerLine) {
    keys("a\r\nb\r\n{Esc}\r\n");
    PcdosRun r = run("--keys keys.txt keytest");
    EXPECT_EQ(r.status, 7);
    // Each CR LF gives one 1C0Dh, not two. The line end after {Esc} is never asked for, because
    // keytest has already exited.
    EXPECT_EQ(r.out, "key 1E61\r\nkey 1C0D\r\nkey 3062\r\nkey 1C0D\r\nkey 011B\r\n");
}

TEST_F(Pcdos, HelpPrintsTheUsage) {
    PcdosRun r = run_window("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "usage: pcdos [--headless] [--keys FILE] [--screenshot FILE.png] [--shots DIR] "
              "[--text-log FILE] [--tone-log FILE] PROGRAM...\n");
}

TEST_F(Pcdos, BadCommandLinesAndUnwritableOutputsEndWithStatus2BeforeAnyProgramRuns) {
    keys("{Esc}");
    std::ofstream(dir / "plain-file") << "not a folder";
    fs::create_directories(dir / "folder");
    struct Case {
        const char* args;
        const char* message;
    };
    for (const Case& c : {
             Case{"--keys missing.txt keytest", "pcdos: cannot read key script missing.txt\n"},
             Case{"--keys folder keytest", "pcdos: cannot read key script folder\n"},
             Case{"keytest --keys", "pcdos: missing value after --keys\n"},
             Case{"--bogus keytest", "pcdos: unknown option --bogus\n"},
             Case{"--keys keys.txt", "pcdos: no program to run\n"},
             Case{"--keys keys.txt --shots plain-file/shots keytest",
                  "pcdos: cannot write screenshots into plain-file/shots: "},
             Case{"--keys keys.txt --shots plain-file keytest",
                  "pcdos: cannot write screenshots into plain-file: "},
             Case{"--keys keys.txt --text-log missing/log.txt keytest",
                  "pcdos: cannot write the text log missing/log.txt: No such file or directory\n"},
             Case{"--keys keys.txt --tone-log folder keytest",
                  "pcdos: cannot write the tone log folder: Is a directory\n"},
             Case{"--keys keys.txt --screenshot missing/end.png keytest",
                  "pcdos: cannot write the screenshot missing/end.png: "},
             Case{"--keys keys.txt --screenshot folder keytest",
                  "pcdos: cannot write the screenshot folder: Is a directory\n"},
         }) {
        PcdosRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.out.rfind(c.message, 0), 0u) << c.args << "\n" << r.out;
        EXPECT_EQ(r.out.find("key 011B"), std::string::npos) << c.args;  // keytest never ran
    }
}

TEST_F(Pcdos, TheWindowWithoutADisplaySaysSo) {
    // The first case has no display variables at all; the second names a display but makes SDL use
    // its dummy driver, which shows no window.
    for (const char* env :
         {"env -u DISPLAY -u WAYLAND_DISPLAY", "env DISPLAY=:77 SDL_VIDEODRIVER=dummy"}) {
        PcdosRun r = run_window("keytest", env);
        EXPECT_EQ(r.status, 2) << env;
        EXPECT_EQ(r.out, "pcdos: no display; use --headless\n") << env;
    }
}

TEST_F(Pcdos, AScreenshotOntoAFileThatCannotBeWrittenIsRefusedBeforeAnyProgramRuns) {
    keys("{Esc}");
    const fs::path shot = dir / "read-only.png";
    std::ofstream(shot) << "kept";
    fs::permissions(shot, fs::perms::owner_read);
    // The superuser writes a read-only file: an immutable one stands in for it.
    const bool immutable =
        ::geteuid() == 0 &&
        std::system(("chattr +i " + shot.string() + " 2>/dev/null").c_str()) == 0;
    if (::geteuid() == 0 && !immutable) GTEST_SKIP() << "no read-only file for the superuser";
    PcdosRun r = run("--keys keys.txt --screenshot read-only.png keytest");
    if (immutable) std::system(("chattr -i " + shot.string()).c_str());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out.rfind("pcdos: cannot write the screenshot read-only.png: ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find("key 011B"), std::string::npos);  // keytest never ran
    EXPECT_EQ(file("read-only.png"), "kept");
}

TEST_F(Pcdos, AnExistingScreenshotFileIsWrittenOverAtTheEnd) {
    keys("{Esc}");
    std::ofstream(dir / "end.png") << "old";
    PcdosRun r = run("--keys keys.txt --screenshot end.png keytest");
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(screen("end.png").width, 640);
}

TEST_F(Pcdos, AFaultInTheKeyScriptNamesItsFileLineAndColumnWithoutTheUsage) {
    keys("ab\n  {Return}");
    PcdosRun r = run("--keys keys.txt keytest");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "pcdos: keys.txt:2:3: unknown key {Return}\n");
}

// pcdos in its window on a virtual X display, typed at on the Russian layout: the letters come
// through the window's text input, and the run ends with the program's status and nothing from
// the leak checker of the sanitizer build.
TEST_F(Pcdos, AWindowRunTakesCyrillicTypingAndEndsCleanly) {
    const char* tools = "{ command -v xvfb-run && command -v xdotool && command -v setxkbmap; }";
    if (std::system((std::string(tools) + " >/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no virtual X display, xdotool or setxkbmap";
    pcdos_.write("drive.sh", R"(setxkbmap ru
"$@" >run.out 2>run.err &
pcdos=$!
timeout 60 xdotool search --sync --onlyvisible --name "keytest - pcdos" >/dev/null
sleep 0.5
xdotool key --delay 200 Cyrillic_ef shift+Cyrillic_ya Escape
timeout 60 sh -c 'until grep -q "key 011B" run.out; do sleep 0.1; done'
xdotool key Return
wait $pcdos
status=$?
cat run.out
cat run.err >&2
exit $status
)");
    PcdosRun r = run_window("keytest",
                            "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy timeout 120 "
                            "xvfb-run -a sh drive.sh");
    EXPECT_EQ(r.status, 7) << r.out;
    EXPECT_EQ(r.out, "key 1EE4\r\nkey 2C9F\r\nkey 011B\r\n");  // ф on A, Я on Z
}

}  // namespace
