#pragma once

#include <QStringList>
#include <QtGlobal>

// Qt's platform without any screen, taken where there is no display: enough
// for the command line to be answered without one.
inline constexpr char DisplaylessPlatform[] = "minimal";

// What the shims found that the program acts on once Qt has started.
struct TStartUp {
    bool Display = true;    // there is a display to open the window on
    qreal AskedScale = 1;   // how much smaller than laid out the window is to be
    QStringList Arguments;  // the command line as given, Qt's own options included
    QStringList Notices;    // a line each for the terminal: a setting the shims set aside
};

// One change of the environment (or of what reaches the terminal), made before
// Qt starts, where the desktop session or the way the program is started
// would otherwise make Qt fail, misbehave or talk. Each looks at the
// environment itself; what the user has set wins, but for a character type
// that is not UTF-8.
struct TEnvironmentShim {
    const char* Name; // what it is for
    void (*Apply)(TStartUp& startUp);
};

// Applies every shim in turn, before QApplication is made, for a start with
// this command line.
TStartUp ApplyEnvironmentShims(const QStringList& arguments = {});

// Once QApplication has started its platform: what Qt said while it did
// reaches the terminal after all. Had the platform failed to start, the
// program would have ended meanwhile with one line saying why (exit status 1).
void PlatformStarted();

// The line for a platform that failed to start, from what Qt said as it
// tried, and the command line and environment it was started with.
QString MissingDesktopLine(const QStringList& said, const QStringList& arguments);
