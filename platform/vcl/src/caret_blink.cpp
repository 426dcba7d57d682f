#include "caret_blink.h"

#include <QGuiApplication>
#include <QStyleHints>

CaretBlinkTimeout::CaretBlinkTimeout(QObject* parent) : QObject(parent) {
    QStyleHints* hints = QGuiApplication::styleHints();
    flash_ = hints->cursorFlashTime();
    still_.setSingleShot(true);
    connect(&still_, &QTimer::timeout, this, [this] { Stop(); });
    connect(hints, &QStyleHints::cursorFlashTimeChanged, this, [this](int flash) {
        if (setting_) return;
        flash_ = flash;
        stopped_ = false;
        Restart();
    });
    Restart();
}

void CaretBlinkTimeout::UserInput() {
    if (stopped_) {
        stopped_ = false;
        SetFlashTime(flash_);
    }
    Restart();
}

void CaretBlinkTimeout::Restart() {
    if (flash_ > 0)
        still_.start(kBlinks * flash_);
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
