// What idle quillet is measured against, and how: the processor time of stretches of the message
// loop, the events and repaints it delivered, and two anchors that do the same in plain Qt (a
// bare timer, and a minimal window with the register view's work). Call from the main thread.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QObject>
#include <QPaintEvent>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

#include "measure.h"

namespace idle {

using measure::ProcessSeconds;
using measure::ThreadSeconds;

// From this long after a program starts, its focused caret has blinked its ten times and stays
// shown (at the desktop's flash time of one second): quillet as it sits idle on a desk.
constexpr int kCaretStillFromMs = 11500;

// Counts the events the loop delivers on the main thread, and the repaints among them; a
// repaint of a region at most one pixel wide (a caret's blink) is counted apart.
class EventCounter : public QObject {
  public:
    EventCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;

    long events = 0;
    long paints = 0;
    long caretPaints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        ++events;
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (static_cast<QPaintEvent*>(event)->region().boundingRect().width() <= 1)
                ++caretPaints;
        }
        return false;
    }
};

// What the process did in a stretch of the loop, per second of real time: the processor time of
// the main thread, and of the process's other threads, each as a share of one core; and the
// ticks, events and repaints of the main thread.
struct Stretch {
    double share = 0;       // the main thread
    double otherShare = 0;  // every other thread of the process
    double processShare() const { return share + otherShare; }
    double ticks = 0;
    double events = 0;
    double paints = 0;
    double paintsBesideTheCaret = 0;
};

// What the process did in one or more measured stretches, summed.
struct Totals {
    double cpu = 0;      // seconds of processor time, all threads
    double mainCpu = 0;  // of it, the main thread's
    double wall = 0;     // seconds of real time
    long ticks = 0;
    long events = 0;
    long paints = 0;
    long caretPaints = 0;

    // Per second of the real time of all of them together.
    Stretch PerSecond() const {
        Stretch s;
        if (wall <= 0) return s;
        s.share = mainCpu / wall;
        s.otherShare = (cpu - mainCpu) / wall;
        s.ticks = double(ticks) / wall;
        s.events = double(events) / wall;
        s.paints = double(paints) / wall;
        s.paintsBesideTheCaret = double(paints - caretPaints) / wall;
        return s;
    }
};

// Measures from fromMs to toMs after now (precise timers), over the time that really passed,
// and adds it to out.
inline void Measure(int fromMs, int toMs, const int* ticks, Totals& out) {
    struct Start {
        double cpu = 0;
        double mainCpu = 0;
        std::chrono::steady_clock::time_point wall;
        int ticks = 0;
        std::unique_ptr<EventCounter> counter;
    };
    auto start = std::make_shared<Start>();
    QTimer::singleShot(fromMs, Qt::PreciseTimer, [start, ticks] {
        start->counter = std::make_unique<EventCounter>();
        start->ticks = ticks ? *ticks : 0;
        start->wall = std::chrono::steady_clock::now();
        start->cpu = ProcessSeconds();
        start->mainCpu = ThreadSeconds();
    });
    QTimer::singleShot(toMs, Qt::PreciseTimer, [start, ticks, &out] {
        out.mainCpu += ThreadSeconds() - start->mainCpu;
        out.cpu += ProcessSeconds() - start->cpu;
        out.wall +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start->wall).count();
        const EventCounter& c = *start->counter;
        out.ticks += ticks ? *ticks - start->ticks : 0;
        out.events += c.events;
        out.paints += c.paints;
        out.caretPaints += c.caretPaints;
        start->counter.reset();
    });
}

// The minimal program that does the register view's work in plain Qt Widgets: every 10 ms, 101
// reads from an in-memory register array (per register one for the decimal text, one for the
// hex text, eight for the bits; then 21 for lamps), formatted into 32 read-only line edits
// (decimal, hex, bits and the lamp bits of each register), a text set only when it changed.
class MinimalRegisterView {
  public:
    static constexpr char kDigits[] = "0123456789ABCDEF";
    static constexpr std::uint8_t kLampRegisters[21] = {3, 4, 4, 4, 5, 5, 5, 5, 5, 5, 2,
                                                        3, 6, 6, 6, 6, 4, 4, 4, 4, 3};

    MinimalRegisterView() {
        auto* grid = new QGridLayout(&window_);
        for (int k = 0; k < 8; ++k)
            for (int c = 0; c < 4; ++c) {
                auto* edit = new QLineEdit(&window_);
                edit->setReadOnly(true);
                grid->addWidget(edit, k, c);
                edits_[std::size_t(k)][std::size_t(c)] = edit;
            }
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }
    void Show() {
        window_.show();
        timer_.start(10);
    }
    void Hide() {
        timer_.stop();
        window_.hide();
    }
    int ticks = 0;

    // One tick of its work.
    [[gnu::noinline]] void Tick() {
        ++ticks;
        for (int k = 0; k < 8; ++k) Set(k, 0, QString::number(Read(k)));
        for (int k = 0; k < 8; ++k) {
            const std::uint8_t v = Read(k);
            const char hex[3] = {'$', kDigits[v >> 4], kDigits[v & 15]};
            Set(k, 1, QString::fromLatin1(hex, 3));
        }
        for (int k = 0; k < 8; ++k) {
            char bits[] = "0 0 0 0 0 0 0 0";
            for (int b = 0; b < 8; ++b) bits[14 - 2 * b] = (Read(k) >> b) & 1 ? '1' : '0';
            Set(k, 2, QString::fromLatin1(bits, 15));
        }
        std::array<std::array<char, 8>, 8> lamps{};
        std::array<int, 8> lit{};
        for (std::uint8_t r : kLampRegisters)
            lamps[r][std::size_t(lit[r]++)] = (Read(r) & 1) ? '1' : '0';
        for (int k = 0; k < 8; ++k)
            Set(k, 3, QString::fromLatin1(lamps[std::size_t(k)].data(), lit[std::size_t(k)]));
    }

  private:
    std::uint8_t Read(int k) const { return registers_[k]; }
    void Set(int k, int c, const QString& text) {
        QLineEdit* edit = edits_[std::size_t(k)][std::size_t(c)];
        if (edit->text() != text) edit->setText(text);
    }

    volatile std::uint8_t registers_[8] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x60, 0xB0, 0x00};
    QWidget window_;
    std::array<std::array<QLineEdit*, 4>, 8> edits_{};
    QTimer timer_;
};

}  // namespace idle
