#pragma once

#include <QtGlobal>

// Qt's platform without any screen, taken where there is no display: enough
// for the command line to be answered without one.
inline constexpr char DisplaylessPlatform[] = "minimal";

// What the shims found that the program acts on once Qt has started.
struct TStartUp {
    bool Display = true;    // there is a display to open the window on
    qreal AskedScale = 1;   // how much smaller than laid out the window is to be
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

// Applies every shim in turn, before QApplication is made.
TStartUp ApplyEnvironmentShims();
