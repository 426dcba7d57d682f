/*
 * Message boxes go to a replaceable presenter, or to stderr with an IDOK answer while none is set,
 * and beeps are recorded in a list rather than sounded.
 */
#include "win/user.h"

#include <cstdio>
#include <utility>

namespace {

// Built on first use, so callers running during static initialisation find it ready; the same
// holds for Beeps().
win::user::MessageBoxPresenter& Presenter() {
    static win::user::MessageBoxPresenter presenter;
    return presenter;
}

std::vector<UINT>& Beeps() {
    static std::vector<UINT> beeps;
    return beeps;
}

}  // namespace

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    const char* text = lpText ? lpText : "";
    const char* caption = lpCaption ? lpCaption : "Error";
    if (Presenter()) return Presenter()(hWnd, text, caption, uType);
    std::fprintf(stderr, "[%s] %s\n", caption, text);
    return IDOK;
}

BOOL MessageBeep(UINT uType) {
    Beeps().push_back(uType);
    return TRUE;
}

namespace win::user {

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    Presenter() = std::move(presenter);
}

const std::vector<UINT>& MessageBeeps() {
    return Beeps();
}

void ClearMessageBeeps() {
    Beeps().clear();
}

}  // namespace win::user
