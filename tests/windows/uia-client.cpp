// What a screen reader does first, and a pupil's input, for the UI Automation
// test under Wine: finds the program's window by its title, asks it for its
// UI Automation root (WM_GETOBJECT with UiaRootObjectId, a screen reader's
// first request, after which Qt starts raising UI Automation events), and
// clicks or presses keys as hardware input does.
//   uia-client connect        the first request; prints the answer
//   uia-client click X Y      a left click at (X, Y) of the client area, in
//                             the program's own pixels at 96 DPI
//   uia-client key NAME       left, right, up, down, return or escape
//   uia-client tree           as a UI Automation client (IUIAutomation, as
//                             NVDA and Narrator are): every element under
//                             the window, a line each, in the tree's order
//   uia-client listen         the same client's focus events, a line each,
//                             until the program ends; "listening" once set
// The window's title is TARVIK_TITLE in its environment. A line of tree or
// listen is tab-separated: "element" or "focus"; then the control type,
// IsKeyboardFocusable, HasKeyboardFocus (1 or 0) and the name.
#include <windows.h>

#include <ole2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>

// The UI Automation client interfaces, as far as this client calls them:
// this MinGW's headers do not declare them. Each lists its methods in their
// order up to the last one called, the others by placeholder. They stand
// outside the unnamed namespace: the objects are Windows' own, and for a type
// that only this file could implement, which it never does, the compiler
// takes every call through it as unreachable and drops it.
using TPropertyId = int; // PROPERTYID
constexpr TPropertyId NameProperty = 30005, ControlTypeProperty = 30003, HasKeyboardFocusProperty = 30008,
                     IsKeyboardFocusableProperty = 30009;
constexpr CLSID CUIAutomation = {0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
constexpr IID IIDAutomation = {0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};
constexpr IID IIDFocusChangedEventHandler = {0xc270f6b5, 0x5c69, 0x4290, {0x97, 0x45, 0x7a, 0x7f, 0x97, 0x16, 0x94, 0x68}};

struct IElementArray;

struct IElement : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetFocus() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRuntimeId(void*) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirst(int, void*, void*) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAll(int scope, IUnknown* condition, IElementArray** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirstBuildCache(int, void*, void*, void*) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAllBuildCache(int, void*, void*, void*) = 0;
    virtual HRESULT STDMETHODCALLTYPE BuildUpdatedCache(void*, void*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(TPropertyId, VARIANT*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValueEx(TPropertyId property, BOOL ignoreDefault,
                                                                VARIANT* value) = 0;
};

struct IElementArray : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Length(int* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetElement(int index, IElement** element) = 0;
};

struct IFocusChangedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE HandleFocusChangedEvent(IElement* sender) = 0;
};

struct IAutomation : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CompareElements(void*, void*, BOOL*) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareRuntimeIds(void*, void*, BOOL*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElement(IElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandle(HWND window, IElement** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPoint(POINT, IElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElement(IElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElementBuildCache(void*, IElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandleBuildCache(HWND, void*, IElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPointBuildCache(POINT, void*, IElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElementBuildCache(void*, IElement**) = 0;
    // CreateTreeWalker and the view walkers, which Wine 10 does not offer
    // (hence FindAll for the tree), then the view conditions and CreateCacheRequest.
    virtual HRESULT STDMETHODCALLTYPE Placeholder10() = 0;
    virtual HRESULT STDMETHODCALLTYPE Placeholder11() = 0;
    virtual HRESULT STDMETHODCALLTYPE Placeholder12() = 0;
    virtual HRESULT STDMETHODCALLTYPE Placeholder13() = 0;
    virtual HRESULT STDMETHODCALLTYPE Placeholder14() = 0;
    virtual HRESULT STDMETHODCALLTYPE Placeholder15() = 0;
    virtual HRESULT STDMETHODCALLTYPE Placeholder16() = 0;
    virtual HRESULT STDMETHODCALLTYPE Placeholder17() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTrueCondition(IUnknown** condition) = 0;
    virtual HRESULT STDMETHODCALLTYPE Placeholder19() = 0; // CreateFalseCondition
    virtual HRESULT STDMETHODCALLTYPE Placeholder20() = 0;
    virtual HRESULT STDMETHODCALLTYPE Placeholder21() = 0;
    virtual HRESULT STDMETHODCALLTYPE Placeholder22() = 0;
    virtual HRESULT STDMETHODCALLTYPE Placeholder23() = 0;
    virtual HRESULT STDMETHODCALLTYPE Placeholder24() = 0;
    virtual HRESULT STDMETHODCALLTYPE Placeholder25() = 0;
    virtual HRESULT STDMETHODCALLTYPE Placeholder26() = 0;
    virtual HRESULT STDMETHODCALLTYPE Placeholder27() = 0;
    virtual HRESULT STDMETHODCALLTYPE Placeholder28() = 0; // CreatePropertyCondition to CreateNotCondition
    virtual HRESULT STDMETHODCALLTYPE Placeholder29() = 0; // AddAutomationEventHandler to RemoveStructureChangedEventHandler
    virtual HRESULT STDMETHODCALLTYPE Placeholder30() = 0;
    virtual HRESULT STDMETHODCALLTYPE Placeholder31() = 0;
    virtual HRESULT STDMETHODCALLTYPE Placeholder32() = 0;
    virtual HRESULT STDMETHODCALLTYPE Placeholder33() = 0;
    virtual HRESULT STDMETHODCALLTYPE Placeholder34() = 0;
    virtual HRESULT STDMETHODCALLTYPE Placeholder35() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddFocusChangedEventHandler(void* cacheRequest, IFocusChangedEventHandler* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFocusChangedEventHandler(IFocusChangedEventHandler*) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveAllEventHandlers() = 0;
};

namespace {

constexpr int WaitSeconds = 30;
constexpr int ListenSeconds = 600;
constexpr int MaxNameBytes = 8192; // the help's words, the longest name, are some 600
constexpr LPARAM UiaRootObjectId = -25;

int Usage()
{
    std::fputs("usage: uia-client connect | click X Y | key left|right|up|down|return|escape | tree | listen\n",
               stderr);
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

void Fail(const char* what, HRESULT result)
{
    std::fprintf(stderr, "uia-client: %s failed (0x%08lx)\n", what, static_cast<unsigned long>(result));
    std::exit(1);
}

// A property's value as a line's field: a name in UTF-8, with no tab or line
// break of its own, a number, or 1 or 0.
void PrintProperty(IElement* element, TPropertyId property)
{
    VARIANT value;
    VariantInit(&value);
    // Wine 10 answers only the Ex form.
    if (FAILED(element->GetCurrentPropertyValueEx(property, FALSE, &value))) {
        std::fputs("?", stdout);
        return;
    }
    if (value.vt == VT_BSTR && value.bstrVal) {
        // Into a buffer: UTF-8 for the test, which reads it as such.
        char text[MaxNameBytes];
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, value.bstrVal, static_cast<int>(SysStringLen(value.bstrVal)),
                                              text, static_cast<int>(sizeof text) - 1, nullptr, nullptr);
        text[bytes > 0 ? bytes : 0] = '\0';
        for (char& c : text) {
            if (c == '\t' || c == '\n' || c == '\r')
                c = ' ';
        }
        std::fputs(text, stdout);
    } else if (value.vt == VT_I4) {
        std::printf("%ld", static_cast<long>(value.lVal));
    } else if (value.vt == VT_BOOL) {
        std::fputs(value.boolVal ? "1" : "0", stdout);
    }
    VariantClear(&value);
}

void PrintElement(IElement* element)
{
    PrintProperty(element, ControlTypeProperty);
    for (const TPropertyId property : {IsKeyboardFocusableProperty, HasKeyboardFocusProperty, NameProperty}) {
        std::fputs("\t", stdout);
        PrintProperty(element, property);
    }
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

IAutomation* Automation()
{
    if (const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED); FAILED(result))
        Fail("CoInitializeEx", result);
    IAutomation* automation = nullptr;
    if (const HRESULT result = CoCreateInstance(CUIAutomation, nullptr, CLSCTX_INPROC_SERVER, IIDAutomation,
                                                reinterpret_cast<void**>(&automation));
        FAILED(result))
        Fail("creating the UI Automation client", result);
    return automation;
}

// Every element under the window, as a screen reader finds them.
int Tree(HWND window)
{
    constexpr int Descendants = 4; // TreeScope_Descendants
    IAutomation* automation = Automation();
    IElement* root = nullptr;
    if (const HRESULT result = automation->ElementFromHandle(window, &root); FAILED(result) || !root)
        Fail("ElementFromHandle", result);
    IUnknown* everything = nullptr;
    if (const HRESULT result = automation->CreateTrueCondition(&everything); FAILED(result) || !everything)
        Fail("CreateTrueCondition", result);
    IElementArray* found = nullptr;
    if (const HRESULT result = root->FindAll(Descendants, everything, &found); FAILED(result) || !found)
        Fail("FindAll", result);
    int length = 0;
    found->get_Length(&length);
    for (int index = 0; index < length; ++index) {
        IElement* element = nullptr;
        if (FAILED(found->GetElement(index, &element)) || !element)
            Fail("GetElement", E_FAIL);
        std::fputs("element\t", stdout);
        PrintElement(element);
        element->Release();
    }
    found->Release();
    everything->Release();
    root->Release();
    automation->Release();
    return 0;
}

class TFocusPrinter : public IFocusChangedEventHandler {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IIDFocusChangedEventHandler) {
            *object = static_cast<IFocusChangedEventHandler*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives as long as the client: UI Automation may hold it to the end.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE HandleFocusChangedEvent(IElement* sender) override
    {
        std::fputs("focus\t", stdout);
        PrintElement(sender);
        return S_OK;
    }
};

TFocusPrinter FocusPrinter;

int Listen(HWND window)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    const HANDLE program = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (!program)
        Fail("OpenProcess", HRESULT_FROM_WIN32(GetLastError()));
    IAutomation* automation = Automation();
    if (const HRESULT result = automation->AddFocusChangedEventHandler(nullptr, &FocusPrinter); FAILED(result))
        Fail("AddFocusChangedEventHandler", result);
    std::puts("listening");
    std::fflush(stdout);
    const DWORD waited = WaitForSingleObject(program, ListenSeconds * 1000);
    automation->RemoveAllEventHandlers();
    automation->Release();
    if (waited != WAIT_OBJECT_0) {
        std::fputs("uia-client: the program did not end\n", stderr);
        return 1;
    }
    return 0;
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
    if (std::strcmp(argv[1], "tree") == 0 && argc == 2)
        return Tree(window);
    if (std::strcmp(argv[1], "listen") == 0 && argc == 2)
        return Listen(window);
    return Usage();
}
