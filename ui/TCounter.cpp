#include "TCounter.h"

#include <QAccessible>

void TCounter::SetCount(int count)
{
    const QString text = QString::number(count);
    if (count == FCount && text == this->text())
        return;
    FCount = count;
    setText(text);
    if (!QAccessible::isActive())
        return;
    // The name first: it holds the count, and a screen reader knows the
    // counter by it when the value's event comes.
    QAccessibleEvent name(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
    QAccessibleValueChangeEvent value(this, count);
    QAccessible::updateAccessibility(&value);
}
