// Common controls: rich edit (plain text), page control, tool bar, status bar. Main thread
// only; event rules in vcl/controls.h.
//
// Differs from the library it stands in for: the rich edit has no formatting (plain text only);
// the tool bar lays its controls out by order of insertion, not by position.
#pragma once

#include <memory>
#include <vector>

#include "vcl/controls.h"
#include "vcl/extctrls.h"
#include "vcl/sets.h"
#include "vcl/stdctrls.h"

enum TSearchType { stWholeWord, stMatchCase };
using TSearchTypes = TSet<TSearchType>;

// A rich edit kept as plain text (PlainText is the only mode).
class TRichEdit : public TCustomMemo {
  public:
    explicit TRichEdit(TComponent* AOwner);
    bool PlainText = true;
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    // The position of the first match of text in [start, start + length), counted as SelStart
    // counts; -1 when there is none (an empty text never matches).
    int FindText(const String& text, int start, int length, TSearchTypes options) const;

  private:
    TBorderStyle borderStyle_ = bsSingle;
};

class TPageControl;

class TTabSheet : public TWinControl {
  public:
    explicit TTabSheet(TComponent* AOwner);
    String Caption() const { return caption_; }
    void SetCaption(const String& caption);
    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* pageControl);
    int PageIndex() const;

  private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
};

class TPageControl : public TWinControl {
  public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
    TTabSheet* ActivePage() const;
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool hotTrack);
    TNotifyEvent OnChange;  // a user's change of page

  protected:
    void ChildRemoved(TControl* child) override;

  private:
    friend class TTabSheet;
    friend class TPageLink;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    std::vector<TTabSheet*> pages_;
    bool hotTrack_ = false;
    bool updating_ = false;
};

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

// Lays its controls out left to right in the order they were put on it.
class TToolBar : public TWinControl {
  public:
    explicit TToolBar(TComponent* AOwner);
    int ButtonWidth = 23;
    int ButtonHeight = 22;
    bool Flat = false;
    bool ShowCaptions = false;
    void Arrange();

  protected:
    void ChildAdded(TControl*) override { Arrange(); }
    void ChildRemoved(TControl*) override { Arrange(); }
};

class TToolButton : public TButtonControl {
  public:
    explicit TToolButton(TComponent* AOwner);
    TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle style);
    bool Down = false;

  private:
    TToolButtonStyle style_ = tbsButton;
};

class TStatusBar;

class TStatusPanel {
  public:
    const String& Text() const { return text_; }
    // Repaints only when the text differs.
    void SetText(const String& text);
    int Width() const { return width_; }
    void SetWidth(int width);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);

  private:
    friend class TStatusPanels;
    friend class TStatusBar;
    explicit TStatusPanel(TStatusBar* bar) : bar_(bar) {}
    TStatusBar* bar_;
    String text_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
};

class TStatusPanels {
  public:
    int Count() const { return static_cast<int>(panels_.size()); }
    TStatusPanel* Add();
    TStatusPanel* Items(int index) const;
    TStatusPanel* operator[](int index) const { return Items(index); }
    void Clear();

  private:
    friend class TStatusBar;
    explicit TStatusPanels(TStatusBar* bar) : bar_(bar) {}
    TStatusBar* bar_;
    std::vector<std::unique_ptr<TStatusPanel>> panels_;
};

// With AutoHint, the application's hint goes to panel 0 (the simple text with SimplePanel)
// while the bar's form is the active form.
class TStatusBar : public TWinControl {
  public:
    explicit TStatusBar(TComponent* AOwner);
    ~TStatusBar() override;
    TStatusPanels* Panels() const { return panels_.get(); }
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool simple);
    String SimpleText() const { return simpleText_; }
    void SetSimpleText(const String& text);
    bool AutoHint = false;

  private:
    friend class TStatusPanel;
    friend class TStatusPanels;
    void Rebuild();
    void PanelChanged(TStatusPanel* panel);
    std::unique_ptr<TStatusPanels> panels_;
    bool simplePanel_ = false;
    String simpleText_;
};
