// The string lists bound to controls: a memo's lines and a combo box's items.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "vcl/classes.h"

class FramePacedCall;
class QComboBox;
class QPlainTextEdit;
class QTextDocument;
class TComboBox;
class TCustomMemo;

// A memo's document as lines: each line ends with a line break, so an empty document has no
// lines and a text the user typed without a final break counts its last line too. Changes by
// the program leave the caret after the inserted text, cannot be undone, and run OnChange.
// Lines added at the end wait in a buffer that goes into the document in one piece before
// anything reads the document or the memo paints, and else at the latest one screen frame after
// the last such flush, so a log that grows by many lines costs one layout pass per frame
// instead of one per line.
class TMemoStrings : public TStrings {
  public:
    TMemoStrings(TCustomMemo* memo, QPlainTextEdit* edit);
    ~TMemoStrings() override;
    int Add(const String& text) override;
    // Puts the waiting lines into the document.
    void Flush() const;
    int Count() const override;
    String Get(int index) const override;
    void Put(int index, const String& text) override;
    void Insert(int index, const String& text) override;
    void Delete(int index) override;
    void Clear() override;

    // Runs a change of the program's on the document.
    void Replace(const std::function<void(QTextDocument*)>& change);
    int ClampPosition(int position) const;

  protected:
    void SetUpdateState(bool updating) override;

  private:
    QTextDocument* Document() const;
    int DocumentCount() const;
    TCustomMemo* memo_;
    QPlainTextEdit* edit_;
    mutable QString pending_;
    mutable int pendingCount_ = 0;
    QPointer<FramePacedCall> flushSoon_;  // the edit's, gone with it
};

class TComboStrings : public TStrings {
  public:
    TComboStrings(TComboBox* combo, QComboBox* widget) : combo_(combo), widget_(widget) {}
    int Count() const override;
    String Get(int index) const override;
    void Put(int index, const String& text) override;
    void Insert(int index, const String& text) override;
    void Delete(int index) override;
    void Clear() override;

  private:
    // Keeps the combo box's text and item index across a change of the list.
    void Keeping(const std::function<void()>& change);
    TComboBox* combo_;
    QComboBox* widget_;
};
