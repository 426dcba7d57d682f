#include "vcl/actnlist.h"

#include <QApplication>
#include <QClipboard>
#include <algorithm>

#include "vcl/forms.h"
#include "vcl/stdctrls.h"

// ---- TBasicAction

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

// The loop ends only because SetAction(nullptr) is expected to take the item out of clients_
// through UnregisterClient.
TBasicAction::~TBasicAction() {
    while (!clients_.empty()) clients_.back()->SetAction(nullptr);
}

bool TBasicAction::Execute() {
    // Without a handler nothing runs, and the caller learns so from false.
    if (!OnExecute) return false;
    OnExecute(this);
    return true;
}

void TBasicAction::RegisterClient(TMenuItem* item) {
    clients_.push_back(item);
}

void TBasicAction::UnregisterClient(TMenuItem* item) {
    clients_.erase(std::remove(clients_.begin(), clients_.end(), item), clients_.end());
}

// Walks clients_ directly, so an item must not register or unregister a client from within
// ActionChanged.
void TBasicAction::Changed() {
    for (TMenuItem* item : clients_) item->ActionChanged();
}

// ---- TCustomAction

TCustomAction::TCustomAction(TComponent* AOwner) : TBasicAction(AOwner) {}

TCustomAction::~TCustomAction() {
    SetActionList(nullptr);
}

void TCustomAction::SetCaption(const String& caption) {
    caption_ = caption;
    Changed();
}

void TCustomAction::SetHint(const String& hint) {
    hint_ = hint;
    Changed();
}

void TCustomAction::SetShortCut(TShortCut shortCut) {
    shortCut_ = shortCut;
    Changed();
}

void TCustomAction::SetEnabled(bool enabled) {
    // Update sets this state again and again; an equal value must not refresh the menu items each
    // time.
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Changed();
}

void TCustomAction::SetChecked(bool checked) {
    checked_ = checked;
    Changed();
}

void TCustomAction::SetVisible(bool visible) {
    visible_ = visible;
    Changed();
}

void TCustomAction::SetActionList(TActionList* list) {
    // Setting the same list again would otherwise move the action to the end and change the order
    // in which IsShortCut searches.
    if (list == list_) return;
    if (list_ != nullptr) {
        auto& actions = list_->actions_;
        actions.erase(std::remove(actions.begin(), actions.end(), this), actions.end());
    }
    list_ = list;
    if (list_ != nullptr) list_->actions_.push_back(this);
}

// ---- TActionList

TActionList::TActionList(TComponent* AOwner) : TComponent(AOwner) {
    if (auto* form = dynamic_cast<TCustomForm*>(AOwner)) form->AddActionList(this);
}

TActionList::~TActionList() {
    // When the owner is destroying its components, DestroyComponents has already cleared the owner
    // link, so Owner() is null here and the dying form is not called.
    if (auto* form = dynamic_cast<TCustomForm*>(Owner())) form->RemoveActionList(this);
    while (!actions_.empty()) actions_.back()->SetActionList(nullptr);
}

TCustomAction* TActionList::ShortCutAction(TShortCut shortCut) {
    if (shortCut == 0) return nullptr;
    for (TCustomAction* action : actions_) {
        if (action->ShortCut() != shortCut) continue;
        action->Update();
        return action->Enabled() ? action : nullptr;
    }
    return nullptr;
}

bool TActionList::IsShortCut(TShortCut shortCut) {
    TCustomAction* action = ShortCutAction(shortCut);
    bool ran = false;
    if (action != nullptr)
        Application->Guard(action, [&] {
            ran = true;  // also when it raises
            ran = action->Execute();
        });
    return ran;
}

// ---- standard edit actions

TWinControl* TEditAction::Target() {
    // With no active control the casts below give null, and so does Target.
    TWinControl* control = Screen->ActiveControl();
    if (dynamic_cast<TEdit*>(control) != nullptr || dynamic_cast<TCustomMemo*>(control) != nullptr)
        return control;
    return nullptr;
}

void TEditAction::Update() {
    TWinControl* target = Target();
    SetEnabled(target != nullptr && CanAct(target));
}

bool TEditAction::Execute() {
    // A handler set by the program replaces the built-in edit entirely, without the check for a
    // target.
    if (OnExecute) return TBasicAction::Execute();
    Update();
    TWinControl* target = Target();
    if (!Enabled() || target == nullptr) return false;
    Act(target);
    return true;
}

namespace {

// Runs the member that the control's kind offers.
template <class EditFn, class MemoFn>
auto OnEdit(TWinControl* target, EditFn onEdit, MemoFn onMemo) {
    if (auto* edit = dynamic_cast<TEdit*>(target)) return onEdit(edit);
    // Unchecked cast: the target must come from Target(), which lets through only these two kinds.
    return onMemo(static_cast<TCustomMemo*>(target));
}

int SelectionLength(TWinControl* target) {
    return OnEdit(
        target, [](TEdit* e) { return e->SelLength(); },
        [](TCustomMemo* m) { return m->SelLength(); });
}

}  // namespace

TEditCopy::TEditCopy(TComponent* AOwner) : TEditAction(AOwner) {
    SetShortCut(scCtrl | 'C');
}
bool TEditCopy::CanAct(TWinControl* target) const {
    return SelectionLength(target) > 0;
}
void TEditCopy::Act(TWinControl* target) {
    OnEdit(
        target, [](TEdit* e) { e->CopyToClipboard(); },
        [](TCustomMemo* m) { m->CopyToClipboard(); });
}

TEditCut::TEditCut(TComponent* AOwner) : TEditAction(AOwner) {
    SetShortCut(scCtrl | 'X');
}
bool TEditCut::CanAct(TWinControl* target) const {
    return SelectionLength(target) > 0;
}
void TEditCut::Act(TWinControl* target) {
    OnEdit(
        target, [](TEdit* e) { e->CutToClipboard(); }, [](TCustomMemo* m) { m->CutToClipboard(); });
}

TEditPaste::TEditPaste(TComponent* AOwner) : TEditAction(AOwner) {
    SetShortCut(scCtrl | 'V');
}
bool TEditPaste::CanAct(TWinControl*) const {
    // Only text counts, so a clipboard holding just a picture leaves the action disabled.
    return !QApplication::clipboard()->text().isEmpty();
}
void TEditPaste::Act(TWinControl* target) {
    OnEdit(
        target, [](TEdit* e) { e->PasteFromClipboard(); },
        [](TCustomMemo* m) { m->PasteFromClipboard(); });
}

TEditSelectAll::TEditSelectAll(TComponent* AOwner) : TEditAction(AOwner) {}
bool TEditSelectAll::CanAct(TWinControl* target) const {
    return OnEdit(
        target, [](TEdit* e) { return !e->Text().empty(); },
        [](TCustomMemo* m) { return m->Lines()->Count() > 0; });  // not a copy of a long log
}
void TEditSelectAll::Act(TWinControl* target) {
    OnEdit(
        target, [](TEdit* e) { e->SelectAll(); }, [](TCustomMemo* m) { m->SelectAll(); });
}

TEditUndo::TEditUndo(TComponent* AOwner) : TEditAction(AOwner) {
    SetShortCut(scAlt | 0x08);
}
bool TEditUndo::CanAct(TWinControl* target) const {
    return OnEdit(
        target, [](TEdit* e) { return e->CanUndo(); }, [](TCustomMemo* m) { return m->CanUndo(); });
}
void TEditUndo::Act(TWinControl* target) {
    OnEdit(
        target, [](TEdit* e) { e->Undo(); }, [](TCustomMemo* m) { m->Undo(); });
}

TEditDelete::TEditDelete(TComponent* AOwner) : TEditAction(AOwner) {
    SetShortCut(0x2E);
}
bool TEditDelete::CanAct(TWinControl* target) const {
    return SelectionLength(target) > 0;
}
void TEditDelete::Act(TWinControl* target) {
    OnEdit(
        target, [](TEdit* e) { e->ClearSelection(); }, [](TCustomMemo* m) { m->ClearSelection(); });
}
