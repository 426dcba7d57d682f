#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "vcl/actnlist.h"
#include "vcl/comctrls.h"
#include "vcl/cp1251.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"
#include "vcl_fixture.h"

namespace {

// Windows' virtual keys.
constexpr int VK_BACK = 0x08, VK_RETURN = 0x0D, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
              VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
              VK_DELETE = 0x2E, VK_F10 = 0x79;

class MemoTest : public VclTest {
  protected:
    // The base SetUp comes first: it initializes the Application that NewForm passes to the form
    // as its owner.
    void SetUp() override {
        VclTest::SetUp();
        form = NewForm();
        log = new TRichEdit(form);
        log->SetParent(form);
    }
    // Neither pointer is deleted here: the application owns the form, and the rich edit is
    // constructed with the form as its owner.
    TForm* form = nullptr;
    TRichEdit* log = nullptr;
};

TEST_F(MemoTest, AnEmptyControlHasNoLinesAndEachAddedLineEndsWithABreak) {
    EXPECT_EQ(log->Lines()->Count(), 0);
    // An added empty line still counts, because its break is stored; that is why Text() below
    // starts with a bare "\r\n".
    log->Lines()->Add("");
    EXPECT_EQ(log->Lines()->Count(), 1);
    log->Lines()->Add("Колличество установленных СОМ портов:");
    log->Lines()->Add("COM1");
    EXPECT_EQ(log->Lines()->Count(), 3);
    EXPECT_EQ(log->Lines()->Get(1), "Колличество установленных СОМ портов:");
    EXPECT_EQ(log->Text(), "\r\nКолличество установленных СОМ портов:\r\nCOM1\r\n");
    // Three lines have the indexes 0 to 2, so 3 is the first one out of range.
    EXPECT_THROW(log->Lines()->Get(3), EListError);
}

// A log that grows on every pass of the loop takes its lines in and repaints at most once per
// screen frame, and still holds every line in order.
TEST_F(MemoTest, ALogGrowingOnEveryPassRepaintsAtMostOncePerScreenFrame) {
    auto* edit = static_cast<QAbstractScrollArea*>(log->Widget());
    log->SetBounds(0, 0, 300, 200);
    // Lets the resize settle before the counter exists, so its paints are not charged to the loop.
    Application->ProcessMessages();
    PaintCounter counter(edit->viewport());
    QElapsedTimer clock;
    clock.start();
    constexpr int kLines = 300;
    for (int i = 0; i < kLines; ++i) {
        log->Lines()->Add("line " + IntToStr(i));
        Application->ProcessMessages();
        // Stretches the 300 passes over at least 300 ms. At 60 Hz that is about 18 frames, so one
        // paint for each pass would clearly break the limit below.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double rate = QGuiApplication::primaryScreen()->refreshRate();
    // Nanoseconds times frames per second, over 1e9, gives the frames that went by: half a second
    // at 60 Hz makes 30. A screen reporting a rate below 1 is taken as 60 Hz.
    const double frames = double(clock.nsecsElapsed()) * (rate >= 1 ? rate : 60) / 1e9;
    EXPECT_GT(counter.paints, 0);
    // The 2 extra paints allow for the partly elapsed frames at either end of the measurement.
    EXPECT_LE(counter.paints, frames + 2);
    ASSERT_EQ(log->Lines()->Count(), kLines);
    for (int i = 0; i < kLines; i += 37) EXPECT_EQ(log->Lines()->Get(i), "line " + IntToStr(i));
    EXPECT_EQ(log->Lines()->Get(kLines - 1), "line " + IntToStr(kLines - 1));
}

// A log and an edit changing on every tick of a 10 ms timer repaint once per screen frame, and
// the frames' flushes and repaints ride on the ticks' wake-ups: the loop sleeps about once a
// tick, not once a tick and once or twice a frame.
TEST_F(MemoTest, ChangesOnEveryTickRepaintOncePerFrameInTheTicksWakeUps) {
    auto* edit = static_cast<QAbstractScrollArea*>(log->Widget());
    log->SetBounds(0, 0, 300, 200);
    auto* value = new TEdit(form);
    value->SetParent(form);
    value->SetBounds(0, 210, 100, 24);
    Application->ProcessMessages();
    PaintCounter counter(edit->viewport());
    int ticks = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        log->Lines()->Add("line " + IntToStr(ticks));
        value->SetText(IntToStr(ticks));
    });
    auto sleeps = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_nvcsw;
    };
    QEventLoop loop;
    QTimer::singleShot(600, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    const long before = sleeps();
    clock.start();
    tick.start(10);
    loop.exec();
    const long slept = sleeps() - before;
    const double rate = QGuiApplication::primaryScreen()->refreshRate();
    const double frames = double(clock.nsecsElapsed()) * (rate >= 1 ? rate : 60) / 1e9;
    ASSERT_GT(ticks, 20);
    EXPECT_LE(counter.paints, frames + 2);
    EXPECT_GE(counter.paints, std::min<double>(ticks, frames) * 0.7);
    EXPECT_LE(slept, ticks * 1.25 + 5) << ticks << " ticks, " << counter.paints << " paints";
}

// A scroll inside the window's paint moves pixels the window is painting, and parts of it stay
// blank. A line added to a log scrolls it between paints instead.
TEST_F(MemoTest, AnAddedLineScrollsTheLogOutsideAnyPaint) {
    auto* edit = static_cast<QAbstractScrollArea*>(log->Widget());
    log->SetBounds(0, 0, 300, 100);
    // Fifty lines overflow a control 100 pixels high, so there is something to scroll.
    for (int i = 0; i < 50; ++i) log->Lines()->Add("line " + IntToStr(i));
    Application->ProcessMessages();
    bool painting = false;
    int scrollsInPaint = 0;
    QObject::connect(edit->verticalScrollBar(), &QScrollBar::valueChanged,
                     [&](int) { scrollsInPaint += painting ? 1 : 0; });
    PaintCounter counter(edit->viewport());
    // Taken before the Add, so the loop below can tell when the view has moved.
    const int scrolled = edit->verticalScrollBar()->value();
    log->Lines()->Add("line 50");
    // The text must be readable at once, even if the view has not scrolled to it yet.
    EXPECT_EQ(log->Lines()->Get(50), "line 50");
    painting = true;
    // grab() renders the widget before it returns, so the flag is up for exactly that paint.
    edit->grab();
    painting = false;
    // Without a real paint, a count of 0 scrolls inside it would prove nothing.
    ASSERT_GT(counter.paints, 0);
    QElapsedTimer clock;
    clock.start();
    // The scroll may come through the event loop, so it gets up to 5 seconds; on a timeout the
    // last check fails.
    while (edit->verticalScrollBar()->value() == scrolled && clock.elapsed() < 5000)
        Application->ProcessMessages();
    EXPECT_EQ(scrollsInPaint, 0);
    EXPECT_GT(edit->verticalScrollBar()->value(), scrolled);
}

TEST_F(MemoTest, LinesInsertDeleteAndPut) {
    TStrings* lines = log->Lines();
    // The list goes a c, then a b c, then a b c d, then b c d, and ends as B c d. Inserting at 3,
    // which equals the count, appends.
    lines->SetText("a\r\nc\r\n");
    lines->Insert(1, "b");
    lines->Insert(3, "d");
    lines->Delete(0);
    lines->Put(0, "B");
    EXPECT_EQ(log->Text(), "B\r\nc\r\nd\r\n");
    lines->Clear();
    EXPECT_EQ(lines->Count(), 0);
    EXPECT_EQ(log->Text(), "");
}

TEST_F(MemoTest, EveryProgramChangeRunsOnChangeAndASameTextDoesNot) {
    int changes = 0;
    log->OnChange = [&](TObject*) { ++changes; };
    // The three counted changes are the two Adds and the first Clear. SetText gives the text
    // already there and the second Clear finds the control empty, so neither runs the handler.
    log->Lines()->Add("x");
    log->SetText("x\r\n");
    log->Lines()->Add("y");
    log->Clear();
    log->Clear();
    EXPECT_EQ(changes, 3);
}

TEST_F(MemoTest, SelectionCountsALineBreakAsOneCharacter) {
    log->Lines()->Add("ab");
    log->Lines()->Add("TDE x TDE");
    // "ab" takes 0 and 1 and the break takes 2, so the match starts at 3; an offset into Text()
    // would be 4. The 100 reaches well past the 13 characters held, which is allowed.
    const int first = log->FindText("TDE", 0, 100, TSearchTypes{stMatchCase});
    EXPECT_EQ(first, 3);
    log->SetSelStart(first);
    log->SetSelLength(3);
    EXPECT_EQ(log->SelText(), "TDE");
    // Searching on from 6, just past the first match, skips "E x " and finds the second at 9.
    const int next = log->FindText("TDE", first + 3, 100, TSearchTypes{stMatchCase});
    EXPECT_EQ(next, 9);
    EXPECT_EQ(log->FindText("TDE", next + 3, 100, TSearchTypes{stMatchCase}), -1);
    EXPECT_EQ(log->FindText("tde", 0, 100, TSearchTypes{stMatchCase}), -1);
    EXPECT_EQ(log->FindText("", 0, 100, TSearchTypes{}), -1);
}

TEST_F(MemoTest, AddLeavesTheCaretAfterTheNewLine) {
    log->Lines()->Add("first");
    log->SelectAll();
    // Five letters and one break make 6. The next Add drops this selection and puts the caret at 6
    // + 7 = 13.
    EXPECT_EQ(log->SelLength(), 6);
    log->Lines()->Add("second");
    EXPECT_EQ(log->SelLength(), 0);
    EXPECT_EQ(log->SelStart(), 13);
}

TEST_F(MemoTest, SelectAllCopyAndPasteCarryTheLines) {
    log->Lines()->Add(" Базовый регистр порта : $3F8");
    log->Lines()->Add("");
    auto* viewer = new TRichEdit(form);
    viewer->SetParent(form);
    viewer->Lines()->Add("old");
    viewer->Clear();
    log->SelectAll();
    log->CopyToClipboard();
    viewer->PasteFromClipboard();
    EXPECT_EQ(viewer->Text(), log->Text());
    EXPECT_EQ(viewer->Lines()->Count(), 2);
    // Utf8Length counts characters, not bytes, which matters for the Cyrillic text. The 2 stands
    // for the breaks of both lines, the second line being empty.
    EXPECT_EQ(log->SelLength(), static_cast<int>(Utf8Length(log->Lines()->Get(0))) + 2);
}

TEST_F(MemoTest, ProgramChangesCannotBeUndoneButTheUsersCan) {
    log->Lines()->Add("log line");
    // A program's change leaves nothing to undo, so the Undo below takes back the typed "z" and
    // leaves the added line.
    EXPECT_FALSE(log->CanUndo());
    Testing::UserType(log, "z");
    EXPECT_TRUE(log->CanUndo());
    log->Undo();
    EXPECT_EQ(log->Text(), "log line\r\n");
}

TEST_F(MemoTest, LinesSaveAndLoadInCodePage1251) {
    const auto path = std::filesystem::temp_directory_path() / "vcl_memo_lines.txt";
    log->Lines()->Add("Подключено к : Com1");
    log->Lines()->Add("");
    log->Lines()->SaveToFile(path.string());
    // Binary mode keeps the reader from translating "\r\n", so the comparison sees the bytes as
    // saved.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    EXPECT_EQ(bytes.str(), Utf8ToCp1251("Подключено к : Com1\r\n\r\n"));
    auto* viewer = new TMemo(form);
    viewer->Lines()->LoadFromFile(path.string());
    EXPECT_EQ(viewer->Text(), log->Text());
    std::filesystem::remove(path);
}

TEST_F(MemoTest, AddedLinesComeBeforeTheUsersNextKeyAndAfterAnUnendedLine) {
    Testing::UserType(log, "abc");
    // The typed "abc" has no break, so Add first ends that line. The new line then stays without a
    // break of its own, and the next Add and the typed "!" continue from there.
    log->Lines()->Add("x");
    EXPECT_EQ(log->Lines()->Count(), 2);
    EXPECT_EQ(log->Text(), "abc\r\nx");
    log->Lines()->Add("y");
    Testing::UserType(log, "!");
    EXPECT_EQ(log->Text(), "abc\r\nx\r\ny!");
}

TEST_F(MemoTest, KeyPressWorksOnMemosToo) {
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    memo->OnKeyPress = [](TObject*, char& key) {
        // The handler gets the key by reference; setting it to 0 swallows the character before it
        // reaches the text.
        if (key == 'x') key = 0;
    };
    Testing::UserType(memo, "axb");
    EXPECT_EQ(memo->Text(), "ab");
}

// The user's editing keys on a memo: typing, breaks, the caret keys with and without Shift,
// deleting either way, and the single-level undo that undoes itself.
TEST_F(MemoTest, TheUsersKeysEditTheText) {
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    memo->SetBounds(0, 0, 300, 100);
    Testing::UserType(memo, "abc");
    Testing::UserKey(memo, VK_RETURN);
    Testing::UserType(memo, "Жук");
    EXPECT_EQ(memo->Text(), "abc\r\nЖук");
    EXPECT_EQ(memo->Lines()->Count(), 2);
    Testing::UserKey(memo, VK_LEFT, TShiftState{ssShift});
    Testing::UserKey(memo, VK_LEFT, TShiftState{ssShift});
    EXPECT_EQ(memo->SelText(), "ук");
    // With a selection, Backspace deletes just the selected text and not the character before it
    // as well.
    Testing::UserKey(memo, VK_BACK);
    EXPECT_EQ(memo->Text(), "abc\r\nЖ");
    // Up and Home bring the caret to offset 0, so Delete removes the "a" ahead of it.
    Testing::UserKey(memo, VK_UP);
    Testing::UserKey(memo, VK_HOME);
    Testing::UserKey(memo, VK_DELETE);
    EXPECT_EQ(memo->Text(), "bc\r\nЖ");
    memo->Undo();
    EXPECT_EQ(memo->Text(), "abc\r\nЖ");
    // The second Undo reverts the first, so the "a" goes again.
    memo->Undo();
    EXPECT_EQ(memo->Text(), "bc\r\nЖ");
    Testing::UserKey(memo, VK_END, TShiftState{ssCtrl});
    // "bc" is 0 and 1, the break 2 and the last letter 3, so the end of the text is 4.
    EXPECT_EQ(memo->SelStart(), 4);
    memo->SetReadOnly(true);
    Testing::UserType(memo, "x");
    EXPECT_EQ(memo->Text(), "bc\r\nЖ");
}

// Ctrl with the arrows moves by words, a line break counting as a gap between them.
TEST_F(MemoTest, CtrlArrowsMoveByWords) {
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    memo->SetBounds(0, 0, 300, 100);
    Testing::UserType(memo, "ab, cd");
    Testing::UserKey(memo, VK_RETURN);
    Testing::UserType(memo, "ef");
    // The words start at 0, 4 and 7: "ab, " takes 0 to 3, "cd" 4 and 5, the break 6. The comma
    // makes no stop of its own, and the last move right goes to the end of the text, 9.
    const std::vector<std::pair<int, int>> moves = {{VK_LEFT, 7},  {VK_LEFT, 4},  {VK_LEFT, 0},
                                                    {VK_RIGHT, 4}, {VK_RIGHT, 7}, {VK_RIGHT, 9}};
    for (const auto& [key, expected] : moves) {
        Testing::UserKey(memo, key, TShiftState{ssCtrl});
        EXPECT_EQ(memo->SelStart(), expected);
    }
}

// The control holds the window's code page: what it cannot hold becomes '?'.
TEST_F(MemoTest, APastedCharacterOutsideTheCodePageBecomesAQuestionMark) {
    // Code page 1251 has the numero sign but not the arrow, so a single character changes.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("№ 1 → 2\r\nend"));
    log->PasteFromClipboard();
    EXPECT_EQ(log->Text(), "№ 1 ? 2\r\nend");
    EXPECT_EQ(log->Lines()->Count(), 2);
}

// A line wider than the memo wraps at blanks into rows; the caret keys move by rows, and a
// click puts the caret where it falls.
TEST_F(MemoTest, ALongLineWrapsIntoRowsAtBlanks) {
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    memo->SetBounds(0, 0, 120, 200);
    form->Show();
    Application->ProcessMessages();
    const String line = "Чтение 4096 символов; чтение 4096 символов; чтение 4096 символов";
    memo->Lines()->Add(line);
    Application->ProcessMessages();
    auto* edit = static_cast<QAbstractScrollArea*>(memo->Widget());
    memo->SetSelStart(0);
    // End stops at the end of the wrapped row, not of the whole line, which is how the test learns
    // where the row broke.
    Testing::UserKey(memo, VK_END);
    const int firstRowEnd = memo->SelStart();
    EXPECT_GT(firstRowEnd, 0);
    // SelStart counts characters, so the bound is Utf8Length. For the same reason the check of the
    // blank further down indexes the code page 1251 form, which has one byte for each character.
    EXPECT_LT(firstRowEnd, static_cast<int>(Utf8Length(line)));
    memo->SetSelLength(0);
    memo->SetSelStart(0);
    Testing::UserKey(memo, VK_DOWN);
    // Down from the start of the first row lands at the start of the second, one past the blank at
    // the break.
    EXPECT_EQ(memo->SelStart(), firstRowEnd + 1);
    // The row ends before a blank, which hangs past the edge; the next row starts a word.
    EXPECT_EQ(Utf8ToCp1251(line)[static_cast<std::size_t>(firstRowEnd)], ' ');
    // Wrapping affects the display alone: the rows are still one line of the list.
    EXPECT_EQ(memo->Lines()->Count(), 1);
    // A click near the top left corner falls before the first character. It goes to the viewport,
    // the widget that takes the mouse in a scroll area, and moves the caret back from the second
    // row.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 3), QPointF(2, 3), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit->viewport(), &press);
    EXPECT_EQ(memo->SelStart(), 0);
}

// A key of a sequence, with its shift state.
struct Press {
    int vk;
    TShiftState shift = {};
};

// Up, Down, PgUp and PgDn aim at the column where the first of them started; every other move
// (End, Home, Left, Right, Ctrl+End, a click) starts from where it puts the caret.
TEST_F(MemoTest, OnlyMovesByRowsKeepTheirColumn) {
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    memo->SetBounds(0, 0, 300, 100);
    memo->SetWordWrap(false);
    String text = "ab\r\nabcdef\r\nabcdefgh";
    for (int i = 0; i < 2000; ++i) text += "\r\nabcdefgh";
    memo->SetText(text);
    const int length = 18 + 2000 * 9;
    const struct {
        const char* name;
        std::vector<Press> keys;
        int expected;
    } cases[] = {
        {"Ctrl+Home Down End Up", {{VK_HOME, {ssCtrl}}, {VK_DOWN}, {VK_END}, {VK_UP}}, 2},
        {"Down Right Right Up",
         {{VK_HOME, {ssCtrl}}, {VK_DOWN}, {VK_RIGHT}, {VK_RIGHT}, {VK_UP}},
         2},
        {"Down End Left Up", {{VK_HOME, {ssCtrl}}, {VK_DOWN}, {VK_END}, {VK_LEFT}, {VK_UP}}, 2},
        {"Down End Down", {{VK_HOME, {ssCtrl}}, {VK_DOWN}, {VK_END}, {VK_DOWN}}, 16},
        {"Down End Up Down", {{VK_HOME, {ssCtrl}}, {VK_DOWN}, {VK_END}, {VK_UP}, {VK_DOWN}}, 9},
        {"Ctrl+Home PgDn Ctrl+End PgUp PgDn*20",
         [] {
             std::vector<Press> keys{
                 {VK_HOME, {ssCtrl}}, {VK_NEXT}, {VK_END, {ssCtrl}}, {VK_PRIOR}};
             for (int i = 0; i < 20; ++i) keys.push_back({VK_NEXT});
             return keys;
         }(),
         length},
    };
    for (const auto& c : cases) {
        for (const Press& key : c.keys) Testing::UserKey(memo, key.vk, key.shift);
        EXPECT_EQ(memo->SelStart(), c.expected) << c.name;
    }
    // A click past the end of the first line, then Down: the column of the click.
    Testing::UserKey(memo, VK_HOME, {ssCtrl});
    Testing::UserKey(memo, VK_DOWN);
    QWidget* viewport = static_cast<QAbstractScrollArea*>(memo->Widget())->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(200, 3), QPointF(200, 3), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    ASSERT_EQ(memo->SelStart(), 2);
    Testing::UserKey(memo, VK_DOWN);
    EXPECT_EQ(memo->SelStart(), 5);
    Testing::UserType(memo, "!");
    EXPECT_EQ(memo->Lines()->Get(1), "ab!cdef");
}

// A run of typing, of Backspace or of Delete is one undo step; the next undo redoes it.
TEST_F(MemoTest, ARunOfTypingOrDeletingUndoesAsOneStep) {
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    const struct {
        const char* name;
        std::vector<Press> keys;
        const char* edited;
    } cases[] = {
        {"typing", {}, "0123456789abc"},
        {"Backspace", {{VK_BACK}, {VK_BACK}, {VK_BACK}}, "0123456"},
        {"Delete", {{VK_HOME}, {VK_DELETE}, {VK_DELETE}, {VK_DELETE}}, "3456789"},
        {"Delete after a move", {{VK_LEFT}, {VK_LEFT}, {VK_DELETE}, {VK_DELETE}}, "01234567"},
    };
    for (const auto& c : cases) {
        memo->SetText("0123456789");
        memo->SetSelStart(10);
        if (c.keys.empty()) Testing::UserType(memo, "abc");
        for (const Press& key : c.keys) Testing::UserKey(memo, key.vk, key.shift);
        EXPECT_EQ(memo->Text(), c.edited) << c.name;
        memo->Undo();
        EXPECT_EQ(memo->Text(), "0123456789") << c.name;
        memo->Undo();
        EXPECT_EQ(memo->Text(), c.edited) << c.name << ": the second undo redoes";
    }
    // A Backspace after typing, or typing after Backspace, is a step of its own.
    memo->SetText("x");
    memo->SetSelStart(1);
    Testing::UserType(memo, "ab");
    Testing::UserKey(memo, VK_BACK);
    memo->Undo();
    EXPECT_EQ(memo->Text(), "xab");
}

// The menu of the keyboard (Shift+F10, or the Menu key) opens at the caret.
TEST_F(MemoTest, ShiftF10OpensTheContextMenuAtTheCaret) {
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    memo->SetBounds(10, 10, 300, 150);
    memo->SetText("first\r\nsecond line");
    Application->ProcessMessages();
    memo->Widget()->setFocus();
    memo->SetSelStart(12);
    const QPoint caret = memo->Widget()->mapToGlobal(
        memo->Widget()->inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
    QPoint shownAt(-1, -1);
    int items = 0;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shownAt = menu->pos();
            items = static_cast<int>(menu->actions().size());
            menu->close();
        }
    });
    Testing::UserKey(memo, VK_F10, {ssShift});
    EXPECT_GT(items, 0);
    EXPECT_EQ(shownAt, caret);
}

// The context menu shows a key beside a command only when that key does it where the menu
// opens: a window whose menu takes Ctrl+X for leaving shows none for cutting.
TEST_F(MemoTest, TheContextMenuShowsOnlyKeysThatDoWhatItSays) {
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    memo->SetBounds(10, 10, 300, 150);
    memo->SetText("some text");
    memo->Widget()->setFocus();
    form->SetActiveControl(memo);
    memo->SelectAll();
    auto menuTexts = [&] {
        std::vector<QString> texts;
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions()) texts.push_back(action->text());
                menu->close();
            }
        });
        Testing::UserKey(memo, VK_F10, {ssShift});
        return texts;
    };
    // Undo, a separator, Cut, Copy, Paste, Delete, a separator, Select All.
    constexpr int kCut = 2, kCopy = 3;
    auto keysOf = [](const std::vector<QString>& texts, int item) {
        if (texts.size() != 8) return QString("(no menu)");
        const QString& text = texts[static_cast<std::size_t>(item)];
        const auto tab = text.indexOf(QLatin1Char('\t'));
        return tab < 0 ? QString() : text.mid(tab + 1);
    };
    std::vector<QString> texts = menuTexts();
    EXPECT_EQ(keysOf(texts, kCut), "Ctrl+X") << "no window shortcut: the control's own key";

    auto* mainMenu = new TMainMenu(form);
    auto* file = new TMenuItem(form);
    file->SetCaption("Файл");
    mainMenu->Items()->Add(file);
    auto* leave = new TMenuItem(form);
    leave->SetCaption("Выход");
    leave->SetShortCut(TextToShortCut("Ctrl+X"));
    leave->OnClick = [](TObject*) {};
    file->Add(leave);
    auto* actions = new TActionList(form);
    auto* copy = new TEditCopy(form);
    copy->SetActionList(actions);
    form->SetMenu(mainMenu);
    texts = menuTexts();
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(QLatin1String("Ctrl+X"))) << text.toStdString();
    EXPECT_EQ(keysOf(texts, kCopy), "Ctrl+C") << "the window's copy action copies from here";
    // An item left disabled lets the key through to the control again.
    leave->SetEnabled(false);
    EXPECT_EQ(keysOf(menuTexts(), kCut), "Ctrl+X");
}

// The scroll bar's range ends where the last row stands at the bottom of the window: the caret
// put on the last line is in view, and nothing is left below it.
TEST_F(MemoTest, TheScrollRangeEndsWithTheLastRowAtTheBottom) {
    auto* edit = static_cast<QAbstractScrollArea*>(log->Widget());
    log->SetBounds(0, 0, 300, 100);
    String text = "line 0";
    for (int i = 1; i < 100; ++i) text += "\r\nline " + IntToStr(i);
    log->SetText(text);
    Application->ProcessMessages();
    Testing::UserKey(log, VK_END, TShiftState{ssCtrl});
    QScrollBar* bar = edit->verticalScrollBar();
    const QRect view = edit->viewport()->geometry();
    auto caret = [&] { return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect(); };
    EXPECT_TRUE(view.contains(caret())) << "the caret on the last line is out of view";
    bar->setValue(bar->maximum());
    EXPECT_LE(caret().bottom(), view.bottom());
    EXPECT_GT(caret().bottom() + caret().height(), view.bottom()) << "room below the last row";
}

}  // namespace
