#include "TAnnouncer.h"

#include <QAccessible>
#include <QTimer>

#ifdef Q_OS_WASM
#include <emscripten/val.h>

#include <string>
#endif

namespace {

// Each named apart, as every control of the window is: "Announcement1" and on.
const QString NotificationName = QStringLiteral("Announcement");
const QString StatusLineName = QStringLiteral("StatusLine1");

} // namespace

void TAnnouncer::FollowScreenReadersStartedLater()
{
    if (JoinsTheBusAtStart && qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}

TStatusLine::TStatusLine(QWidget* window)
    : QWidget(window)
{
    setObjectName(StatusLineName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
}

TNotification::TNotification(QWidget* parent, const QString& name)
    : QWidget(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // No size: nothing to paint, to cover or to find by pointing.
    setGeometry(0, 0, 0, 0);
    hide();
}

TAnnouncer::TAnnouncer(QWidget* window)
    : QObject(window)
    , FWindow(window)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0) && !defined(Q_OS_WIN)
    auto* statusLine = new TStatusLine(window);
    for (std::size_t index = 0; index < NotificationCount; ++index)
        FNotifications[index] = new TNotification(statusLine, NotificationName + QString::number(index + 1));
#endif
}

void TAnnouncer::AnnounceAfterClick(const QString& message)
{
    QTimer::singleShot(ClickSettleTime, this, [this, message] { Announce(message); });
}

void TAnnouncer::Announce(const QString& message)
{
#ifdef Q_OS_WASM
    // Qt's page bridge drops announcements, and the page cannot tell whether a
    // screen reader listens: the page's live region says each (web/tarvik-page.js).
    const emscripten::val announce = emscripten::val::global("tarvikAnnounce");
    if (FWindow->isVisible() && announce.typeOf().as<std::string>() == "function")
        announce(emscripten::val(message.toStdString()));
    return;
#endif
    if (!QAccessible::isActive() || !FWindow->isVisible())
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(FWindow, message);
    QAccessible::updateAccessibility(&event);
#elif defined(Q_OS_WIN)
    // Qt's UI Automation bridge drops a notification widget's showing and its name.
    FUia.Announce(FWindow, message);
#else
    // A screen reader presents a notification as it comes onto the screen.
    FNotifications[(FNext + NotificationCount - 1) % NotificationCount]->hide();
    TNotification* notification = FNotifications[FNext];
    FNext = (FNext + 1) % NotificationCount;
    notification->setAccessibleName(message);
    notification->show();
#endif
}
