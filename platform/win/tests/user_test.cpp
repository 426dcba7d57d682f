/*
 * Checks, through the real calls, that MessageBoxA goes to a presenter set by the test, or answers
 * IDOK without one, and that MessageBeep keeps a list of its types.
 */
#include <gtest/gtest.h>

#include <string>

#include "win/windows.h"

namespace {

TEST(MessageBoxA, GoesToThePresenterWithItsArguments) {
    std::string seen;
    win::user::SetMessageBoxPresenter([&](HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
        seen = std::string(caption) + "|" + text + "|" + std::to_string(type) +
               (owner == nullptr ? "|none" : "|owner");
        return IDCANCEL;
    });
    EXPECT_EQ(MessageBoxA(nullptr, "body", "title", MB_OKCANCEL | MB_ICONINFORMATION), IDCANCEL);
    // 65 is MB_OKCANCEL (1) plus MB_ICONINFORMATION (64).
    EXPECT_EQ(seen, "title|body|65|none");
    // The presenter captures seen by reference, so it must go before seen does.
    win::user::SetMessageBoxPresenter(nullptr);
}

TEST(MessageBoxA, WithoutAPresenterIsAnsweredOk) {
    win::user::SetMessageBoxPresenter(nullptr);
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
}

TEST(MessageBeep, IsRecordedByType) {
    win::user::ClearMessageBeeps();
    EXPECT_TRUE(MessageBeep(0));
    EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
    EXPECT_EQ(win::user::MessageBeeps(), (std::vector<UINT>{0, MB_ICONEXCLAMATION}));
}

}  // namespace
