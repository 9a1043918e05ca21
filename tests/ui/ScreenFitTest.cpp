#include "TControlSpec.h"
#include "TScreenFit.h"
#include "TWindowParts.h"
#include "Unit1.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <memory>

#include "TReadableText.h"

namespace {

// Left, top, right, bottom: this frame takes 1 + 1 = 2 from the width and 21 + 5 = 26 from the
// height, the amounts subtracted in the expected scales below.
const QMargins Openbox(1, 21, 1, 5);
// The client in openbox's frame.
const QSize Framed = ClientSize.grownBy(Openbox);
// Takes 2 from the width and 37 + 1 = 38 from the height.
const QMargins Gnome(1, 37, 1, 1);

} // namespace

// Where the window opens and how large, for the screens schools have: the
// rule as a function, then the window on whatever screen this run was given.
class ScreenFitTest : public QObject {
    Q_OBJECT

private slots:
    void theFrameOpensWhereItFitsOrScaledAtTheTopLeft_data();
    void theFrameOpensWhereItFitsOrScaledAtTheTopLeft();
    void theWindowLiesWholeOnItsScreen();
    void aChangedScreenFitsTheWindowAgainAsAtStart_data();
    void aChangedScreenFitsTheWindowAgainAsAtStart();
    void theWindowFollowsItsScreenFromNoneToSmallAndLarge();
};

void ScreenFitTest::theFrameOpensWhereItFitsOrScaledAtTheTopLeft_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<qreal>("scale");

    QTest::newRow("1280x800, room to spare") << QRect(0, 0, 1280, 800) << Openbox << WindowPosition << 1.0;
    QTest::newRow("1280x800 under a 32 px top panel") << QRect(0, 32, 1280, 768) << Openbox << WindowPosition << 1.0;
    QTest::newRow("a 200 px panel at the left") << QRect(200, 0, 1080, 800) << Openbox << QPoint(200, 60) << 1.0;
    // The frame's far corner lands on the area's far corner, so the position is the area's size
    // less the framed size.
    QTest::newRow("1152x648 above a 28 px panel: up and left, the least")
        << QRect(0, 0, 1152, 620) << Openbox << QPoint(1152 - Framed.width(), 620 - Framed.height()) << 1.0;
    // The boundary case: a width that fits with nothing to spare must not trigger scaling.
    QTest::newRow("exactly as wide as the framed window")
        << QRect(0, 0, Framed.width(), 800) << Openbox << QPoint(0, WindowPosition.y()) << 1.0;
    QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << Openbox << QPoint(0, 0)
                              << (1024.0 - 2) / ClientSize.width();
    // Here height is the tighter side: 576 - 26 leaves 550 for the client, and y starts at the
    // area's top, 24, not at 0.
    QTest::newRow("1024x600 netbook under a 24 px panel") << QRect(0, 24, 1024, 576) << Openbox << QPoint(0, 24)
                                                          << (576.0 - 26) / ClientSize.height();
    // Areas are in logical pixels: 1920 / 1.75 gives about 1097, and 1080 / 1.75 less the 18 of
    // the bar gives about 599.
    QTest::newRow("1920x1080 at 175 % under GNOME's top bar") << QRect(0, 18, 1097, 599) << Gnome << QPoint(0, 18)
                                                              << (599.0 - 38) / ClientSize.height();
    QTest::newRow("1366x768 at 125 % above a 40 px taskbar") << QRect(0, 0, 1093, 582) << Openbox << QPoint(0, 0)
                                                            << (582.0 - 26) / ClientSize.height();
    QTest::newRow("1366x768 at 150 % above a 40 px taskbar") << QRect(0, 0, 911, 485) << Openbox << QPoint(0, 0)
                                                            << (485.0 - 26) / ClientSize.height();
    QTest::newRow("a main screen right of another, at 1280") << QRect(1280, 0, 1920, 1050) << Openbox
                                                             << QPoint(1280, 60) << 1.0;
    // The left edge is negative, so a position clamped to 0 instead of to the area would fail.
    QTest::newRow("a small screen left of the main one, at -1024") << QRect(-1024, 0, 1024, 768) << Openbox
                                                                   << QPoint(-1024, 0) << (1024.0 - 2) / ClientSize.width();
}

void ScreenFitTest::theFrameOpensWhereItFitsOrScaledAtTheTopLeft()
{
    QFETCH(QRect, area);
    QFETCH(QMargins, frame);
    QFETCH(QPoint, position);
    QFETCH(qreal, scale);
    const TScreenFit fit = TScreenFit::For(area, ClientSize, frame, WindowPosition);
    QCOMPARE(fit.FramePosition, position);
    // QCOMPARE compares floating-point values approximately, so the last bits of the division
    // don't matter.
    QCOMPARE(fit.Scale, scale);
    // Laid out at that scale, the framed window lies whole in the area.
    const QRect framed(fit.FramePosition,
                       QSize(fit.Scaled(ClientSize.width()), fit.Scaled(ClientSize.height())).grownBy(frame));
    // Catches what the scale alone can't show: a scaled length rounded up past the room left for
    // it.
    QVERIFY2(area.contains(framed), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(framed.x()).arg(framed.y())
                                                   .arg(framed.width()).arg(framed.height())));
}

// Every control the pupil needs lies on the screen and inside the window, and
// a window laid out smaller keeps the layout's proportions: at the scale its
// real frame leaves room for, whatever frame it assumed before it was shown.
void ScreenFitTest::theWindowLiesWholeOnItsScreen()
{
    auto form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QRect area = form->screen()->availableGeometry();
    const TScreenFit& fit = form->Fit();
    // Reckoned here as well as by the window, so that a wrong reckoning there shows.
    const QRect frame = form->frameGeometry();
    const QRect client = form->geometry();
    const QMargins real(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom());
    QCOMPARE(fit.Scale, TScreenFit::For(area, ClientSize, real, WindowPosition).Scale);
    QVERIFY2(area.contains(form->frameGeometry()), qPrintable(QStringLiteral("on a screen of %1x%2 at scale %3")
                                                                 .arg(area.width()).arg(area.height()).arg(fit.Scale)));
    QCOMPARE(form->size(), QSize(fit.Scaled(ClientSize.width()), fit.Scaled(ClientSize.height())));
    if (fit.Scale < 1)
        QCOMPARE(form->frameGeometry().topLeft(), area.topLeft());
    using namespace WindowParts;
    // The side panel, what it holds, and the cards in the board's far corners.
    for (const QString& name : {HelpButton, DoneCounter, ErrorCounter, TaskButton(1), TaskButton(2), TaskButton(3),
                                ExitButton, Expression(1, 1), Answer(1, 2), SidePanel, OwlPicture}) {
        QWidget* control = form->findChild<QWidget*>(name);
        const QRect inWindow(control->mapTo(form.get(), QPoint()), control->size());
        QVERIFY2(form->rect().contains(inWindow), qPrintable(name));
        QVERIFY2(area.contains(QRect(form->mapToGlobal(inWindow.topLeft()), inWindow.size())), qPrintable(name));
    }
    // The layout's own lengths, each scaled alike.
    QCOMPARE(form->findChild<QWidget*>(ExitButton)->geometry(), fit.Scaled(ControlSpec(ExitButtonName).Geometry));
    QCOMPARE(form->findChild<QWidget*>(Answer(1, 2))->geometry(),
             fit.Scaled(CellGeometry(PairByTag(TaskSet(1), 2).AnswerCell)));
    const QRect panel = ControlSpec(TaskPanelNames[0]).Geometry;
    QCOMPARE(form->findChild<QWidget*>(TaskPanel(1))->width(),
             fit.Scaled(panel.left() + TaskPanelWidth) - fit.Scaled(panel.left()));
    QCOMPARE(form->findChild<QWidget*>(ExpressionText(1, 1))->font().pixelSize(),
             fit.Scaled(FontFor(TFontRole::Normal).pixelSize()));
}

void ScreenFitTest::aChangedScreenFitsTheWindowAgainAsAtStart_data()
{
    QTest::addColumn<QRect>("area");      // the available area once the screen has changed
    QTest::addColumn<qreal>("asked");     // the scale the desktop asks for
    QTest::addColumn<QPoint>("framedAt"); // where the window's frame is
    QTest::addColumn<qreal>("before");    // the scale it is laid out at
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<qreal>("scale");

    const qreal netbook = (1024.0 - 2) / ClientSize.width();
    QTest::newRow("1280x800 turned 1024x600: shrunk, at the area's top-left")
        << QRect(0, 0, 1024, 600) << 1.0 << WindowPosition << 1.0 << QPoint(0, 0) << netbook;
    QTest::newRow("1024x600 turned 1280x800 again: full size, at its start place")
        << QRect(0, 0, 1280, 800) << 1.0 << QPoint(0, 0) << netbook << WindowPosition << 1.0;
    QTest::newRow("a smaller area it still lies whole in, moved there: it stays")
        << QRect(0, 0, 1600, 900) << 1.0 << QPoint(400, 200) << 1.0 << QPoint(400, 200) << 1.0;
    QTest::newRow("a smaller area it no longer lies whole in: its start place, moved the least")
        << QRect(0, 0, 1152, 620) << 1.0 << QPoint(400, 200) << 1.0
        << QPoint(1152 - Framed.width(), 620 - Framed.height()) << 1.0;
    QTest::newRow("the output gone, a screen of no size: as it was")
        << QRect() << 1.0 << QPoint(0, 0) << netbook << QPoint(0, 0) << netbook;
    QTest::newRow("started on a screen of no size, a 1024x600 one comes: shrunk to it")
        << QRect(0, 0, 1024, 600) << 1.0 << WindowPosition << 1.0 << QPoint(0, 0) << netbook;
    QTest::newRow("moved onto a netbook right of the main screen: shrunk, at its top-left")
        << QRect(1280, 0, 1024, 600) << 1.0 << QPoint(1400, 60) << 1.0 << QPoint(1280, 0) << netbook;
    QTest::newRow("shrinking by 0.8 asked, 1280x800 turned 1024x600: whole as it is")
        << QRect(0, 0, 1024, 600) << 0.8 << WindowPosition * 0.8 << 0.8 << WindowPosition * 0.8 << 0.8;
}

// The rule as a function of the area, the scale asked for and the window's
// place and scale: the same fit as at start, but a window that keeps its
// scale and still lies whole stays where it was put.
void ScreenFitTest::aChangedScreenFitsTheWindowAgainAsAtStart()
{
    QFETCH(QRect, area);
    QFETCH(qreal, asked);
    QFETCH(QPoint, framedAt);
    QFETCH(qreal, before);
    QFETCH(QPoint, position);
    QFETCH(qreal, scale);
    const TScreenFit fit = TScreenFit::Followed(area, ClientSize, asked, Openbox, {framedAt, before}, framedAt);
    QCOMPARE(fit.FramePosition, position);
    QCOMPARE(fit.Scale, scale);
    if (area.isEmpty())
        return;
    const QRect framed(fit.FramePosition,
                       QSize(fit.Scaled(ClientSize.width()), fit.Scaled(ClientSize.height())).grownBy(Openbox));
    QVERIFY(area.contains(framed));
}

// The window itself, on the screens of a dock: one of no size (no output
// active) it starts on, then a netbook's and a desk's, each as Qt moves the
// window to another screen.
void ScreenFitTest::theWindowFollowsItsScreenFromNoneToSmallAndLarge()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 3 || !screens[0]->geometry().isEmpty())
        QSKIP("needs a screen of no size and two others (the dock's screens of this suite's CMakeLists.txt)");
    auto form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->size(), ClientSize);
    QCOMPARE(form->Fit().Scale, 1.0);
    for (QScreen* screen : {screens[2], screens[1]}) {
        form->windowHandle()->setScreen(screen);
        const QRect area = screen->availableGeometry();
        const auto whole = [&] { return area.contains(form->frameGeometry()); };
        QTRY_VERIFY2(whole(), qPrintable(QStringLiteral("on %1: %2x%3 at %4,%5").arg(screen->name())
                                             .arg(form->width()).arg(form->height())
                                             .arg(form->x()).arg(form->y())));
        const bool room = QSize(ClientSize.grownBy(Openbox)).width() <= area.width();
        QCOMPARE(form->size() == ClientSize, room);
        QCOMPARE(form->size(), QSize(form->Fit().Scaled(ClientSize.width()), form->Fit().Scaled(ClientSize.height())));
    }
}

QTEST_MAIN(ScreenFitTest)
#include "ScreenFitTest.moc"
