#pragma once

#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

// What a screen reader or a switch device finds in the window: the window as a
// frame, cards as buttons named by their exercise, counters holding their
// counts as values, texts readable as text, and nothing that is off the screen.
// Installed once, after the application (whose own widget interfaces it must
// override) and before anything of the window asks for an interface: Qt keeps
// the first interface it makes for an object, and from Qt 6.8 on the window's
// own is made as soon as it has a title.
void InstallAccessibleFactory();

// Whether a control is on the screen: it and the boxes around it shown, and no
// control lying over all of it. Only such controls are in the accessible tree,
// and only such a card can be pressed.
bool OnScreen(const QWidget* control);

// Keeps screen readers' view of the window right across a change of what is on
// the screen (a board or the help box shown or hidden): made before the
// change, it tells at its end of each control that has come onto the screen
// or gone off it.
class TScreenChange {
public:
    explicit TScreenChange(QWidget* window);
    ~TScreenChange();
    TScreenChange(const TScreenChange&) = delete;
    TScreenChange& operator=(const TScreenChange&) = delete;

private:
    std::vector<std::pair<QPointer<QWidget>, bool>> FControls; // each control and whether it was on the screen
};
