#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <chrono>

class QWidget;

// Turns mouse presses and releases on the controls it watches into clicks:
// a left press and its release over the same control, as the window shows it.
// The second press of a double click raises nothing, so a double click acts
// once. It swallows the mouse buttons of the controls it watches, so a press
// on a card's text does not reach the card's box as well.
// An accessible Press (a switch device's or a screen reader's) is a click too,
// except where it pairs with a pointer click on the same control: a screen
// reader that clicks with the pointer may invoke the Press action as well,
// and that is still the one click. Orca 43's click tries the pointer, and
// where it does not see the pointer move, tries it again and then the Press
// action; the pointer's clicks may reach the program before the Press or
// after it. So a Press and a pointer click on the same control, in either
// order, with no other input between them and within the time that chain
// takes, are one click; two pointer clicks stay two, and two Presses too.
class TClickFilter : public QObject {
    Q_OBJECT

public:
    // Orca's chain took 1.7 s here from its first try to its Press, and its
    // first click of a run 3 s for the pointer alone: twice that leaves room
    // for a slow machine.
    static constexpr std::chrono::milliseconds ScreenReaderClickTime{6000};

    explicit TClickFilter(QObject* parent, std::chrono::milliseconds pairTime = ScreenReaderClickTime);

    void Watch(QWidget* control);
    void Press(QWidget* control);

signals:
    void Clicked(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class TKind { Pointer, Press };
    // A click of one kind, unless it is the other half of the last one.
    void Click(QWidget* control, TKind kind);
    void ForgetLastClick() { FLast = nullptr; }

    std::chrono::milliseconds FPairTime;
    QPointer<QWidget> FPressed;
    QPointer<QWidget> FLast; // the control of the last click that may still be paired
    TKind FLastKind = TKind::Pointer;
    QElapsedTimer FSinceLast;
};
