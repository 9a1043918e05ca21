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

// Without a display Qt's platform plugin aborts with a long report; one line
// saying what to do serves a pupil's teacher better.
bool HasDisplay()
{
#ifdef _WIN32
    return true; // Windows sets no such variable: a program started there has its desktop.
#endif
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

// Qt reads and writes every 8-bit system string as UTF-8 whatever the locale,
// while Xlib converts the legacy WM_NAME title by the C library's character
// type: in the C locale it would store the UTF-8 bytes as Latin-1 text.
void UseUtf8CharacterType()
{
#ifdef Q_OS_UNIX
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
#endif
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
    QApplication application(argc, argv); // sets the locale from the environment
    UseUtf8CharacterType();
    TForm1 Form1;
    Form1.show();
    return application.exec();
}
