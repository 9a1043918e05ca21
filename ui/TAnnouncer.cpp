#include "TAnnouncer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
QAccessibleInterface* NotificationFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TAnnouncer") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    return nullptr;
}
#endif

} // namespace

TAnnouncer::TAnnouncer(QWidget* window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("Announcer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // No size: nothing to paint, to cover or to find by pointing.
    setGeometry(0, 0, 0, 0);
    hide();
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    static const bool installed = (QAccessible::installFactory(NotificationFactory), true);
    Q_UNUSED(installed);
#endif
}

void TAnnouncer::Announce(const QString& message)
{
    if (!QAccessible::isActive() || !window()->isVisible())
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(window(), message);
    QAccessible::updateAccessibility(&event);
#else
    // A screen reader presents a notification as it comes onto the screen.
    hide();
    setAccessibleName(message);
    show();
#endif
}
