// The main window on a fresh emulated Windows and a fresh simulated PC, with timers ticked by
// hand and every port access recorded.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "hw/bus.h"
#include "hw/pc.h"
#include "hw/speaker.h"
#include "monitor/Unit1.h"
#include "monitor/Unit2.h"
#include "monitor/Unit3.h"
#include "monitor/Unit5.h"
#include "vcl/testing.h"
#include "win/registry.h"
#include "win/testing/emulated_windows.h"

namespace quillet_test {

// Timer channel 2's divisor for a tone of f Hz, as the speaker is programmed.
inline unsigned Divisor(unsigned hz) {
    return unsigned(1193180.0 / hz + 0.5);
}

struct ExpectedTone {
    unsigned hz;
    unsigned ms;
};

class QuilletTest : public ::testing::Test {
  protected:
    void SetUp() override {
        windows_ = std::make_unique<win::testing::EmulatedWindows>("xp");
        windows_->put_driver("Dport.sys", "D:\\Dport.sys");
        pc_ = &hw::reset_default_pc({});
        pc_->bus().set_access_hook([this](const hw::Access& access) {
            std::lock_guard lock(mutex_);
            accesses_.push_back(access);
        });
        TTimer::SetManualTicks(true);
        Application->Initialize();
        Application->SetTitle("QUILLET");
        BasePort = 0;
    }

    void TearDown() override {
        Testing::ResetApplication();
        pc_->bus().set_access_hook({});
    }

    // The windows as the program block creates them, the splash aside.
    void CreateWindows() {
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Application->CreateForm(Form3);
        Application->CreateForm(Form5);
    }

    // Created and shown: FormShow, then FormActivate.
    void Start() {
        CreateWindows();
        Form1->Show();
    }

    void RemoveDriver() { std::filesystem::remove(windows_->host("D:\\Dport.sys")); }

    // Values under HKEY_CURRENT_USER "\Quillet\user".
    static void Store(const char* name, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Quillet\\user", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }
    static void StoreSetting(const char* name, DWORD value) {
        Store(name, REG_DWORD, &value, sizeof value);
    }
    static void StoreText(const char* name, const char* text) {
        Store(name, REG_SZ, text, DWORD(std::strlen(text) + 1));
    }
    // The stored DWORD, or -1 when the value or key is missing.
    static long long Setting(const char* name) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Quillet\\user", 0, KEY_READ, &key) != ERROR_SUCCESS)
            return -1;
        DWORD type = 0;
        DWORD value = 0;
        DWORD size = sizeof value;
        LONG result =
            RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
        return result == ERROR_SUCCESS && type == REG_DWORD ? (long long)value : -1;
    }

    // The base as typed into the decimal address entry and applied as "НОВЫЙ".
    static void SetBase(int port) {
        Form1->Edit2->SetText(IntToStr(port));
        Form1->ComboBox1->SetText("НОВЫЙ");
        Form1->GCP();
    }

    std::vector<hw::Access> Accesses() {
        std::lock_guard lock(mutex_);
        return accesses_;
    }
    void ClearAccesses() {
        std::lock_guard lock(mutex_);
        accesses_.clear();
        tonesFrom_ = 0;
    }
    std::vector<hw::Access> Writes(std::uint16_t port) {
        std::vector<hw::Access> writes;
        for (const hw::Access& a : Accesses())
            if (a.kind == hw::Access::Kind::out && a.port == port) writes.push_back(a);
        return writes;
    }
    // The register writes, leaving out the speaker's ports.
    std::vector<hw::Access> RegisterWrites() {
        std::vector<hw::Access> writes;
        for (const hw::Access& a : Accesses())
            if (a.kind == hw::Access::Kind::out && a.port != 0x42 && a.port != 0x43 &&
                a.port != 0x61)
                writes.push_back(a);
        return writes;
    }
    int Reads() {
        int n = 0;
        for (const hw::Access& a : Accesses()) n += a.kind == hw::Access::Kind::in;
        return n;
    }

    // The tones the program played, read from its speaker programming on the bus: each starts
    // when the timer has taken its whole divisor and ends when the gate closes. (The gate opens
    // before the new divisor is written, so the speaker itself also records a moment of the
    // previous tone at each start.)
    std::vector<hw::Tone> Tones() {
        std::vector<hw::Tone> tones;
        std::optional<std::uint8_t> low;
        std::optional<hw::Tone> sounding;
        const std::vector<hw::Access> accesses = Accesses();
        for (std::size_t i = tonesFrom_; i < accesses.size(); ++i) {
            const hw::Access& a = accesses[i];
            if (a.kind != hw::Access::Kind::out) continue;
            if (a.port == 0x43) {
                low.reset();
            } else if (a.port == 0x42 && !low) {
                low = a.value;
            } else if (a.port == 0x42) {
                unsigned divisor = unsigned(*low) | unsigned(a.value) << 8;
                if (divisor == 0) divisor = 0x10000;
                low.reset();
                sounding = hw::Tone{divisor, 1193182.0 / divisor, a.time, std::nullopt};
            } else if (a.port == 0x61 && (a.value & 3) != 3 && sounding) {
                sounding->length = a.time - sounding->start;
                tones.push_back(*sounding);
                sounding.reset();
            }
        }
        if (sounding) tones.push_back(*sounding);
        return tones;
    }
    void ClearTones() { tonesFrom_ = Accesses().size(); }
    void ExpectTones(std::initializer_list<ExpectedTone> expected) {
        std::vector<hw::Tone> tones = Tones();
        ASSERT_EQ(tones.size(), expected.size());
        std::size_t i = 0;
        for (const ExpectedTone& tone : expected) {
            EXPECT_EQ(tones[i].divisor, Divisor(tone.hz)) << "tone " << i;
            ASSERT_TRUE(tones[i].length.has_value()) << "tone " << i;
            EXPECT_GE(*tones[i].length,
                      std::chrono::milliseconds(tone.ms) - std::chrono::microseconds(500))
                << "tone " << i;
            ++i;
        }
    }

    static std::vector<String> Lines(TStrings* lines) {
        std::vector<String> out;
        for (int i = 0; i < lines->Count(); ++i) out.push_back(lines->Get(i));
        return out;
    }

    std::unique_ptr<win::testing::EmulatedWindows> windows_;
    hw::Pc* pc_ = nullptr;
    std::mutex mutex_;
    std::vector<hw::Access> accesses_;
    std::size_t tonesFrom_ = 0;
};

}  // namespace quillet_test
