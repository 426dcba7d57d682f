// The string lists bound to controls: a memo's lines and a combo box's items.
#pragma once

#include <functional>
#include <string>

#include "vcl/classes.h"

class EditControl;
class QComboBox;
class TComboBox;
class TCustomMemo;

// A memo's text as lines: each line ends with a line break, so an empty control has no
// lines and a text the user typed without a final break counts its last line too. Changes by
// the program leave the caret after the inserted text, cannot be undone, and run OnChange; the
// control shows them at its next screen frame.
class TMemoStrings : public TStrings {
  public:
    TMemoStrings(TCustomMemo* memo, EditControl* edit) : memo_(memo), edit_(edit) {}
    int Add(const String& text) override;
    int Count() const override;
    String Get(int index) const override;
    void Put(int index, const String& text) override;
    void Insert(int index, const String& text) override;
    void Delete(int index) override;
    void Clear() override;

  protected:
    void SetUpdateState(bool updating) override;

  private:
    // Appends the bytes of a line as the control holds it, its own breaks as '\n'.
    static void AppendLineBytes(std::string& bytes, const String& text);
    // Inserts a line before line index of the count there are.
    void InsertAt(int index, int count, const String& text, bool moveCaret);
    TCustomMemo* memo_;
    EditControl* edit_;
    // The bytes of the line being inserted; kept, so that adding a line allocates nothing.
    std::string lineBytes_;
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
