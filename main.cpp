#include "Unit1.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#ifdef Q_OS_UNIX
#include <clocale>
#include <cstring>
#include <langinfo.h>
#endif

namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// Without a display Qt's platform plugin aborts with a long report; one line
// saying what to do serves a pupil's teacher better.
bool HasDisplay()
{
#ifdef Q_OS_WIN
    return true; // Windows sets no such variable: a program started there has its desktop.
#else
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
#endif
}

// The platform differences of the desktop session, settled before Qt starts;
// whatever the user has set in the environment or on the command line wins.
void ChoosePlatform()
{
    // A Wayland session that offers X as well (XWayland): run through X, where
    // the window keeps its place on the screen and can ask to stay on top;
    // Wayland itself, should X fail to answer.
    if (IsSet("WAYLAND_DISPLAY") && IsSet("DISPLAY") && !IsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    // On Wayland alone, Qt's own title bar always offers maximise and minimise,
    // which this fixed window cannot honour (a maximise ends it with a protocol
    // error); without it, a compositor that draws frames draws its own.
    if (!IsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
        qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
}

// Qt before 6.8 asks the accessibility bus once, at start, whether a screen
// reader runs, and never again: a program started before the screen reader
// would stay unknown to it for good. So it joins that bus whenever the bus is
// there (as GTK programs do); a screen reader started later finds it. Qt 6.8
// follows the bus's IsEnabled and ScreenReaderEnabled by itself, and stays off
// it until they turn on.
void FollowScreenReaders()
{
#if defined(Q_OS_UNIX) && QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    if (!IsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
#endif
}

// Qt reads and writes every 8-bit system string as UTF-8 whatever the locale,
// while Xlib converts the legacy WM_NAME title by the C library's character
// type, which QApplication sets from the environment. So a character type
// that is not UTF-8 is replaced by C.UTF-8 in the environment before Qt
// starts (newer Qt would switch it by itself, with a notice on stderr); every
// other category keeps what the user set.
void UseUtf8CharacterType()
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

// Qt's widgets cannot be drawn below a scale factor of 1 (a control's content
// lands at its unscaled place, leaving the rest unpainted), so a smaller
// factor asked for is handed to the window, which lays itself out that much
// smaller instead.
qreal TakeOverShrinkingScale()
{
    bool number = false;
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&number);
    if (!number || factor <= 0 || factor >= 1)
        return 1;
    qunsetenv("QT_SCALE_FACTOR");
    return factor;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!HasDisplay()) {
        std::fputs("tarvik: no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                   "start it from a desktop session, or on a virtual one with: xvfb-run tarvik\n",
                   stderr);
        return EXIT_FAILURE;
    }
    ChoosePlatform();
    FollowScreenReaders();
    UseUtf8CharacterType();
    const qreal scale = TakeOverShrinkingScale();
    QApplication application(argc, argv); // sets the locale from the environment
    TForm1 Form1(scale);
    Form1.show();
    return application.exec();
}
