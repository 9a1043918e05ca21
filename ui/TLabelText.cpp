/*
 * Fixes where plain text breaks, by laying it out at a given font and width, and sizes a label
 * from its measured text.
 */
#include "TLabelText.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QStringList>
#include <QTextLayout>
#include <QtMath>

QString AsDrawn(const QString& text)
{
    // One character replaces one, so WrappedAt can use positions in the drawn text to cut the
    // original.
    return QString(text).replace(QLatin1Char('\r'), QLatin1Char(' '));
}

QString WrappedAt(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(AsDrawn(paragraph), font);
        QTextOption wrapping;
        wrapping.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(wrapping);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Setting the width is what breaks the line; its start and length mean nothing before
            // this.
            line.setLineWidth(width);
            lines.append(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
    }
    return lines.join(QLatin1Char('\n'));
}

void SizeToText(QLabel* label)
{
    const QString text = label->text();
    const QFontMetricsF metrics(label->font());
    // Only the width changes: an advance of 40.2 gives 41.
    label->resize(qCeil(metrics.horizontalAdvance(text.isEmpty() ? QStringLiteral(" ") : text)), label->height());
}
