// The carets of every text field stop blinking, and stay shown, once the user has left the
// keyboard, the mouse and the focus alone for kBlinks blinks, as the desktop's own text fields
// do; the next key, click or change of focus starts them again. It stops them by setting the
// application's flash time to 0, which every text field follows, and then puts back what was
// set before: none, so the desktop's own, unless the application had set one.
// Main thread only.
#pragma once

#include <QObject>
#include <QTimer>

class CaretBlinkTimeout final : public QObject {
  public:
    static constexpr int kBlinks = 10;

    explicit CaretBlinkTimeout(QObject* parent = nullptr);
    // A key, a click or a change of focus.
    void UserInput();

  private:
    void Restart();
    void Stop();
    void SetFlashTime(int flash);

    QTimer still_;
    int restore_ = -1;  // the flash time set last, but not here; -1 leaves the desktop's
    bool stopped_ = false;
    bool setting_ = false;
};
