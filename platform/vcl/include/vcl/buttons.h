// Speed buttons and bitmap buttons. Main thread only.
//
// Differs from the library it stands in for: the glyphs of the bitmap button kinds are drawn by
// Qt's style, not the library's own pictures.
#pragma once

#include <memory>

#include "vcl/graphics.h"
#include "vcl/stdctrls.h"

// A tool button. Down, Transparent and Flat are plain properties; a button of a group
// (GroupIndex > 0) stays down when pressed by the user.
class TSpeedButton : public TButtonControl {
  public:
    explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;
    bool Down() const { return down_; }
    void SetDown(bool down);
    int GroupIndex = 0;
    bool AllowAllUp = false;
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent) { transparent_ = transparent; }
    TBitmap* Glyph() const { return glyph_.get(); }
    void GlyphChanged();
    int NumGlyphs = 1;

  protected:
    void UserPress() override;

  private:
    bool down_ = false;
    bool flat_ = false;
    bool transparent_ = true;
    std::unique_ptr<TBitmap> glyph_;
};

enum TBitBtnKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};

// A button with a picture. Its kind gives a caption (when none is set), a glyph and a
// ModalResult: bkOK mrOk, bkCancel mrCancel, bkAbort mrAbort, bkYes mrYes, bkNo mrNo, bkRetry
// mrRetry, bkIgnore mrIgnore, bkAll mrAll; bkClose closes the form; bkHelp nothing.
class TBitBtn : public TButton {
  public:
    explicit TBitBtn(TComponent* AOwner);
    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind kind);
    void Click() override;

  private:
    TBitBtnKind kind_ = bkCustom;
};
