#include "caret_blink.h"

#include <QGuiApplication>
#include <QStyleHints>

CaretBlinkTimeout::CaretBlinkTimeout(QObject* parent) : QObject(parent) {
    still_.setSingleShot(true);
    connect(&still_, &QTimer::timeout, this, [this] { Stop(); });
    connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this,
            [this](int set) {
                if (setting_) return;
                restore_ = set;
                stopped_ = false;
                Restart();
            });
    Restart();
}

void CaretBlinkTimeout::UserInput() {
    if (stopped_) {
        stopped_ = false;
        SetFlashTime(restore_);
    }
    Restart();
}

void CaretBlinkTimeout::Restart() {
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash > 0)
        still_.start(kBlinks * flash);
    else
        still_.stop();
}

void CaretBlinkTimeout::Stop() {
    stopped_ = true;
    SetFlashTime(0);
}

void CaretBlinkTimeout::SetFlashTime(int flash) {
    setting_ = true;
    QGuiApplication::styleHints()->setCursorFlashTime(flash);
    setting_ = false;
}
