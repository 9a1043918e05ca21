#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <array>
#include <chrono>
#if defined(Q_OS_WIN) && QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
#include "TUiaAnnouncer.h"
#endif

// What a screen reader is told by before Qt 6.8: a notification that takes up
// no room, paints nothing and takes no pointer or focus.
class TNotification : public QWidget {
    Q_OBJECT

public:
    TNotification(QWidget* parent, const QString& name);
};

// Where the notifications are shown: a status line of the window, which
// takes no room and paints nothing. Orca names a notification's role
// («уведомление») before its words, except for one in a status line.
class TStatusLine : public QWidget {
    Q_OBJECT

public:
    explicit TStatusLine(QWidget* window);
};

// Says what a click or a key has done (a card chosen, an answer right or
// wrong, a task started, the help opened or closed) to a screen reader,
// without moving the focus and without anything changing on the screen. Qt
// from 6.8 on sends it as an announcement; before that, a notification that
// takes up no room and paints nothing is shown with the new words, which a
// screen reader presents at once; on Windows, a UI Automation notification.
//
// What Qt before 6.8 lacks for screen readers on Linux is made up for here
// alone: the notifications, and the program's staying on the accessibility
// bus for a screen reader started after it.
class TAnnouncer : public QObject {
    Q_OBJECT

public:
    explicit TAnnouncer(QWidget* window);

    // Whether the program joins the accessibility bus at start whatever the
    // bus says of screen readers (FollowScreenReadersStartedLater).
    static constexpr bool JoinsTheBusAtStart =
#if !defined(Q_OS_WIN) && QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
        true;
#else
        false;
#endif
    // Qt before 6.8 asks the accessibility bus once, at start, whether a
    // screen reader runs, and never again: a program started before the screen
    // reader would stay unknown to it for good. So, before Qt starts, the
    // program is set to join that bus whenever the bus is there (as GTK
    // programs do), unless the user has said otherwise; a screen reader
    // started later finds it. Qt 6.8 follows the bus's IsEnabled and
    // ScreenReaderEnabled by itself, and stays off it until they turn on.
    static void FollowScreenReadersStartedLater();

    // Nothing is made or sent while no screen reader listens.
    void Announce(const QString& message);
    // The answer to a click on a card. Orca 43 stops what it is saying
    // whenever it learns of a mouse button's press, and the bus tells it of
    // its own click's presses only after the program has answered them, even
    // after the Press its click ends with: the answer waits a moment, so that
    // it is not cut off as it begins.
    void AnnounceAfterClick(const QString& message);
    static constexpr std::chrono::milliseconds ClickSettleTime{250};
    // Whether a screen reader is told where the focus goes, and so reads the
    // card a click takes it to. A page's is not: Qt keeps its focus to itself.
#ifdef Q_OS_WASM
    static constexpr bool FocusIsRead = false;
#else
    static constexpr bool FocusIsRead = true;
#endif

private:
    QWidget* FWindow;
    // A screen reader reads a notification's words when it comes to the event,
    // which may be after the next announcement: each announcement takes the
    // next of a few notifications, so that words still to be read stay as
    // they were. One of them at most is shown.
    static constexpr std::size_t NotificationCount = 4;
    std::array<TNotification*, NotificationCount> FNotifications {};
    std::size_t FNext = 0;
#if defined(Q_OS_WIN) && QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    TUiaAnnouncer FUia;
#endif
};
