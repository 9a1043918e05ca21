#include "TColourBox.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QPaintEvent>
#include <qdrawutil.h>

namespace {

// A box is named by what it shows and nothing else: Qt would otherwise lend an
// empty box the caption of the group box around it, the task's heading.
class TColourBoxAccessible : public QAccessibleWidget {
public:
    explicit TColourBoxAccessible(QWidget* box)
        : QAccessibleWidget(box, QAccessible::Grouping)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? widget()->accessibleName() : QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* ColourBoxAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("TColourBox") && object->isWidgetType())
        return new TColourBoxAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

TColourBox::TColourBox(QWidget* parent, int tag)
    : QGroupBox(parent)
    , FTag(tag)
{
    static const bool accessibleInstalled = (QAccessible::installFactory(ColourBoxAccessible), true);
    Q_UNUSED(accessibleInstalled);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TColourBox::SetColour(const QColor& colour)
{
    if (colour == FColour)
        return;
    FColour = colour;
    update();
}

void TColourBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), FColour);
    // The frame starts half a text line down, where a caption would sit.
    const int frameTop = fontMetrics().height() / 2 - 1;
    qDrawShadeRect(&painter, rect().adjusted(0, frameTop, 0, 0), palette(), true, 1);
}
