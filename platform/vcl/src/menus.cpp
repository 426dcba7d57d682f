#include "vcl/menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "qt_util.h"
#include "vcl/actnlist.h"
#include "vcl/forms.h"

namespace {

// The first name of a code is the one written, since KeyName stops at it; later names for the same
// code are only read. 0x2E is written "Del", while "Del" and "Delete" both give 0x2E.
constexpr std::array<std::pair<int, const char*>, 20> kKeyNames = {{
    {0x08, "BkSp"},   {0x09, "Tab"},    {0x0D, "Enter"},     {0x1B, "Esc"},    {0x20, "Space"},
    {0x21, "PgUp"},   {0x22, "PgDn"},   {0x23, "End"},       {0x24, "Home"},   {0x25, "Left"},
    {0x26, "Up"},     {0x27, "Right"},  {0x28, "Down"},      {0x2D, "Ins"},    {0x2E, "Del"},
    {0x2D, "Insert"}, {0x2E, "Delete"}, {0x08, "Backspace"}, {0x0D, "Return"}, {0x1B, "Escape"},
}};

bool SameText(const String& a, const char* b) {
    const String other(b);
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

String KeyName(int vk) {
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return String(1, static_cast<char>(vk));
    if (vk >= 0x70 && vk <= 0x87) return "F" + IntToStr(vk - 0x6F);
    for (const auto& [code, name] : kKeyNames)
        if (code == vk) return name;
    return "";
}

// Returns 0 for a name it does not know. Letters give their upper-case code, so "a" is 0x41, and
// "F5" gives 0x6F + 5 = 0x74. The limit inside the loop also keeps n from overflowing on a long
// run of digits.
int KeyOfName(const String& name) {
    if (name.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return c;
    }
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int n = 0;
        for (std::size_t i = 1; i < name.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
            n = n * 10 + (name[i] - '0');
            if (n > 24) return 0;
        }
        if (n >= 1) return 0x6F + n;
    }
    for (const auto& [code, keyName] : kKeyNames)
        if (SameText(name, keyName)) return code;
    return 0;
}

TCustomAction* AsAction(TBasicAction* action) {
    return dynamic_cast<TCustomAction*>(action);
}

}  // namespace

TShortCut ShortCut(int key, TShiftState shift) {
    TShortCut result = key & 0xFF;
    if (shift.Contains(ssShift)) result |= scShift;
    if (shift.Contains(ssCtrl)) result |= scCtrl;
    if (shift.Contains(ssAlt)) result |= scAlt;
    return result;
}

TShortCut TextToShortCut(const String& text) {
    TShortCut modifiers = 0;
    String rest = text;
    const std::pair<const char*, TShortCut> prefixes[] = {
        {"Shift+", scShift}, {"Ctrl+", scCtrl}, {"Alt+", scAlt}};
    // Prefixes may come in any order, so passes repeat until one finds none: "ctrl+shift+s" loses
    // "ctrl+" in the first pass and "shift+" in the second, leaving "s". The test for more than n
    // characters keeps a lone "Ctrl+" whole, which names no key and gives 0.
    for (bool found = true; found;) {
        found = false;
        for (const auto& [prefix, bit] : prefixes) {
            const std::size_t n = std::char_traits<char>::length(prefix);
            if (rest.size() > n && SameText(rest.substr(0, n), prefix)) {
                modifiers |= bit;
                rest = rest.substr(n);
                found = true;
            }
        }
    }
    const int key = KeyOfName(rest);
    return key == 0 ? 0 : (key | modifiers);
}

String ShortCutToText(TShortCut shortCut) {
    const String key = KeyName(shortCut & 0xFF);
    if (key.empty()) return "";
    String text;
    if (shortCut & scShift) text += "Shift+";
    if (shortCut & scCtrl) text += "Ctrl+";
    if (shortCut & scAlt) text += "Alt+";
    return text + key;
}

// ---- TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {
    Application->Initialize();
    qaction_ = new QAction;
    QObject::connect(qaction_, &QAction::triggered, qaction_,
                     [this] { Application->Guard(this, [this] { Click(); }); });
}

// Lets go of the action, the children and the parent before the QAction is deleted. Children are
// not deleted but lose their parent_, so that their own destructors do not call Remove on an item
// that is gone.
TMenuItem::~TMenuItem() {
    if (action_ != nullptr) action_->UnregisterClient(this);
    while (!items_.empty()) {
        TMenuItem* child = items_.back();
        items_.pop_back();
        child->parent_ = nullptr;
    }
    if (parent_ != nullptr) parent_->Remove(this);
    submenu_.reset();
    delete qaction_;
}

// The action's caption stands in until SetCaption is called. The flag decides, not the text, so a
// caption set to empty stays empty.
String TMenuItem::Caption() const {
    if (!captionSet_ && AsAction(action_) != nullptr) return AsAction(action_)->Caption();
    return caption_;
}

void TMenuItem::SetCaption(const String& caption) {
    caption_ = caption;
    captionSet_ = true;
    // Read before UpdateAction, which overwrites it.
    const bool wasSeparator = qaction_->isSeparator();
    UpdateAction();
    if (wasSeparator != IsSeparator() && parent_ != nullptr) parent_->Rebuild();
}

TShortCut TMenuItem::ShortCut() const {
    if (!shortCutSet_ && AsAction(action_) != nullptr) return AsAction(action_)->ShortCut();
    return shortCut_;
}

void TMenuItem::SetShortCut(TShortCut shortCut) {
    shortCut_ = shortCut;
    shortCutSet_ = true;
    UpdateAction();
}

void TMenuItem::SetChecked(bool checked) {
    checked_ = checked;
    UpdateAction();
}

bool TMenuItem::Enabled() const {
    if (AsAction(action_) != nullptr) return AsAction(action_)->Enabled();
    return enabled_;
}

void TMenuItem::SetEnabled(bool enabled) {
    enabled_ = enabled;
    UpdateAction();
}

void TMenuItem::SetVisible(bool visible) {
    visible_ = visible;
    UpdateAction();
}

void TMenuItem::SetAction(TBasicAction* action) {
    if (action_ != nullptr) action_->UnregisterClient(this);
    action_ = action;
    if (action_ != nullptr) action_->RegisterClient(this);
    UpdateAction();
}

void TMenuItem::ActionChanged() {
    UpdateAction();
}

void TMenuItem::UpdateAction() {
    const String caption = Caption();
    const bool separator = caption == "-";
    qaction_->setSeparator(separator);
    // A separator is a line only: a text would be drawn on it.
    QString text = separator ? QString() : ToQ(caption);
    const String shortCut = ShortCutToText(ShortCut());
    // The shortcut is only text after a tab, which Qt draws in the shortcut column. It is not set
    // on the QAction, so Qt does not act on the key; IsShortCut does.
    if (!separator && !shortCut.empty()) text += QLatin1Char('\t') + ToQ(shortCut);
    qaction_->setText(text);
    const bool checked = AsAction(action_) != nullptr ? AsAction(action_)->Checked() : checked_;
    qaction_->setCheckable(checked || RadioItem);
    qaction_->setChecked(checked);
    qaction_->setEnabled(Enabled());
    qaction_->setVisible(visible_);
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (item == nullptr) return;
    if (index < 0 || index > Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    if (item->parent_ != nullptr) item->parent_->Remove(item);
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    Rebuild();
}

void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
    Rebuild();
}

int TMenuItem::MenuIndex() const {
    if (parent_ == nullptr) return -1;
    const auto& siblings = parent_->items_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void TMenuItem::Rebuild() {
    if (items_.empty()) {
        qaction_->setMenu(nullptr);
        submenu_.reset();
    } else {
        if (!submenu_) {
            submenu_ = std::make_unique<QMenu>();
            // The system draws every separator, also a first or last one, which the few
            // pixels its menus keep inside their border leave room for.
            submenu_->setSeparatorsCollapsible(false);
            submenu_->setContentsMargins(0, 3, 0, 3);
            QObject::connect(submenu_.get(), &QMenu::aboutToShow, submenu_.get(), [this] {
                for (TMenuItem* item : items_)
                    if (item->action_ != nullptr) item->action_->Update();
            });
        }
        submenu_->clear();
        for (TMenuItem* item : items_) submenu_->addAction(item->qaction_);
        qaction_->setMenu(submenu_.get());
    }
    UpdateAction();
    if (parent_ == nullptr)
        if (auto* menu = dynamic_cast<TMainMenu*>(Owner()); menu && menu->Items() == this)
            menu->Rebuild();
}

void TMenuItem::Click() {
    if (!Enabled()) return;
    if (OnClick) {
        OnClick(this);
    } else if (action_ != nullptr) {
        action_->Execute();
    }
}

// Searches an item before its children, so the first in menu order wins when two share a shortcut.
// 0 would match an item that has none, which is why IsShortCut turns it away.
TMenuItem* TMenuItem::FindShortCut(TShortCut shortCut) {
    for (TMenuItem* item : items_) {
        if (item->ShortCut() == shortCut) return item;
        if (TMenuItem* found = item->FindShortCut(shortCut)) return found;
    }
    return nullptr;
}

// ---- TMenu and TMainMenu

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(new TMenuItem(this)) {}

TMenu::~TMenu() = default;

namespace {

// Whether the item can run now: its action asked first, every time, since an action's Enabled
// is only as fresh as its last Update.
bool EnabledNow(TMenuItem* item) {
    if (item->Action() != nullptr) item->Action()->Update();
    return item->Enabled();
}

// Clicks the item's parents, the outermost first; false when one of them is disabled.
bool ClickParents(TMenuItem* item, TMenuItem* root) {
    TMenuItem* parent = item->Parent();
    if (parent == nullptr || parent == root) return true;
    if (!ClickParents(parent, root) || !EnabledNow(parent)) return false;
    parent->Click();
    return true;
}

}  // namespace

bool TMenu::IsShortCut(TShortCut shortCut) {
    if (shortCut == 0) return false;
    TMenuItem* item = items_->FindShortCut(shortCut);
    if (item == nullptr) return false;
    bool ran = false;
    Application->Guard(this, [&] {
        if (!ClickParents(item, items_) || !EnabledNow(item)) return;
        ran = true;  // also when the click raises
        item->Click();
    });
    return ran;
}

TMenuItem* TMenu::ShortCutItem(TShortCut shortCut) {
    if (shortCut == 0) return nullptr;
    TMenuItem* item = items_->FindShortCut(shortCut);
    for (TMenuItem* step = item; step != nullptr && step != items_; step = step->Parent())
        if (!EnabledNow(step)) return nullptr;
    return item;
}

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner), bar_(std::make_unique<QMenuBar>()) {}

// The form lets go of the menu while bar_ still exists, as members are destroyed after this body.
// A form that has another menu by now is left alone.
TMainMenu::~TMainMenu() {
    if (auto* form = dynamic_cast<TCustomForm*>(Owner()); form != nullptr && form->Menu() == this)
        form->SetMenu(nullptr);
}

void TMainMenu::Rebuild() {
    bar_->clear();
    TMenuItem* root = Items();
    // Only the top level is added; deeper items come with the submenu set on each QAction.
    for (int i = 0; i < root->Count(); ++i) bar_->addAction(root->Items(i)->QtAction());
}
