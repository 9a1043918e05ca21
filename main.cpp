#include "Unit1.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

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

} // namespace

int main(int argc, char* argv[])
{
    if (!HasDisplay()) {
        std::fputs("tarvik: no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                   "start it from a desktop session, or on a virtual one with: xvfb-run tarvik\n",
                   stderr);
        return EXIT_FAILURE;
    }
    QApplication application(argc, argv);
    TForm1 Form1;
    Form1.show();
    return application.exec();
}
