#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QWidget;

// Turns mouse presses and releases on the controls it watches into clicks:
// a left press and its release over the same control, as the window shows it.
// The second press of a double click raises nothing, so a double click acts
// once. It swallows the mouse buttons of the controls it watches, so a press
// on a card's text does not reach the card's box as well.
// An accessible Press (a switch device's or a screen reader's) is a click too,
// except right after a pointer click on the same control: a screen reader
// that clicks with the pointer may invoke the Press action as well, and that
// is still the one click.
class TClickFilter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void Watch(QWidget* control);
    void Press(QWidget* control);

signals:
    void Clicked(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> FPressed;
    QPointer<QWidget> FPointerClicked; // the control of the last pointer click, until a Press
    QElapsedTimer FSincePointerClick;
};
