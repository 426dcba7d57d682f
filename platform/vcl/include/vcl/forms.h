// The application object and forms. Main thread only.
//
// Activation model. The library keeps its own active form (Screen->ActiveForm) and runs
// OnActivate when a form becomes it:
//   - Show and ShowModal make the form active (after its OnShow);
//   - when the active form is hidden or closed, or its modal loop ends, the form active before
//     it becomes active again (the last one still visible), else the main form if visible; so
//     a return from a modal form counts as a new activation of the window under it;
//   - a user's click on a form of the application (the window system's activation; under the
//     offscreen platform, Testing::UserActivate) makes it active;
//   - an activation the library caused starts no other: while the window system has not yet
//     answered the library's requests to activate a window, the activations it reports are
//     their echoes and change nothing, and so are its later reports of a window the library
//     asked for, until the user clicks or types; a click in the window the system holds
//     active makes it the active form;
//   - a modal form shown while a stay-on-top form is visible stays on top too;
//   - message boxes (ShowMessage, Application->MessageBox) and the common dialogs (open, save,
//     font, colour, find) are no forms: neither showing nor closing them changes the active
//     form, and switching to another application does not either. They belong to the window of
//     the innermost modal form, else of the active form, and they too stay on top while a
//     stay-on-top form is visible.
//
// Differs from the library it stands in for: forms are built in code (no form files); the
// active form is the library's own record, not the window system's focus.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "vcl/controls.h"
#include "vcl/sets.h"

class QApplication;
class QEventLoop;
class TMainMenu;
class TStatusBar;
class TTimer;
class TActionList;
class TBasicAction;

inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TExceptionEvent = std::function<void(TObject* Sender, Exception* E)>;

class TCustomForm : public TWinControl {
  public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    String Caption() const { return caption_; }
    void SetCaption(const String& caption);

    void SetVisible(bool visible) override;
    void Show();
    // Raises EInvalidOperation for a form that is visible already.
    TModalResult ShowModal();
    // Also closes the find dialogs the form owns.
    void Hide();
    // Runs OnClose (action caHide). A modal form ends its loop with mrCancel; the main form
    // ends the program; other forms are hidden (caHide) or freed later (caFree).
    void Close();
    void Release();
    bool Active() const;

    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result);
    bool Modal() const { return modalLoop_ != nullptr; }

    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control);

    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* menu);

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    void SetClientSize(int width, int height);

    // Runs OnCreate once; Application->CreateForm calls it after the constructor, and the first
    // Show does when nobody has.
    void AfterConstruction();

    // The key dispatch asks the form first: its menu's items (hidden ones included; the first
    // in menu order wins), then its action lists. True when something ran; else the key goes
    // on to the focused control.
    bool IsShortCut(int shortCut);
    // Whether IsShortCut would run something now, without running it; *action is then the
    // action it would run (nullptr for a menu item's own OnClick).
    bool ShortCutWouldRun(int shortCut, TBasicAction** action);

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;

    QWidget* ClientWidget() const override;

    // The action lists whose shortcuts this form dispatches; a list registers itself.
    void AddActionList(TActionList* list);
    void RemoveActionList(TActionList* list);

  protected:
    void Resized() override;

  private:
    friend class TScreen;
    friend class TApplication;
    void ApplyWindowFlags();
    void ApplyAutoSize();
    void DoClose(TCloseAction& action);
    void Place();

    TModalResult modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
    TWinControl* activeControl_ = nullptr;
    TMainMenu* menu_ = nullptr;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
    TFormStyle formStyle_ = fsNormal;
    TPosition position_ = poDesigned;
    TWindowState windowState_ = wsNormal;
    bool autoSize_ = false;
    bool created_ = false;
    bool placed_ = false;
    QWidget* client_ = nullptr;
    std::vector<TActionList*> actionLists_;
};

// The form whose modal loop is the innermost one running, or nullptr.
TCustomForm* TopModalForm();

class TForm : public TCustomForm {
  public:
    using TCustomForm::TCustomForm;
};

// The forms of the program and which of them is active.
class TScreen : public TComponent {
  public:
    using TComponent::TComponent;
    TCustomForm* ActiveForm() const { return activeForm_; }
    TWinControl* ActiveControl() const;
    int FormCount() const { return static_cast<int>(forms_.size()); }
    TCustomForm* Forms(int index) const { return forms_.at(static_cast<std::size_t>(index)); }

    // Makes form the active form; OnActivate runs when it was not active before.
    void Activate(TCustomForm* form);
    // Gives the activation back after form was hidden or left its modal loop.
    void FormHidden(TCustomForm* form);
    // The window system reports that form's window became active.
    void WindowActivated(TCustomForm* form);
    // The user clicked or typed in form's window (nullptr: a window of no form).
    void WindowInput(TCustomForm* form);
    // Whether the window system answers activation requests with reports (all but the
    // offscreen platform); tests switch it on to play the window system.
    void SetWindowSystemEchoes(bool echoes);

  private:
    friend class TCustomForm;
    friend class TApplication;
    void MakeActive(TCustomForm* form);
    void ActivatedBySystem(TCustomForm* form);
    void Forget(TCustomForm* form);

    TCustomForm* activeForm_ = nullptr;
    std::vector<TCustomForm*> forms_;       // in creation order
    std::vector<TCustomForm*> activation_;  // most recent last
    std::vector<TCustomForm*> requested_;   // activations asked of the window system, unanswered
    std::vector<TCustomForm*> echoing_;     // asked for since the user's last input
    TCustomForm* systemActive_ = nullptr;   // the window system's last report
    bool echoes_ = false;
};

class TApplication : public TComponent {
  public:
    TApplication();
    ~TApplication() override;

    // Creates the Qt application when there is none yet. Safe to call again.
    void Initialize();
    void Initialize(int& argc, char** argv);

    template <class T>
    void CreateForm(T*& reference) {
        T* form = new T(this);
        reference = form;
        FormCreated(form);
    }

    // Shows the main form and runs the message loop until Terminate; then stops every timer.
    // The forms left at the program's exit are freed then, while Qt still works.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Handles the waiting events (and the threads' hand-offs) and returns; may nest.
    void ProcessMessages();
    // Waits for the next event and handles it (and what else is waiting).
    void HandleMessage();

    TCustomForm* MainForm() const { return mainForm_; }
    String Title() const { return title_; }
    void SetTitle(const String& title) { title_ = title; }

    // The hint of the control under the mouse (of the nearest parent with one; empty over a
    // control without one and outside the windows); shown in panel 0 of the active form's
    // status bars with AutoHint (or their simple text).
    String Hint() const { return hint_; }
    void SetHint(const String& hint);
    TColor HintColor() const { return hintColor_; }
    void SetHintColor(TColor color);
    bool ShowHint = true;
    TNotifyEvent OnHint;

    TExceptionEvent OnException;
    // Gives E to OnException, or shows its message in a box when no handler is set.
    void HandleException(TObject* Sender, Exception& E);
    void ShowException(Exception& E);
    // Runs a handler under the guard: whatever it raises goes to HandleException.
    void Guard(TObject* Sender, const std::function<void()>& handler);

    // A system message box (no form): returns IDOK (1), IDCANCEL (2), IDYES (6), IDNO (7), ...
    int MessageBox(const String& text, const String& caption, int flags);

    // Points the hint at the control under the mouse (nullptr: none).
    void HintMouseMessage(TControl* control);

    // Forms being destroyed leave the application's records.
    void FormDestroyed(TCustomForm* form);
    // Frees every form and component of the application, the last created first, after
    // stopping every timer; the application can then start again (tests).
    void DestroyForms();

    void RegisterTimer(TTimer* timer);
    void UnregisterTimer(TTimer* timer);

  private:
    void FormCreated(TCustomForm* form);
    void InstallQtHooks();

    TCustomForm* mainForm_ = nullptr;
    bool terminated_ = false;
    String title_;
    String hint_;
    TColor hintColor_ = clInfoBk;
    std::vector<TTimer*> timers_;
    bool hooked_ = false;
};

extern TApplication* Application;
extern TScreen* Screen;

// A box with the text, the application title as caption and one OK button. Not a form: it
// leaves the active form as it was.
void ShowMessage(const String& text);
