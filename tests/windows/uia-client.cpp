// What a screen reader does first, and a pupil's input, for the UI Automation
// test under Wine: finds the program's window by its title, asks it for its
// UI Automation root (WM_GETOBJECT with UiaRootObjectId, a screen reader's
// first request, after which Qt starts raising UI Automation events), and
// clicks or presses keys as hardware input does.
//   uia-client connect        the first request; prints the answer
//   uia-client click X Y      a left click at (X, Y) of the client area, in
//                             the program's own pixels at 96 DPI
//   uia-client key NAME       left, right, up, down, return or escape
// The window's title is TARVIK_TITLE in its environment.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>

namespace {

constexpr int WaitSeconds = 30;
constexpr LPARAM UiaRootObjectId = -25;

int Usage()
{
    std::fputs("usage: uia-client connect | click X Y | key left|right|up|down|return|escape\n", stderr);
    return 2;
}

HWND Window()
{
    wchar_t title[256];
    const DWORD length = GetEnvironmentVariableW(L"TARVIK_TITLE", title, static_cast<DWORD>(std::size(title)));
    if (length == 0 || length >= std::size(title)) {
        std::fputs("uia-client: TARVIK_TITLE does not hold the program's window title\n", stderr);
        std::exit(2);
    }
    for (int tries = 0; tries < WaitSeconds * 10; ++tries) {
        if (HWND window = FindWindowW(nullptr, title))
            return window;
        Sleep(100);
    }
    std::fputs("uia-client: no window titled as the program's\n", stderr);
    std::exit(1);
}

void Send(INPUT input)
{
    if (SendInput(1, &input, sizeof input) != 1) {
        std::fprintf(stderr, "uia-client: SendInput failed (%lu)\n", GetLastError());
        std::exit(1);
    }
}

int Click(HWND window, int x, int y)
{
    SetForegroundWindow(window);
    const UINT dpi = GetDpiForWindow(window);
    POINT point{MulDiv(x, static_cast<int>(dpi), 96), MulDiv(y, static_cast<int>(dpi), 96)};
    ClientToScreen(window, &point);
    SetCursorPos(point.x, point.y);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    Send(input);
    input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    Send(input);
    return 0;
}

int Key(HWND window, const char* name)
{
    struct TKey {
        const char* Name;
        WORD Code;
    };
    constexpr TKey Keys[] = {{"left", VK_LEFT}, {"right", VK_RIGHT}, {"up", VK_UP}, {"down", VK_DOWN},
                             {"return", VK_RETURN}, {"escape", VK_ESCAPE}};
    for (const TKey& key : Keys) {
        if (std::strcmp(key.Name, name) != 0)
            continue;
        SetForegroundWindow(window);
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key.Code;
        // The arrows are extended keys on a PC keyboard.
        input.ki.dwFlags = key.Code >= VK_LEFT && key.Code <= VK_DOWN ? KEYEVENTF_EXTENDEDKEY : 0;
        Send(input);
        input.ki.dwFlags |= KEYEVENTF_KEYUP;
        Send(input);
        return 0;
    }
    return Usage();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2)
        return Usage();
    const HWND window = Window();
    if (std::strcmp(argv[1], "connect") == 0 && argc == 2) {
        const LRESULT answer = SendMessageW(window, WM_GETOBJECT, 0, UiaRootObjectId);
        std::printf("uia-client: the window answered WM_GETOBJECT with %lld\n", static_cast<long long>(answer));
        return answer ? 0 : 1;
    }
    if (std::strcmp(argv[1], "click") == 0 && argc == 4)
        return Click(window, std::atoi(argv[2]), std::atoi(argv[3]));
    if (std::strcmp(argv[1], "key") == 0 && argc == 3)
        return Key(window, argv[2]);
    return Usage();
}
