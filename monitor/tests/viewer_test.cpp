// The log and help viewer: its design, menu, search, copy of a log, text files, colour and
// font, and the hover highlight of the main window's controls.
#include <QClipboard>
#include <QGuiApplication>
#include <functional>

#include "windows_fixture.h"

namespace quillet_test {
namespace {

using ::testing::ElementsAre;

// Checks the state right after creation, before anything shows the window, so a changed design
// property fails here and not in some later behaviour test.
TEST_F(WindowsTest, ViewerTextIsPlainWhiteBoldArialWithAScrollBar) {
    CreateWindows();
    TRichEdit* text = Form2->RichEdit1;
    EXPECT_EQ(text->Parent(), Form2);
    EXPECT_EQ(text->Align(), alClient);
    EXPECT_TRUE(text->PlainText);
    EXPECT_EQ(text->Color(), clWhite);
    EXPECT_EQ(text->Font()->Name(), "Arial");
    EXPECT_EQ(text->Font()->Size(), 10);
    EXPECT_EQ(text->Font()->Style(), TFontStyles{fsBold});
    EXPECT_EQ(text->Font()->Charset(), RUSSIAN_CHARSET);
    EXPECT_EQ(text->ScrollBars(), ssVertical);
    EXPECT_EQ(Form2->Menu(), Form2->MainMenu1);
    // The exact set is compared, so an added option fails as well as a lost one. The match-case
    // box is hidden because searches compare case exactly whatever the dialog passes.
    EXPECT_EQ(Form2->FindDialog1->Options, (TFindOptions{frDown, frHideMatchCase}));
    EXPECT_EQ(Form2->Timer1->Interval(), 100u);
    // The timer has to run even while the viewer is hidden: its tick paints the hover highlight on
    // the main window's controls.
    EXPECT_TRUE(Form2->Timer1->Enabled());
    EXPECT_FALSE(Form2->Visible());
}

// An empty shortcut text converts to no shortcut, so the select-all row demands that its action
// carries none. Its menu item brings Ctrl+A instead.
TEST_F(WindowsTest, EditActionsCarryTheirCaptionsHintsAndShortCuts) {
    CreateWindows();
    const struct {
        TCustomAction* action;
        const char* caption;
        const char* hint;
        const char* shortCut;
    } cases[] = {
        {Form2->EditCopy1, "Копир", "Copy", "Ctrl+C"},
        {Form2->EditCut1, "Выр ", "Cut", "Ctrl+X"},
        {Form2->EditDelete1, "Удалить", "", "Del"},
        {Form2->EditPaste1, "&Встав", "Paste", "Ctrl+V"},
        {Form2->EditSelectAll1, "Выделит Все", "", ""},
        {Form2->EditUndo1, "&Верн", "", "Alt+BkSp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.action->Caption(), c.caption);
        EXPECT_EQ(c.action->Hint(), c.hint);
        EXPECT_EQ(c.action->ShortCut(), TextToShortCut(c.shortCut));
        EXPECT_EQ(c.action->ActionList(), Form2->ActionList1);
    }
}

// Ctrl+X stands on both N6 and N16. N6 belongs to the earlier menu, and the Ctrl+X test relies on
// it being the one that answers.
TEST_F(WindowsTest, ViewerMenuHoldsItsItemsInOrder) {
    CreateWindows();
    const struct {
        TMenuItem* item;
        TMenuItem* parent;
        const char* caption;
        const char* shortCut;
    } cases[] = {
        {Form2->N1, Form2->MainMenu1->Items(), "Файл", ""},
        {Form2->N6, Form2->N1, "Выход", "Ctrl+X"},
        {Form2->N2, Form2->MainMenu1->Items(), "Правка", ""},
        {Form2->N8, Form2->N2, "Поиск", "Ctrl+F"},
        {Form2->N14, Form2->N2, "-", ""},
        {Form2->N11, Form2->N2, "Копир", "Ctrl+C"},
        {Form2->N15, Form2->N2, "&Встав", "Ctrl+V"},
        {Form2->N16, Form2->N2, "Выр ", "Ctrl+X"},
        {Form2->N12, Form2->N2, "Выделит Все", "Ctrl+A"},
        {Form2->N17, Form2->N2, "-", ""},
        {Form2->N13, Form2->N2, "&Верн", "Alt+BkSp"},
        {Form2->N3, Form2->MainMenu1->Items(), "Вид", ""},
        {Form2->N9, Form2->N3, "Фон", ""},
        {Form2->N10, Form2->N3, "Шрифт", ""},
    };
    // One running counter per parent, so the rows must list the items of each parent in menu
    // order. N2 is the second row with the main menu as parent and must have index 1; N8, the
    // first row under N2, must have index 0.
    int index[4] = {0, 0, 0, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.item->Parent(), c.parent);
        EXPECT_EQ(c.item->Caption(), c.caption);
        EXPECT_EQ(c.item->ShortCut(), TextToShortCut(c.shortCut));
        // The last branch stands for N3 without testing for it. A row under a new parent would be
        // counted among N3's items unless it gets a slot of its own here and in the array.
        const int level = c.parent == Form2->MainMenu1->Items() ? 0
                          : c.parent == Form2->N1               ? 1
                          : c.parent == Form2->N2               ? 2
                                                                : 3;
        EXPECT_EQ(c.item->MenuIndex(), index[level]++);
    }
    // The captions alone would not show that an item does anything; the link to the action is what
    // makes it edit the text.
    EXPECT_EQ(Form2->N11->Action(), Form2->EditCopy1);
    EXPECT_EQ(Form2->N15->Action(), Form2->EditPaste1);
    EXPECT_EQ(Form2->N16->Action(), Form2->EditCut1);
    EXPECT_EQ(Form2->N12->Action(), Form2->EditSelectAll1);
    EXPECT_EQ(Form2->N13->Action(), Form2->EditUndo1);
}

TEST_F(WindowsTest, CtrlXClosesTheViewerAndCutsNothing) {
    Start();
    Form2->RichEdit1->Lines()->Add("TDE and more");
    // A caption other than the designed one, so that its return at the end proves the window went
    // through its closing code.
    Form2->SetCaption("a log");
    Form2->Show();
    Form2->RichEdit1->SetFocus();
    // With everything selected, a cut would empty the text. The line that survives shows that the
    // keystroke reached the exit item and not the cut action.
    Form2->RichEdit1->SelectAll();
    ASSERT_TRUE(Testing::PressShortCut(Form2, scCtrl | 'X', Form2->RichEdit1));
    EXPECT_FALSE(Form2->Visible());
    EXPECT_THAT(Lines(Form2->RichEdit1->Lines()), ElementsAre("TDE and more"));
    EXPECT_EQ(Form2->Caption(), "Просмотр");
}

// A standard edit key refused once (nothing selected, nothing to paste, nothing to undo) works
// as soon as its action can act, without opening the menu Правка first.
TEST_F(WindowsTest, AnEditKeyWorksAgainAfterARefusal) {
    Start();
    TRichEdit* text = Form2->RichEdit1;
    Form2->Show();
    text->SetFocus();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const struct {
        const char* name;
        TShortCut key;
        std::function<void()> refuse, allow;
        std::function<bool()> done;
    } cases[] = {
        {"Ctrl+C", scCtrl | 'C', [&] { text->SetSelLength(0); },
         [&] {
             text->SetSelStart(0);
             text->SetSelLength(3);
         },
         [&] { return clipboard->text() == "TDE"; }},
        {"Ctrl+V", scCtrl | 'V', [&] { clipboard->clear(); }, [&] { clipboard->setText("!"); },
         [&] { return text->Text() == "!TDE and more\r\n"; }},
        {"Alt+BkSp", scAlt | 0x08, [] {}, [&] { Testing::UserType(text, "x"); },
         [&] { return text->Text() == "TDE and more\r\n"; }},
    };
    for (const auto& c : cases) {
        text->SetText("TDE and more\r\n");
        text->SetSelStart(0);
        clipboard->setText("before");
        c.refuse();
        Testing::PressShortCut(Form2, c.key, text);
        c.allow();
        ASSERT_TRUE(Testing::PressShortCut(Form2, c.key, text));
        EXPECT_TRUE(c.done()) << c.name;
        EXPECT_TRUE(Form2->Visible()) << c.name;
    }
}

TEST_F(WindowsTest, CtrlAThroughTheMenuSelectsTheWholeText) {
    Start();
    Form2->RichEdit1->Lines()->Add("one");
    Form2->RichEdit1->Lines()->Add("two");
    Form2->Show();
    Form2->RichEdit1->SetFocus();
    ASSERT_TRUE(Testing::PressShortCut(Form2, scCtrl | 'A', Form2->RichEdit1));
    EXPECT_EQ(Form2->RichEdit1->SelStart(), 0);
    EXPECT_EQ(Form2->RichEdit1->SelLength(), 8);  // "one", "two", each with its line break
}

TEST_F(WindowsTest, DelRemovesTheSelectionOrTheNextLetter) {
    Start();
    Form2->RichEdit1->Lines()->Add("ABCDE");
    Form2->Show();
    Form2->RichEdit1->SetFocus();
    // Selects "BC", so the first press leaves "ADE" with the caret at 1. The second press finds no
    // selection and takes the letter after the caret, the D.
    Form2->RichEdit1->SetSelStart(1);
    Form2->RichEdit1->SetSelLength(2);
    ASSERT_TRUE(Testing::PressShortCut(Form2, 0x2E, Form2->RichEdit1));
    EXPECT_THAT(Lines(Form2->RichEdit1->Lines()), ElementsAre("ADE"));
    ASSERT_TRUE(Testing::PressShortCut(Form2, 0x2E, Form2->RichEdit1));
    EXPECT_THAT(Lines(Form2->RichEdit1->Lines()), ElementsAre("AE"));
}

// Each closing of the viewer, modal or not, gives back its caption.
TEST_F(WindowsTest, ClosingRestoresTheCaption) {
    Start();
    Form2->SetCaption("C:\\logs\\a.LOG.txt");
    Form2->Show();
    Form2->Close();
    EXPECT_EQ(Form2->Caption(), "Просмотр");

    Form2->SetCaption("Установка драйвера");
    // The answer must be queued before ShowModal, which returns only after the window is closed.
    // The caption is checked from inside, because closing resets it.
    ExpectViewer([] { EXPECT_EQ(Form2->Caption(), "Установка драйвера"); });
    Form2->ShowModal();
    EXPECT_EQ(Form2->Caption(), "Просмотр");
}

TEST_F(WindowsTest, EveryActivationOfTheViewerConfirms) {
    Start();
    ClearTones();
    Form2->Show();
    {
        SCOPED_TRACE("shown");
        ExpectTones({{1300, 150}});
    }
    // Activation has to move away first, or activating the viewer again would be no change. The
    // tones are cleared afterwards so that only the viewer's own are counted.
    Testing::UserActivate(Form1);
    ClearTones();
    Testing::UserActivate(Form2);
    {
        SCOPED_TRACE("activated");
        ExpectTones({{1300, 150}});
    }

    Form2->Close();
    // With N22 unchecked, the same showing that sounded above must stay silent.
    Form1->N22->SetChecked(false);
    ClearTones();
    Form2->Show();
    EXPECT_TRUE(Tones().empty());
}

// Gives each search test a log of two lines. The matches of "TDE" start at 3, 7 and 11, and a line
// added by a test starts at 15, as each line break counts as one position.
class SearchTest : public WindowsTest {
  protected:
    void SetUp() override {
        WindowsTest::SetUp();
        Start();
        log_ = Form1->RichEdit2;
        for (const char* line : {"xx TDE", "TDE TDE"}) log_->Lines()->Add(line);
    }
    std::pair<int, int> Selection() const { return {log_->SelStart(), log_->SelLength()}; }
    TRichEdit* log_ = nullptr;
};

TEST_F(SearchTest, FindNextStepsThroughTheMatchesAndStopsAfterTheLast) {
    // "xx TDE" + break: the second line starts at 7.
    const std::pair<int, int> expected[] = {{3, 3}, {7, 3}, {11, 3}, {11, 3}};
    for (const auto& selection : expected) {
        SearchText(log_, "TDE");
        EXPECT_EQ(Selection(), selection);
    }
    EXPECT_EQ(Form1->ActiveControl(), log_);
}

TEST_F(SearchTest, SearchIsCaseSensitive) {
    const std::pair<int, int> before = Selection();
    EXPECT_FALSE(SearchText(log_, "tde"));
    EXPECT_EQ(Selection(), before);
    // A failed search must not move the focus into the log; a successful one does.
    EXPECT_NE(Form1->ActiveControl(), log_);
}

TEST_F(SearchTest, WithoutASelectionTheSearchStartsAtTheTop) {
    SearchText(log_, "TDE");
    SearchText(log_, "TDE");
    // The caret is still at 7 after this. The next result is 3, so it is the empty selection, not
    // the caret position, that sends the search back to the top.
    log_->SetSelLength(0);  // a click into the log
    SearchText(log_, "TDE");
    EXPECT_EQ(Selection(), (std::pair<int, int>{3, 3}));
}

TEST_F(SearchTest, ACyrillicTextIsSelectedByItsLetters) {
    log_->Lines()->Add(" Подключено к : Com1");
    EXPECT_TRUE(SearchText(log_, "Подключено"));
    // The added line starts at 15 and its leading space takes one place, giving 16. The length is
    // 10 letters; counting UTF-8 bytes would give 20 and a wrong selection.
    EXPECT_EQ(Selection(), (std::pair<int, int>{16, 10}));
}

TEST_F(SearchTest, ViewerFindDialogSearchesTheViewerWhateverItsOptions) {
    Form2->RichEdit1->Lines()->Add("aTDEb tde TDE");
    Form2->Show();
    Form2->N8->Click();
    EXPECT_TRUE(Form2->FindDialog1->Showing());
    // In "aTDEb tde TDE" the first step must pass over the "TDE" at 1 and stop at 6. The second
    // goes on to 10, and the third finds nothing further and keeps that selection without a tone.
    const struct {
        const char* text;
        TFindOptions options;
        std::pair<int, int> selection;
    } steps[] = {
        {"tde", {frDown, frMatchCase}, {6, 3}},
        {"TDE", {frDown, frWholeWord}, {10, 3}},
        {"TDE", {frDown}, {10, 3}},
    };
    Form2->RichEdit1->SetSelStart(0);
    for (const auto& step : steps) {
        ClearTones();
        Form2->FindDialog1->FindNext(step.text, step.options);
        EXPECT_EQ(Form2->RichEdit1->SelStart(), step.selection.first) << step.text;
        EXPECT_EQ(Form2->RichEdit1->SelLength(), step.selection.second) << step.text;
        EXPECT_TRUE(Tones().empty());
    }
    // A search of the main window's log would have made it the active control, so the null shows
    // that the viewer's dialog stays with its own text.
    EXPECT_EQ(Form1->ActiveControl(), nullptr) << "the log is not searched";
}

TEST_F(SearchTest, EmptySearchTextFindsNothing) {
    // An empty text would match at any position in a plain substring search, so it has to be
    // turned down explicitly.
    EXPECT_FALSE(SearchText(log_, ""));
}

TEST_F(WindowsTest, CopyOfALogGoesThroughTheClipboardAndLeavesItSelected) {
    Start();
    TRichEdit* log = Form1->RichEdit1;  // the port list and base lines
    // Old content that must be gone afterwards: the copy replaces the viewer's text and does not
    // append to it.
    Form2->RichEdit1->Lines()->Add("old text");
    Form2->CopyLog(log);
    EXPECT_EQ(Lines(Form2->RichEdit1->Lines()), Lines(log->Lines()));
    EXPECT_EQ(log->SelStart(), 0);
    EXPECT_EQ(log->SelText(), log->Text()) << "the whole log stays selected";
    // Qt hands the clipboard text over with bare line feeds while the control's text uses CR LF,
    // so the breaks are converted before comparing.
    EXPECT_EQ(QGuiApplication::clipboard()->text().replace("\n", "\r\n").toStdString(),
              log->Text());
    EXPECT_EQ(Form2->Caption(), "Просмотр");
}

TEST_F(WindowsTest, CopyOfAnEmptyLogLeavesTheViewerEmpty) {
    Start();
    // Copying an empty selection may leave the clipboard as it was. A paste that followed blindly
    // would then bring this text into the viewer, which the final count of 0 rules out.
    QGuiApplication::clipboard()->setText("user's own clipboard");
    Form2->RichEdit1->Lines()->Add("old text");
    Form2->CopyLog(Form1->RichEdit2);
    EXPECT_EQ(Form2->RichEdit1->Lines()->Count(), 0);
}

TEST_F(WindowsTest, TextFileIsShownModallyUnderItsCaption) {
    Start();
    PutText("D:\\Doc\\Install.txt", "Установка\r\n\r\nШаг 1: «Установ.»\r\n");
    ExpectViewer([] {
        EXPECT_EQ(Form2->Caption(), "Установка драйвера");
        EXPECT_THAT(Lines(Form2->RichEdit1->Lines()),
                    ElementsAre("Установка", "", "Шаг 1: «Установ.»"));
    });
    // The path is relative and resolves against the current directory, where it reaches the file
    // put under D: above.
    Form2->ShowTextFile("Doc\\Install.txt", "Установка драйвера");
    EXPECT_EQ(Form2->Caption(), "Просмотр");
    EXPECT_EQ(Form2->RichEdit1->Lines()->Count(), 3) << "the text stays for the next showing";
}

TEST_F(WindowsTest, MissingTextFileRaisesAndChangesNothing) {
    Start();
    Form2->RichEdit1->Lines()->Add("kept");
    // No modal answer is queued, as the window must never open. The file has to be opened before
    // the caption or text is touched, or a failure would lose what the viewer held.
    EXPECT_THROW(Form2->ShowTextFile("Doc\\Install.txt", "Установка драйвера"), EFOpenError);
    EXPECT_FALSE(Form2->Visible());
    EXPECT_EQ(Form2->Caption(), "Просмотр");
    EXPECT_THAT(Lines(Form2->RichEdit1->Lines()), ElementsAre("kept"));
}

TEST_F(WindowsTest, BackgroundAndFontComeFromTheirDialogsAndStay) {
    Start();
    Boxes().ExpectColor(clYellow);
    Form2->N9->Click();
    EXPECT_EQ(Form2->RichEdit1->Color(), clYellow);
    // A cancelled dialog must keep the colour chosen before, not return to the designed white.
    Boxes().ExpectCancel(Testing::BoxKind::Color);
    Form2->N9->Click();
    EXPECT_EQ(Form2->RichEdit1->Color(), clYellow);

    // The callback plays the user: it first checks the font the dialog was given, then edits it in
    // place, and the viewer takes over the result.
    Boxes().ExpectFont([](TFont* font) {
        // The dialog starts at the viewer's font.
        EXPECT_EQ(font->Name(), "Arial");
        EXPECT_EQ(font->Size(), 10);
        EXPECT_TRUE(font->Style().Contains(fsBold));
        font->SetName("Courier New");
        font->SetSize(12);
        font->SetStyle({});
    });
    Form2->N10->Click();
    EXPECT_EQ(Form2->RichEdit1->Font()->Name(), "Courier New");
    EXPECT_EQ(Form2->RichEdit1->Font()->Size(), 12);
    Boxes().ExpectCancel(Testing::BoxKind::Font);
    Form2->N10->Click();
    EXPECT_EQ(Form2->RichEdit1->Font()->Name(), "Courier New");

    // Showing the window again must not reset colour or font to the design.
    ExpectViewer();
    Form2->ShowModal();
    EXPECT_EQ(Form2->RichEdit1->Color(), clYellow);
    EXPECT_EQ(Form2->RichEdit1->Font()->Size(), 12);
}

class HoverTest : public WindowsTest {
  protected:
    enum Kind { Caption, Send, Background };
    // A control together with the way it shows its highlight: Caption and Send change the font
    // colour, Background the control's own colour. Send differs from Caption only in its resting
    // colour.
    struct Lamp {
        TControl* control;
        Kind kind;
    };

    void SetUp() override {
        WindowsTest::SetUp();
        Start();
        TForm1& f = *Form1;
        for (TControl* c :
             {f.SpeedButton1, f.SpeedButton3, f.SpeedButton4, f.SpeedButton23, f.SpeedButton24})
            lamps_.push_back({c, Caption});
        lamps_.push_back({f.SpeedButton2, Send});
        for (int k = 0; k < 8; ++k) {
            lamps_.push_back({f.Register(k).HexWrite, Caption});
            lamps_.push_back({f.Register(k).DecWrite, Caption});
        }
        // The casts are needed because a braced list of different pointer types has no common type
        // for the loop to deduce. The speed buttons above share one type and convert one by one.
        for (TControl* c :
             {static_cast<TControl*>(f.RadioButton1), static_cast<TControl*>(f.RadioButton2),
              static_cast<TControl*>(f.CheckBox2), static_cast<TControl*>(f.CheckBox3)})
            lamps_.push_back({c, Caption});
        for (TControl* c :
             {static_cast<TControl*>(f.ComboBox1), static_cast<TControl*>(f.ComboBaudrate),
              static_cast<TControl*>(f.ComboBox2), static_cast<TControl*>(f.ComboBox3),
              static_cast<TControl*>(f.ComboBox4), static_cast<TControl*>(f.ComboBox5),
              static_cast<TControl*>(f.ComboBox6), static_cast<TControl*>(f.Edit43),
              static_cast<TControl*>(f.Edit1), static_cast<TControl*>(f.Edit2)})
            lamps_.push_back({c, Background});
    }

    static TColor Shown(const Lamp& lamp) {
        return lamp.kind == Background ? lamp.control->Color() : lamp.control->Font()->Color();
    }
    static TColor Lit(const Lamp& lamp) { return lamp.kind == Background ? clAqua : clRed; }
    static TColor Dark(const Lamp& lamp) {
        return lamp.kind == Background ? clBtnFace : lamp.kind == Send ? clMaroon : clBlack;
    }

    std::vector<Lamp> lamps_;
};

TEST_F(HoverTest, ThePointedControlLightsUpAndTheOthersStayDark) {
    // 5 buttons, 1 send button, 16 register buttons, 4 radio and check boxes and 10 input boxes
    // make 36. Update the number together with the lists in SetUp.
    ASSERT_EQ(lamps_.size(), 36u);
    for (const Lamp& pointed : lamps_) {
        SCOPED_TRACE(pointed.control->Name);
        Testing::Hover(pointed.control);
        Form2->Timer1->Fire();
        const String hint = Form1->StatusBar1->Panels()->Items(0)->Text();
        for (const Lamp& lamp : lamps_) {
            // The highlight goes by hint text, not by control, so controls with the same hint
            // light together. Without the test for an empty hint, every control lacking one would
            // match an empty panel and be expected lit.
            const bool lit = !hint.empty() && lamp.control->Hint() == hint;
            EXPECT_EQ(Shown(lamp), lit ? Lit(lamp) : Dark(lamp)) << lamp.control->Name;
        }
        // Guards against an empty pass: if hovering never filled the panel, the loop above would
        // expect all dark and succeed. A control with a hint of its own must really light.
        if (!pointed.control->Hint().empty()) {
            EXPECT_EQ(Shown(pointed), Lit(pointed));
        }
    }
}

TEST_F(HoverTest, SendTurnsRedThenMaroonAndTheBaseBoxAqua) {
    Testing::Hover(Form1->SpeedButton2);
    Form2->Timer1->Fire();
    EXPECT_EQ(Form1->SpeedButton2->Font()->Color(), clRed);
    // Pointing at nothing does not repaint by itself; the colour goes back on the next tick.
    Testing::Hover(nullptr);
    Form2->Timer1->Fire();
    EXPECT_EQ(Form1->SpeedButton2->Font()->Color(), clMaroon);
    Testing::Hover(Form1->ComboBox1);
    Form2->Timer1->Fire();
    EXPECT_EQ(Form1->ComboBox1->Color(), clAqua);
}

TEST_F(HoverTest, NothingLightsWhileNoHintIsShown) {
    Testing::Hover(Form1->CheckBox2);  // a box without a hint of its own
    Form2->Timer1->Fire();
    EXPECT_EQ(Form1->StatusBar1->Panels()->Items(0)->Text(), "");
    for (const Lamp& lamp : lamps_) EXPECT_EQ(Shown(lamp), Dark(lamp)) << lamp.control->Name;
}

TEST_F(HoverTest, TheHighlightGoesOnWhileTheViewerIsModal) {
    Testing::Hover(Form1->Edit43);
    // ShowModal blocks the test, so the tick is fired from inside the showing. The colour can be
    // read afterwards because no later tick has reset it.
    ExpectViewer([] { Form2->Timer1->Fire(); });
    Form2->ShowModal();
    EXPECT_EQ(Form1->Edit43->Color(), clAqua);
}

// The timer belongs to the viewer but paints the main window's controls, so it can tick after that
// window is closed or even deleted. The test passes when both ticks simply return.
TEST_F(HoverTest, TheTimerLeavesAClosedMainWindowAlone) {
    Form1->Close();
    Form2->Timer1->Fire();
    delete Form1;
    Form2->Timer1->Fire();
    SUCCEED();
}

}  // namespace
}  // namespace quillet_test
