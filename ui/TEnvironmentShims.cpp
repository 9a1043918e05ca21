#include "TEnvironmentShims.h"

#include "TAnnouncer.h"
#include "TScreenFit.h"

#include <QString>

#ifdef Q_OS_UNIX
#include <clocale>
#include <cstring>
#include <langinfo.h>
#endif

namespace {

bool IsSet(const char* name)
{
    return !qEnvironmentVariableIsEmpty(name);
}

// Without a display, a platform without screens: the command line is
// answered all the same, and a start asks for a display after it.
void UseNoScreensWithoutDisplay(TStartUp& startUp)
{
#ifdef Q_OS_WIN
    startUp.Display = true; // Windows sets no such variable: a program started there has its desktop.
#elif defined(Q_OS_WASM)
    startUp.Display = true; // a page is drawn in its browser window, which sets no such variable
#else
    startUp.Display = IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
#endif
    if (!startUp.Display)
        qputenv("QT_QPA_PLATFORM", DisplaylessPlatform);
}

// A Wayland session that offers X as well (XWayland): run through X, where
// the window keeps its place on the screen and can ask to stay on top;
// Wayland itself, should X fail to answer.
void PreferXOnWayland(TStartUp&)
{
    if (IsSet("WAYLAND_DISPLAY") && IsSet("DISPLAY") && !IsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

// On Wayland alone, Qt's own title bar always offers maximise and minimise,
// which this fixed window cannot honour (a maximise ends it with a protocol
// error); without it, a compositor that draws frames draws its own.
void LeaveFramesToTheCompositor(TStartUp&)
{
    if (!IsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
        qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
}

void FollowScreenReaders(TStartUp&)
{
    TAnnouncer::FollowScreenReadersStartedLater();
}

// Qt reads and writes every 8-bit system string as UTF-8 whatever the locale,
// while Xlib converts the legacy WM_NAME title by the C library's character
// type, which QApplication sets from the environment. So a character type
// that is not UTF-8 is replaced by C.UTF-8 in the environment before Qt
// starts (newer Qt would switch it by itself, with a notice on stderr); every
// other category keeps what the user set.
void UseUtf8CharacterType(TStartUp&)
{
#ifdef Q_OS_UNIX
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return;
    if (IsSet("LC_ALL")) {
        // LC_ALL outranks LC_CTYPE; LANG, below every category, takes its
        // place for the others once their own variables, which it overruled,
        // are gone.
        constexpr const char* OtherCategories[] = {"LC_COLLATE", "LC_MONETARY", "LC_NUMERIC", "LC_TIME",
                                                   "LC_MESSAGES", "LC_PAPER", "LC_NAME", "LC_ADDRESS",
                                                   "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};
        for (const char* category : OtherCategories)
            qunsetenv(category);
        qputenv("LANG", qgetenv("LC_ALL"));
        qunsetenv("LC_ALL");
    }
    qputenv("LC_CTYPE", "C.UTF-8");
#endif
}

#ifdef Q_OS_UNIX
const QString RuntimeDirectoryNotice = QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set");
QtMessageHandler QtOwnHandler = nullptr;

void DropRuntimeDirectoryNotice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(RuntimeDirectoryNotice))
        return;
    QtOwnHandler(type, context, message);
}
#endif

// Started without XDG_RUNTIME_DIR (from a root shell, su or sudo), Qt makes a
// private runtime directory in the temporary one and says so on stderr at
// every start. That fallback is sound and the notice is for developers, so
// it alone is kept from a pupil's terminal; every other message gets through.
// (Windows has no such directory.)
void QuietenRuntimeDirectoryNotice(TStartUp&)
{
#ifdef Q_OS_UNIX
    if (!IsSet("XDG_RUNTIME_DIR"))
        QtOwnHandler = qInstallMessageHandler(DropRuntimeDirectoryNotice);
#endif
}

void TakeOverShrinkingScale(TStartUp& startUp)
{
    startUp.AskedScale = TScreenFit::TakeOverShrinkingScale();
}

// In the order they are applied: the first decides the platform before the
// second looks at QT_QPA_PLATFORM.
constexpr TEnvironmentShim Shims[] = {
    {"no display: a platform without screens", UseNoScreensWithoutDisplay},
    {"Wayland with X beside it: through X", PreferXOnWayland},
    {"Wayland alone: the compositor's own frame", LeaveFramesToTheCompositor},
    {"screen readers started later find the program", FollowScreenReaders},
    {"a character type that is not UTF-8: C.UTF-8", UseUtf8CharacterType},
    {"no XDG_RUNTIME_DIR: Qt's notice of it kept off the terminal", QuietenRuntimeDirectoryNotice},
    {"a scale factor below 1: the window's to shrink by", TakeOverShrinkingScale},
};

} // namespace

TStartUp ApplyEnvironmentShims()
{
    TStartUp startUp;
    for (const TEnvironmentShim& shim : Shims)
        shim.Apply(startUp);
    return startUp;
}
