// Test helpers (target kit_vcl_testing): act as a user, answer boxes and dialogs, take
// pictures. Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "vcl/box_answerer.h"
#include "vcl/controls.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

class QWidget;

namespace Testing {

using Answer = std::function<void(Request&)>;

// While one lives, boxes and dialogs go to it instead of the screen. Each box takes the next
// expected answer of its kind; a box nobody expected fails the test (and gets IDOK, a cancel,
// or mrCancel). Expectations still unused when it ends fail the test too.
class Responder : public BoxAnswerer {
  public:
    Responder();
    virtual ~Responder();
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    void Expect(BoxKind kind, Answer answer);
    void ExpectMessage(int result = 1);
    void ExpectFile(BoxKind kind, const String& fileName);  // Open or Save, confirmed
    void ExpectCancel(BoxKind kind);
    void ExpectColor(TColor color);
    void ExpectFont(std::function<void(TFont*)> choose);
    void ExpectModal(std::function<void(TCustomForm*)> act);

    // Every box raised so far, in order.
    const std::vector<Request>& Seen() const { return seen_; }
    int Pending() const { return static_cast<int>(expected_.size()); }

    // Called by the library for each box; gives the request its answer.
    void Respond(Request& request) override;

  private:
    std::deque<std::pair<BoxKind, Answer>> expected_;
    std::vector<Request> seen_;
    BoxAnswerer* previous_ = nullptr;
};

// A user's click: false (and nothing happens) when the control or a parent is hidden or
// disabled, or another form is modal.
bool UserClick(TControl* control);
// Types text into an edit, memo or combo box as keys (OnKeyPress sees each character; Cyrillic
// letters too). False when the control takes no input.
bool UserType(TWinControl* control, const String& text);
// A key without text (vk: 8 Backspace, 13 Enter, 46 Delete, 37-40 arrows, 112.. F1..) with
// shift, sent to the control as the focused widget would get it.
bool UserKey(TWinControl* control, int vk, TShiftState shift = {});
// A shortcut typed while the form's focus is on control (nullptr: the form's active control
// or the form): goes through the shortcut dispatch first.
bool PressShortCut(TCustomForm* form, TShortCut shortCut, TWinControl* control = nullptr);
// Input as the window system delivers it to the window that holds widget: Qt's modal blocking,
// the focused widget's shortcut override and the library's key dispatch all apply, as for a
// user at the keyboard and mouse. A key goes to the window's focused widget (widget itself is
// focused first when it takes focus); a click lands at the middle of widget.
void SystemKey(QWidget* widget, int vk, TShiftState shift = {});
void SystemType(QWidget* widget, const String& latinText);
void SystemClick(QWidget* widget);
// Chooses a list item as the user does.
bool UserSelect(TComboBox* combo, int index);
// Points the mouse at a control (nullptr: away from every control).
void Hover(TControl* control);
// A user's click on a form's window, making it the active form.
void UserActivate(TCustomForm* form);
// Plays the window system: from now on the library's activation requests await an answer, and
// WindowReports gives the reports, as a window system sends them (one call: one batch, handled
// when the loop runs).
void PlayWindowSystem();
void WindowReports(const std::vector<TCustomForm*>& forms);
// A click in form's window as the window system delivers it.
void WindowClick(TCustomForm* form);
// Writes a PNG of the control (a form: its whole window). False when it cannot be written.
bool SavePng(TControl* control, const String& fileName);
// Runs the message loop (and the threads' hand-offs) for about ms milliseconds.
void Pump(int ms = 0);
// Frees every form and component and resets the application (title, handlers, main form).
void ResetApplication();

}  // namespace Testing
