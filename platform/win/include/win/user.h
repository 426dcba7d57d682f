// Message boxes and the message beep. Main thread only.
//
// The layer has no windows of its own: the window system above it (the component library)
// installs a presenter that shows the box; without one a box is written to standard error and
// answered IDOK. Texts are in the program's own character set.
#pragma once

#include <functional>
#include <vector>

#include "win/types.h"

using HWND = void*;

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;
inline constexpr UINT MB_DEFBUTTON1 = 0x00000000;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
BOOL MessageBeep(UINT uType);

namespace win::user {

using MessageBoxPresenter = std::function<int(HWND owner, LPCSTR text, LPCSTR caption, UINT type)>;

// Installs the presenter of message boxes (an empty one removes it).
void SetMessageBoxPresenter(MessageBoxPresenter presenter);

// Beeps heard so far, by their types, oldest first (tests read them).
const std::vector<UINT>& MessageBeeps();
void ClearMessageBeeps();

}  // namespace win::user
