// Work paced to the screen's frames: repaints and the flush of waiting memo lines run at most
// once per frame however often the program changes what is shown. Main thread only.
//
// The frames are one clock's for the whole thread, so the calls due in a frame run together in
// one pass of the loop: the flushes first, then the windows' repaints, which paint what the
// flushes changed. A call waiting for the next frame runs in the first wake-up of the loop in
// that frame (a timer's, an input event's), and the loop wakes for it alone only when nothing
// else has woken it late into that frame.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace frame_pacing_detail {
class FrameClock;
}

// Calls fn on a pass of the message loop after Request(): in the current frame when it has not
// been called in it, otherwise in the next; requests in between are one call.
class FramePacedCall : public QObject {
  public:
    // A call that repaints runs after the other calls due in its frame.
    FramePacedCall(QObject* parent, std::function<void()> fn, bool repaints = false);
    ~FramePacedCall() override;
    void Request();

  private:
    friend class frame_pacing_detail::FrameClock;
    std::function<void()> fn_;
    bool repaints_;
    bool waiting_ = false;
    qint64 lastFrame_ = -1;  // the frame of the last call
    QPointer<frame_pacing_detail::FrameClock> clock_;
};

// Lets a window repaint at most once per screen frame; changes in between are painted together.
void PaceRepaints(QWidget* window);
