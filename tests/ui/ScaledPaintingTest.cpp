#include "TColourBox.h"
#include "TControlSpec.h"
#include "TCounter.h"
#include "TWindowParts.h"
#include "Unit1.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <memory>

#include "TReadableText.h"

namespace {

// Text in a colour no control paints, so a pixel of pure black can only be
// one that nothing painted.
const QColor Navy(0x00, 0x00, 0x80);

// The device rectangle of a control as the screen shows it: with every pixel
// it touches, or only those it covers whole.
QRect DeviceRect(const QWidget* control, const QWidget* window, qreal scale, bool whole = false)
{
    const QRectF logical(control->mapTo(window, QPoint()), control->size());
    const QRectF device(logical.topLeft() * scale, logical.size() * scale);
    if (!whole)
        return device.toAlignedRect();
    return QRect(QPoint(qCeil(device.left()), qCeil(device.top())),
                 QPoint(qFloor(device.right()) - 1, qFloor(device.bottom()) - 1));
}

// The lines a label of this width shows a plain text in, each without the
// blanks at its ends; QPainter takes \r for a blank and \n for a new line.
QStringList LinesOf(QString text, const QFont& font, int width, bool wrapped)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption wrapping(Qt::AlignLeft | Qt::AlignTop);
    wrapping.setWrapMode(wrapped ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(wrapping);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

// The window on the screen at the scale the run was started with
// (QT_SCALE_FACTOR), laid out as it is and smaller, as when the desktop asks
// for a factor below 1: every device pixel painted, the card frames whole.
class ScaledPaintingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();
    void everyDevicePixelIsPainted();
    void cardFramesMeetAtTheirCorners_data();
    void cardFramesMeetAtTheirCorners();
    void countersShowAllFourEdges_data();
    void countersShowAllFourEdges();
    void everyTextFitsItsBox();
    void theHelpKeepsTheLinesItHasAsLaidOut();
    void theOwlIsDrawnForTheScreensPixels();

private:
    std::unique_ptr<TForm1> FForm;
    QImage FScreen;
    qreal FScale = 1;
};

void ScaledPaintingTest::initTestCase_data()
{
    QTest::addColumn<qreal>("asked");
    QTest::newRow("as laid out") << 1.0;
    QTest::newRow("asked for 0.9") << 0.9;
    QTest::newRow("asked for 0.75") << 0.75;
}

void ScaledPaintingTest::initTestCase()
{
    QPalette navy = QApplication::palette();
    navy.setColor(QPalette::WindowText, Navy);
    navy.setColor(QPalette::ButtonText, Navy);
    QApplication::setPalette(navy);
}

void ScaledPaintingTest::cleanup()
{
    FForm.reset();
}

void ScaledPaintingTest::init()
{
    QFETCH_GLOBAL(qreal, asked);
    FForm = std::make_unique<TForm1>(asked);
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    // At least as much smaller as asked; smaller still where the screen leaves less room.
    QVERIFY2(FForm->Fit().Scale <= asked, qPrintable(QStringLiteral("laid out at %1").arg(FForm->Fit().Scale)));
    // One shown help overlay and one red card put every kind of box on the screen.
    FForm->findChild<QPushButton*>(WindowParts::HelpButton)->click();
    QWidget* answer = FForm->findChild<QWidget*>(WindowParts::Answer(1, 2));
    const QPoint besideText(answer->width() * 5 / 8, answer->height() * 85 / 100);
    QTest::mouseClick(FForm->windowHandle(), Qt::LeftButton, {}, answer->mapTo(FForm.get(), besideText));
    QCOMPARE(FForm->findChild<TColourBox*>(WindowParts::Answer(1, 2))->Colour(), FForm->ColourOf(TCardColour::ErrorColour));
    QTest::qWait(50);
    FScale = FForm->devicePixelRatioF();
    // The window's device pixels as its paint events leave them; the offscreen
    // screen hands out no more of a window than its size in logical pixels.
    const QSize device = (QSizeF(FForm->size()) * FScale).toSize();
    FScreen = FForm->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(FScreen.size(), device);
}

void ScaledPaintingTest::everyDevicePixelIsPainted()
{
    // The owl has black in it, and texts on red are black.
    QList<QRect> black{DeviceRect(FForm->findChild<QWidget*>(WindowParts::OwlPicture), FForm.get(), FScale)};
    for (QLabel* label : FForm->findChildren<QLabel*>()) {
        if (label->palette().color(QPalette::WindowText) == QColor(Qt::black))
            black.append(DeviceRect(label, FForm.get(), FScale));
    }
    const auto excused = [&](int x, int y) {
        return std::any_of(black.begin(), black.end(), [&](const QRect& area) { return area.contains(x, y); });
    };
    int unpainted = 0;
    QPoint first;
    for (int y = 0; y < FScreen.height(); ++y) {
        for (int x = 0; x < FScreen.width(); ++x) {
            if (qRed(FScreen.pixel(x, y)) == 0 && qGreen(FScreen.pixel(x, y)) == 0 && qBlue(FScreen.pixel(x, y)) == 0
                && !excused(x, y)) {
                if (unpainted++ == 0)
                    first = {x, y};
            }
        }
    }
    QVERIFY2(unpainted == 0, qPrintable(QStringLiteral("%1 device pixels unpainted at scale %2, the first at (%3,%4)")
                                            .arg(unpainted).arg(FScale).arg(first.x()).arg(first.y())));
}

void ScaledPaintingTest::cardFramesMeetAtTheirCorners_data()
{
    QTest::addColumn<QString>("box");
    using namespace WindowParts;
    QTest::newRow("an expression card") << Expression(1, 2);
    QTest::newRow("an answer card") << Answer(1, 3);
    QTest::newRow("a red card") << Answer(1, 2);
    QTest::newRow("a blank card") << Blank(1, 0);
}

// Seen from outside, the frame's outermost lines run straight from corner to
// corner: along each edge the first pixel that is not the card's own colour
// lies in the same row or column all the way, so the lines meet square.
void ScaledPaintingTest::cardFramesMeetAtTheirCorners()
{
    QFETCH(QString, box);
    auto* card = FForm->findChild<TColourBox*>(box);
    const QRect device = DeviceRect(card, FForm.get(), FScale, true);
    const QPoint middle = device.center();
    const QRgb fill = FScreen.pixel(middle.x(), device.top() + device.height() * 85 / 100);
    // The first pixel from the given edge point inwards, along a step, that is not the fill.
    const auto firstFrame = [&](QPoint from, QPoint step) {
        for (QPoint at = from; device.contains(at); at += step) {
            if (FScreen.pixel(at) != fill)
                return at;
        }
        return QPoint(-1, -1);
    };
    const int top = firstFrame({middle.x(), device.top()}, {0, 1}).y();
    const int bottom = firstFrame({middle.x(), device.bottom()}, {0, -1}).y();
    const int left = firstFrame({device.left(), middle.y()}, {1, 0}).x();
    const int right = firstFrame({device.right(), middle.y()}, {-1, 0}).x();
    QVERIFY(top >= device.top() && left >= device.left() && bottom > top && right > left);
    for (int x = left; x <= right; ++x) {
        QVERIFY2(firstFrame({x, device.top()}, {0, 1}).y() == top, qPrintable(QStringLiteral("the top line steps at x=%1").arg(x)));
        QVERIFY2(firstFrame({x, device.bottom()}, {0, -1}).y() == bottom, qPrintable(QStringLiteral("the bottom line steps at x=%1").arg(x)));
    }
    for (int y = top; y <= bottom; ++y) {
        QVERIFY2(firstFrame({device.left(), y}, {1, 0}).x() == left, qPrintable(QStringLiteral("the left line steps at y=%1").arg(y)));
        QVERIFY2(firstFrame({device.right(), y}, {-1, 0}).x() == right, qPrintable(QStringLiteral("the right line steps at y=%1").arg(y)));
    }
}

void ScaledPaintingTest::countersShowAllFourEdges_data()
{
    QTest::addColumn<QString>("counter");
    QTest::newRow("done") << WindowParts::DoneCounter;
    QTest::newRow("errors") << WindowParts::ErrorCounter;
}

// Across the outer quarter of each side, away from the count in the middle,
// every row and column of device pixels meets the frame's line.
void ScaledPaintingTest::countersShowAllFourEdges()
{
    QFETCH(QString, counter);
    auto* panel = FForm->findChild<TCounter*>(counter);
    const QRect device = DeviceRect(panel, FForm.get(), FScale);
    const QRgb fill = FScreen.pixel(device.center().x(), device.top() + device.height() / 6);
    const auto framed = [&](QPoint from, QPoint step, int length) {
        for (int i = 0; i < length; ++i, from += step) {
            if (FScreen.pixel(from) != fill)
                return true;
        }
        return false;
    };
    const int down = device.height() / 4;
    const int across = device.width() / 4;
    const QRect inner = device.adjusted(across, down, -across, -down);
    for (int x = inner.left(); x <= inner.right(); ++x) {
        QVERIFY2(framed({x, device.top()}, {0, 1}, down), qPrintable(QStringLiteral("no top edge at x=%1").arg(x)));
        QVERIFY2(framed({x, device.bottom()}, {0, -1}, down), qPrintable(QStringLiteral("no bottom edge at x=%1").arg(x)));
    }
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        QVERIFY2(framed({device.left(), y}, {1, 0}, across), qPrintable(QStringLiteral("no left edge at y=%1").arg(y)));
        QVERIFY2(framed({device.right(), y}, {-1, 0}, across), qPrintable(QStringLiteral("no right edge at y=%1").arg(y)));
    }
}

// Fonts round to whole pixels and may grow against the boxes around them: a
// text's own bounds, as Qt lays it out in its label, lie inside the label.
void ScaledPaintingTest::everyTextFitsItsBox()
{
    for (const QLabel* label : FForm->findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->isVisibleTo(FForm.get()))
            continue;
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect text = label->fontMetrics().boundingRect(label->contentsRect(), flags, label->text());
        QVERIFY2(label->contentsRect().contains(text),
                 qPrintable(QStringLiteral("%1 needs %2x%3, has %4x%5").arg(label->objectName()).arg(text.width())
                                .arg(text.height()).arg(label->contentsRect().width()).arg(label->contentsRect().height())));
    }
}

// The help reads in the lines it has as laid out, at every scale: those a
// label of the laid-out width wraps it into at the laid-out font.
void ScaledPaintingTest::theHelpKeepsTheLinesItHasAsLaidOut()
{
    const TControlSpec& laidOut = ControlSpec(HelpTextName);
    auto* help = FForm->findChild<QLabel*>(WindowParts::HelpText);
    QCOMPARE(LinesOf(help->text(), help->font(), help->contentsRect().width(), help->wordWrap()),
             LinesOf(QString::fromUtf8(laidOut.Text), FontFor(TFontRole::Normal), laidOut.Geometry.width(), true));
}

// The owl comes in as many device pixels as its place on the screen has, so
// that no picture is stretched across more pixels than it was drawn for; its
// proportions may leave a pixel and a half where its place rounds otherwise.
void ScaledPaintingTest::theOwlIsDrawnForTheScreensPixels()
{
    auto* owl = FForm->findChild<QLabel*>(WindowParts::OwlPicture);
    const QPixmap picture = owl->pixmap();
    QVERIFY(!picture.isNull());
    const QSizeF onScreen = QSizeF(owl->size()) * FScale;
    QVERIFY2(qAbs(picture.width() - onScreen.width()) < 2 && qAbs(picture.height() - onScreen.height()) < 2,
             qPrintable(QStringLiteral("a picture of %1x%2 on %3x%4 device pixels").arg(picture.width())
                            .arg(picture.height()).arg(onScreen.width()).arg(onScreen.height())));
}

QTEST_MAIN(ScaledPaintingTest)
#include "ScaledPaintingTest.moc"
