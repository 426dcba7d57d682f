#include "memo_strings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "frame_pacing.h"
#include "qt_util.h"
#include "vcl/stdctrls.h"

namespace {

// Flushes the waiting lines before the user's input reaches the memo. Never in a paint: taking
// lines in scrolls the memo, and a scroll inside the window's paint leaves parts of it blank.
class FlushHook : public QObject {
  public:
    FlushHook(const TMemoStrings* lines, QPlainTextEdit* edit) : QObject(edit), lines_(lines) {
        edit->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::InputMethod:
                lines_->Flush();
                break;
            default:
                break;
        }
        return false;
    }

  private:
    const TMemoStrings* lines_;
};

}  // namespace

TMemoStrings::TMemoStrings(TCustomMemo* memo, QPlainTextEdit* edit)
    : memo_(memo), edit_(edit), flushSoon_(new FramePacedCall(edit, [this] { Flush(); })) {
    new FlushHook(this, edit);
}

TMemoStrings::~TMemoStrings() {
    delete flushSoon_.data();
}

QTextDocument* TMemoStrings::Document() const {
    return edit_->document();
}

int TMemoStrings::DocumentCount() const {
    const QTextDocument* document = Document();
    const int blocks = document->blockCount();
    return document->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

int TMemoStrings::Count() const {
    return DocumentCount() + pendingCount_;
}

int TMemoStrings::Add(const String& text) {
    if (UpdateCount() == 0 && pendingCount_ == 0 && flushSoon_) flushSoon_->Request();
    QString line = ToQ(text);
    line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    pending_ += line;
    pending_ += QLatin1Char('\n');
    ++pendingCount_;
    const int index = Count() - 1;
    memo_->Changed();
    return index;
}

void TMemoStrings::Flush() const {
    if (pendingCount_ == 0) return;
    QString text;
    text.swap(pending_);
    pendingCount_ = 0;
    auto* self = const_cast<TMemoStrings*>(this);
    self->Replace([&](QTextDocument* document) {
        QTextCursor cursor(document);
        if (document->lastBlock().length() > 1) {
            // The last line has no break of its own: the new lines go after a break.
            cursor.movePosition(QTextCursor::End);
            text.chop(1);
            text.prepend(QLatin1Char('\n'));
        } else {
            cursor.setPosition(document->lastBlock().position());
        }
        cursor.insertText(text);
        if (UpdateCount() == 0) edit_->setTextCursor(cursor);
    });
}

String TMemoStrings::Get(int index) const {
    Flush();
    if (index < 0 || index >= Count()) IndexError(index);
    return FromQ(Document()->findBlockByNumber(index).text());
}

void TMemoStrings::Replace(const std::function<void(QTextDocument*)>& change) {
    QTextDocument* document = Document();
    const bool wasUpdating = memo_->updating_;
    memo_->updating_ = true;
    document->setUndoRedoEnabled(false);
    change(document);
    document->setUndoRedoEnabled(true);
    memo_->updating_ = wasUpdating;
}

int TMemoStrings::ClampPosition(int position) const {
    Flush();
    return std::clamp(position, 0, Document()->characterCount() - 1);
}

void TMemoStrings::Insert(int index, const String& text) {
    Flush();
    const int count = Count();
    if (index < 0 || index > count) IndexError(index);
    QString line = ToQ(text);
    line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Replace([&](QTextDocument* document) {
        QTextCursor cursor(document);
        if (index < count) {
            cursor.setPosition(document->findBlockByNumber(index).position());
            cursor.insertText(line + QLatin1Char('\n'));
        } else if (document->lastBlock().length() > 1) {
            // The last line has no break of its own: the new line goes after a break.
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(QLatin1Char('\n') + line);
        } else {
            cursor.setPosition(document->lastBlock().position());
            cursor.insertText(line + QLatin1Char('\n'));
        }
        if (UpdateCount() == 0) edit_->setTextCursor(cursor);
    });
    memo_->Changed();
}

void TMemoStrings::Delete(int index) {
    Flush();
    if (index < 0 || index >= Count()) IndexError(index);
    Replace([&](QTextDocument* document) {
        const QTextBlock block = document->findBlockByNumber(index);
        QTextCursor cursor(document);
        if (block.next().isValid()) {
            cursor.setPosition(block.position());
            cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
        } else {
            cursor.setPosition(std::max(0, block.position() - 1));
            cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        }
        cursor.removeSelectedText();
    });
    memo_->Changed();
}

void TMemoStrings::Put(int index, const String& text) {
    Flush();
    if (index < 0 || index >= Count()) IndexError(index);
    Replace([&](QTextDocument* document) {
        const QTextBlock block = document->findBlockByNumber(index);
        QTextCursor cursor(document);
        cursor.setPosition(block.position());
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.insertText(ToQ(text));
    });
    memo_->Changed();
}

void TMemoStrings::Clear() {
    if (pendingCount_ > 0) {
        pending_.clear();
        pendingCount_ = 0;
        if (Document()->isEmpty()) {
            memo_->Changed();
            return;
        }
    }
    if (Document()->isEmpty()) return;
    Replace([](QTextDocument* document) { document->clear(); });
    memo_->Changed();
}

void TMemoStrings::SetUpdateState(bool updating) {
    edit_->setUpdatesEnabled(!updating);
    if (!updating) {
        Flush();
        QTextCursor cursor(Document());
        cursor.movePosition(QTextCursor::End);
        edit_->setTextCursor(cursor);
    }
}

// ---- combo box items

int TComboStrings::Count() const {
    return widget_->count();
}

String TComboStrings::Get(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return FromQ(widget_->itemText(index));
}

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
