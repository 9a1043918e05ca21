#include "TAnnouncer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// Each named apart, as every control of the window is: "Announcement1" and on.
const QString NotificationName = QStringLiteral("Announcement");

QAccessibleInterface* NotificationFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QWidget") && object->objectName().startsWith(NotificationName))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    return nullptr;
}
#endif

} // namespace

TAnnouncer::TAnnouncer(QWidget* window)
    : QObject(window)
    , FWindow(window)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    static const bool installed = (QAccessible::installFactory(NotificationFactory), true);
    Q_UNUSED(installed);
    for (std::size_t index = 0; index < NotificationCount; ++index) {
        auto* notification = new QWidget(window);
        FNotifications[index] = notification;
        notification->setObjectName(NotificationName + QString::number(index + 1));
        notification->setAttribute(Qt::WA_TransparentForMouseEvents);
        notification->setFocusPolicy(Qt::NoFocus);
        // No size: nothing to paint, to cover or to find by pointing.
        notification->setGeometry(0, 0, 0, 0);
        notification->hide();
    }
#endif
}

void TAnnouncer::Announce(const QString& message)
{
    if (!QAccessible::isActive() || !FWindow->isVisible())
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(FWindow, message);
    QAccessible::updateAccessibility(&event);
#else
    // A screen reader presents a notification as it comes onto the screen.
    FNotifications[(FNext + NotificationCount - 1) % NotificationCount]->hide();
    QWidget* notification = FNotifications[FNext];
    FNext = (FNext + 1) % NotificationCount;
    notification->setAccessibleName(message);
    notification->show();
#endif
}
