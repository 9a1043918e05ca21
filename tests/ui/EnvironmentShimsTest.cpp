/*
 * Checks how the starting environment is turned into the one Qt is given. The data function holds
 * one row for each desktop or shell: the variables given, those expected afterwards, and the
 * start-up record's values. For each row the test clears the watched variables, sets the given
 * ones, runs ApplyEnvironmentShims and then PlatformStarted, and prints two warnings through a
 * message handler of its own. It then compares the environment, the record and the messages that
 * got through. The environment and the message handler belong to the whole process, so each row
 * has to set up its own start.
 */
#include "TAnnouncer.h"
#include "TEnvironmentShims.h"
#include "TScreenFit.h"

#include <QTest>

#include <algorithm>

#include "TReadableText.h"

namespace {

// Every variable a shim reads or writes (of the locale's categories, one
// standing for the others), each unset before a row sets its own.
const QStringList Watched{
    "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_WAYLAND_DISABLE_WINDOWDECORATION",
    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "LANG", "LC_ALL", "LC_CTYPE", "LC_TIME", "XDG_RUNTIME_DIR", "QT_SCALE_FACTOR",
    "QT_FONT_DPI",
};

// What every start without the user's own say in them gets.
QStringList Shimmed()
{
    // Rows append this list to what they expect. The row with the user's own choices leaves it
    // out, since it sets both variables itself and must get them back unchanged.
    QStringList always{"QT_WAYLAND_DISABLE_WINDOWDECORATION=1"};
    if (TAnnouncer::JoinsTheBusAtStart)
        always.append("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
    return always;
}

// The test prints both texts itself. The first stands for the notice that may be held back, the
// second for a warning that must get through in each row, so holding back too much is noticed as
// well.
const QString RuntimeDirectoryNotice("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-pupil'");
const QString OtherWarning("qt.qpa.xcb: could not connect to display");
QStringList Printed;

// A message handler is a plain function with nowhere to keep data of its own, so it appends to the
// list at namespace level, which the test clears before each run.
void Note(QtMsgType, const QMessageLogContext&, const QString& message)
{
    Printed.append(message);
}

QStringList Environment()
{
    // A variable that is not set is left out, while one set to nothing would show as "NAME=".
    // Unsetting and emptying a variable are therefore told apart.
    QStringList set;
    for (const QString& name : Watched) {
        if (qEnvironmentVariableIsSet(qPrintable(name)))
            set.append(name + '=' + qEnvironmentVariable(qPrintable(name)));
    }
    // Sorted here and sorted again on the expected side, so the rows may list their variables in
    // whatever order reads best.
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
    QTest::addColumn<QStringList>("setAside"); // the settings told of in a line each, as NAME=VALUE

    // A plain desktop that needs no more than the common additions. Later rows add one setting to
    // it, so a difference in the result comes from that setting.
    const QStringList x{"DISPLAY=:1", "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"};
    QTest::newRow("an X desktop") << x << x + Shimmed() << true << 1.0 << false << QStringList{};
    QTest::newRow("no display: Qt's platform without screens")
        << QStringList{"LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"}
        << QStringList{"LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000", "QT_QPA_PLATFORM=minimal"} + Shimmed()
        << false << 1.0 << false << QStringList{};
    QTest::newRow("no display but a platform asked for: that one")
        << QStringList{"QT_QPA_PLATFORM=offscreen", "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"}
        << QStringList{"QT_QPA_PLATFORM=offscreen", "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"} + Shimmed()
        << true << 1.0 << false << QStringList{};
    QTest::newRow("Wayland with X beside it: X first")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"}
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000",
                       "QT_QPA_PLATFORM=xcb;wayland"} + Shimmed()
        << true << 1.0 << false << QStringList{};
    QTest::newRow("Wayland alone: Wayland, framed by the compositor")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"}
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"} + Shimmed()
        << true << 1.0 << false << QStringList{};
    const QStringList ownChoices{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "QT_QPA_PLATFORM=wayland",
                                 "QT_WAYLAND_DISABLE_WINDOWDECORATION=0", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=0",
                                 "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"};
    QTest::newRow("the user's own platform, frame and bus stay") << ownChoices << ownChoices << true << 1.0 << false << QStringList{};
    QTest::newRow("the C locale: a UTF-8 character type, the rest as set")
        << QStringList{"DISPLAY=:1", "LANG=C", "LC_TIME=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"}
        << QStringList{"DISPLAY=:1", "LANG=C", "LC_TIME=C.UTF-8", "LC_CTYPE=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"}
               + Shimmed()
        << true << 1.0 << false << QStringList{};
    // POSIX moves from LC_ALL to LANG and replaces the C.UTF-8 given there. LC_TIME is removed,
    // because LC_ALL had overruled it and it would otherwise come into force. LC_CTYPE is added to
    // give UTF-8 characters.
    QTest::newRow("LC_ALL not UTF-8: LANG in its place, the categories it overruled gone")
        << QStringList{"DISPLAY=:1", "LC_ALL=POSIX", "LC_TIME=C.UTF-8", "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"}
        << QStringList{"DISPLAY=:1", "LANG=POSIX", "LC_CTYPE=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1000"} + Shimmed()
        << true << 1.0 << false << QStringList{};
    QTest::newRow("no runtime directory, as under su: Qt's notice of it alone kept off")
        << QStringList{"DISPLAY=:1", "LANG=C.UTF-8"} << QStringList{"DISPLAY=:1", "LANG=C.UTF-8"} + Shimmed() << true
        << 1.0 << true << QStringList{};
    QTest::newRow("a scale factor below 1: the window's to shrink by")
        << x + QStringList{"QT_SCALE_FACTOR=0.8"} << x + Shimmed() << true << 0.8 << false << QStringList{};
    QTest::newRow("a scale factor above 1: Qt's")
        << x + QStringList{"QT_SCALE_FACTOR=1.5"} << x + QStringList{"QT_SCALE_FACTOR=1.5"} + Shimmed() << true << 1.0
        << false << QStringList{};
    // Beyond the scales desktops offer, a setting is set aside with a line, as
    // if never set: Qt would open no window, or one of hundreds of megabytes.
    for (const char* factor : {"nan", "1e-9", "0.001", "0", "-1", "inf", "1e9", "0.49", "5.01", "large"}) {
        // 0.49 and 5.01 lie just outside the limits that the two rows after this loop accept, 0.5
        // and 5. The expected notice repeats the setting exactly as it was given.
        const QString setting = QStringLiteral("QT_SCALE_FACTOR=") + factor;
        QTest::addRow("a scale factor of %s: set aside", factor)
            << x + QStringList{setting} << x + Shimmed() << true << 1.0 << false << QStringList{setting};
    }
    QTest::newRow("the least scale factor a desktop offers: the window's to shrink by")
        << x + QStringList{"QT_SCALE_FACTOR=0.5"} << x + Shimmed() << true << TScreenFit::LeastScaleFactor << false
        << QStringList{};
    QTest::newRow("the greatest scale factor a desktop offers: Qt's")
        << x + QStringList{"QT_SCALE_FACTOR=5"} << x + QStringList{"QT_SCALE_FACTOR=5"} + Shimmed() << true << 1.0
        << false << QStringList{};
    for (const char* dpi : {"100000", "0", "-96", "47", "481", "ninety"}) {
        // 47 and 481 are refused and 144 below is kept, so an accepted range can reach no further
        // than 48 to 480 in whole numbers.
        const QString setting = QStringLiteral("QT_FONT_DPI=") + dpi;
        QTest::addRow("a font resolution of %s: set aside", dpi)
            << x + QStringList{setting} << x + Shimmed() << true << 1.0 << false << QStringList{setting};
    }
    QTest::newRow("a font resolution of 144: Qt's")
        << x + QStringList{"QT_FONT_DPI=144"} << x + QStringList{"QT_FONT_DPI=144"} + Shimmed() << true << 1.0 << false
        << QStringList{};
    // The notices are compared by position, so the scale factor's must come before the font
    // resolution's.
    QTest::newRow("both out of range: both set aside")
        << x + QStringList{"QT_SCALE_FACTOR=nan", "QT_FONT_DPI=100000"} << x + Shimmed() << true << 1.0 << false
        << QStringList{"QT_SCALE_FACTOR=nan", "QT_FONT_DPI=100000"};
}

void EnvironmentShimsTest::eachStartGetsTheEnvironmentItsDesktopNeeds()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, started);
    QFETCH(bool, display);
    QFETCH(qreal, scale);
    QFETCH(bool, noticeKeptOff);
    QFETCH(QStringList, setAside);
    // The machine running the test, or the row before, may have left values behind. Clearing comes
    // before setting, or those values would show up in the result.
    for (const QString& name : Watched)
        qunsetenv(qPrintable(name));
    // Split at the first equals sign: section 0 is the name and everything after it the value, so
    // a value may itself hold an equals sign.
    for (const QString& variable : given)
        qputenv(qPrintable(variable.section('=', 0, 0)), variable.section('=', 1).toUtf8());

    Printed.clear();
    // The handler goes in before the shims run, so that one they install sits on top of it and
    // passes on to it what it lets through.
    const QtMessageHandler testsOwn = qInstallMessageHandler(Note);
    const TStartUp startUp = ApplyEnvironmentShims();
    PlatformStarted();
    // Printed after PlatformStarted, so the row without a runtime directory also shows that the
    // notice is still held back at this point. Without noquote the text would arrive in quotation
    // marks and match nothing.
    qWarning().noquote() << RuntimeDirectoryNotice;
    qWarning().noquote() << OtherWarning;
    // Put back before the first comparison: a failing one returns at once and would leave Note
    // installed for the rows that follow.
    qInstallMessageHandler(testsOwn);

    started.sort();
    QCOMPARE(Environment(), started);
    QCOMPARE(startUp.Display, display);
    QCOMPARE(startUp.AskedScale, scale);
    const QStringList reached = noticeKeptOff ? QStringList{OtherWarning} : QStringList{RuntimeDirectoryNotice, OtherWarning};
    QCOMPARE(Printed, reached);
    // The sizes are compared first, which keeps the indexing in the loop below within both lists.
    QCOMPARE(startUp.Notices.size(), setAside.size());
    for (qsizetype i = 0; i < setAside.size(); ++i)
        QVERIFY2(startUp.Notices[i].startsWith("tarvik: " + setAside[i] + " is not "), qPrintable(startUp.Notices[i]));
}

// Runs on a QCoreApplication, which loads no platform plugin, so the rows can rewrite the display
// variables without a screen being needed.
QTEST_GUILESS_MAIN(EnvironmentShimsTest)
#include "EnvironmentShimsTest.moc"
