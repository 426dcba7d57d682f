#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>

#include "vcl/actnlist.h"
#include "vcl/buttons.h"
#include "vcl/comctrls.h"
#include "vcl/dialogs.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"
#include "vcl_fixture.h"
#include "win/user.h"

namespace {

using FormsTest = VclTest;

// A form that logs its events.
class LoggingForm : public TForm {
  public:
    // The handlers are set in the constructor so that they are in place before OnCreate runs:
    // within CreateForm, or at the first show for a form made with new.
    explicit LoggingForm(TComponent* owner) : TForm(owner) {
        OnCreate = [this](TObject*) { log.push_back("create"); };
        OnShow = [this](TObject*) { log.push_back("show"); };
        OnActivate = [this](TObject*) { log.push_back("activate"); };
        OnClose = [this](TObject*, TCloseAction& action) {
            log.push_back("close");
            // The action goes back through the reference and decides what Close() does with the
            // form.
            action = closeAction;
        };
    }
    std::vector<String> log;
    // A test changes this before it calls Close(); caNone, for example, keeps the form open.
    TCloseAction closeAction = caHide;
};

TEST_F(FormsTest, TheFirstFormCreatedThroughTheApplicationIsTheMainForm) {
    // Made before the others but not through CreateForm, so it must not become the main form.
    auto* splash = new LoggingForm(Application);
    LoggingForm* main = nullptr;
    LoggingForm* other = nullptr;
    // CreateForm stores the new form in the variable passed to it and runs OnCreate at once, but
    // does not show the form.
    Application->CreateForm(main);
    Application->CreateForm(other);
    EXPECT_EQ(Application->MainForm(), main);
    EXPECT_EQ(main->log, (std::vector<String>{"create"}));
    EXPECT_FALSE(main->Visible());
    EXPECT_TRUE(splash->log.empty()) << "a form made with new runs OnCreate at its first show";
    splash->Show();
    EXPECT_EQ(splash->log, (std::vector<String>{"create", "show", "activate"}));
}

TEST_F(FormsTest, ClientSizeGivesTheClientAreaAlsoBeforeTheFirstShow) {
    for (bool withMenu : {false, true}) {
        auto* form = new TForm(Application);
        if (withMenu) {
            auto* menu = new TMainMenu(form);
            auto* item = new TMenuItem(menu);
            item->SetCaption("&File");
            menu->Items()->Add(item);
            form->SetMenu(menu);
        }
        // Set while the form has never been shown. The size has to hold for the area that remains
        // beside the menu, not for the window with the menu bar in it.
        form->SetClientSize(447, 288);
        form->Show();
        Testing::Pump();
        EXPECT_EQ(form->ClientWidget()->width(), 447) << "menu " << withMenu;
        EXPECT_EQ(form->ClientWidget()->height(), 288) << "menu " << withMenu;
        if (!withMenu) {
            // Without a menu Height equals the client height, so a title bar or frame is not part
            // of it.
            EXPECT_EQ(form->Height(), 288);
        }
        // Freed here, ahead of its owner Application, so the form of the first round is gone in
        // the second.
        delete form;
    }
}

TEST_F(FormsTest, ShowRunsOnShowThenOnActivateAndReturningFromAModalFormActivatesAgain) {
    LoggingForm* main = nullptr;
    LoggingForm* viewer = nullptr;
    Application->CreateForm(main);
    Application->CreateForm(viewer);
    main->Show();
    EXPECT_EQ(main->log, (std::vector<String>{"create", "show", "activate"}));
    // Queued first because ShowModal returns only when its loop ends; this callback runs inside
    // that loop and ends it by setting the result.
    Boxes().ExpectModal([](TCustomForm* form) {
        EXPECT_TRUE(form->Active());
        form->SetModalResult(mrOk);
    });
    EXPECT_EQ(viewer->ShowModal(), mrOk);
    EXPECT_FALSE(viewer->Visible());
    EXPECT_EQ(viewer->log, (std::vector<String>{"create", "show", "activate", "close"}));
    EXPECT_EQ(main->log.back(), "activate");
    // The first entry comes from main's own Show(), the second from the end of the modal form.
    EXPECT_EQ(std::count(main->log.begin(), main->log.end(), "activate"), 2);
    EXPECT_TRUE(main->Active());
}

// A splash S and a main form M are shown in this order; then the window system reports
// activations (S, M), batch by batch ('|' lets the loop run between batches), and delivers the
// user's clicks (s, m).
struct ReportCase {
    const char* reports;
    // Both counts cover the whole log, so they include the activations that come with the two
    // Show() calls.
    int splashActivations;
    int mainActivations;
    // The form expected in Screen->ActiveForm() at the end, as 'S' or 'M'.
    char active;
};

class WindowReportTest : public VclTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(WindowReportTest, ActivationsTheLibraryAskedForStartNoOther) {
    const ReportCase c = GetParam();
    // Has to come before the forms are shown, so that the activations they ask for are answered by
    // the scripted reports.
    Testing::PlayWindowSystem();
    LoggingForm* main = nullptr;
    Application->CreateForm(main);
    auto* splash = new LoggingForm(Application);
    splash->Show();
    main->Show();
    std::vector<TCustomForm*> batch;
    // The loop has no end condition of its own: the closing zero is handled like '|', so the last
    // batch is delivered before the break. "S|M|SM|S|M" gives the five batches {S}, {M}, {S, M},
    // {S} and {M}.
    for (const char* r = c.reports;; ++r) {
        if (*r == 'S' || *r == 'M') batch.push_back(*r == 'S' ? splash : main);
        // A click is delivered at once instead of joining the batch. A part that holds only a
        // click, as in "M|s|S", then reports an empty batch.
        if (*r == 's' || *r == 'm') Testing::WindowClick(*r == 's' ? splash : main);
        if (*r != '|' && *r != '\0') continue;
        Testing::WindowReports(batch);
        Testing::Pump();
        batch.clear();
        if (*r == '\0') break;
    }
    EXPECT_EQ(std::count(splash->log.begin(), splash->log.end(), "activate"), c.splashActivations);
    EXPECT_EQ(std::count(main->log.begin(), main->log.end(), "activate"), c.mainActivations);
    EXPECT_EQ(Screen->ActiveForm(), c.active == 'S' ? static_cast<TCustomForm*>(splash) : main);
}

// Without a click, each form is activated once and M stays active, whatever order the reports come
// in. In "S|M|S|s|M|m" the two clicks add one activation each, and the reports between them add
// none. In "m|S" the click on M, active already, adds no entry, but the S that follows then counts
// as a new activation.
INSTANTIATE_TEST_SUITE_P(
    Reports, WindowReportTest,
    ::testing::Values(ReportCase{"S|M|SM|S|M", 1, 1, 'M'},  // the answers, then their echoes
                      ReportCase{"M", 1, 1, 'M'},           // the last answer overtakes the first
                      ReportCase{"S|S|S", 1, 1, 'M'},       // the last request is unanswered
                      ReportCase{"M|S|s", 2, 1, 'S'},       // the user clicks the splash
                      ReportCase{"M|s|S", 2, 1, 'S'},       // the report after the click
                      ReportCase{"S|M|S|s|M|m", 2, 2, 'M'},
                      ReportCase{"m|S", 2, 1, 'S'}));  // a click ends the wait for answers

TEST_F(FormsTest, AModalFormShownOverAStayOnTopFormStaysOnTopToo) {
    TForm* main = NewForm();
    TForm* splash = NewForm(false);
    splash->SetFormStyle(fsStayOnTop);
    splash->Show();
    TForm* dialog = NewForm(false);
    bool onTop = false;
    Boxes().ExpectModal([&](TCustomForm* form) {
        // Read inside the modal loop, while the dialog is on the screen together with the splash.
        onTop = form->Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        form->SetModalResult(mrOk);
    });
    dialog->ShowModal();
    EXPECT_TRUE(onTop);
    // With the splash hidden, the same dialog has to lose the flag again, both for Show() and for
    // ShowModal(), so the flag must be worked out anew at each show.
    splash->Hide();
    dialog->Show();
    EXPECT_FALSE(dialog->Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    Boxes().ExpectModal([&](TCustomForm* form) {
        onTop = form->Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        form->SetModalResult(mrOk);
    });
    // ShowModal raises for a form that is visible, so the dialog is hidden first.
    dialog->Hide();
    dialog->ShowModal();
    EXPECT_FALSE(onTop) << "no stay-on-top form is shown";
    EXPECT_TRUE(main->Visible());
}

// What a box or dialog window showed when it opened: whether it stays on top, and its owner.
struct BoxWindow {
    bool opened = false;
    bool onTop = false;
    const QWindow* owner = nullptr;
};

BoxWindow Look(const QWidget* window) {
    return {true, window->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
            window->windowHandle() ? window->windowHandle()->transientParent() : nullptr};
}

// Runs open, which opens a modal box or dialog, and cancels the box once it is up.
BoxWindow OpenAndCancel(const std::function<void()>& open) {
    BoxWindow seen;
    WhenDialogOpens([&seen](QDialog* dialog) {
        seen = Look(dialog);
        dialog->reject();
    });
    open();
    return seen;
}

TEST_F(FormsTest, BoxesAndDialogsOpenAboveAShownStayOnTopFormAndBelongToTheActiveForm) {
    TForm* main = NewForm();
    TForm* splash = NewForm(false);
    splash->SetFormStyle(fsStayOnTop);
    auto* open = new TOpenDialog(main);
    auto* save = new TSaveDialog(main);
    auto* font = new TFontDialog(main);
    auto* color = new TColorDialog(main);
    auto* find = new TFindDialog(main);
    const struct {
        const char* name;
        std::function<void()> open;
    } boxes[] = {
        {"message box", [] { Application->MessageBox("Текст", "QUILLET", 0x40); }},
        {"ShowMessage", [] { ShowMessage("Ошибка удаления !"); }},
        {"MessageBoxA", [] { MessageBoxA(nullptr, "Текст", "QUILLET", MB_OK); }},
        {"open dialog", [open] { open->Execute(); }},
        {"save dialog", [save] { save->Execute(); }},
        {"font dialog", [font] { font->Execute(); }},
        {"colour dialog", [color] { color->Execute(); }},
    };
    OpenRealBoxes();
    for (const bool splashShown : {true, false}) {
        if (splashShown)
            splash->Show();
        else
            splash->Hide();
        const QWindow* active = Screen->ActiveForm()->Widget()->windowHandle();
        for (const auto& box : boxes) {
            const BoxWindow seen = OpenAndCancel(box.open);
            ASSERT_TRUE(seen.opened) << box.name;
            EXPECT_EQ(seen.onTop, splashShown) << box.name;
            EXPECT_EQ(seen.owner, active) << box.name;
        }
        find->Execute();
        const auto windows = QApplication::topLevelWidgets();
        const auto findWindow = std::find_if(windows.begin(), windows.end(), [](QWidget* w) {
            return w->isVisible() && w->windowTitle() == QStringLiteral("Найти");
        });
        ASSERT_NE(findWindow, windows.end());
        EXPECT_EQ(Look(*findWindow).onTop, splashShown) << "find dialog";
        find->CloseDialog();
    }

    // Opened from a modal form, a box belongs to it.
    TForm* dialog = NewForm(false);
    BoxWindow seen;
    QTimer::singleShot(0, [&] {
        seen = OpenAndCancel([] { ShowMessage("Выход ! "); });
        dialog->SetModalResult(mrOk);
    });
    dialog->ShowModal();
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.owner, dialog->Widget()->windowHandle());

    // A box stays up when the window it belongs to hides.
    TForm* viewer = NewForm();
    bool stayed = false;
    WhenDialogOpens([&](QDialog* box) {
        viewer->Hide();
        stayed = box->isVisible();
        box->reject();
    });
    ShowMessage("Ошибка: ");
    EXPECT_TRUE(stayed);
}

// A component that says when it is freed, and what it still finds.
class ExitWitness : public TComponent {
  public:
    using TComponent::TComponent;
    ~ExitWitness() override {
        // Goes to stderr because that is the stream EXPECT_EXIT matches its pattern against. The
        // two pieces join to "with Qt" or "without Qt".
        std::fprintf(stderr, "freed with%s Qt, %d forms on the screen\n",
                     QCoreApplication::instance() != nullptr ? "" : "out", Screen->FormCount());
    }
};

TEST(FormsExitTest, FormsLeftAfterRunAreFreedAtExitWhileQtStillWorks) {
    // In this style the child starts the test program afresh and runs only this test, so it does
    // not inherit the Qt state of tests that ran before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // This block runs in the child. The timer fires once Run() handles events and closes the main
    // form, which ends Run(). std::exit then starts the cleanup at exit, where the witness must
    // still find the Qt application and the one form.
    EXPECT_EXIT(
        {
            Application->Initialize();
            TForm* main = nullptr;
            Application->CreateForm(main);
            auto* menu = new TMainMenu(main);
            auto* item = new TMenuItem(menu);
            item->SetCaption("Файл");
            menu->Items()->Add(item);
            main->SetMenu(menu);
            new ExitWitness(Application);  // freed before the form
            QTimer::singleShot(0, [main] { main->Close(); });
            Application->Run();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "freed with Qt, 1 forms on the screen");
}

TEST_F(FormsTest, MessageBoxesAndDialogsLeaveTheActiveFormAlone) {
    LoggingForm* main = nullptr;
    Application->CreateForm(main);
    main->Show();
    auto* open = new TOpenDialog(main);
    // One answer is queued for each box, in the order in which they open: first the message, then
    // the cancel that makes Execute() return false.
    Boxes().ExpectMessage();
    Boxes().ExpectCancel(Testing::BoxKind::Open);
    ShowMessage("Ошибка: Error accessing specified device (Error: 2) ");
    EXPECT_FALSE(open->Execute());
    // The one entry comes from Show(). Coming back from a modal form would have added a second.
    EXPECT_EQ(std::count(main->log.begin(), main->log.end(), "activate"), 1);
    EXPECT_EQ(Boxes().Seen()[0].text, "Ошибка: Error accessing specified device (Error: 2) ");
}

TEST_F(FormsTest, HidingTheActiveFormActivatesTheOneBeforeIt) {
    LoggingForm* main = nullptr;
    LoggingForm* viewer = nullptr;
    Application->CreateForm(main);
    Application->CreateForm(viewer);
    main->Show();
    viewer->Show();
    EXPECT_TRUE(viewer->Active());
    // The viewer's action is caHide, so it is only hidden and can still be asked for its log.
    // Main, active before it, gets its second activation.
    viewer->Close();
    EXPECT_EQ(viewer->log.back(), "close");
    EXPECT_FALSE(viewer->Visible());
    EXPECT_TRUE(main->Active());
    EXPECT_EQ(std::count(main->log.begin(), main->log.end(), "activate"), 2);
    viewer->Close();
    EXPECT_EQ(viewer->log.back(), "close") << "OnClose runs even when hidden already";
    // The second Close() took the active state from no form, so main is not activated again.
    EXPECT_EQ(std::count(main->log.begin(), main->log.end(), "activate"), 2);
    Testing::UserActivate(viewer);
    EXPECT_FALSE(viewer->Active()) << "a hidden form cannot be activated";
}

TEST_F(FormsTest, CloseActionsDecide) {
    LoggingForm* main = nullptr;
    LoggingForm* other = nullptr;
    Application->CreateForm(main);
    Application->CreateForm(other);
    main->Show();
    other->Show();
    // caNone refuses the close, and the form stays on the screen.
    other->closeAction = caNone;
    other->Close();
    EXPECT_TRUE(other->Visible());
    // Run() was never called, so the check rests on the Terminated flag that closing the main form
    // sets.
    main->Close();
    EXPECT_TRUE(Application->Terminated()) << "closing the main form ends the program";
}

TEST_F(FormsTest, ShowModalOfAVisibleFormRaises) {
    // NewForm() hands out a form that is already shown, which is why tests that call ShowModal on
    // their form use NewForm(false).
    TForm* form = NewForm();
    EXPECT_THROW(form->ShowModal(), EInvalidOperation);
}

TEST_F(FormsTest, AModalButtonEndsTheLoopWithItsResultAndOtherFormsTakeNoInput) {
    TForm* main = NewForm();
    auto* mainButton = new TButton(main);
    mainButton->SetParent(main);
    TForm* dialog = NewForm(false);
    auto* ok = new TBitBtn(dialog);
    ok->SetParent(dialog);
    // The kind brings the modal result with it, so this button needs no OnClick: clicking it gives
    // the dialog mrAbort and thereby ends the loop.
    ok->SetKind(bkAbort);
    // Starts as true so that the test also fails if the callback never runs.
    bool mainTookInput = true;
    Boxes().ExpectModal([&](TCustomForm*) {
        mainTookInput = Testing::UserClick(mainButton);
        Testing::UserClick(ok);
    });
    EXPECT_EQ(dialog->ShowModal(), mrAbort);
    EXPECT_FALSE(mainTookInput);
    // The block on other forms ends with the loop, so the same click now gets through.
    EXPECT_TRUE(Testing::UserClick(mainButton));
}

TEST_F(FormsTest, AnUnexpectedModalFormFailsTheTestAndEndsWithCancel) {
    static TForm* dialog;
    static TModalResult result;
    // Statics are initialized once per process, so both are assigned here for each run of the
    // test.
    dialog = NewForm(false);
    result = mrNone;
    // No answer is queued for this form. The failure that follows is the one the macro waits for,
    // so the test itself passes, and the cancel result keeps ShowModal from waiting without end.
    EXPECT_NONFATAL_FAILURE(result = dialog->ShowModal(), "unexpected modal form");
    EXPECT_EQ(result, mrCancel);
}

TEST_F(FormsTest, TimersTickInsideAModalLoop) {
    TForm* main = NewForm();
    auto* timer = new TTimer(main);
    timer->SetInterval(1);
    int ticks = 0;
    timer->OnTimer = [&](TObject*) { ++ticks; };
    // Lets the timer fire from the event loop by itself, which is what the modal loop has to keep
    // going.
    TTimer::SetManualTicks(false);
    TForm* dialog = NewForm(false);
    Boxes().ExpectModal([&](TCustomForm* form) {
        Testing::Pump(30);
        form->SetModalResult(mrOk);
    });
    dialog->ShowModal();
    // How many ticks fit in depends on the machine, so only their presence is checked.
    EXPECT_GT(ticks, 0);
}

TEST_F(FormsTest, HintsGoToPanelZeroOfTheActiveFormsStatusBar) {
    TForm* main = NewForm();
    auto* bar = new TStatusBar(main);
    bar->SetParent(main);
    bar->AutoHint = true;
    bar->Panels()->Add();
    bar->Panels()->Add();
    auto* panel = new TPanel(main);
    panel->SetParent(main);
    panel->SetHint("panel hint");
    auto* edit = new TEdit(main);
    edit->SetParent(panel);
    auto* send = new TSpeedButton(main);
    send->SetParent(panel);
    send->SetHint("Передача");
    // The edit has no hint of its own and takes that of the panel it sits on. A null control means
    // the mouse is over none of them and clears the hint.
    const struct {
        TControl* control;
        const char* hint;
    } cases[] = {{send, "Передача"}, {edit, "panel hint"}, {nullptr, ""}};
    for (const auto& c : cases) {
        Testing::Hover(c.control);
        EXPECT_EQ(Application->Hint(), c.hint);
        EXPECT_EQ(bar->Panels()->Items(0)->Text(), c.hint);
        EXPECT_EQ(bar->Panels()->Items(1)->Text(), "");
    }
}

// The window system tells where the pointer goes: into a control, back onto the control under
// it (a page without a hint), or out of the window.
TEST_F(FormsTest, TheHintFollowsThePointerOutOfAControlAndOutOfTheWindow) {
    TForm* main = NewForm();
    auto* bar = new TStatusBar(main);
    bar->SetParent(main);
    bar->AutoHint = true;
    bar->Panels()->Add();
    auto* page = new TPanel(main);
    page->SetParent(main);
    auto* box = new TPanel(main);
    box->SetParent(page);
    box->SetHint("panel hint");
    auto* xon = new TSpeedButton(main);
    xon->SetParent(box);
    xon->SetHint("XON");
    auto enter = [](TControl* control) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(control->Widget(), &event);
    };
    auto leave = [](QWidget* widget) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    };
    const struct {
        const char* step;
        std::function<void()> move;
        const char* hint;
    } steps[] = {
        {"onto XON", [&] { enter(xon); }, "XON"},
        {"back onto its box", [&] { leave(xon->Widget()); }, "panel hint"},
        {"onto the page", [&] { leave(box->Widget()); }, ""},
        {"onto XON again", [&] { enter(xon); }, "XON"},
        {"out of the window", [&] { leave(main->Widget()); }, ""},
    };
    for (const auto& s : steps) {
        s.move();
        EXPECT_EQ(Application->Hint(), s.hint) << s.step;
        EXPECT_EQ(bar->Panels()->Items(0)->Text(), s.hint) << s.step;
    }
}

class MenuTest : public VclTest {
  protected:
    void SetUp() override {
        VclTest::SetUp();
        form = NewForm();
        menu = new TMainMenu(form);
        auto* file = Item(menu->Items(), "Файл");
        // Item() gives its items a handler that records the click; the menus Файл and Правка give
        // theirs up, so only the items under them record.
        file->OnClick = nullptr;
        exit = Item(file, "Выход", TextToShortCut("Ctrl+X"));
        auto* edit = Item(menu->Items(), "Правка");
        edit->OnClick = nullptr;
        // Shares Ctrl+X with Выход, which stands earlier in the menu and therefore has to win.
        cut = Item(edit, "Cut", TextToShortCut("Ctrl+X"));
        hidden = Item(menu->Items(), "Срытый", TextToShortCut("F1"));
        hidden->SetVisible(false);
        locked = Item(edit, "Locked", TextToShortCut("Shift+F12"));
        locked->SetEnabled(false);
        form->SetMenu(menu);
        entry = new TEdit(form);
        entry->SetParent(form);
        // Selected text in the focused edit makes a stray Ctrl+X visible: it would cut "typing"
        // and leave the edit empty.
        entry->SetText("typing");
        entry->SelectAll();
        form->SetActiveControl(entry);
    }

    TMenuItem* Item(TMenuItem* parent, const char* caption, TShortCut shortCut = 0) {
        auto* item = new TMenuItem(form);
        item->SetCaption(caption);
        if (shortCut != 0) item->SetShortCut(shortCut);
        // Captures the pointer, not a copy of the characters, so the caption must outlive the
        // item, as a string literal does.
        item->OnClick = [this, caption](TObject*) { clicked.push_back(caption); };
        parent->Add(item);
        return item;
    }

    TForm* form = nullptr;
    TMainMenu* menu = nullptr;
    TMenuItem *exit = nullptr, *cut = nullptr, *hidden = nullptr, *locked = nullptr;
    TEdit* entry = nullptr;
    std::vector<String> clicked;
};

TEST_F(MenuTest, ShortcutsGoToTheMenuBeforeTheFocusedControlFirstItemWinning) {
    Testing::PressShortCut(form, TextToShortCut("Ctrl+X"));
    EXPECT_EQ(clicked, (std::vector<String>{"Выход"}));
    EXPECT_EQ(entry->Text(), "typing") << "the edit never saw Ctrl+X";
}

TEST_F(MenuTest, HiddenItemsKeepTheirShortcutAndDisabledOnesLetTheKeyPass) {
    Testing::PressShortCut(form, TextToShortCut("F1"));
    Testing::PressShortCut(form, TextToShortCut("Shift+F12"));
    EXPECT_EQ(clicked, (std::vector<String>{"Срытый"}));
    EXPECT_FALSE(form->IsShortCut(TextToShortCut("Shift+F12")));
    EXPECT_FALSE(form->IsShortCut(TextToShortCut("Ctrl+Q")));
}

// An item whose click raises has run: its key is used up and the focused edit never sees it.
TEST_F(MenuTest, AKeyWhoseClickRaisesIsUsedUp) {
    std::vector<String> errors;
    Application->OnException = [&](TObject*, Exception* e) { errors.push_back(e->Message); };
    exit->OnClick = [](TObject*) { throw Exception("refused"); };
    EXPECT_TRUE(form->IsShortCut(TextToShortCut("Ctrl+X")));
    EXPECT_EQ(errors, (std::vector<String>{"refused"}));
    EXPECT_EQ(entry->Text(), "typing");
}

TEST_F(MenuTest, ShortcutTextsRoundTrip) {
    // A shortcut is a key code with modifier bits added. A letter uses its own character code, and
    // function keys count up from F1 at 0x70, so F4 is 0x73 and F12 is 0x70 + 11 = 0x7B.
    const struct {
        const char* text;
        TShortCut value;
    } cases[] = {{"Ctrl+O", scCtrl | 'O'},
                 {"Shift+F12", scShift | 0x7B},
                 {"Ins", 0x2D},
                 {"Ctrl+Del", scCtrl | 0x2E},
                 {"Ctrl+Alt+X", scCtrl | scAlt | 'X'},
                 {"Alt+BkSp", scAlt | 0x08},
                 {"F4", 0x73}};
    for (const auto& c : cases) {
        EXPECT_EQ(TextToShortCut(c.text), c.value) << c.text;
        EXPECT_EQ(ShortCutToText(c.value), c.text);
    }
    // An unknown key name voids the whole text: the result is 0, not the Ctrl bit alone.
    EXPECT_EQ(TextToShortCut("Ctrl+Nothing"), 0);
}

TEST_F(MenuTest, ClickOfADisabledItemDoesNothingAndCheckedRunsNothing) {
    locked->Click();
    // Unlike a check box, a menu item runs no OnClick when the program checks it.
    exit->SetChecked(true);
    EXPECT_TRUE(clicked.empty());
    exit->Click();
    EXPECT_EQ(clicked, (std::vector<String>{"Выход"}));
}

// The system draws every separator of a menu, also one that opens or ends it or follows
// another, each inside the menu's frame.
TEST_F(MenuTest, EverySeparatorOfAMenuIsDrawn) {
    auto* control = Item(menu->Items(), "Управление");
    control->OnClick = nullptr;
    TMenuItem* first = Item(control, "-");
    Item(control, "XON");
    TMenuItem* second = Item(control, "-");
    TMenuItem* third = Item(control, "-");
    Item(control, "BREK");
    TMenuItem* last = Item(control, "-");
    QMenu* popup = control->QtAction()->menu();
    ASSERT_NE(popup, nullptr);
    // The menu's border takes at least its outermost row of pixels.
    const int frame =
        std::max(1, popup->style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, popup));
    const int height = popup->sizeHint().height();
    for (TMenuItem* separator : {first, second, third, last}) {
        const QRect line = popup->actionGeometry(separator->QtAction());
        EXPECT_GT(line.height(), 0);
        EXPECT_GE(line.center().y(), frame);
        EXPECT_LT(line.center().y(), height - frame);
    }
}

TEST_F(MenuTest, AnItemLinkedToAnEditActionCopiesFromTheFocusedEdit) {
    auto* actions = new TActionList(form);
    auto* copy = new TEditCopy(form);
    copy->SetCaption("Копир");
    copy->SetActionList(actions);
    auto* item = new TMenuItem(form);
    // The item takes its caption from the action, and also Ctrl+C, which this test never sets: the
    // action brings it along.
    item->SetAction(copy);
    menu->Items()->Items(1)->Add(item);
    EXPECT_EQ(item->Caption(), "Копир");
    EXPECT_EQ(item->ShortCut(), TextToShortCut("Ctrl+C"));
    entry->SetSelStart(0);
    // Together with the start at 0 this selects "typ".
    entry->SetSelLength(3);
    Testing::PressShortCut(form, TextToShortCut("Ctrl+C"));
    // Pasting into a second edit shows what reached the clipboard.
    auto* other = new TEdit(form);
    other->SetParent(form);
    other->PasteFromClipboard();
    EXPECT_EQ(other->Text(), "typ");
}

// A shortcut whose edit action could not act once (nothing selected, nothing to paste or to
// undo) works as soon as it can: the action is asked anew on every key, and a key that ran
// nothing is not taken from the focused control.
TEST_F(MenuTest, AnEditActionsShortcutWorksAgainAfterARefusal) {
    auto* actions = new TActionList(form);
    auto* copy = new TEditCopy(form);
    auto* paste = new TEditPaste(form);
    auto* undo = new TEditUndo(form);
    for (TCustomAction* action : std::initializer_list<TCustomAction*>{copy, paste, undo}) {
        action->SetActionList(actions);
        auto* item = new TMenuItem(form);
        item->SetAction(action);
        menu->Items()->Items(1)->Add(item);
    }
    auto* viewer = new TMemo(form);
    viewer->SetParent(form);
    viewer->SetText("Базовый порт");
    form->SetActiveControl(viewer);
    const TShortCut ctrlC = TextToShortCut("Ctrl+C"), ctrlV = TextToShortCut("Ctrl+V"),
                    altBack = TextToShortCut("Alt+BkSp");

    EXPECT_FALSE(form->IsShortCut(ctrlC)) << "nothing selected: nothing ran";
    viewer->SetSelStart(0);
    viewer->SetSelLength(6);
    EXPECT_TRUE(form->IsShortCut(ctrlC));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Базовы"));

    QGuiApplication::clipboard()->clear();
    viewer->SetSelStart(1000);
    EXPECT_FALSE(form->IsShortCut(ctrlV)) << "nothing to paste";
    QGuiApplication::clipboard()->setText("!");
    EXPECT_TRUE(form->IsShortCut(ctrlV));
    EXPECT_EQ(viewer->Text(), "Базовый порт!");

    viewer->SetText("x");
    EXPECT_FALSE(form->IsShortCut(altBack)) << "nothing to undo";
    viewer->SetSelStart(1);
    Testing::UserType(viewer, "y");
    EXPECT_TRUE(form->IsShortCut(altBack));
    EXPECT_EQ(viewer->Text(), "x");
}

}  // namespace
