#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <stdexcept>

#include "vcl/buttons.h"
#include "vcl/comctrls.h"
#include "vcl/gauges.h"
#include "vcl/stdctrls.h"
#include "vcl_fixture.h"

namespace {

using ControlsTest = VclTest;

TEST_F(ControlsTest, EditTextIsReplacedOnlyWhenItDiffersAndEachReplacementRunsOnChange) {
    TForm* form = NewForm();
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    int changes = 0;
    edit->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, edit);
        ++changes;
    };
    // The number in a row is the running total of OnChange calls, not the calls of that row. The
    // repeated "abc" and the repeated "" leave it as it was, while clearing "abd" counts like any
    // other replacement.
    const struct {
        const char* text;
        int changesAfter;
    } steps[] = {{"abc", 1}, {"abc", 1}, {"abd", 2}, {"", 3}, {"", 3}, {"Порт", 4}};
    for (const auto& step : steps) {
        edit->SetText(step.text);
        EXPECT_EQ(edit->Text(), step.text);
        EXPECT_EQ(changes, step.changesAfter) << step.text;
    }
}

// The text the program set is the one it compares with, until the user changes it.
TEST_F(ControlsTest, AfterTheUsersEditsTheProgramsOldTextIsSetAgain) {
    TForm* form = NewForm();
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->SetText("$3F8");
    ASSERT_TRUE(Testing::UserType(edit, "1"));
    EXPECT_EQ(edit->Text(), "$3F81");
    // Had SetText compared with the last text it was given, it would find "$3F8" equal here and
    // leave the user's "$3F81" standing.
    edit->SetText("$3F8");
    EXPECT_EQ(edit->Text(), "$3F8");
    // One change each for the first SetText, the typed character and the second SetText.
    EXPECT_EQ(changes, 3);
    edit->SelectAll();
    // Clearing the selection runs OnChange too, as change 4, so setting the old text once more
    // makes 5.
    edit->ClearSelection();
    EXPECT_EQ(edit->Text(), "");
    edit->SetText("$3F8");
    EXPECT_EQ(edit->Text(), "$3F8");
    EXPECT_EQ(changes, 5);
}

TEST_F(ControlsTest, AProgramsTextChangeLetsTheHandlersExceptionReachTheCaller) {
    TForm* form = NewForm();
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->OnChange = [](TObject*) { throw EConvertError("bad"); };
    int handled = 0;
    // Installed only to show that it is left out: the exception unwinds through SetText to the
    // caller, so handled stays 0.
    Application->OnException = [&](TObject*, Exception*) { ++handled; };
    EXPECT_THROW(edit->SetText("x"), EConvertError);
    EXPECT_EQ(handled, 0);
}

TEST_F(ControlsTest, TypingRunsOnChangePerCharacterAndItsExceptionGoesToOnException) {
    TForm* form = NewForm();
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    int changes = 0;
    edit->OnChange = [&](TObject*) {
        ++changes;
        // A standard exception, not an Exception of the library. OnException still receives an
        // Exception* with this text as its Message, so it has to be converted on the way.
        throw std::runtime_error("handler failed");
    };
    std::vector<String> messages;
    Application->OnException = [&](TObject* sender, Exception* e) {
        EXPECT_EQ(sender, edit);
        messages.push_back(e->Message);
    };
    // A throwing handler neither takes back the character just typed nor keeps the next one from
    // arriving.
    ASSERT_TRUE(Testing::UserType(edit, "ab"));
    EXPECT_EQ(edit->Text(), "ab");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(messages, (std::vector<String>{"handler failed", "handler failed"}));
}

// Keeps hex digits and control characters, as an address entry does.
void HexOnly(TObject*, char& key) {
    // Plain char may be signed. Without this cast the byte 0xC6 would be negative, pass the k <
    // 0x20 test and be kept like a control character.
    const auto k = static_cast<unsigned char>(key);
    if (k < 0x20 || (k >= '0' && k <= '9') || (k >= 'A' && k <= 'F') || (k >= 'a' && k <= 'f'))
        return;
    // The key is passed by reference, and a zero left in it makes the edit drop the character.
    key = 0;
}

TEST_F(ControlsTest, OnKeyPressSeesEachCharacterAndCanDiscardIt) {
    TForm* form = NewForm();
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    std::vector<int> seen;
    edit->OnKeyPress = [&](TObject* sender, char& key) {
        // Recorded before HexOnly can zero it, so discarded characters are listed as well.
        seen.push_back(static_cast<unsigned char>(key));
        HexOnly(sender, key);
    };
    Testing::UserType(edit, "$3fЖ8 ");
    EXPECT_EQ(edit->Text(), "3f8");
    // The letter Ж arrives as the single byte 0xC6, its Windows-1251 code, so six characters give
    // six entries although only three are kept.
    EXPECT_EQ(seen, (std::vector<int>{'$', '3', 'f', 0xC6, '8', ' '}));
}

TEST_F(ControlsTest, ControlKeysReachOnKeyPressAndKeysWithoutTextDoNot) {
    TForm* form = NewForm();
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetText("12");
    std::vector<int> seen;
    bool dropBackspace = true;
    edit->OnKeyPress = [&](TObject*, char& key) {
        seen.push_back(key);
        if (key == 8 && dropBackspace) key = 0;
    };
    // Backspace removes the character before the caret, so the caret is put behind the 2.
    edit->SetSelStart(2);
    Testing::UserKey(edit, 0x08);                      // Backspace: #8, dropped
    Testing::UserKey(edit, 0x2E);                      // Delete: no character
    Testing::UserKey(edit, 'V', TShiftState{ssCtrl});  // Ctrl+V: #22
    // Ctrl with a letter gives the letter's place in the alphabet, and V is the 22nd.
    EXPECT_EQ(seen, (std::vector<int>{8, 22}));
    // Delete can change nothing here either, because the caret stands at the end of the text.
    EXPECT_EQ(edit->Text(), "12");
    dropBackspace = false;
    edit->SetSelStart(2);
    Testing::UserKey(edit, 0x08);
    EXPECT_EQ(edit->Text(), "1");
}

TEST_F(ControlsTest, ClickIgnoresEnabledWhileAUsersClickRespectsItAndTheParents) {
    TForm* form = NewForm();
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    auto* button = new TSpeedButton(form);
    button->SetParent(panel);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    // The second row is the inherited case: the button itself is enabled, but its disabled panel
    // keeps the user's click away.
    const struct {
        bool panelEnabled, buttonEnabled, buttonVisible;
        bool userClicks;
    } cases[] = {{true, true, true, true},
                 {false, true, true, false},
                 {true, false, true, false},
                 {true, true, false, false}};
    for (const auto& c : cases) {
        panel->SetEnabled(c.panelEnabled);
        button->SetEnabled(c.buttonEnabled);
        button->SetVisible(c.buttonVisible);
        // Counting restarts with each row, so Click() adds exactly one to the 1 or 0 that the
        // user's click left.
        clicks = 0;
        EXPECT_EQ(Testing::UserClick(button), c.userClicks);
        EXPECT_EQ(clicks, c.userClicks ? 1 : 0);
        button->Click();
        EXPECT_EQ(clicks, c.userClicks ? 2 : 1) << "Click() runs whatever Enabled says";
    }
}

TEST_F(ControlsTest, AnExceptionFromAUsersClickGoesToOnExceptionNotIntoQt) {
    TForm* form = NewForm();
    auto* button = new TButton(form);
    button->SetParent(form);
    button->OnClick = [](TObject*) { throw EConvertError("'x' is not a valid integer value"); };
    String message;
    Application->OnException = [&](TObject*, Exception* e) { message = e->Message; };
    // The result is true although the handler throws: it tells that the click was taken, and the
    // exception is caught before control returns here.
    EXPECT_TRUE(Testing::UserClick(button));
    EXPECT_EQ(message, "'x' is not a valid integer value");
}

TEST_F(ControlsTest, WithoutOnExceptionTheMessageIsShownInABox) {
    TForm* form = NewForm();
    Application->SetTitle("QUILLET");
    auto* button = new TButton(form);
    button->SetParent(form);
    button->OnClick = [](TObject*) { throw Exception("broken"); };
    // Announced beforehand because the box opens while the click is still being handled; Seen()
    // keeps its caption and text for the checks.
    Boxes().ExpectMessage();
    Testing::UserClick(button);
    ASSERT_EQ(Boxes().Seen().size(), 1u);
    EXPECT_EQ(Boxes().Seen()[0].caption, "QUILLET");
    EXPECT_EQ(Boxes().Seen()[0].text, "broken");
}

TEST_F(ControlsTest, CheckBoxSetterRunsOnClickOnlyWhenTheStateChanges) {
    TForm* form = NewForm();
    auto* box = new TCheckBox(form);
    box->SetParent(form);
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    box->SetChecked(true);
    box->SetChecked(true);
    EXPECT_EQ(clicks, 1);
    // The user's click unchecks the box, which is a change of state like the first
    // SetChecked(true).
    Testing::UserClick(box);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(clicks, 2);
    box->Click();
    EXPECT_FALSE(box->Checked()) << "Click() only runs the handler";
    EXPECT_EQ(clicks, 3);
}

TEST_F(ControlsTest, RadioButtonsOfOneParentExcludeEachOther) {
    TForm* form = NewForm();
    auto* left = new TRadioButton(form);
    auto* right = new TRadioButton(form);
    left->SetParent(form);
    right->SetParent(form);
    int leftClicks = 0, rightClicks = 0;
    left->OnClick = [&](TObject*) { ++leftClicks; };
    right->OnClick = [&](TObject*) { ++rightClicks; };
    left->SetChecked(true);
    Testing::UserClick(right);
    EXPECT_FALSE(left->Checked());
    EXPECT_TRUE(right->Checked());
    Testing::UserClick(right);
    // The one click comes from SetChecked(true). Losing the check to the other button runs no
    // OnClick on the left one.
    EXPECT_EQ(leftClicks, 1);
    EXPECT_EQ(rightClicks, 1) << "a click on the checked button changes nothing";
}

TEST_F(ControlsTest, ComboBoxRunsOnChangeForTheUserOnly) {
    TForm* form = NewForm();
    auto* combo = new TComboBox(form);
    combo->SetParent(form);
    for (const char* item : {"COM1", "COM2", "LPT1"}) combo->Items()->Add(item);
    combo->SetText("COM1");
    std::vector<String> texts;
    // Reads the text inside the handler, so an event sent before the combo had taken the new value
    // would show up in the list.
    combo->OnChange = [&](TObject*) { texts.push_back(combo->Text()); };

    combo->SetText("НОВЫЙ");
    combo->SetItemIndex(1);
    EXPECT_TRUE(texts.empty()) << "the program's changes run no OnChange";
    EXPECT_EQ(combo->Text(), "COM2");

    ASSERT_TRUE(Testing::UserSelect(combo, 2));
    EXPECT_EQ(combo->ItemIndex(), 2);
    // Emptied without an event, so the two typed keys give "S" and then "SP".
    combo->SetText("");
    Testing::UserType(combo, "SP");
    EXPECT_EQ(texts, (std::vector<String>{"LPT1", "S", "SP"}));
    EXPECT_EQ(combo->ItemIndex(), -1) << "typing leaves no item chosen";
    // Neither the free text set earlier nor the typed text has been added to the list.
    EXPECT_EQ(combo->Items()->Count(), 3);

    // The text read just before the user types is not what OnChange then finds.
    combo->SetText("");
    EXPECT_EQ(combo->Text(), "");
    Testing::UserType(combo, "7");
    EXPECT_EQ(texts.back(), "7");
    EXPECT_EQ(combo->Text(), "7");
}

// Qt takes an edit text that matches an item for a choice when the box loses the focus or
// gets Enter; the system's combo box reports neither, and an arrow key is a choice.
TEST_F(ControlsTest, AComboBoxLosingTheFocusOrTakingEnterChoosesNothing) {
    TForm* form = NewForm();
    auto* combo = new TComboBox(form);
    combo->SetParent(form);
    combo->SetBounds(8, 8, 70, 21);
    for (const char* item : {"CTS", "RTS", "DTR", "Нет", "Прогр."}) combo->Items()->Add(item);
    combo->SetText("CTS");
    auto* send = new TEdit(form);
    send->SetParent(form);
    send->SetBounds(8, 40, 150, 21);
    std::vector<String> changes;
    combo->OnChange = [&](TObject*) { changes.push_back(combo->Text()); };

    Testing::SystemClick(combo->KeyWidget());
    ASSERT_TRUE(combo->KeyWidget()->hasFocus());
    Testing::SystemClick(send->Widget());
    ASSERT_TRUE(send->Widget()->hasFocus());
    Testing::SystemClick(combo->KeyWidget());
    Testing::SystemKey(combo->KeyWidget(), 13);
    Testing::SystemClick(send->Widget());
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "CTS");

    Testing::SystemKey(combo->KeyWidget(), 40);  // Down
    Testing::SystemKey(combo->KeyWidget(), 40);
    EXPECT_EQ(changes, (std::vector<String>{"CTS", "RTS"}));
    EXPECT_EQ(combo->ItemIndex(), 1);
}

TEST_F(ControlsTest, ComboItemsKeepTheText) {
    TForm* form = NewForm();
    auto* combo = new TComboBox(form);
    combo->SetParent(form);
    combo->SetText("br9600");
    // The first item added to an empty list must not become the chosen one, which would overwrite
    // the free text.
    combo->Items()->Add("cbr110");
    combo->Items()->Add("");
    EXPECT_EQ(combo->Text(), "br9600");
    EXPECT_EQ(combo->ItemIndex(), -1);
    // An empty string is an item like the others and takes index 1.
    EXPECT_EQ(combo->Items()->Get(1), "");
}

TEST_F(ControlsTest, StatusPanelsAndGaugeKeepTheirValues) {
    TForm* form = NewForm();
    auto* bar = new TStatusBar(form);
    bar->SetParent(form);
    for (int width : {330, 220, 300}) bar->Panels()->Add()->SetWidth(width);
    bar->Panels()->Items(2)->SetText("UART - подключен к : Com1");
    EXPECT_EQ(bar->Panels()->Items(2)->Text(), "UART - подключен к : Com1");
    // Three panels have the indexes 0 to 2, so 3 is the first one out of range.
    EXPECT_THROW(bar->Panels()->Items(3), EListError);

    auto* gauge = new TGauge(form);
    gauge->SetMaxValue(7);
    // Progress is kept between 0 and MaxValue: 3 stays, 9 becomes 7 and -1 becomes 0.
    for (auto [set, expect] : {std::pair{3, 3}, {9, 7}, {-1, 0}}) {
        gauge->SetProgress(set);
        EXPECT_EQ(gauge->Progress(), expect);
    }
}

// The percentage reads over the filled part too: there it is drawn in the back colour.
TEST_F(ControlsTest, TheGaugesTextIsInvertedOverTheFilledPart) {
    TForm* form = NewForm();
    auto* gauge = new TGauge(form);
    gauge->SetParent(form);
    gauge->SetBounds(0, 0, 306, 18);
    gauge->SetMaxValue(7);
    gauge->SetForeColor(clBlue);
    // Pixels inside the frame for which is(red, green, blue) holds.
    auto count = [gauge](bool (*is)(int, int, int)) {
        const QImage image = gauge->Widget()->grab().toImage();
        int n = 0;
        for (int y = 1; y < image.height() - 1; ++y)
            for (int x = 1; x < image.width() - 1; ++x) {
                const QRgb p = image.pixel(x, y);
                n += is(qRed(p), qGreen(p), qBlue(p));
            }
        return n;
    };
    auto dark = [](int r, int g, int b) { return r < 100 && g < 100 && b < 100; };
    auto light = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    gauge->SetProgress(0);
    EXPECT_GT(count(dark), 0) << "0%: dark text on white";
    gauge->SetProgress(7);
    EXPECT_GT(count(light), 0) << "100%: light text on blue";
    EXPECT_EQ(count(dark), 0) << "100%: no dark text on the blue";
}

TEST_F(ControlsTest, BitBtnKindsSetModalResultAndCaption) {
    TForm* form = NewForm();
    auto* button = new TBitBtn(form);
    button->SetParent(form);
    // One button takes the kinds in turn, so SetKind has to replace what the kind before it left:
    // bkHelp must turn mrAbort back into mrNone.
    const struct {
        TBitBtnKind kind;
        TModalResult result;
        const char* caption;
    } kinds[] = {{bkOK, mrOk, "OK"}, {bkAbort, mrAbort, "Abort"}, {bkHelp, mrNone, "&Help"}};
    for (const auto& k : kinds) {
        button->SetKind(k.kind);
        EXPECT_EQ(button->ModalResult, k.result);
        EXPECT_EQ(button->Caption(), k.caption);
    }
}

TEST_F(ControlsTest, AlignedChildrenFillTheirParent) {
    TForm* form = NewForm();
    form->SetClientSize(400, 300);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetAlign(alClient);
    // The bar is added after the panel that fills the form and sets no alignment, yet it gets its
    // strip at the bottom and the panel only the rest. A bar 20 high would leave the panel 280.
    auto* bar = new TStatusBar(form);
    bar->SetParent(form);
    // Lets pending layout work finish before the sizes are read.
    Testing::Pump();
    EXPECT_EQ(bar->Width(), 400);
    EXPECT_EQ(bar->Top() + bar->Height(), 300);
    EXPECT_EQ(panel->Height(), 300 - bar->Height());
}

}  // namespace
