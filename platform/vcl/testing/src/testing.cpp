/*
 * Plays the user and the window system for tests, at two depths. The User calls and PressShortCut
 * check by themselves whether input may get through and then hand it straight to a widget or
 * control; the System calls give it to the native window through QTest and leave routing and
 * blocking to Qt. Boxes raised on the way reach the current Responder, which answers from a queue
 * of expectations and keeps a record. Responders stack through previous_, so they must end in the
 * reverse order of their creation.
 */
#include "vcl/testing.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPixmap>
#include <QTest>
#include <QThread>
#include <QWindow>

#include "qt_util.h"
#include "vcl/cp1251.h"
#include "vcl/extctrls.h"
#include "vcl/thread.h"

// The font configuration library keeps a cache for the life of the process; the leak checker
// of the test build is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace Testing {

namespace {

const char* KindName(BoxKind kind) {
    switch (kind) {
        case BoxKind::Message:
            return "message box";
        case BoxKind::Open:
            return "open dialog";
        case BoxKind::Save:
            return "save dialog";
        case BoxKind::Font:
            return "font dialog";
        case BoxKind::Color:
            return "colour dialog";
        case BoxKind::Modal:
            return "modal form";
    }
    // Reached only for a value outside the listed kinds. The switch has no default, which lets a
    // compiler warn when a new kind has no name here.
    return "box";
}

// Compares with the form the control sits on, so controls of the topmost modal form stay usable.
// With two modal forms open, the lower one counts as blocked too.
bool ModalElsewhere(const TControl* control) {
    const TCustomForm* modal = TopModalForm();
    return modal != nullptr && modal != GetParentForm(control);
}

// Null is tested first because the other checks dereference the control; callers may therefore
// pass null and get a refusal.
bool TakesInput(const TControl* control) {
    return control != nullptr && control->Showing() && control->EffectivelyEnabled() &&
           !ModalElsewhere(control);
}

// Both events are delivered before the call returns, so handlers have run when the test looks at
// the result. Focus is not consulted: widget gets the keys even while another one is focused.
void SendKey(QWidget* widget, int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

Qt::KeyboardModifiers ModifiersOf(TShiftState shift) {
    Qt::KeyboardModifiers modifiers;
    if (shift.Contains(ssShift)) modifiers |= Qt::ShiftModifier;
    if (shift.Contains(ssCtrl)) modifiers |= Qt::ControlModifier;
    if (shift.Contains(ssAlt)) modifiers |= Qt::AltModifier;
    return modifiers;
}

}  // namespace

// Current() is read before SetCurrent replaces it, so a nested responder can give the boxes back
// to the outer one.
Responder::Responder() : previous_(Current()) {
    SetCurrent(this);
}

Responder::~Responder() {
    SetCurrent(previous_);
    // Each leftover is reported as a non-fatal failure, so one run names them all.
    for (const auto& [kind, answer] : expected_)
        ADD_FAILURE() << "expected a " << KindName(kind) << " that never came";
}

// All kinds share one queue, but Respond takes the first entry of the matching kind. Order
// therefore matters only among answers of the same kind.
void Responder::Expect(BoxKind kind, Answer answer) {
    expected_.emplace_back(kind, std::move(answer));
}

void Responder::ExpectMessage(int result) {
    Expect(BoxKind::Message, [result](Request& r) { r.result = result; });
}

void Responder::ExpectFile(BoxKind kind, const String& fileName) {
    Expect(kind, [fileName](Request& r) {
        // The cast is unchecked and serves Save as well, so the dialog behind either kind must be
        // a TOpenDialog. The name passes through WithDefaultExt as a typed one would: "/tmp/log"
        // with the default "*.TXT" becomes "/tmp/log.TXT".
        auto* dialog = static_cast<TOpenDialog*>(r.dialog);
        dialog->FileName = dialog->WithDefaultExt(fileName);
        r.accepted = true;
    });
}

void Responder::ExpectCancel(BoxKind kind) {
    Expect(kind, [kind](Request& r) {
        r.accepted = false;
        // 2 is the Windows value IDCANCEL, for boxes that answer with a number; accepted is the
        // refusal for dialogs. One answer sets both, so it fits whatever kind is cancelled.
        r.result = 2;
        if (kind == BoxKind::Modal && r.form != nullptr) r.form->SetModalResult(mrCancel);
    });
}

void Responder::ExpectColor(TColor color) {
    Expect(BoxKind::Color, [color](Request& r) {
        static_cast<TColorDialog*>(r.dialog)->Color = color;
        r.accepted = true;
    });
}

void Responder::ExpectFont(std::function<void(TFont*)> choose) {
    Expect(BoxKind::Font, [choose](Request& r) {
        // The callback edits the dialog's own font in place; nothing is copied back afterwards.
        choose(static_cast<TFontDialog*>(r.dialog)->Font());
        r.accepted = true;
    });
}

void Responder::ExpectModal(std::function<void(TCustomForm*)> act) {
    Expect(BoxKind::Modal, [act](Request& r) {
        // Stays true whatever modal result act leaves on the form; the outcome of the form is for
        // act to set.
        r.accepted = true;
        act(r.form);
    });
}

void Responder::Respond(Request& request) {
    // Recorded before a match is sought, so unexpected boxes show up in Seen() too.
    seen_.push_back(request);
    for (auto it = expected_.begin(); it != expected_.end(); ++it) {
        if (it->first != request.kind) continue;
        // The answer is moved out and its entry erased before it runs. An answer may raise further
        // boxes or add expectations, and either would change the queue under the iterator.
        Answer answer = std::move(it->second);
        expected_.erase(it);
        answer(request);
        seen_.back().result = request.result;
        return;
    }
    ADD_FAILURE() << "unexpected " << KindName(request.kind) << " \"" << request.caption << "\": \""
                  << request.text << "\"";
    // The failure above does not stop the test, so the request still needs an answer for the code
    // that raised the box to go on.
    request.accepted = false;
    request.result = 1;
}

bool UserClick(TControl* control) {
    if (!TakesInput(control)) return false;
    // A Qt button is clicked through Qt, so its checked state and signals follow as for a real
    // click. Any other control, also one without a widget, has its Click called directly.
    if (auto* button = qobject_cast<QAbstractButton*>(control->Widget())) {
        button->click();
    } else {
        Application->Guard(control, [control] { control->Click(); });
    }
    return true;
}

bool UserType(TWinControl* control, const String& text) {
    if (!TakesInput(control) || control->KeyWidget() == nullptr) return false;
    QWidget* widget = control->KeyWidget();
    const QString chars = ToQ(text);
    for (QChar c : chars) {
        int key = 0;
        const QChar upper = c.toUpper();
        // Only ASCII letters and digits get a key code, taken from the capital: "a" gives 0x41,
        // which is Qt::Key_A. Other characters except the space, such as "$" or Cyrillic letters,
        // go as Key_unknown, and the event's text alone carries them. Capitals are sent without
        // Shift.
        if (upper.unicode() < 0x80 && upper.isLetterOrNumber())
            key = upper.unicode();
        else if (c == QLatin1Char(' '))
            key = Qt::Key_Space;
        else
            key = Qt::Key_unknown;
        SendKey(widget, key, Qt::NoModifier, QString(c));
    }
    return true;
}

bool UserKey(TWinControl* control, int vk, TShiftState shift) {
    if (!TakesInput(control) || control->KeyWidget() == nullptr) return false;
    const int key = QtKeyOfVk(vk);
    if (key == 0) return false;
    // Backspace, Tab, Enter and Escape carry the control characters 8, 9, 13 and 27 as text, like
    // real key presses; other keys go with empty text.
    QString text;
    if (vk == 0x08)
        text = QString(QChar(8));
    else if (vk == 0x0D)
        text = QString(QChar(13));
    else if (vk == 0x1B)
        text = QString(QChar(27));
    else if (vk == 0x09)
        text = QString(QChar(9));
    SendKey(control->KeyWidget(), key, ModifiersOf(shift), text);
    return true;
}

bool PressShortCut(TCustomForm* form, TShortCut shortCut, TWinControl* control) {
    if (form == nullptr || !form->Visible() || ModalElsewhere(form)) return false;
    if (control == nullptr) control = form->ActiveControl();
    QWidget* widget = control != nullptr ? control->KeyWidget() : form->Widget();
    // The low byte holds the virtual key and the bits above it the modifiers. Ctrl+S thus splits
    // into key 0x53 and ssCtrl. True at the end means the key was sent, not that a shortcut
    // matched.
    const int key = QtKeyOfVk(shortCut & 0xFF);
    if (key == 0 || widget == nullptr) return false;
    TShiftState shift;
    if (shortCut & scShift) shift << ssShift;
    if (shortCut & scCtrl) shift << ssCtrl;
    if (shortCut & scAlt) shift << ssAlt;
    QString text;
    // With Ctrl or Alt held a letter key types nothing, so text is given only without them.
    if (!(shortCut & (scCtrl | scAlt)) && key < 0x80 && QChar(key).isLetterOrNumber())
        text = QString(QChar(key));
    SendKey(widget, key, ModifiersOf(shift), text);
    return true;
}

namespace {

// Null until Qt has created the native window, which normally happens when the form is first
// shown. The System calls then return without sending anything.
QWindow* WindowOf(QWidget* widget) {
    QWidget* window = widget->window();
    return window->windowHandle() != nullptr ? window->windowHandle() : nullptr;
}

// Keys sent to a window end up at its focus widget, so the focus has to move before the key is
// sent.
void FocusIfTaken(QWidget* widget) {
    if (widget->focusPolicy() != Qt::NoFocus && widget->isEnabled())
        widget->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void SystemKey(QWidget* widget, int vk, TShiftState shift) {
    QWindow* window = WindowOf(widget);
    const int key = QtKeyOfVk(vk);
    if (window == nullptr || key == 0) return;
    FocusIfTaken(widget);
    QTest::keyClick(window, static_cast<Qt::Key>(key), ModifiersOf(shift));
}

void SystemType(QWidget* widget, const String& latinText) {
    QWindow* window = WindowOf(widget);
    if (window == nullptr) return;
    FocusIfTaken(widget);
    // Goes byte by byte, one key for each, so a letter of several bytes cannot be typed this way.
    for (char c : latinText) QTest::keyClick(window, c);
}

void SystemClick(QWidget* widget) {
    QWindow* window = WindowOf(widget);
    if (window == nullptr) return;
    // The event goes to the top-level window, so the point is in its coordinates. Qt then looks
    // for the child at that point, and a widget lying on top would get the click.
    const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
}

bool UserSelect(TComboBox* combo, int index) {
    if (!TakesInput(combo) || index < 0 || index >= combo->Items()->Count()) return false;
    Application->Guard(combo, [combo, index] { combo->UserChoose(index); });
    return true;
}

void Hover(TControl* control) {
    Application->HintMouseMessage(control);
}

void UserActivate(TCustomForm* form) {
    if (form != nullptr && form->Visible() && !ModalElsewhere(form)) Screen->Activate(form);
}

void PlayWindowSystem() {
    Screen->SetWindowSystemEchoes(true);
}

void WindowReports(const std::vector<TCustomForm*>& forms) {
    for (TCustomForm* form : forms) Screen->WindowActivated(form);
}

void WindowClick(TCustomForm* form) {
    Screen->WindowInput(form);
}

bool SavePng(TControl* control, const String& fileName) {
    if (control == nullptr || control->Widget() == nullptr) return false;
    // grab paints the widget and its children into a pixmap, so the window need not be visible or
    // uncovered.
    return control->Widget()->grab().save(ToQ(fileName), "PNG");
}

void Pump(int ms) {
    QElapsedTimer clock;
    clock.start();
    // The body runs at least once, so Pump(0) still handles waiting events and hand-offs. The
    // short sleep keeps a longer wait from using a whole processor.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        CheckSynchronize();
        if (ms > 0) QThread::msleep(1);
    } while (clock.elapsed() < ms);
}

void ResetApplication() {
    Application->DestroyForms();
    // Undoes PlayWindowSystem: echoes are awaited again only on a platform other than offscreen.
    Screen->SetWindowSystemEchoes(QGuiApplication::platformName() != "offscreen");
    Application->OnException = nullptr;
    Application->OnHint = nullptr;
    Application->SetTitle("");
    Application->SetHint("");
    // Timers tick by themselves after a reset, so a test that wants manual ticks must ask for them
    // afterwards.
    TTimer::SetManualTicks(false);
    // Events queued during the reset are handled here rather than in the middle of the next test.
    QCoreApplication::processEvents();
}

}  // namespace Testing
