// Action lists and the standard edit actions. Main thread only.
//
// An action list owned by a form takes part in that form's shortcut dispatch. The standard
// edit actions act on the focused edit control (TEdit or a memo) of the active form; each is
// enabled only when it can act: copy, cut and delete need a selection, paste needs text on the
// clipboard, undo needs a step to undo, select all needs text.
//
// Differs from the library it stands in for: only plain actions and the six standard edit
// actions; an action's state is brought up to date by Update() when a menu or the shortcut
// dispatch asks, not in idle time.
#pragma once

#include <vector>

#include "vcl/classes.h"
#include "vcl/menus.h"

class TActionList;

class TBasicAction : public TComponent {
  public:
    explicit TBasicAction(TComponent* AOwner);
    ~TBasicAction() override;
    // Runs OnExecute, else the action's own work on its target. True when something ran.
    virtual bool Execute();
    // Brings Enabled (and the other properties) up to date.
    virtual void Update() {}
    TNotifyEvent OnExecute;

    void RegisterClient(TMenuItem* item);
    void UnregisterClient(TMenuItem* item);

  protected:
    void Changed();

  private:
    std::vector<TMenuItem*> clients_;
};

class TCustomAction : public TBasicAction {
  public:
    explicit TCustomAction(TComponent* AOwner);
    ~TCustomAction() override;
    String Caption() const { return caption_; }
    void SetCaption(const String& caption);
    String Hint() const { return hint_; }
    void SetHint(const String& hint);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut shortCut);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    TActionList* ActionList() const { return list_; }
    void SetActionList(TActionList* list);

  private:
    String caption_;
    String hint_;
    TShortCut shortCut_ = 0;
    bool enabled_ = true;
    bool checked_ = false;
    bool visible_ = true;
    TActionList* list_ = nullptr;
};

class TAction : public TCustomAction {
  public:
    using TCustomAction::TCustomAction;
};

class TActionList : public TComponent {
  public:
    explicit TActionList(TComponent* AOwner);
    ~TActionList() override;
    int ActionCount() const { return static_cast<int>(actions_.size()); }
    TCustomAction* Actions(int index) const { return actions_.at(static_cast<std::size_t>(index)); }
    // Runs the first action with the shortcut when it is enabled (asked anew); true when it
    // ran.
    bool IsShortCut(TShortCut shortCut);
    // The action IsShortCut would run now, without running it; nullptr when none would.
    TCustomAction* ShortCutAction(TShortCut shortCut);

  private:
    friend class TCustomAction;
    std::vector<TCustomAction*> actions_;
};

class TWinControl;

class TEditAction : public TCustomAction {
  public:
    using TCustomAction::TCustomAction;
    bool Execute() override;
    void Update() override;
    // The focused edit control of the active form, or nullptr.
    static TWinControl* Target();

  protected:
    virtual bool CanAct(TWinControl* target) const = 0;
    virtual void Act(TWinControl* target) = 0;
};

class TEditCopy : public TEditAction {
  public:
    explicit TEditCopy(TComponent* AOwner);

  protected:
    bool CanAct(TWinControl* target) const override;
    void Act(TWinControl* target) override;
};

class TEditCut : public TEditAction {
  public:
    explicit TEditCut(TComponent* AOwner);

  protected:
    bool CanAct(TWinControl* target) const override;
    void Act(TWinControl* target) override;
};

class TEditPaste : public TEditAction {
  public:
    explicit TEditPaste(TComponent* AOwner);

  protected:
    bool CanAct(TWinControl* target) const override;
    void Act(TWinControl* target) override;
};

class TEditSelectAll : public TEditAction {
  public:
    explicit TEditSelectAll(TComponent* AOwner);

  protected:
    bool CanAct(TWinControl* target) const override;
    void Act(TWinControl* target) override;
};

class TEditUndo : public TEditAction {
  public:
    explicit TEditUndo(TComponent* AOwner);

  protected:
    bool CanAct(TWinControl* target) const override;
    void Act(TWinControl* target) override;
};

class TEditDelete : public TEditAction {
  public:
    explicit TEditDelete(TComponent* AOwner);

  protected:
    bool CanAct(TWinControl* target) const override;
    void Act(TWinControl* target) override;
};
