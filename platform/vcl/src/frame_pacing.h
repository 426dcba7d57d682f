// Work paced to the screen's frames: repaints and the flush of waiting memo lines run at most
// once per frame however often the program changes what is shown. Main thread only.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class QWidget;

// Calls fn on a pass of the message loop after Request(), at the earliest one screen frame
// after its last call; requests in between are one call.
class FramePacedCall : public QObject {
  public:
    FramePacedCall(QObject* parent, std::function<void()> fn);
    void Request();
    // Whether a frame has passed since the last call; when so, counts as a call now.
    bool TakeFrame();

  private:
    std::function<void()> fn_;
    QTimer timer_;
    QElapsedTimer last_;
};

// Lets a window repaint at most once per screen frame; changes in between are painted together.
void PaceRepaints(QWidget* window);
