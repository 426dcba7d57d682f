#include "vcl/forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "box_windows.h"
#include "caret_blink.h"
#include "edit_control.h"
#include "frame_pacing.h"
#include "qt_util.h"
#include "vcl/actnlist.h"
#include "vcl/box_answerer.h"
#include "vcl/comctrls.h"
#include "vcl/cp1251.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/files.h"
#include "vcl/menus.h"
#include "vcl/thread.h"
#include "win/user.h"

namespace {

// The application and the screen live as long as the process: no destructor of a static
// object, in whatever order they run, finds them gone.
template <class T>
union Lasting {
    template <class... Args>
    explicit Lasting(Args&&... args) : object(std::forward<Args>(args)...) {}
    // A union does not destroy its members, so the object is left alone at exit. The destructor
    // has to be written out, since the implicit one is deleted for a member with a destructor of
    // its own.
    ~Lasting() {}
    T object;
};

Lasting<TApplication> theApplication;
Lasting<TScreen> theScreen(nullptr);

// KIT_VCL_TRACE names a file that gets one line per form event: "show F", "hide F",
// "activate F" (F became the active form), "window-activate F" (the window system's report).
void Trace(const char* event, const TCustomForm* form) {
    // The file is opened once, at the first call. An unset or empty variable, or a file that
    // cannot be opened, leaves tracing off for the whole run.
    static std::FILE* const file = [] {
        const char* path = std::getenv("KIT_VCL_TRACE");
        return path != nullptr && *path != '\0' ? std::fopen(path, "a") : nullptr;
    }();
    if (file == nullptr) return;
    std::fprintf(file, "%s %s\n", event, form->Name.c_str());
    // Flushed line by line, so the trace is up to date even if the process ends abruptly.
    std::fflush(file);
}

// A form's window: closing it by the window system is the form's Close.
class FormWindow : public QWidget {
  public:
    explicit FormWindow(TCustomForm* form) : QWidget(nullptr, Qt::Window), form_(form) {
        PaceRepaints(this);
        setWindowTitle(ToQTitle(""));
    }

  protected:
    void closeEvent(QCloseEvent* event) override {
        // An accepted event would make Qt hide the window by itself. Ignoring it leaves the
        // decision to Close, where OnClose may answer caNone.
        event->ignore();
        Application->Guard(form_, [this] { form_->Close(); });
    }

  private:
    TCustomForm* form_;
};

// The empty queued call is there only to end the wait in HandleMessage, so that its caller looks
// at its condition again. Qt lets another thread queue such a call, which matters because this is
// also the function given to SetWakeMainThread.
void WakeLoop() {
    if (QCoreApplication::instance() != nullptr)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

bool StayOnTopFormShown() {
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i)->FormStyle() == fsStayOnTop && Screen->Forms(i)->Visible())
            return true;
    return false;
}

// With no modal form nothing is blocked. Otherwise each form but the topmost modal one is,
// including a modal form beneath it.
bool IsModalBlocked(const TCustomForm* form) {
    const TCustomForm* modal = TopModalForm();
    return modal != nullptr && modal != form;
}

// The character a key gives, as a code page 1251 byte; 0 for keys without one.
char KeyChar(const QKeyEvent* event) {
    const auto modifiers = event->modifiers();
    const int key = event->key();
    if (key == Qt::Key_Backspace) return 8;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return 13;
    if (key == Qt::Key_Escape) return 27;
    if (key == Qt::Key_Tab) return 9;
    // Ctrl with a letter gives the codes 1 to 26, so Ctrl+C is 3. With Alt held as well the key's
    // text decides, since some platforms report AltGr as Ctrl+Alt.
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier) && key >= Qt::Key_A &&
        key <= Qt::Key_Z)
        return static_cast<char>(key - Qt::Key_A + 1);
    const QString text = event->text();
    if (text.isEmpty() || text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7F) return 0;
    const String bytes = Utf8ToCp1251(FromQ(text.left(1)));
    return bytes.empty() ? 0 : bytes[0];
}

TShortCut ShortCutOf(const QKeyEvent* event) {
    return ShortCutOfQtKey(event->keyCombination());
}

// The line edit takes Unicode text and the multi-line control takes code page bytes, so the same
// byte goes in by two ways. A widget of another kind gets nothing.
void InsertChar(QWidget* widget, char key) {
    const QString text = ToQ(Cp1251ToUtf8(std::string(1, key)));
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->insert(text);
    else if (auto* memo = dynamic_cast<EditControl*>(widget))
        memo->InsertText(std::string(1, key));
}

// The library's side of Qt's events: shortcuts before the focused control, OnKeyPress, hints,
// focus records and the window system's activation.
class EventHooks : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                UserInput(watched, event);
                return KeyPress(watched, static_cast<QKeyEvent*>(event));
            case QEvent::MouseButtonPress:
                UserInput(watched, event);
                return false;
            case QEvent::InputMethod:
                blink_.UserInput();
                return false;
            case QEvent::Enter:
                if (auto* widget = qobject_cast<QWidget*>(watched))
                    Application->HintMouseMessage(TControl::FromWidget(widget));
                return false;
            case QEvent::Leave:
                // The pointer is over the parent now, or out of the window; a control it
                // enters instead tells so next.
                if (auto* widget = qobject_cast<QWidget*>(watched))
                    Application->HintMouseMessage(
                        widget->isWindow() ? nullptr
                                           : TControl::FromWidget(widget->parentWidget()));
                return false;
            case QEvent::FocusIn:
                blink_.UserInput();
                if (auto* widget = qobject_cast<QWidget*>(watched)) {
                    auto* control = dynamic_cast<TWinControl*>(TControl::FromWidget(widget));
                    TCustomForm* form = control ? GetParentForm(control) : nullptr;
                    if (form != nullptr && form != control) form->SetActiveControl(control);
                }
                return false;
            case QEvent::WindowActivate:
                if (QGuiApplication::platformName() != "offscreen")
                    if (auto* widget = qobject_cast<QWidget*>(watched);
                        widget && widget->isWindow())
                        if (auto* form = dynamic_cast<TCustomForm*>(TControl::FromWidget(widget)))
                            Screen->WindowActivated(form);
                return false;
            default:
                return false;
        }
    }

  private:
    // A click or key starts the carets blinking again; one from the window system tells the
    // screen where the user is.
    void UserInput(QObject* watched, const QEvent* event) {
        blink_.UserInput();
        if (!event->spontaneous() || QGuiApplication::platformName() == "offscreen") return;
        if (auto* widget = qobject_cast<QWidget*>(watched))
            Screen->WindowInput(dynamic_cast<TCustomForm*>(TControl::FromWidget(widget->window())));
    }

    static bool KeyPress(QObject* watched, QKeyEvent* event) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Qt delivers a press to its window object as well, which is not a widget. Passing over it
        // keeps one press from being handled twice.
        if (widget == nullptr) return false;
        TControl* control = TControl::FromWidget(widget);
        if (control == nullptr) return false;
        TCustomForm* form = GetParentForm(control);
        if (form != nullptr && !IsModalBlocked(form)) {
            const TShortCut shortCut = ShortCutOf(event);
            bool used = false;
            // If the shortcut's handler raises, Guard returns as usual and used stays false, so
            // the key goes on to the control.
            if (shortCut != 0) Application->Guard(form, [&] { used = form->IsShortCut(shortCut); });
            if (used) return true;
        }
        auto* winControl = dynamic_cast<TWinControl*>(control);
        // A key that a widget ignores travels up to its parents and through this filter again. The
        // comparison lets the handler run only for the widget that takes the control's keys.
        if (winControl == nullptr || winControl->KeyWidget() != widget) return false;
        TKeyPressEvent* handler = winControl->KeyPressHandler();
        if (handler == nullptr || !*handler) return false;
        const char original = KeyChar(event);
        if (original == 0) return false;
        char key = original;
        Application->Guard(control, [&] { (*handler)(control, key); });
        // An unchanged key is left to Qt. Otherwise the event is swallowed: a handler that turns
        // 'a' into 'A' has the 'A' inserted here while Qt's widget does not see the 'a', and one
        // that sets 0 makes the key vanish.
        if (key == original) return false;
        // The cast is needed where char is signed: a Cyrillic byte such as 0xC0 would compare as
        // negative and be dropped like a control code.
        if (key != 0 && static_cast<unsigned char>(key) >= 0x20) InsertChar(widget, key);
        return true;
    }

    CaretBlinkTimeout blink_;
};

}  // namespace

// These addresses are constants, so both pointers are set before any constructor of a static
// object runs.
TApplication* Application = &theApplication.object;
TScreen* Screen = &theScreen.object;

TCustomForm* TopModalForm() {
    // Qt keeps its modal windows in the order they were shown.
    if (QWidget* widget = QApplication::activeModalWidget())
        if (auto* form = dynamic_cast<TCustomForm*>(TControl::FromWidget(widget));
            form != nullptr && form->Modal() && form->Widget() == widget)
            return form;
    // Reached when Qt's active modal widget is not a modal form, a message box for instance, or
    // when there is none. The last modal form in the screen's list is taken, and that list is in
    // the order of construction, not of showing.
    TCustomForm* modal = nullptr;
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i)->Modal()) modal = Screen->Forms(i);
    return modal;
}

// ---- TApplication

TApplication::TApplication() : TComponent(nullptr) {
    // The Windows layer's message boxes are shown as the application's own.
    win::user::SetMessageBoxPresenter([this](HWND, LPCSTR text, LPCSTR caption, UINT type) {
        return MessageBox(text, caption, static_cast<int>(type));
    });
}

TApplication::~TApplication() {
    win::user::SetMessageBoxPresenter(nullptr);
    if (QCoreApplication::instance() != nullptr) DestroyForms();
}

namespace {

// The plain event dispatcher wakes for a 1 ms timer at a fraction of the glib one's cost.
void ChooseEventDispatcher() {
    // Qt reads the variable when it creates its dispatcher, so this has to run before the
    // QApplication is constructed. A value already in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
}

}  // namespace

void TApplication::Initialize() {
    if (QCoreApplication::instance() == nullptr) {
        ChooseEventDispatcher();
        // QApplication keeps references to argc and argv as long as it lives, hence the statics.
        static int argc = 1;
        static char name[] = "kit";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);  // lives as long as the process
    }
    InstallQtHooks();
}

void TApplication::Initialize(int& argc, char** argv) {
    if (QCoreApplication::instance() == nullptr) {
        ChooseEventDispatcher();
        new QApplication(argc, argv);
    }
    InstallQtHooks();
}

void TApplication::InstallQtHooks() {
    // Initialize is called from many places, each TTimer constructor among them. A second event
    // filter would handle each key twice.
    if (hooked_) return;
    hooked_ = true;
    UseWindowsFileNames();
    UseSystemFontAndLanguage();
    // Where activation reports are passed over, Activate must not note down requests, as no answer
    // would take them off the list.
    Screen->SetWindowSystemEchoes(QGuiApplication::platformName() != "offscreen");
    auto* hooks = new EventHooks;
    hooks->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(hooks);
    SetWakeMainThread(WakeLoop);
}

// OnCreate runs before the form can become the main form. The first form to arrive while none is
// set gets the role, and closing it ends Run.
void TApplication::FormCreated(TCustomForm* form) {
    form->AfterConstruction();
    if (mainForm_ == nullptr) mainForm_ = form;
}

void TApplication::FormDestroyed(TCustomForm* form) {
    if (mainForm_ == form) mainForm_ = nullptr;
}

void TApplication::Run() {
    Initialize();
    terminated_ = false;
    if (mainForm_ != nullptr && !mainForm_->Visible()) mainForm_->Show();
    while (!terminated_) HandleMessage();
    // Stopped timers stay quiet if the program pumps events again after Run.
    for (TTimer* timer : timers_) timer->Stop();
    // Registered now, when everything the forms use exists, the routine runs before the
    // window system's own statics are destroyed.
    static const bool freedAtExit = std::atexit([] {
                                        // The static makes the registration happen once, even if
                                        // Run is called again. The forms go first, because their
                                        // widgets need the application object alive.
                                        Application->DestroyForms();
                                        delete QCoreApplication::instance();
                                    }) == 0;
    (void)freedAtExit;
}

// The flag alone would go unnoticed while Run waits for an event, so the loop is woken. Run
// returns only after the handler that called this has finished.
void TApplication::Terminate() {
    terminated_ = true;
    WakeLoop();
}

// Returns at once when no event is pending, while HandleMessage waits for one. Both call
// CheckSynchronize after Qt's events, so work from another thread is taken up once WakeLoop has
// ended the wait.
void TApplication::ProcessMessages() {
    Initialize();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    CheckSynchronize();
}

void TApplication::HandleMessage() {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    CheckSynchronize();
}

void TApplication::HandleException(TObject* Sender, Exception& E) {
    // EAbort ends the operation silently, with neither OnException nor a message box.
    if (dynamic_cast<EAbort*>(&E) != nullptr) return;
    try {
        if (OnException)
            OnException(Sender, &E);
        else
            ShowException(E);
    } catch (...) {
        // An exception handler that raises ends there.
    }
}

void TApplication::ShowException(Exception& E) {
    MessageBox(E.Message, title_, 0x10 /* MB_ICONSTOP */);
}

// The library's Exception is caught first and handed on as the original object, so that
// HandleException can recognise EAbort; other exceptions are wrapped with their text. Guard then
// returns normally, and a caller that needs to know whether the handler finished must set a flag
// inside it, as KeyPress does.
void TApplication::Guard(TObject* Sender, const std::function<void()>& handler) {
    try {
        handler();
    } catch (Exception& e) {
        HandleException(Sender, e);
    } catch (const std::exception& e) {
        Exception wrapped(e.what());
        HandleException(Sender, wrapped);
    } catch (...) {
        Exception wrapped("Unknown exception");
        HandleException(Sender, wrapped);
    }
}

int TApplication::MessageBox(const String& text, const String& caption, int flags) {
    if (Testing::BoxAnswerer* responder = Testing::BoxAnswerer::Current()) {
        Testing::Request request{Testing::BoxKind::Message, caption, text, flags};
        responder->Respond(request);
        return request.result;
    }
    Initialize();
    QMessageBox box;
    PlaceBox(&box);
    box.setWindowTitle(ToQTitle(caption));
    box.setText(ToQ(text));
    switch (flags & 0xF0) {
        case 0x10:
            box.setIcon(QMessageBox::Critical);
            break;
        case 0x20:
            box.setIcon(QMessageBox::Question);
            break;
        case 0x30:
            box.setIcon(QMessageBox::Warning);
            break;
        case 0x40:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int result;
    };
    std::vector<Choice> choices;
    switch (flags & 0xF) {
        case 1:
            choices = {{QMessageBox::Ok, 1}, {QMessageBox::Cancel, 2}};
            break;
        case 2:
            choices = {{QMessageBox::Abort, 3}, {QMessageBox::Retry, 4}, {QMessageBox::Ignore, 5}};
            break;
        case 3:
            choices = {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}, {QMessageBox::Cancel, 2}};
            break;
        case 4:
            choices = {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}};
            break;
        case 5:
            choices = {{QMessageBox::Retry, 4}, {QMessageBox::Cancel, 2}};
            break;
        default:
            choices = {{QMessageBox::Ok, 1}};
            break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& c : choices) buttons |= c.button;
    box.setStandardButtons(buttons);
    const int defaultIndex = (flags >> 8) & 0xF;
    if (defaultIndex < static_cast<int>(choices.size()))
        box.setDefaultButton(choices[static_cast<std::size_t>(defaultIndex)].button);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const Choice& c : choices)
        if (c.button == pressed) return c.result;
    return choices.size() == 1 ? 1 : 2;
}

namespace {

// Walks the whole tree of controls, and each status bar with AutoHint takes the text: in its first
// panel, or as simple text if it has no panels or is in simple mode.
void ShowHintIn(TWinControl* parent, const String& hint) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* child = parent->Controls(i);
        if (auto* bar = dynamic_cast<TStatusBar*>(child); bar != nullptr && bar->AutoHint) {
            if (bar->SimplePanel() || bar->Panels()->Count() == 0)
                bar->SetSimpleText(hint);
            else
                bar->Panels()->Items(0)->SetText(hint);
        }
        if (auto* win = dynamic_cast<TWinControl*>(child)) ShowHintIn(win, hint);
    }
}

}  // namespace

void TApplication::SetHint(const String& hint) {
    // Moving between controls with the same hint does not run OnHint again. When OnHint is set it
    // takes the place of the status bars, and hint_ is already the new text when it runs.
    if (hint == hint_) return;
    hint_ = hint;
    if (OnHint) {
        Guard(this, [this] { OnHint(this); });
        return;
    }
    if (TCustomForm* form = Screen->ActiveForm()) ShowHintIn(form, hint);
}

void TApplication::SetHintColor(TColor color) {
    if (color == hintColor_) return;
    hintColor_ = color;
    if (QCoreApplication::instance() == nullptr) return;
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, ToQColor(color));
    QToolTip::setPalette(palette);
}

void TApplication::HintMouseMessage(TControl* control) {
    String hint;
    // The nearest control with a hint wins, going up through the parents. If none has one, the
    // empty text clears the last hint.
    for (TControl* c = control; c != nullptr; c = c->Parent()) {
        if (!c->Hint().empty()) {
            hint = c->Hint();
            break;
        }
    }
    // Only the part after the bar is used: "Save|Writes the file" gives "Writes the file". A hint
    // without a bar is used whole.
    const auto bar = hint.find('|');
    SetHint(bar == String::npos ? hint : hint.substr(bar + 1));
}

void TApplication::DestroyForms() {
    // Stopped first, so that no timer fires while the components go. The loop must be over before
    // DestroyComponents, since a timer's destructor takes it out of this list.
    for (TTimer* timer : timers_) timer->Stop();
    DestroyComponents();
    mainForm_ = nullptr;
    terminated_ = false;
}

void TApplication::RegisterTimer(TTimer* timer) {
    timers_.push_back(timer);
}

void TApplication::UnregisterTimer(TTimer* timer) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

void KeepAboveStayOnTopForms(QWidget* window) {
    const bool onTop = StayOnTopFormShown();
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop)
        window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

void PlaceBox(QWidget* box) {
    KeepAboveStayOnTopForms(box);  // before the window exists: a change of flags makes it anew
    TCustomForm* owner = TopModalForm();
    if (owner == nullptr && Screen->ActiveForm() != nullptr && Screen->ActiveForm()->Visible())
        owner = Screen->ActiveForm();
    if (owner == nullptr || owner->Widget()->windowHandle() == nullptr) return;
    box->winId();
    box->windowHandle()->setTransientParent(owner->Widget()->windowHandle());
}

void ShowMessage(const String& text) {
    Application->MessageBox(text, Application->Title(), 0 /* MB_OK */);
}

// ---- TScreen

TWinControl* TScreen::ActiveControl() const {
    return activeForm_ != nullptr ? activeForm_->ActiveControl() : nullptr;
}

void TScreen::Activate(TCustomForm* form) {
    if (form == nullptr || form == activeForm_) return;
    // Done before the window system is asked, so its report finds the form already active.
    MakeActive(form);
    QWidget* window = form->Widget();
    if (window != nullptr && QApplication::activeWindow() != window) {
        window->activateWindow();
        if (echoes_) {
            // The form moves to the end of both lists and stands in each once. requested_ holds
            // the requests still to be answered; echoing_ holds the windows whose later reports
            // are not yet taken as the user's choice.
            Forget(form);
            requested_.push_back(form);
            echoing_.push_back(form);
        }
    }
    if (form->OnActivate) Application->Guard(form, [form] { form->OnActivate(form); });
}

void TScreen::WindowActivated(TCustomForm* form) {
    if (form == nullptr) return;
    Trace("window-activate", form);
    // Noted even when the report is passed over below, because WindowInput uses it once the user
    // acts in that window.
    systemActive_ = form;
    // Until the window system has answered the library's requests, what it reports follows
    // from them or from windows being shown and hidden.
    const auto answered = std::find(requested_.begin(), requested_.end(), form);
    // With A, B and C requested, a report for B removes A and B. C is still waiting, so nothing is
    // activated until its report or the user's input comes.
    if (answered != requested_.end())
        requested_.erase(requested_.begin(), answered + 1);  // the earlier ones are overtaken
    else if (!requested_.empty())
        return;
    if (!requested_.empty()) return;
    // A window the library asked for may be reported again (the window manager's own focus
    // on a new window, the toolkit's delayed request) until the user does something.
    if (std::find(echoing_.begin(), echoing_.end(), form) != echoing_.end()) return;
    ActivatedBySystem(form);
}

// Input from the user ends the waiting for echoes. If the window system's active form was passed
// over as an echo before, it becomes the active form now.
void TScreen::WindowInput(TCustomForm* form) {
    requested_.clear();
    echoing_.clear();
    if (form != nullptr && form == systemActive_) ActivatedBySystem(form);
}

void TScreen::SetWindowSystemEchoes(bool echoes) {
    echoes_ = echoes;
    requested_.clear();
    echoing_.clear();
    systemActive_ = nullptr;
}

void TScreen::ActivatedBySystem(TCustomForm* form) {
    // A form behind a modal one, or a hidden one, does not become active whatever the window
    // system reports.
    if (form == activeForm_ || IsModalBlocked(form) || !form->Visible()) return;
    MakeActive(form);
    if (form->OnActivate) Application->Guard(form, [form] { form->OnActivate(form); });
}

// The lists hold bare pointers, so the form's destructor has to call this too.
void TScreen::Forget(TCustomForm* form) {
    for (auto* list : {&requested_, &echoing_})
        list->erase(std::remove(list->begin(), list->end(), form), list->end());
    if (systemActive_ == form) systemActive_ = nullptr;
}

void TScreen::MakeActive(TCustomForm* form) {
    TCustomForm* previous = activeForm_;
    activeForm_ = form;
    Trace("activate", form);
    // The order runs from the oldest to the latest activation with each form in it once, which
    // lets FormHidden search from the back.
    activation_.erase(std::remove(activation_.begin(), activation_.end(), form), activation_.end());
    activation_.push_back(form);
    // The new form is already active when the old one's OnDeactivate runs, so a handler that asks
    // for the active form gets the new one.
    if (previous != nullptr && previous->OnDeactivate)
        Application->Guard(previous, [previous] { previous->OnDeactivate(previous); });
    if (TWinControl* control = form->ActiveControl())
        if (QWidget* key = control->KeyWidget()) key->setFocus(Qt::OtherFocusReason);
}

void TScreen::FormHidden(TCustomForm* form) {
    // Taken out first, so the search below cannot pick the form being hidden.
    activation_.erase(std::remove(activation_.begin(), activation_.end(), form), activation_.end());
    if (activeForm_ != form) return;
    activeForm_ = nullptr;
    if (form->OnDeactivate) Application->Guard(form, [form] { form->OnDeactivate(form); });
    // The visible form that was active last takes over: after A, B and C, hiding C while B is
    // hidden activates A. Activate changes this vector, so the loop must return at once and not
    // touch the iterator again.
    for (auto it = activation_.rbegin(); it != activation_.rend(); ++it) {
        if ((*it)->Visible()) {
            Activate(*it);
            return;
        }
    }
    // The main form may be visible without being in the order, so it is tried last.
    TCustomForm* main = Application->MainForm();
    if (main != nullptr && main != form && main->Visible()) Activate(main);
}

// ---- TCustomForm

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    auto* window = new FormWindow(this);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    client_ = new QWidget(window);
    layout->addWidget(client_, 1);
    window->resize(320, 240);
    SetWidget(window);
    Font()->SetName("MS Sans Serif");
    // The base class is named because the form's own SetVisible goes through Show and Hide, with
    // their events and activation.
    TControl::SetVisible(false);
    Screen->forms_.push_back(this);
    // Aligned children follow the client area's size.
    class ClientResize : public QObject {
      public:
        explicit ClientResize(TCustomForm* form) : QObject(form->client_), form_(form) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Resize) form_->Realign();
            return false;
        }

      private:
        TCustomForm* form_;
    };
    // The filter has client_ as its parent, so Qt deletes it along with that widget.
    client_->installEventFilter(new ClientResize(this));
}

// Clears the bare pointers to the form that the screen and the application hold. Unlike Hide, this
// runs no OnHide or OnDeactivate and activates no other form.
TCustomForm::~TCustomForm() {
    auto& forms = Screen->forms_;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    auto& order = Screen->activation_;
    order.erase(std::remove(order.begin(), order.end(), this), order.end());
    if (Screen->activeForm_ == this) Screen->activeForm_ = nullptr;
    Screen->Forget(this);
    Application->FormDestroyed(this);
    // Qt deletes a window's child widgets with it. The bar is detached so that it stays with the
    // menu, which still refers to it.
    if (menu_ != nullptr && menu_->MenuBar() != nullptr) menu_->MenuBar()->setParent(nullptr);
}

QWidget* TCustomForm::ClientWidget() const {
    return client_;
}

void TCustomForm::SetCaption(const String& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    Widget()->setWindowTitle(ToQTitle(caption));
}

void TCustomForm::AfterConstruction() {
    if (created_) return;
    // Set before the handler runs, so an OnCreate that calls Show does not start itself again.
    // FormCreated, Show and ShowModal all come through here, and the first one counts.
    created_ = true;
    if (OnCreate) Application->Guard(this, [this] { OnCreate(this); });
}

void TCustomForm::Place() {
    QWidget* window = Widget();
    if (autoSize_) ApplyAutoSize();
    // Sizing is repeated at each showing but centring is not, so a form the user has moved comes
    // back where it was.
    if (placed_) return;
    placed_ = true;
    if (position_ == poScreenCenter || position_ == poDesktopCenter ||
        position_ == poMainFormCenter || position_ == poOwnerFormCenter) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // On an area of 1920 by 1080 at the origin the centre is 959, 539, so a window of 320
            // by 240 goes to 799, 419.
            window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
        }
    }
}

void TCustomForm::SetVisible(bool visible) {
    if (visible)
        Show();
    else
        Hide();
}

void TCustomForm::Show() {
    AfterConstruction();
    if (!Visible()) {
        // The form counts as visible before OnShow runs, so that a Hide called there takes effect
        // and is noticed below.
        TControl::SetVisible(true);
        if (OnShow) Application->Guard(this, [this] { OnShow(this); });
        if (!Visible()) return;  // OnShow hid it again
        Place();
        // Flags come before the window appears, since Qt hides a shown window when they change.
        ApplyWindowFlags();
        if (windowState_ == wsMaximized)
            Widget()->showMaximized();
        else if (windowState_ == wsMinimized)
            Widget()->showMinimized();
        else
            Widget()->show();
        Trace("show", this);
    }
    // Also reached for a form already visible: Show then just brings it to the front and activates
    // it.
    if (QGuiApplication::platformName() != "offscreen") Widget()->raise();
    Screen->Activate(this);
}

void TCustomForm::Hide() {
    if (!Visible()) return;
    TControl::SetVisible(false);
    Widget()->hide();
    Trace("hide", this);
    if (OnHide) Application->Guard(this, [this] { OnHide(this); });
    // The find dialogs the form owns close with it.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* find = dynamic_cast<TFindDialog*>(Components(i))) find->CloseDialog();
    Screen->FormHidden(this);
}

TModalResult TCustomForm::ShowModal() {
    if (Visible() || !Enabled() || Modal())
        throw EInvalidOperation("Cannot make a visible window modal");
    AfterConstruction();
    QEventLoop marker;  // marks the form as modal while the loop runs
    modalLoop_ = &marker;
    modalResult_ = mrNone;
    // Qt applies the modality when the window is shown, so it is set before Show.
    Widget()->setWindowModality(Qt::ApplicationModal);
    if (Testing::BoxAnswerer::Current() != nullptr) {
        // The zero timer fires when the loop below first pumps events, by which time the form is
        // shown. A request that is not accepted cancels the form, as otherwise the loop would wait
        // for a user who is not there.
        QTimer::singleShot(0, Widget(), [this] {
            Testing::Request request{Testing::BoxKind::Modal, caption_, "", 0, this};
            if (Testing::BoxAnswerer* responder = Testing::BoxAnswerer::Current())
                responder->Respond(request);
            if (!request.accepted && modalResult_ == mrNone) SetModalResult(mrCancel);
        });
    }
    Show();
    while (modalResult_ == mrNone) {
        // Terminate ends the modal loop without asking OnClose, so the loop in Run gets its turn.
        if (Application->Terminated()) {
            modalResult_ = mrCancel;
            break;
        }
        Application->HandleMessage();
        // Setting the result only proposes to close. If OnClose answers caNone, the result is
        // reset and the loop goes on; any other action lets the form close, and it is hidden below
        // whichever it was.
        if (modalResult_ != mrNone) {
            TCloseAction action = caHide;
            Application->Guard(this, [&] { DoClose(action); });
            if (action == caNone) modalResult_ = mrNone;
        }
    }
    modalLoop_ = nullptr;
    // Copied before Hide, whose handlers could change the member.
    const TModalResult result = modalResult_;
    Hide();
    Widget()->setWindowModality(Qt::NonModal);
    return result;
}

void TCustomForm::SetModalResult(TModalResult result) {
    modalResult_ = result;
    // ShowModal looks at the result only after HandleMessage returns, so a waiting loop has to be
    // woken.
    if (Modal()) WakeLoop();
}

void TCustomForm::DoClose(TCloseAction& action) {
    if (OnClose) OnClose(this, action);
}

void TCustomForm::Close() {
    // OnClose is not called here for a modal form: the loop in ShowModal calls it when it sees the
    // result, so one closing asks once.
    if (Modal()) {
        SetModalResult(mrCancel);
        return;
    }
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    // For the main form any action but caNone ends the application, even caHide or caMinimize.
    if (Application->MainForm() == this) {
        Application->Terminate();
    } else if (action == caHide) {
        Hide();
    } else if (action == caMinimize) {
        Widget()->showMinimized();
    } else {
        Release();
    }
}

void TCustomForm::Release() {
    Hide();
    // Deletion waits for a later turn of the event loop, because Release may be running inside an
    // event of this very form or of one of its controls.
    QTimer::singleShot(0, QCoreApplication::instance(), [this] { delete this; });
}

bool TCustomForm::Active() const {
    return Screen->ActiveForm() == this;
}

void TCustomForm::SetActiveControl(TWinControl* control) {
    activeControl_ = control;
    // On a form that is not active the control is only remembered; MakeActive gives it the focus
    // later.
    if (control != nullptr && Active())
        if (QWidget* key = control->KeyWidget()) key->setFocus(Qt::OtherFocusReason);
}

void TCustomForm::SetMenu(TMainMenu* menu) {
    auto* layout = static_cast<QVBoxLayout*>(Widget()->layout());
    if (menu_ != nullptr && menu_->MenuBar() != nullptr) {
        menu_->MenuBar()->hide();
        // The old bar is detached from the window and stays with its own menu, which can be set
        // again later.
        menu_->MenuBar()->setParent(nullptr);
    }
    menu_ = menu;
    if (menu_ != nullptr) {
        menu_->Rebuild();
        layout->setMenuBar(menu_->MenuBar());
        // Hidden when it was last taken off a form, the bar has to be shown explicitly.
        menu_->MenuBar()->show();
    } else {
        layout->setMenuBar(nullptr);
    }
}

bool TCustomForm::IsShortCut(int shortCut) {
    if (shortCut == 0) return false;
    // The menu is asked before the action lists, and those in the order they were added. The first
    // to take the shortcut ends the search.
    if (menu_ != nullptr && menu_->IsShortCut(shortCut)) return true;
    for (TActionList* list : actionLists_)
        if (list->IsShortCut(shortCut)) return true;
    return false;
}

bool TCustomForm::ShortCutWouldRun(int shortCut, TBasicAction** action) {
    *action = nullptr;
    if (shortCut == 0) return false;
    if (TMenuItem* item = menu_ != nullptr ? menu_->ShortCutItem(shortCut) : nullptr) {
        if (!item->OnClick) *action = item->Action();
        return true;
    }
    for (TActionList* list : actionLists_)
        if (TCustomAction* listed = list->ShortCutAction(shortCut)) {
            *action = listed;
            return true;
        }
    return false;
}

void TCustomForm::AddActionList(TActionList* list) {
    actionLists_.push_back(list);
}

void TCustomForm::RemoveActionList(TActionList* list) {
    actionLists_.erase(std::remove(actionLists_.begin(), actionLists_.end(), list),
                       actionLists_.end());
}

void TCustomForm::ApplyWindowFlags() {
    Qt::WindowFlags flags = Qt::Window;
    switch (borderStyle_) {
        case bsNone:
            flags |= Qt::FramelessWindowHint;
            break;
        case bsDialog:
            flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
            if (borderIcons_.Contains(biSystemMenu)) flags |= Qt::WindowSystemMenuHint;
            break;
        case bsToolWindow:
        case bsSizeToolWin:
            flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
            break;
        default:
            flags |= Qt::WindowTitleHint;
            if (borderIcons_.Contains(biSystemMenu))
                flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (borderIcons_.Contains(biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
            if (borderIcons_.Contains(biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
            break;
    }
    // Without this a modal form could open beneath a stay-on-top form, out of sight while it
    // blocks the others.
    if (formStyle_ == fsStayOnTop || (Modal() && StayOnTopFormShown()))
        flags |= Qt::WindowStaysOnTopHint;
    QWidget* window = Widget();
    // setWindowFlags hides a visible window, so it is called only for a real change and the window
    // is shown again afterwards.
    if (window->windowFlags() != flags) {
        const bool shown = window->isVisible();
        window->setWindowFlags(flags);
        if (shown) window->show();
    }
    // These styles freeze the window at its present size. The others lift the limits, which may
    // remain from an earlier fixed style.
    if (borderStyle_ == bsSingle || borderStyle_ == bsDialog || borderStyle_ == bsNone ||
        borderStyle_ == bsToolWindow)
        window->setFixedSize(window->size());
    else
        window->setMinimumSize(0, 0), window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style) {
    borderStyle_ = style;
    if (Visible()) ApplyWindowFlags();
}

void TCustomForm::SetBorderIcons(TBorderIcons icons) {
    borderIcons_ = icons;
    if (Visible()) ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle style) {
    formStyle_ = style;
    if (Visible()) ApplyWindowFlags();
}

void TCustomForm::SetWindowState(TWindowState state) {
    windowState_ = state;
    // For a hidden form the state is only stored, and Show applies it.
    if (!Visible()) return;
    if (state == wsMaximized)
        Widget()->showMaximized();
    else if (state == wsMinimized)
        Widget()->showMinimized();
    else
        Widget()->showNormal();
}

void TCustomForm::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    if (autoSize_) ApplyAutoSize();
}

void TCustomForm::ApplyAutoSize() {
    int right = 0;
    int bottom = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* child = Controls(i);
        // Aligned children take their size from the client area, so they cannot help to decide it.
        // Children at left 10 with width 100 and left 50 with width 80 give a width of 130.
        if (!child->Visible() || child->Align() != alNone) continue;
        right = std::max(right, child->Left() + child->Width());
        bottom = std::max(bottom, child->Top() + child->Height());
    }
    // With no child to count, the size stays as it is.
    if (right > 0 && bottom > 0) SetClientSize(right, bottom);
}

void TCustomForm::SetClientSize(int width, int height) {
    QWidget* window = Widget();
    // Before the first show the client area has not been laid out yet.
    window->layout()->activate();
    // What the window has beyond the client area, such as a menu bar, is added back: a window 260
    // high with a client area of 240 gives 20, so a client height of 300 makes the window 320.
    const int extra = window->height() - client_->height();
    const bool fixed = window->minimumSize() == window->maximumSize();
    // Equal limits mean a fixed size, which resize could not go past, so the limits move first.
    if (fixed) window->setFixedSize(width, height + std::max(0, extra));
    window->resize(width, height + std::max(0, extra));
    client_->resize(width, height);
}

void TCustomForm::Resized() {
    Realign();
}
