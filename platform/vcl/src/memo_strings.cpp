#include "memo_strings.h"

#include <QComboBox>
#include <algorithm>

#include "edit_control.h"
#include "qt_util.h"
#include "vcl/cp1251.h"
#include "vcl/stdctrls.h"

namespace {

// The room for inserted lines that a memo keeps between them.
constexpr std::size_t kKeptLineBytes = 4096;

}  // namespace

void TMemoStrings::AppendLineBytes(std::string& bytes, const String& text) {
    // Without a line or paragraph break the bytes come straight from the UTF-8 text.
    if (text.find('\r') == String::npos && text.find("\u2029") == String::npos)
        AppendCp1251(bytes, text);
    else
        bytes += EditControl::FromQString(ToQ(text));
}

int TMemoStrings::Count() const {
    const LineStore& store = edit_->Store();
    const int lines = store.Lines();
    // The empty line after a final break is not counted: "a" gives 1 with a break after it or
    // without.
    return store.LineLength(lines - 1) == 0 ? lines - 1 : lines;
}

void TMemoStrings::InsertAt(int index, int count, const String& text, bool moveCaret) {
    const LineStore& store = edit_->Store();
    if (index < 0 || index > count) IndexError(index);
    std::string& line = lineBytes_;
    line.clear();
    if (index == count && count == store.Lines()) {
        // The last line has no break of its own: the new line goes after a break.
        line += '\n';
        AppendLineBytes(line, text);
        const int end = store.Length();
        edit_->Replace(end, end, line, moveCaret);
    } else {
        AppendLineBytes(line, text);
        line += '\n';
        const int at = store.LineStart(index);
        edit_->Replace(at, at, line, moveCaret);
    }
    if (line.capacity() > kKeptLineBytes) std::string().swap(line);
    memo_->Changed();
}

int TMemoStrings::Add(const String& text) {
    const int index = Count();
    InsertAt(index, index, text, UpdateCount() == 0);
    return index;
}

void TMemoStrings::Insert(int index, const String& text) {
    InsertAt(index, Count(), text, UpdateCount() == 0);
}

String TMemoStrings::Get(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    const std::string_view line = edit_->Store().Line(index);
    return Cp1251ToUtf8(line);
}

// A line goes with the break after it. The last line has none, so the break before it goes
// instead; max covers an only line, which has neither.
void TMemoStrings::Delete(int index) {
    if (index < 0 || index >= Count()) IndexError(index);
    const LineStore& store = edit_->Store();
    const int start = store.LineStart(index);
    if (index + 1 < store.Lines())
        edit_->Replace(start, store.LineStart(index + 1), {}, false);
    else
        edit_->Replace(std::max(0, start - 1), start + store.LineLength(index), {}, false);
    memo_->Changed();
}

void TMemoStrings::Put(int index, const String& text) {
    if (index < 0 || index >= Count()) IndexError(index);
    const LineStore& store = edit_->Store();
    const int start = store.LineStart(index);
    std::string line;
    AppendLineBytes(line, text);
    edit_->Replace(start, start + store.LineLength(index), line, false);
    memo_->Changed();
}

void TMemoStrings::Clear() {
    if (edit_->Length() == 0) return;
    edit_->Replace(0, edit_->Length(), {}, false);
    memo_->Changed();
}

void TMemoStrings::SetUpdateState(bool updating) {
    edit_->setUpdatesEnabled(!updating);
    // Lines added during the update did not move the caret, so it goes to the end once here.
    if (!updating) edit_->Select(edit_->Length(), edit_->Length());
}

// ---- combo box items

int TComboStrings::Count() const {
    return widget_->count();
}

String TComboStrings::Get(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return FromQ(widget_->itemText(index));
}

// change must also bring itemIndex_ in line with the new list, as the widget's index is set from
// it afterwards. The text is put back last, because setting the index of an editable combo box can
// overwrite it.
void TComboStrings::Keeping(const std::function<void()>& change) {
    const QString text = widget_->currentText();
    combo_->updating_ = true;
    change();
    widget_->setCurrentIndex(combo_->itemIndex_);
    if (widget_->isEditable()) widget_->setEditText(text);
    combo_->updating_ = false;
}

void TComboStrings::Put(int index, const String& text) {
    if (index < 0 || index >= Count()) IndexError(index);
    Keeping([&] { widget_->setItemText(index, ToQ(text)); });
}

void TComboStrings::Insert(int index, const String& text) {
    if (index < 0 || index > Count()) IndexError(index);
    Keeping([&] {
        widget_->insertItem(index, ToQ(text));
        // Keeps the same item selected: with item 2 selected, inserting at 0 makes it 3.
        if (combo_->itemIndex_ >= index) ++combo_->itemIndex_;
    });
}

void TComboStrings::Delete(int index) {
    if (index < 0 || index >= Count()) IndexError(index);
    Keeping([&] {
        widget_->removeItem(index);
        if (combo_->itemIndex_ == index)
            combo_->itemIndex_ = -1;
        else if (combo_->itemIndex_ > index)
            --combo_->itemIndex_;
    });
}

void TComboStrings::Clear() {
    Keeping([&] {
        widget_->clear();
        combo_->itemIndex_ = -1;
    });
}
