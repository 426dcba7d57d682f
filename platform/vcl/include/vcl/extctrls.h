// Panels, images and timers. Main thread only.
//
// Differs from the library it stands in for: timers are Qt timers of the message loop;
// tests can tick them by hand (Fire, manual ticks).
#pragma once

#include <memory>

#include "vcl/controls.h"
#include "vcl/graphics.h"
#include "vcl/stdctrls.h"

class QTimer;

enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };
class TPanel : public TWinControl {
  public:
    explicit TPanel(TComponent* AOwner);
    String Caption() const { return caption_; }
    void SetCaption(const String& caption);
    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel bevel);
    TPanelBevel BevelInner() const { return bevelInner_; }
    void SetBevelInner(TPanelBevel bevel);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);

  private:
    void ApplyFrame();
    TPanelBevel bevelOuter_ = bvRaised;
    TPanelBevel bevelInner_ = bvNone;
    int bevelWidth_ = 1;
    TBorderStyle borderStyle_ = bsNone;
    TAlignment alignment_ = taCenter;
};

class TImage : public TGraphicControl {
  public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;
    TPicture* Picture() const { return picture_.get(); }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);
    bool Center() const { return center_; }
    void SetCenter(bool center);
    bool Transparent = false;

  protected:
    void Resized() override { Show(); }

  private:
    void PictureChanged();
    void Show();
    std::unique_ptr<TPicture> picture_;
    bool autoSize_ = false;
    bool stretch_ = false;
    bool center_ = false;
};

// A timer of the message loop: OnTimer runs on the main thread every Interval ms while Enabled
// and Interval > 0; ticks missed while the loop was busy collapse into one.
// An Interval below kMinimumInterval (10 ms, the window timer's shortest) ticks every 10 ms;
// Interval() still gives the value set. Ticks keep coming inside modal loops and
// ProcessMessages. As the system's timer messages come on the ticks of its clock, a timer due
// within half the shortest interval of another's tick ticks with it, in the same wake-up, and
// keeps to that timer's ticks: its own ticks move by at most that half interval.
class TTimer : public TComponent {
  public:
    static constexpr unsigned kMinimumInterval = 10;

    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    TNotifyEvent OnTimer;

    // One tick now, under the application's guard, as the loop would run it.
    void Fire();
    // True while the timer runs (enabled, interval set, not stopped).
    bool Running() const;

    // With manual ticks (tests), no timer ticks by itself; Fire() does it.
    static void SetManualTicks(bool manual);
    static bool ManualTicks();
    // Stops the timer for good (the application does so after Run).
    void Stop();

  private:
    int Period() const;
    bool Ticking() const;
    void Update();
    // Next due a millisecond after the leader's tick nearest one period from now, if that is
    // within half the shortest interval of it.
    void StartAfter(const TTimer* leader);
    // After a tick of its own: keeps to the ticks of the shortest running timer below its period.
    void Realign();
    static void TickThoseDueSoon(const TTimer* ticked);
    QTimer* timer_ = nullptr;
    bool enabled_ = true;
    bool stopped_ = false;
    unsigned interval_ = 1000;
};
