/*
 * Limits work to one run per screen frame. The event filter passes an update request on when
 * TakeFrame grants the frame; otherwise it swallows the request and a single-shot timer sends a
 * fresh one later. Both routes restart the same clock, so direct and delayed repaints share one
 * limit.
 */
#include "frame_pacing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

qint64 FrameNanoseconds() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double rate =
        screen != nullptr && screen->refreshRate() >= 1 ? screen->refreshRate() : 60;
    return std::llround(1e9 / rate);
}

// Holds back a window's update requests that come sooner than a frame after its last repaint.
class RepaintPacer : public QObject {
  public:
    explicit RepaintPacer(QWidget* window)
        : QObject(window), window_(window), replay_(this, [this] { Replay(); }) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Replay's own event must pass here: the timer has just restarted the clock, so TakeFrame
        // would refuse it and put the repaint off again.
        if (event->type() != QEvent::UpdateRequest || replaying_) return false;
        if (replay_.TakeFrame()) return false;
        replay_.Request();
        return true;
    }

  private:
    void Replay() {
        replaying_ = true;
        QEvent update(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window_, &update);
        replaying_ = false;
    }

    QWidget* window_;
    FramePacedCall replay_;
    bool replaying_ = false;
};

}  // namespace

FramePacedCall::FramePacedCall(QObject* parent, std::function<void()> fn)
    : QObject(parent), fn_(std::move(fn)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        last_.start();
        fn_();
    });
}

bool FramePacedCall::TakeFrame() {
    if (last_.isValid() && last_.nsecsElapsed() < FrameNanoseconds()) return false;
    last_.start();
    return true;
}

void FramePacedCall::Request() {
    if (timer_.isActive()) return;
    const qint64 left = last_.isValid() ? FrameNanoseconds() - last_.nsecsElapsed() : 0;
    // Rounds up so the timer is not set short of the frame: 16666667 ns left gives 17 ms. An
    // overdue call gives 0.
    timer_.start(static_cast<int>(std::clamp<qint64>((left + 999999) / 1000000, 0, 1000)));
}

void PaceRepaints(QWidget* window) {
    // The window is the pacer's QObject parent and deletes it.
    new RepaintPacer(window);
}
