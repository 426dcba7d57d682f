// The main window shown on a fresh simulated PC whose COM1 line ends in the test endpoint, with
// a modem on it (CTS, DSR and carrier on); boxes are answered by the test.
#pragma once

#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "fixture.h"
#include "hw/testing/test_line.h"
#include "vcl/cp1251.h"
#include "vcl/testing.h"

namespace quillet_test {

class TerminalTest : public QuilletTest {
  protected:
    void SetUp() override {
        QuilletTest::SetUp();
        line_ = hw::TestLine::attach_to(pc_->com(1));
        line_->set_modem({.cts = true, .dsr = true, .ri = false, .dcd = true});
        boxes_ = std::make_unique<Testing::Responder>();
    }
    void TearDown() override {
        if (Form1 != nullptr) Form1->Comm1->Close();
        boxes_.reset();
        QuilletTest::TearDown();
        line_.reset();
    }

    // Started, then OPEN pressed as the user does.
    void StartOpen() {
        Start();
        ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton1));
        ASSERT_TRUE(Form1->Comm1->PortOpened());
    }

    // Serves the message loop and the port's deliveries until done() or about limit ms.
    static bool PumpUntil(const std::function<bool()>& done, int limit = 3000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Testing::Pump(1);
        }
        return true;
    }
    static void PumpFor(int ms) { Testing::Pump(ms); }

    // Reads count bytes from a terminal program's end of a line (a non-blocking descriptor),
    // serving the window meanwhile.
    static std::string Hear(int fd, std::size_t count) {
        std::string heard;
        PumpUntil([&] {
            char buffer[64];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) heard.append(buffer, std::size_t(n));
            return heard.size() >= count;
        });
        return heard;
    }

    // Waits, without serving the port's deliveries, until what was injected has arrived.
    void Arrive() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (pc_->com(1).frames_on_the_way() != 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // The line as the user chooses it in the baud-rate box (the design's 9600 is slow).
    static void ChooseBaudRate(TBaudrate rate) {
        ASSERT_TRUE(Testing::UserSelect(Form1->ComboBaudrate, rate));
    }

    static std::vector<String> Memo1() { return Lines(Form1->Memo1->Lines()); }
    static std::vector<String> Memo2() { return Lines(Form1->Memo2->Lines()); }
    // The last n lines of a log.
    static std::vector<String> Tail(TStrings* lines, int n) {
        std::vector<String> all = Lines(lines);
        if (int(all.size()) > n) all.erase(all.begin(), all.end() - n);
        return all;
    }
    static bool Contains(const std::vector<String>& lines, const String& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static String ConnectionPanel() { return Form1->StatusBar1->Panels()->Items(2)->Text(); }

    std::shared_ptr<hw::TestLine> line_;
    std::unique_ptr<Testing::Responder> boxes_;
};

}  // namespace quillet_test
