// Main menus, menu items and shortcuts. Main thread only.
//
// Shortcuts are dispatched by the library, not by Qt: a key goes first to the active form's
// menu and action lists (see TCustomForm::IsShortCut), then to the focused control. Hidden
// items keep their shortcuts; among items with the same shortcut the first in menu order wins.
// Each time, an item's action is brought up to date before its Enabled is read; a key whose
// item is disabled runs nothing and goes on to the focused control.
//
// Differs from the library it stands in for: the menu bar is a Qt menu bar rebuilt from the
// items; no pop-up menus.
#pragma once

#include <memory>
#include <vector>

#include "vcl/classes.h"
#include "vcl/controls.h"

class QAction;
class QMenu;
class QMenuBar;
class TBasicAction;
class TMenuItemLink;

// Key code (Windows virtual key) + scShift, scCtrl, scAlt.
using TShortCut = int;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

TShortCut ShortCut(int key, TShiftState shift);
// "Ctrl+O", "Shift+F12", "Ctrl+Alt+X", "Ins", "Ctrl+Del", "Alt+BkSp", "F1"; 0 when unknown.
TShortCut TextToShortCut(const String& text);
String ShortCutToText(TShortCut shortCut);

class TMenuItem : public TComponent {
  public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    // "-" makes a separator; "&" marks the accelerator ("&&" is a plain "&").
    String Caption() const;
    void SetCaption(const String& caption);
    TShortCut ShortCut() const;
    void SetShortCut(TShortCut shortCut);
    bool Checked() const { return checked_; }
    // Sets the check mark; runs nothing.
    void SetChecked(bool checked);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool RadioItem = false;
    String Hint;
    bool IsSeparator() const { return Caption() == "-"; }

    // Takes Caption, ShortCut, Enabled, Checked, Hint and the click from the action unless set
    // on the item.
    TBasicAction* Action() const { return action_; }
    void SetAction(TBasicAction* action);

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    TMenuItem* operator[](int index) const { return Items(index); }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);
    TMenuItem* Parent() const { return parent_; }
    int MenuIndex() const;

    // Runs OnClick (or the action) whatever Enabled says.
    virtual void Click();
    TNotifyEvent OnClick;

    // The first item of this subtree (itself included) with the shortcut.
    TMenuItem* FindShortCut(TShortCut shortCut);
    QAction* QtAction() const { return qaction_; }

    // Called by the action when its properties change.
    void ActionChanged();

  private:
    friend class TMainMenu;
    void Rebuild();
    void AttachTo(QMenu* menu, QMenuBar* bar);
    void UpdateAction();
    String caption_;
    TShortCut shortCut_ = 0;
    bool captionSet_ = false;
    bool shortCutSet_ = false;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    TBasicAction* action_ = nullptr;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
    QAction* qaction_ = nullptr;
    std::unique_ptr<QMenu> submenu_;
};

class TMenu : public TComponent {
  public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    TMenuItem* Items() const { return items_; }
    // Runs the first item with the shortcut when it and its parents are enabled; true when it
    // ran.
    bool IsShortCut(TShortCut shortCut);
    // The item IsShortCut would run now, without running it; nullptr when none would.
    TMenuItem* ShortCutItem(TShortCut shortCut);

  private:
    TMenuItem* items_;
};

// The menu bar of a form (TCustomForm::SetMenu shows it).
class TMainMenu : public TMenu {
  public:
    explicit TMainMenu(TComponent* AOwner);
    ~TMainMenu() override;
    // Builds the Qt menu bar anew from the items.
    void Rebuild();
    QMenuBar* MenuBar() const { return bar_.get(); }

  private:
    std::unique_ptr<QMenuBar> bar_;
};
