// A TComm on COM1 of a fresh simulated PC, the test endpoint on its line; main thread.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hw/pc.h"
#include "hw/testing/test_line.h"
#include "ports/CommInt.h"
#include "vcl/thread.h"

namespace commtest {

using namespace std::chrono_literals;

// Serves hand-offs, as the message loop does, until done() or the limit.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 2000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        CheckSynchronize(1ms);
    }
    return true;
}

inline void PumpFor(std::chrono::milliseconds time) {
    PumpUntil([] { return false; }, time);
}

inline int CountEntries(const char* folder) {
    int n = 0;
    if (DIR* dir = ::opendir(folder)) {
        while (dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') ++n;
        ::closedir(dir);
    }
    return n;
}

// The threads of this process. A thread sanitizer starts one of its own with the process's
// first new thread: one made and ended first keeps that one out of what a count compares.
inline int ThreadCount() {
    [[maybe_unused]] static const bool sanitizer_thread_started = [] {
        std::thread([] {}).join();
        return true;
    }();
    return CountEntries("/proc/self/task");
}

inline int FdCount() {
    return CountEntries("/proc/self/fd");
}

// Live handles of the layer's handle table, probed up to the newest one.
inline int HandleCount() {
    HANDLE newest = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    int live = 0;
    for (auto value = reinterpret_cast<std::uintptr_t>(newest); value > 0; value -= 4) {
        GetFileType(reinterpret_cast<HANDLE>(value));
        if (GetLastError() != ERROR_INVALID_HANDLE) ++live;
    }
    CloseHandle(newest);
    return live - 1;
}

// Opens and closes comm 1000 times; each time traffic() makes four bytes arrive, which OnRxChar
// reads. Afterwards no thread, descriptor or handle may be left of it.
inline void ExpectCyclesLeaveNothingBehind(TComm& comm, const std::function<bool()>& traffic) {
    int received = 0;
    comm.OnRxChar = [&](TObject*, int n) {
        char buffer[64];
        received += comm.Read(buffer, n);
    };
    const int threads = ThreadCount();
    const int fds = FdCount();
    const int handles = HandleCount();
    for (int cycle = 0; cycle < 1000; ++cycle) {
        comm.Open();
        ASSERT_TRUE(traffic()) << cycle;
        const int want = received + 4;
        ASSERT_TRUE(PumpUntil([&] { return received == want; })) << cycle;
        comm.Close();
    }
    EXPECT_TRUE(PumpUntil([&] { return ThreadCount() == threads; }));
    EXPECT_EQ(FdCount(), fds);
    EXPECT_EQ(HandleCount(), handles);
    comm.OnRxChar = nullptr;
}

class SimulatedComm : public ::testing::Test {
  protected:
    void SetUp() override {
        hw::reset_default_pc(hw::PcOptions{});
        line = hw::TestLine::attach_to(uart());
        comm = std::make_unique<TComm>(nullptr);
        comm->SetDeviceName("Com1");
        comm->SetBaudRate(br115200);
        // The bus clock starts its timer thread on first use: start it now, so that counting
        // threads sees only the port's.
        std::atomic<bool> ran{false};
        hw::Clock& clock = hw::default_pc().clock();
        clock.schedule(clock.now(), [&ran] { ran.store(true); });
        while (!ran.load()) std::this_thread::sleep_for(1ms);
    }

    void TearDown() override {
        comm.reset();
        CheckSynchronize();
    }

    static hw::Uart16550& uart() { return hw::default_pc().com(1); }

    // Lets frames on their way arrive and be serviced, without serving hand-offs.
    void Settle() {
        const auto end = std::chrono::steady_clock::now() + 2s;
        while (uart().frames_on_the_way() != 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(2ms);
    }

    DCB State() {
        DCB dcb{};
        EXPECT_TRUE(GetCommState(comm->Handle(), &dcb));
        return dcb;
    }

    std::shared_ptr<hw::TestLine> line;
    std::unique_ptr<TComm> comm;
    std::vector<std::string> log;
};

}  // namespace commtest
