// A plain Win32 window asked for at a place, for the real-window harness to
// see where this Wine and window manager frame a window that asks for that
// place: the program's own frame is judged against it.
//   plain-window X Y WIDTH HEIGHT
// opens a window titled "plain window" whose frame is asked for at (X, Y),
// with a client area of WIDTH x HEIGHT, in the styles Qt gives the program's
// fixed window (a title bar, a close box, no resizing border, on top), and
// runs until it is ended.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::fputs("usage: plain-window X Y WIDTH HEIGHT\n", stderr);
        return 2;
    }
    // In device pixels, as the program is (its manifest says so).
    using TSetAwareness = BOOL(WINAPI*)(HANDLE);
    if (auto set = reinterpret_cast<TSetAwareness>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32"), "SetProcessDpiAwarenessContext"))))
        set(reinterpret_cast<HANDLE>(-4)); // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    constexpr DWORD Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    constexpr DWORD ExStyle = WS_EX_TOPMOST;
    RECT frame{0, 0, std::atoi(argv[3]), std::atoi(argv[4])};
    AdjustWindowRectEx(&frame, Style, FALSE, ExStyle);
    WNDCLASSW type{};
    type.lpfnWndProc = Procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    type.lpszClassName = L"TarvikPlainWindow";
    RegisterClassW(&type);
    HWND window = CreateWindowExW(ExStyle, type.lpszClassName, L"plain window", Style, x, y, frame.right - frame.left,
                                  frame.bottom - frame.top, nullptr, nullptr, type.hInstance, nullptr);
    if (!window) {
        std::fprintf(stderr, "plain-window: CreateWindowEx failed (%lu)\n", GetLastError());
        return 1;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
