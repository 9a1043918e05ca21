#include "TCounter.h"

#include <QAccessible>

void TCounter::SetCount(int count)
{
    const QString text = QString::number(count);
    if (count == FCount && text == this->text())
        return;
    const QString old = this->text();
    FCount = count;
    setText(text);
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent value(this, count);
    QAccessible::updateAccessibility(&value);
    QAccessibleTextUpdateEvent shown(this, 0, old, text);
    QAccessible::updateAccessibility(&shown);
}
