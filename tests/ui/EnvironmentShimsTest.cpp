#include "TAnnouncer.h"
#include "TEnvironmentShims.h"

#include <QTest>

#include <algorithm>

#include "TReadableText.h"

namespace {

// Every variable a shim reads or writes (of the locale's categories, one
// standing for the others), each unset before a row sets its own.
const QStringList Watched{
    "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_WAYLAND_DISABLE_WINDOWDECORATION",
    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "LANG", "LC_ALL", "LC_CTYPE", "LC_TIME", "XDG_RUNTIME_DIR", "QT_SCALE_FACTOR",
};

// What every start without the user's own say in them gets.
QStringList Shimmed()
{
    QStringList always{"QT_WAYLAND_DISABLE_WINDOWDECORATION=1"};
    if (TAnnouncer::JoinsTheBusAtStart)
        always.append("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
    return always;
}

const QString RuntimeDirectoryNotice("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-pupil'");
const QString OtherWarning("qt.qpa.xcb: could not connect to display");
QStringList Printed;

void Note(QtMsgType, const QMessageLogContext&, const QString& message)
{
    Printed.append(message);
}

QStringList Environment()
{
    QStringList set;
    for (const QString& name : Watched) {
        if (qEnvironmentVariableIsSet(qPrintable(name)))
            set.append(name + '=' + qEnvironmentVariable(qPrintable(name)));
    }
    set.sort();
    return set;
}

} // namespace

// The environment the program starts Qt in, from the one it was given, on the
// desktops and in the shells a school has.
class EnvironmentShimsTest : public QObject {
    Q_OBJECT

private slots:
    void eachStartGetsTheEnvironmentItsDesktopNeeds_data();
    void eachStartGetsTheEnvironmentItsDesktopNeeds();
};

void EnvironmentShimsTest::eachStartGetsTheEnvironmentItsDesktopNeeds_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<bool>("display");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("noticeKeptOff");

    const QStringList x{"DISPLAY=:1", "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"};
    QTest::newRow("an X desktop") << x << x + Shimmed() << true << 1.0 << false;
    QTest::newRow("no display: Qt's platform without screens")
        << QStringList{"LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"}
        << QStringList{"LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000", "QT_QPA_PLATFORM=minimal"} + Shimmed()
        << false << 1.0 << false;
    QTest::newRow("no display but a platform asked for: that one")
        << QStringList{"QT_QPA_PLATFORM=offscreen", "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"}
        << QStringList{"QT_QPA_PLATFORM=offscreen", "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"} + Shimmed()
        << true << 1.0 << false;
    QTest::newRow("Wayland with X beside it: X first")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"}
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000",
                       "QT_QPA_PLATFORM=xcb;wayland"} + Shimmed()
        << true << 1.0 << false;
    QTest::newRow("Wayland alone: Wayland, framed by the compositor")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"}
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"} + Shimmed()
        << true << 1.0 << false;
    const QStringList ownChoices{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "QT_QPA_PLATFORM=wayland",
                                 "QT_WAYLAND_DISABLE_WINDOWDECORATION=0", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=0",
                                 "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"};
    QTest::newRow("the user's own platform, frame and bus stay") << ownChoices << ownChoices << true << 1.0 << false;
    QTest::newRow("the C locale: a UTF-8 character type, the rest as set")
        << QStringList{"DISPLAY=:1", "LANG=C", "LC_TIME=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"}
        << QStringList{"DISPLAY=:1", "LANG=C", "LC_TIME=C.UTF-8", "LC_CTYPE=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"}
               + Shimmed()
        << true << 1.0 << false;
    QTest::newRow("LC_ALL not UTF-8: LANG in its place, the categories it overruled gone")
        << QStringList{"DISPLAY=:1", "LC_ALL=POSIX", "LC_TIME=C.UTF-8", "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"}
        << QStringList{"DISPLAY=:1", "LANG=POSIX", "LC_CTYPE=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"} + Shimmed()
        << true << 1.0 << false;
    QTest::newRow("no runtime directory, as under su: Qt's notice of it alone kept off")
        << QStringList{"DISPLAY=:1", "LANG=C.UTF-8"} << QStringList{"DISPLAY=:1", "LANG=C.UTF-8"} + Shimmed() << true
        << 1.0 << true;
    QTest::newRow("a scale factor below 1: the window's to shrink by")
        << x + QStringList{"QT_SCALE_FACTOR=0.8"} << x + Shimmed() << true << 0.8 << false;
    QTest::newRow("a scale factor above 1: Qt's")
        << x + QStringList{"QT_SCALE_FACTOR=1.5"} << x + QStringList{"QT_SCALE_FACTOR=1.5"} + Shimmed() << true << 1.0
        << false;
    QTest::newRow("a scale factor of 0: Qt's to refuse")
        << x + QStringList{"QT_SCALE_FACTOR=0"} << x + QStringList{"QT_SCALE_FACTOR=0"} + Shimmed() << true << 1.0
        << false;
}

void EnvironmentShimsTest::eachStartGetsTheEnvironmentItsDesktopNeeds()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, started);
    QFETCH(bool, display);
    QFETCH(qreal, scale);
    QFETCH(bool, noticeKeptOff);
    for (const QString& name : Watched)
        qunsetenv(qPrintable(name));
    for (const QString& variable : given)
        qputenv(qPrintable(variable.section('=', 0, 0)), variable.section('=', 1).toUtf8());

    Printed.clear();
    const QtMessageHandler testsOwn = qInstallMessageHandler(Note);
    const TStartUp startUp = ApplyEnvironmentShims();
    qWarning().noquote() << RuntimeDirectoryNotice;
    qWarning().noquote() << OtherWarning;
    qInstallMessageHandler(testsOwn);

    started.sort();
    QCOMPARE(Environment(), started);
    QCOMPARE(startUp.Display, display);
    QCOMPARE(startUp.AskedScale, scale);
    const QStringList reached = noticeKeptOff ? QStringList{OtherWarning} : QStringList{RuntimeDirectoryNotice, OtherWarning};
    QCOMPARE(Printed, reached);
}

QTEST_GUILESS_MAIN(EnvironmentShimsTest)
#include "EnvironmentShimsTest.moc"
