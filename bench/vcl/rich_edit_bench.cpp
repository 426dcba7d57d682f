// A log grows for a whole run: Lines.Add of 100,000 lines must take at most a second and grow
// linearly with the number of lines. A log of 200,000 lines: the heap it takes against its
// text, and the user's copy of all of it, its paste into another log and paging through it.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QWidget>
#include <cstdlib>

#include "vcl/comctrls.h"
#include "vcl/forms.h"
#include "vcl/sysutils.h"

namespace {

void LinesAdd(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto* form = new TForm(Application);
        auto* log = new TRichEdit(form);
        log->SetParent(form);
        form->Show();
        state.ResumeTiming();
        for (int i = 0; i < lines; ++i)
            log->Lines()->Add(" 12:34:56   $41      0 1 0 0 0 0 0 1      [ " + IntToStr(i) +
                              " ]     65");
        // The lines are in the document and on the screen.
        const String last = log->Lines()->Get(lines - 1);
        Application->ProcessMessages();
        state.PauseTiming();
        if (log->Lines()->Count() != lines || last.find(IntToStr(lines - 1)) == String::npos)
            state.SkipWithError("lines lost");
        delete form;
        state.ResumeTiming();
    }
    state.SetComplexityN(lines);
}

BENCHMARK(LinesAdd)
    ->RangeMultiplier(2)
    ->Range(12500, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

String LogLine(int i) {
    return " 12:34:56   $41      0 1 0 0 0 0 0 1      [ " + IntToStr(i) + " ]     65";
}

constexpr int kLongLog = 200000;

// The heap a log of 200,000 lines takes, per byte of its text.
void LongLogHeap(benchmark::State& state) {
    for (auto _ : state) {
        auto* form = new TForm(Application);
        form->SetBounds(0, 0, 600, 400);
        form->Show();
        Application->ProcessMessages();
        const std::size_t before = HeapInUse();
        auto* log = new TRichEdit(form);
        log->SetParent(form);
        log->SetBounds(0, 0, 600, 400);
        std::size_t text = 0;
        for (int i = 0; i < kLongLog; ++i) {
            const String line = LogLine(i);
            text += line.size() + 1;
            log->Lines()->Add(line);
        }
        Application->ProcessMessages();
        state.counters["heap_per_text_byte"] = double(HeapInUse() - before) / double(text);
        delete form;
    }
}
BENCHMARK(LongLogHeap)->Iterations(1)->Unit(benchmark::kMillisecond);

void Key(TRichEdit* log, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(log->Widget(), &press);
}

// A log of 200,000 lines shown, focused, caret at its start.
class LongLog {
  public:
    LongLog() {
        form_ = new TForm(Application);
        form_->SetBounds(0, 0, 600, 400);
        log = new TRichEdit(form_);
        log->SetParent(form_);
        log->SetBounds(0, 0, 600, 400);
        other = new TRichEdit(form_);
        other->SetParent(form_);
        other->SetBounds(0, 0, 10, 10);
        for (int i = 0; i < kLongLog; ++i) log->Lines()->Add(LogLine(i));
        form_->Show();
        log->Widget()->setFocus();
        log->SetSelStart(0);
        Application->ProcessMessages();
    }
    ~LongLog() { delete form_; }
    TRichEdit* log = nullptr;
    TRichEdit* other = nullptr;

  private:
    TForm* form_ = nullptr;
};

// Ctrl+A and Ctrl+C on the whole log.
void LongLogCopy(benchmark::State& state) {
    LongLog session;
    for (auto _ : state) {
        Key(session.log, Qt::Key_A, Qt::ControlModifier);
        Key(session.log, Qt::Key_C, Qt::ControlModifier);
        Application->ProcessMessages();
    }
    if (QApplication::clipboard()->text().size() < kLongLog) state.SkipWithError("not copied");
}
BENCHMARK(LongLogCopy)->Unit(benchmark::kMillisecond)->Iterations(5);

// The copied log pasted into an empty one.
void LongLogPaste(benchmark::State& state) {
    LongLog session;
    session.log->SelectAll();
    session.log->CopyToClipboard();
    for (auto _ : state) {
        state.PauseTiming();
        session.other->Clear();
        state.ResumeTiming();
        session.other->PasteFromClipboard();
        Application->ProcessMessages();
    }
    if (session.other->Lines()->Count() < kLongLog) state.SkipWithError("not pasted");
}
BENCHMARK(LongLogPaste)->Unit(benchmark::kMillisecond)->Iterations(5);

// PgDn 200 times from the top, each page shown.
void LongLogPaging(benchmark::State& state) {
    LongLog session;
    for (auto _ : state) {
        session.log->SetSelStart(0);
        for (int i = 0; i < 200; ++i) {
            Key(session.log, Qt::Key_PageDown);
            Application->ProcessMessages();
        }
    }
    if (session.log->SelStart() == 0) state.SkipWithError("did not move");
}
BENCHMARK(LongLogPaging)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->Initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
