#include "frame_pacing.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

qint64 FrameNanoseconds() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double rate =
        screen != nullptr && screen->refreshRate() >= 1 ? screen->refreshRate() : 60;
    return std::llround(1e9 / rate);
}

}  // namespace

namespace frame_pacing_detail {

// The thread's frames, counted from the clock's start, and the calls waiting for theirs. The
// calls run from a timer, or from the loop when it is about to sleep: then a wake-up for other
// work carries them.
class FrameClock : public QObject {
  public:
    static FrameClock* Get() {
        static QPointer<FrameClock> clock;
        if (clock == nullptr) clock = new FrameClock(QCoreApplication::instance());
        return clock;
    }
    qint64 Frame() const { return epoch_.nsecsElapsed() / FrameNanoseconds(); }
    void Wait(FramePacedCall* call) {
        waiting_.push_back(call);
        Arm();
    }
    void Forget(FramePacedCall* call) { std::erase(waiting_, call); }

  private:
    explicit FrameClock(QObject* parent) : QObject(parent) {
        epoch_.start();
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] { Run(); });
        if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance())
            connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                if (!waiting_.empty() && AnyDue(Frame())) Run();
            });
    }
    bool AnyDue(qint64 frame) const {
        return std::any_of(waiting_.begin(), waiting_.end(), [frame](const FramePacedCall* call) {
            return call->lastFrame_ < frame;
        });
    }
    // Now when a call is due, otherwise late in the next frame, so that the loop's other
    // wake-ups in that frame come first.
    void Arm() {
        const qint64 frame = Frame();
        qint64 ms = 0;
        if (!AnyDue(frame)) {
            const qint64 length = FrameNanoseconds();
            const qint64 at = (frame + 1) * length + length * 3 / 4;
            ms = std::clamp<qint64>((at - epoch_.nsecsElapsed() + 999999) / 1000000, 0, 1000);
        }
        if (!timer_.isActive() || timer_.remainingTime() > ms) timer_.start(static_cast<int>(ms));
    }
    // The calls due: those that do not repaint first, then the repaints.
    void Run() {
        const qint64 frame = Frame();
        std::vector<QPointer<FramePacedCall>> due[2];
        for (FramePacedCall* call : waiting_)
            if (call->lastFrame_ < frame) due[call->repaints_ ? 1 : 0].emplace_back(call);
        std::erase_if(waiting_,
                      [frame](const FramePacedCall* call) { return call->lastFrame_ < frame; });
        for (auto& calls : due)
            for (const QPointer<FramePacedCall>& call : calls) {
                if (call == nullptr) continue;
                call->waiting_ = false;
                call->lastFrame_ = frame;
                call->fn_();
            }
        if (waiting_.empty())
            timer_.stop();
        else
            Arm();
    }

    QElapsedTimer epoch_;
    QTimer timer_;
    std::vector<FramePacedCall*> waiting_;
};

}  // namespace frame_pacing_detail

namespace {

// Holds back a window's update requests until its frame's pass, after the memos' flushes.
class RepaintPacer : public QObject {
  public:
    explicit RepaintPacer(QWidget* window)
        : QObject(window),
          window_(window),
          replay_(
              this, [this] { Replay(); }, true) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest || replaying_) return false;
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

FramePacedCall::FramePacedCall(QObject* parent, std::function<void()> fn, bool repaints)
    : QObject(parent), fn_(std::move(fn)), repaints_(repaints) {}

FramePacedCall::~FramePacedCall() {
    if (waiting_ && clock_ != nullptr) clock_->Forget(this);
}

void FramePacedCall::Request() {
    if (waiting_) return;
    if (clock_ == nullptr) {
        clock_ = frame_pacing_detail::FrameClock::Get();
        lastFrame_ = -1;
    }
    waiting_ = true;
    clock_->Wait(this);
}

void PaceRepaints(QWidget* window) {
    // The window is the pacer's QObject parent and deletes it.
    new RepaintPacer(window);
}
