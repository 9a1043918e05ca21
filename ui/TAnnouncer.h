#pragma once

#include <QString>
#include <QWidget>

// Says what a click or a key has done (a card chosen, an answer right or
// wrong, a task started, the help opened or closed) to a screen reader,
// without moving the focus and without anything changing on the screen. Qt
// from 6.8 on sends it as an announcement; before that, a notification that
// takes up no room and paints nothing is shown again with the new words, which
// a screen reader presents at once.
class TAnnouncer : public QWidget {
    Q_OBJECT

public:
    explicit TAnnouncer(QWidget* window);

    // Nothing is made or sent while no screen reader listens.
    void Announce(const QString& message);
};
