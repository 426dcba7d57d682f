// The progress gauge. Main thread only. Its percentage is written in the font's colour, and in
// the back colour where it lies over the filled part.
//
// Differs from the library it stands in for: drawn with Qt's painter, in the same five kinds.
#pragma once

#include "vcl/controls.h"

enum TGaugeKind { gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };

class TGauge : public TGraphicControl {
  public:
    explicit TGauge(TComponent* AOwner);
    int MinValue() const { return minValue_; }
    void SetMinValue(int value);
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int value);
    // Kept within MinValue..MaxValue.
    int Progress() const { return progress_; }
    void SetProgress(int value);
    int PercentDone() const;
    TColor ForeColor() const { return foreColor_; }
    void SetForeColor(TColor color);
    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor color);
    TGaugeKind Kind() const { return kind_; }
    void SetKind(TGaugeKind kind);
    bool ShowText = true;

  private:
    int minValue_ = 0;
    int maxValue_ = 100;
    int progress_ = 0;
    TColor foreColor_ = clBlack;
    TColor backColor_ = clWhite;
    TGaugeKind kind_ = gkHorizontalBar;
};
