// The windows as a user at the desktop meets them: keys and clicks through the window system,
// the fit of the layout in the dialog font, menus, disabled controls.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "vcl/extctrls.h"
#include "windows_fixture.h"

namespace quillet_test {
namespace {

// The visible find dialog, or nullptr.
QDialog* ShownFindDialog() {
    // More than one find dialog may exist, since the main form and the viewer each have their own;
    // the visible one with the right title is taken.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget);
            dialog != nullptr && dialog->isVisible() && dialog->windowTitle() == "Найти")
            return dialog;
    return nullptr;
}

// The text has to match in full, including the ampersand that marks the shortcut key, as in
// "&Найти далее".
QPushButton* ButtonOf(QDialog* dialog, const char* text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == QString::fromUtf8(text)) return button;
    return nullptr;
}

TEST_F(WindowsTest, TheViewersFindDialogTakesInputWhileTheViewerIsModal) {
    Start();
    Form2->RichEdit1->Lines()->Add("xx TDE yy");
    // A failed ASSERT inside the callback leaves only the callback. The flag then stays false and
    // the check after ShowModal still fails the test.
    bool searched = false;
    // ShowModal does not return until the viewer closes, so the steps to run meanwhile are
    // registered before it is called.
    ExpectViewer([&] {
        Form2->N8->Click();
        QDialog* dialog = ShownFindDialog();
        ASSERT_NE(dialog, nullptr);
        Testing::SystemType(dialog->findChild<QLineEdit*>(), "TDE");
        Testing::SystemClick(ButtonOf(dialog, "&Найти далее"));
        // In "xx TDE yy" the match starts after two letters and a space, at position 3, and is 3
        // characters long.
        searched = Form2->RichEdit1->SelStart() == 3 && Form2->RichEdit1->SelLength() == 3;
        Testing::SystemClick(ButtonOf(dialog, "Отмена"));
        EXPECT_FALSE(Form2->FindDialog1->Showing());
    });
    Form2->ShowModal();
    EXPECT_TRUE(searched);
}

TEST_F(WindowsTest, TheMainFindDialogTakesNoInputWhileTheViewerIsModal) {
    Start();
    Form1->RichEdit2->Lines()->Add("xx TDE");
    // The dialog is opened before the viewer, so it belongs to a window that the modal viewer then
    // blocks. Keys and clicks go through the window system because calling the handlers directly
    // would bypass that block.
    Form1->SpeedButton25->Click();
    QDialog* dialog = ShownFindDialog();
    ASSERT_NE(dialog, nullptr);
    ExpectViewer([&] {
        Testing::SystemType(dialog->findChild<QLineEdit*>(), "TDE");
        Testing::SystemClick(ButtonOf(dialog, "&Найти далее"));
    });
    Form2->ShowModal();
    // The added line contains the search text, so a search that got through would have left a
    // selection of 3 characters.
    EXPECT_EQ(Form1->RichEdit2->SelLength(), 0);
}

struct FocusCase {
    const char* control;
    const char* page;  // the tab it stands on, or nullptr
};

class CtrlXTest : public WindowsTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(CtrlXTest, CtrlXLeavesTheProgramWhateverEntryHasTheFocus) {
    const FocusCase& c = GetParam();
    Start();
    // An entry on a hidden tab cannot take the focus, so its page is brought to the front first.
    if (c.page != nullptr)
        Form1->PageControl1->SetActivePage(static_cast<TTabSheet*>(Form1->FindComponent(c.page)));
    auto* control = static_cast<TWinControl*>(Form1->FindComponent(c.control));
    ASSERT_NE(control, nullptr);
    Testing::SystemKey(control->KeyWidget(), 'X', {ssCtrl});
    EXPECT_TRUE(Application->Terminated());
}

INSTANTIATE_TEST_SUITE_P(
    Entries, CtrlXTest,
    ::testing::Values(FocusCase{"Edit6", nullptr}, FocusCase{"Edit43", "TabSheet1"},
                      FocusCase{"ComboBox2", "TabSheet1"}, FocusCase{"ComboBaudrate", "TabSheet1"},
                      FocusCase{"Edit1", "TabSheet3"}, FocusCase{"ComboBox1", "TabSheet3"}));

TEST_F(WindowsTest, CtrlXClosesTheHelpViewerOpenedFromTheDriverWindow) {
    PutText("Doc\\Install.txt", "Установка\r\n");
    Start();
    bool closed = false;
    // The two modal windows are nested: the viewer's callback is registered inside the driver
    // window's callback, before the help click that opens the viewer. The abort button then ends
    // the driver window, which lets the outer ShowModal return.
    Boxes().ExpectModal([&](TCustomForm* form) {
        EXPECT_EQ(form, Form5);
        Boxes().ExpectModal([&](TCustomForm* viewer) {
            EXPECT_EQ(viewer, Form2);
            Testing::SystemKey(Form2->RichEdit1->KeyWidget(), 'X', {ssCtrl});
            // A modal result other than mrNone means the viewer has been told to close. Unlike in
            // the main window, Ctrl+X here must not end the program, which the last check
            // confirms.
            closed = Form2->ModalResult() != mrNone;
        });
        Form5->BitBtn2->Click();
        Form5->BitBtn1->Click();
    });
    Form5->ShowModal();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(Application->Terminated());
}

TEST_F(WindowsTest, MenuSeparatorsAreLinesWithoutText) {
    Start();
    int separators = 0;
    for (TCustomForm* form : {static_cast<TCustomForm*>(Form1), static_cast<TCustomForm*>(Form2)})
        for (int i = 0; i < form->ComponentCount(); ++i) {
            auto* item = dynamic_cast<TMenuItem*>(form->Components(i));
            // A caption of a single dash is the VCL's way to mark a separator; Qt must get a real
            // separator and not an item showing the dash.
            if (item == nullptr || item->Caption() != "-") continue;
            ++separators;
            EXPECT_TRUE(item->QtAction()->isSeparator()) << item->Name;
            EXPECT_TRUE(item->QtAction()->text().isEmpty()) << item->Name;
        }
    // Without this check the test would pass even if no separator were found.
    EXPECT_GT(separators, 0);
}

// Disabled text is drawn in its own colour, unlike the enabled text.
void ExpectLooksDisabled(TControl* control) {
    QWidget* widget = control->Widget();
    EXPECT_FALSE(widget->isEnabled()) << control->Name;
    const QPalette palette = widget->palette();
    // Qt widgets draw their text with different palette roles: entries use Text, labels WindowText
    // and buttons ButtonText. Checking all three lets one helper serve every kind of control.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        EXPECT_NE(palette.color(QPalette::Disabled, role), palette.color(QPalette::Active, role))
            << control->Name << " role " << role;
}

TEST_F(WindowsTest, LockedRegisterPanelsAndTheOpenPortsBoxLookDisabled) {
    Start();
    Form1->N25->Click();
    for (const char* name : {"Edit3", "Edit5", "Edit11", "Edit42", "SpeedButton7", "Button64"})
        ExpectLooksDisabled(static_cast<TControl*>(Form1->FindComponent(name)));
    // The same button opens and closes the port, so the first click must lock the port box and the
    // second must free it again.
    Form1->SpeedButton1->Click();
    ASSERT_TRUE(Form1->Comm1->PortOpened());
    ExpectLooksDisabled(Form1->ComboBox2);
    Form1->SpeedButton1->Click();
    EXPECT_TRUE(Form1->ComboBox2->Widget()->isEnabled());
}

TEST_F(WindowsTest, TheDefaultFontHasTheDesignsLineAndCharacterSize) {
    Start();
    const QFontMetrics metrics(Form1->Edit43->Widget()->font());
    // The fit of the captions depends on these sizes, so a different default font shows up here
    // before the layout checks are read.
    EXPECT_EQ(metrics.height(), 13);
    EXPECT_GE(metrics.averageCharWidth(), 5);
    EXPECT_LE(metrics.averageCharWidth(), 6);
    EXPECT_EQ(QFontMetrics(QApplication::font()).height(), 13) << "Qt's own windows";
}

TEST_F(WindowsTest, EveryCaptionFitsItsBoxAtTheDesignSize) {
    Start();
    for (int i = 0; i < Form1->ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(Form1->Components(i));
        // Menu items, dialogs and other components without a widget have no box to measure.
        if (control == nullptr || control->Widget() == nullptr) continue;
        const QFontMetrics metrics(control->Widget()->font());
        // For a title 92 px wide the box must be at least 100 px wide: 6 px of offset, 2 px of
        // margin and the text.
        if (auto* box = dynamic_cast<TGroupBox*>(control)) {
            // The title stands over the frame from 6 px on, with a pixel each side.
            EXPECT_LE(6 + 2 + metrics.horizontalAdvance(QString::fromStdString(box->Caption())),
                      box->Width())
                << box->Name;
        } else if (auto* label = dynamic_cast<TLabel*>(control)) {
            // A label is measured from its left edge to the edge of its parent, since its own
            // width may follow its text.
            EXPECT_LE(
                label->Left() + metrics.horizontalAdvance(QString::fromStdString(label->Caption())),
                label->Parent()->Width())
                << label->Name;
        }
    }
    // The widest text of the register-input panel, 220 px with its frame.
    const QFontMetrics bar(Form1->StatusBar1->Widget()->font());
    // The heights below hold for the normal window state, and the pending events must be handled
    // before the new sizes can be read.
    Form1->SetWindowState(wsNormal);
    Testing::Pump();
    // The 4 px allowance leaves 216 px for the text itself.
    EXPECT_LE(bar.horizontalAdvance("Ввод данных в регистры невозможен !") + 4, 220);
    EXPECT_EQ(Form1->ClientWidget()->height(), 578);
    // The status bar takes 19 px of the client height and the panel fills the rest.
    EXPECT_EQ(Form1->Panel1->Height(), 578 - 19);
    // The panels keep their widths one after the other; the last one runs past the edge.
    const QList<QLabel*> panels =
        Form1->StatusBar1->Widget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(panels.size(), 3);
    EXPECT_EQ(panels[0]->x(), 0);
    // The second panel starts at 330 and takes 220 px, which puts the third at 550; its label is 2
    // px narrower than that step.
    EXPECT_EQ(panels[1]->x(), 330);
    EXPECT_EQ(panels[2]->x(), 550);
    EXPECT_EQ(panels[1]->width(), 218);
}

}  // namespace
}  // namespace quillet_test
