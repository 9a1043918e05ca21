#include "TColourBox.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QPaintEvent>
#include <qdrawutil.h>

namespace {

constexpr int CaptionLeft = 8;

// A box is named by what it shows, or by its caption: Qt would otherwise lend
// an empty card the caption of the group box around it, the task's heading.
class TColourBoxAccessible : public QAccessibleWidget {
public:
    explicit TColourBoxAccessible(QWidget* box)
        : QAccessibleWidget(box, QAccessible::Grouping)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name)
            return QAccessibleWidget::text(kind);
        const QString name = widget()->accessibleName();
        return name.isEmpty() ? static_cast<const QGroupBox*>(widget())->title() : name;
    }
};

QAccessibleInterface* ColourBoxAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("TColourBox") && object->isWidgetType())
        return new TColourBoxAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

TColourBox::TColourBox(QWidget* parent, int tag, const QString& caption)
    : QGroupBox(caption, parent)
    , FTag(tag)
{
    static const bool accessibleInstalled = (QAccessible::installFactory(ColourBoxAccessible), true);
    Q_UNUSED(accessibleInstalled);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TColourBox::SetColour(const TColourPair& colours)
{
    // Set even where it agrees with the inherited text colour, which the window may change.
    if (colours.Text != FText) {
        FText = colours.Text;
        QPalette text = palette();
        text.setColor(QPalette::WindowText, colours.Text);
        setPalette(text);
    }
    if (colours.Background == FColour)
        return;
    FColour = colours.Background;
    update();
}

void TColourBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), FColour);
    // The frame runs through the middle of the caption's line, caption or not.
    const int frameTop = fontMetrics().height() / 2 - 1;
    qDrawShadeRect(&painter, rect().adjusted(0, frameTop, 0, 0), palette(), true, 1);
    if (title().isEmpty())
        return;
    // The caption sits on the frame's top edge, on the box's own colour.
    const QRect caption(CaptionLeft, 0, fontMetrics().horizontalAdvance(title()), fontMetrics().height());
    painter.fillRect(caption, FColour);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title());
}
