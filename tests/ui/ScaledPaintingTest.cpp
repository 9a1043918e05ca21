#include "TColourBox.h"
#include "Unit1.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QtMath>

#include <algorithm>
#include <memory>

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

} // namespace

// The window on the screen at the scale the run was started with
// (QT_SCALE_FACTOR): every device pixel painted, the card frames whole.
class ScaledPaintingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyDevicePixelIsPainted();
    void cardFramesMeetAtTheirCorners_data();
    void cardFramesMeetAtTheirCorners();

private:
    std::unique_ptr<TForm1> FForm;
    QImage FScreen;
    qreal FScale = 1;
};

void ScaledPaintingTest::initTestCase()
{
    QPalette navy = QApplication::palette();
    navy.setColor(QPalette::WindowText, Navy);
    navy.setColor(QPalette::ButtonText, Navy);
    QApplication::setPalette(navy);
    FForm = std::make_unique<TForm1>();
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    // One shown help overlay and one red card put every kind of box on the screen.
    FForm->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    QWidget* answer = FForm->findChild<QWidget*>(QStringLiteral("GroupBox24"));
    QTest::mouseClick(FForm->windowHandle(), Qt::LeftButton, {}, answer->mapTo(FForm.get(), QPoint(100, 85)));
    QTRY_COMPARE(FForm->findChild<TColourBox*>(QStringLiteral("GroupBox24"))->Colour(), QColor(Qt::red));
    QTest::qWait(50);
    FScale = FForm->devicePixelRatioF();
    // The window's device pixels as its paint events leave them; the offscreen
    // screen hands out no more of a window than its size in logical pixels.
    const QSize device = (QSizeF(FForm->size()) * FScale).toSize();
    FScreen = FForm->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(FScreen.size(), device);
    if (qEnvironmentVariableIsSet("TARVIK_SAVE_SCREEN"))
        FScreen.save(qEnvironmentVariable("TARVIK_SAVE_SCREEN"));
}

void ScaledPaintingTest::everyDevicePixelIsPainted()
{
    // The owl has black in it, and texts on red are black.
    QList<QRect> black{DeviceRect(FForm->findChild<QWidget*>(QStringLiteral("Image11")), FForm.get(), FScale)};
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
    QTest::newRow("an expression card") << QStringLiteral("GroupBox5");
    QTest::newRow("an answer card") << QStringLiteral("GroupBox21");
    QTest::newRow("a red card") << QStringLiteral("GroupBox24");
    QTest::newRow("a blank card") << QStringLiteral("GroupBox8");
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

QTEST_MAIN(ScaledPaintingTest)
#include "ScaledPaintingTest.moc"
