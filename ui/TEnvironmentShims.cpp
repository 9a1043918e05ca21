#include "TEnvironmentShims.h"

#include "TAnnouncer.h"
#include "TControlSpec.h"
#include "TScreenFit.h"

#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#ifdef Q_OS_WIN
#include <QDir>
#include <QFileInfo>
#include <windows.h>
#endif

#ifdef Q_OS_UNIX
#include <clocale>
#include <csignal>
#include <cstring>
#include <langinfo.h>
#endif

namespace {

bool IsSet(const char* name)
{
    return !qEnvironmentVariableIsEmpty(name);
}

// A launcher that closed the program's standard output or error (its pipe's
// reader gone) would otherwise end it by SIGPIPE at the first line Qt prints:
// the write fails instead, and the line is lost, as no one reads it.
void SurviveClosedPipes(TStartUp&)
{
#ifdef Q_OS_UNIX
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

// Without a display, a platform without screens: the command line is
// answered all the same, and a start asks for a display after it.
void UseNoScreensWithoutDisplay(TStartUp& startUp)
{
#ifdef Q_OS_WIN
    startUp.Display = true; // Windows sets no such variable: a program started there has its desktop.
#elif defined(Q_OS_WASM)
    startUp.Display = true; // a page is drawn in its browser window, which sets no such variable
#else
    // Qt's own -display and -platform name one too, with one dash or two.
    const auto given = [&startUp](const char* option) {
        return startUp.Arguments.contains(QLatin1Char('-') + QLatin1String(option))
            || startUp.Arguments.contains(QLatin1String("--") + QLatin1String(option));
    };
    startUp.Display = IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM") || given("display")
                      || given("platform");
#endif
    if (!startUp.Display)
        qputenv("QT_QPA_PLATFORM", DisplaylessPlatform);
}

// A Wayland session that offers X as well (XWayland): run through X, where
// the window keeps its place on the screen and can ask to stay on top;
// Wayland itself, should X fail to answer.
void PreferXOnWayland(TStartUp&)
{
    if (IsSet("WAYLAND_DISPLAY") && IsSet("DISPLAY") && !IsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

// On Wayland alone, Qt's own title bar always offers maximise and minimise,
// which this fixed window cannot honour (a maximise ends it with a protocol
// error); without it, a compositor that draws frames draws its own.
void LeaveFramesToTheCompositor(TStartUp&)
{
    if (!IsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
        qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
}

void FollowScreenReaders(TStartUp&)
{
    TAnnouncer::FollowScreenReadersStartedLater();
}

// Qt reads and writes every 8-bit system string as UTF-8 whatever the locale,
// while Xlib converts the legacy WM_NAME title by the C library's character
// type, which QApplication sets from the environment. So a character type
// that is not UTF-8 is replaced by C.UTF-8 in the environment before Qt
// starts (newer Qt would switch it by itself, with a notice on stderr); every
// other category keeps what the user set.
void UseUtf8CharacterType(TStartUp&)
{
#ifdef Q_OS_UNIX
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return;
    if (IsSet("LC_ALL")) {
        // LC_ALL outranks LC_CTYPE; LANG, below every category, takes its
        // place for the others once their own variables, which it overruled,
        // are gone.
        constexpr const char* OtherCategories[] = {"LC_COLLATE", "LC_MONETARY", "LC_NUMERIC", "LC_TIME",
                                                   "LC_MESSAGES", "LC_PAPER", "LC_NAME", "LC_ADDRESS",
                                                   "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};
        for (const char* category : OtherCategories)
            qunsetenv(category);
        qputenv("LANG", qgetenv("LC_ALL"));
        qunsetenv("LC_ALL");
    }
    qputenv("LC_CTYPE", "C.UTF-8");
#endif
}

#ifdef Q_OS_UNIX
const QString RuntimeDirectoryNotice = QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set");
QtMessageHandler QtOwnHandler = nullptr;

void DropRuntimeDirectoryNotice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(RuntimeDirectoryNotice))
        return;
    QtOwnHandler(type, context, message);
}
#endif

// Started without XDG_RUNTIME_DIR (from a root shell, su or sudo), Qt makes a
// private runtime directory in the temporary one and says so on stderr at
// every start. That fallback is sound and the notice is for developers, so
// it alone is kept from a pupil's terminal; every other message gets through.
// (Windows has no such directory.)
void QuietenRuntimeDirectoryNotice(TStartUp&)
{
#ifdef Q_OS_UNIX
    if (!IsSet("XDG_RUNTIME_DIR"))
        QtOwnHandler = qInstallMessageHandler(DropRuntimeDirectoryNotice);
#endif
}

// A line for the user: on standard error, or where there is none (a program
// started from Windows' desktop has none) in a box of the system's.
void Tell(const QString& line)
{
#ifdef Q_OS_WIN
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) {
        const QString title = QString::fromUtf8(WindowTitle);
        MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(line.utf16()),
                    reinterpret_cast<const wchar_t*>(title.utf16()), MB_OK | MB_ICONERROR);
        return;
    }
#endif
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// -- a desktop that is not there: what Qt says while its platform starts is
// held back; should the platform fail, Qt's long report and its abort give
// way to one line saying what is wrong and what to do, and exit status 1.

struct THeldMessage {
    QtMsgType Type;
    QByteArray File, Function, Category;
    int Line;
    QString Text;
};
QtMessageHandler BeforeHolding = nullptr;
bool PlatformStarting = false;
std::mutex HeldLock; // a platform's own threads may talk as it starts
std::vector<THeldMessage> Held;
QStringList StartArguments;

void HoldWhilePlatformStarts(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        const std::lock_guard lock(HeldLock);
        if (PlatformStarting && type != QtFatalMsg) {
            Held.push_back({type, context.file, context.function, context.category, context.line, message});
            return;
        }
        if (PlatformStarting) {
            QStringList said;
            for (const THeldMessage& held : Held)
                said.append(held.Text);
            said.append(message);
            Tell(MissingDesktopLine(said, StartArguments));
            std::fflush(nullptr);
            std::_Exit(EXIT_FAILURE); // the platform half made: no destructor of Qt's is to run
        }
    }
    BeforeHolding(type, context, message);
}

void TellAMissingDesktopInOneLine(TStartUp& startUp)
{
    StartArguments = startUp.Arguments;
    PlatformStarting = true;
    const QtMessageHandler before = qInstallMessageHandler(HoldWhilePlatformStarts);
    if (before != HoldWhilePlatformStarts) // applied once more (in a test): holding already
        BeforeHolding = before;
}

// The value of Qt's option (-platform, -display) on the command line, or of
// the environment variable that stands for it; and which of them it was.
std::pair<QString, QString> AskedFor(const QStringList& arguments, const char* option, const char* variable)
{
    const QString single = QLatin1Char('-') + QLatin1String(option);
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == single || arguments[i] == QLatin1Char('-') + single)
            return {arguments[i + 1], single};
    }
    if (IsSet(variable))
        return {qEnvironmentVariable(variable), QString::fromLatin1(variable)};
    return {};
}

// Where Windows' Qt finds no plugin for the platform it is to start, it shows
// its long report in a box of its own before the program could say a word:
// so the program looks first, where Qt looks (beside the program, in
// QT_PLUGIN_PATH and QT_QPA_PLATFORM_PLUGIN_PATH), for a plugin of each name
// asked for (QT_QPA_PLATFORM or -platform, "windows" unasked), and where
// there is none, says so in the words of a platform that failed, and ends.
void LookForThePlatformPlugin(TStartUp& startUp)
{
#ifdef Q_OS_WIN
    const QString asked = AskedFor(startUp.Arguments, "platform", "QT_QPA_PLATFORM").first;
    wchar_t program[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    QStringList folders{QFileInfo(QString::fromWCharArray(program, static_cast<int>(length))).absolutePath()
                        + QStringLiteral("/platforms")};
    for (const QString& folder : qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts))
        folders.append(folder + QStringLiteral("/platforms"));
    if (IsSet("QT_QPA_PLATFORM_PLUGIN_PATH"))
        folders.append(qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"));
    QStringList available;
    for (const QString& folder : folders) {
        for (const QString& file : QDir(folder).entryList({QStringLiteral("q*.dll")}, QDir::Files))
            available.append(file.mid(1, file.size() - 5));
    }
    QStringList said;
    for (const QString& entry : (asked.isEmpty() ? QStringLiteral("windows") : asked).split(QLatin1Char(';'))) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        if (available.contains(name, Qt::CaseInsensitive))
            return;
        said.append(QStringLiteral("Could not find the Qt platform plugin \"%1\" in \"\"").arg(name));
    }
    available.removeDuplicates();
    said.append(QStringLiteral("Available platform plugins are: %1.").arg(available.join(QStringLiteral(", "))));
    Tell(MissingDesktopLine(said, startUp.Arguments));
    std::exit(EXIT_FAILURE);
#else
    Q_UNUSED(startUp);
#endif
}

// -- scales out of range

// A scale factor or font resolution no desktop offers is a mistake in the
// environment, and Qt would follow it into a window of no size or of
// hundreds of megabytes: it is set aside with a line, as if never set.
void SetAsideScalesOutOfRange(TStartUp& startUp)
{
    const auto setAside = [&startUp](const char* name, const QString& range) {
        startUp.Notices.append(QStringLiteral("tarvik: %1=%2 is not %3; it is set aside, and the window opens at "
                                              "the desktop's own scale")
                                   .arg(QLatin1String(name), qEnvironmentVariable(name), range));
        qunsetenv(name);
    };
    if (IsSet("QT_SCALE_FACTOR")) {
        bool number = false;
        const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&number);
        if (!number || !(factor >= TScreenFit::LeastScaleFactor && factor <= TScreenFit::GreatestScaleFactor))
            setAside("QT_SCALE_FACTOR", QStringLiteral("a scale from %1 to %2")
                                            .arg(TScreenFit::LeastScaleFactor)
                                            .arg(TScreenFit::GreatestScaleFactor));
    }
    if (IsSet("QT_FONT_DPI")) {
        bool number = false;
        const int dpi = qEnvironmentVariable("QT_FONT_DPI").toInt(&number);
        const int least = static_cast<int>(std::lround(TScreenFit::LeastScaleFactor * TScreenFit::BaseDpi));
        const int greatest = static_cast<int>(std::lround(TScreenFit::GreatestScaleFactor * TScreenFit::BaseDpi));
        if (!number || dpi < least || dpi > greatest)
            setAside("QT_FONT_DPI", QStringLiteral("a resolution from %1 to %2 dots per inch").arg(least).arg(greatest));
    }
}

void TakeOverShrinkingScale(TStartUp& startUp)
{
    startUp.AskedScale = TScreenFit::TakeOverShrinkingScale();
}

// In the order they are applied: the first decides the platform before the
// second looks at QT_QPA_PLATFORM.
constexpr TEnvironmentShim Shims[] = {
    {"a closed standard output or error: no death by SIGPIPE", SurviveClosedPipes},
    {"no display: a platform without screens", UseNoScreensWithoutDisplay},
    {"Wayland with X beside it: through X", PreferXOnWayland},
    {"Wayland alone: the compositor's own frame", LeaveFramesToTheCompositor},
    {"screen readers started later find the program", FollowScreenReaders},
    {"a character type that is not UTF-8: C.UTF-8", UseUtf8CharacterType},
    {"no XDG_RUNTIME_DIR: Qt's notice of it kept off the terminal", QuietenRuntimeDirectoryNotice},
    {"a desktop that is not there: one line, exit status 1", TellAMissingDesktopInOneLine},
    {"Windows: a platform with no plugin told before Qt's own box", LookForThePlatformPlugin},
    {"a scale or font resolution out of range: set aside", SetAsideScalesOutOfRange},
    {"a scale factor below 1: the window's to shrink by", TakeOverShrinkingScale},
};

} // namespace

TStartUp ApplyEnvironmentShims(const QStringList& arguments)
{
    TStartUp startUp;
    startUp.Arguments = arguments;
    for (const TEnvironmentShim& shim : Shims)
        shim.Apply(startUp);
    return startUp;
}

void PlatformStarted()
{
    std::vector<THeldMessage> held;
    {
        const std::lock_guard lock(HeldLock);
        PlatformStarting = false;
        held.swap(Held);
    }
    for (const THeldMessage& message : held) {
        const QMessageLogContext context(message.File.constData(), message.Line, message.Function.constData(),
                                         message.Category.constData());
        BeforeHolding(message.Type, context, message.Text);
    }
}

QString MissingDesktopLine(const QStringList& said, const QStringList& arguments)
{
    static const QRegularExpression NotFound(QStringLiteral("^Could not find the Qt platform plugin \"([^\"]*)\""));
    static const QRegularExpression NotStarted(QStringLiteral("^Could not load the Qt platform plugin \"([^\"]*)\""));
    static const QRegularExpression Available(QStringLiteral("Available platform plugins are: ([^\n]*)\\."));
    const auto [platform, platformFrom] = AskedFor(arguments, "platform", "QT_QPA_PLATFORM");
    QStringList failed;
    QString available;
    bool unknown = false;
    for (const QString& text : said) {
        if (const auto match = NotFound.match(text); match.hasMatch()) {
            const QString name = match.captured(1);
            if (platform.split(QLatin1Char(';')).contains(name) || platform.startsWith(name + QLatin1Char(':'))) {
                unknown = true; // asked for by name: told below, with the names there are
                continue;
            }
            return QStringLiteral("tarvik: Qt's platform plugin '%1' is missing; install the program again, "
                                  "with the Qt libraries it came with")
                .arg(name);
        }
        if (const auto match = NotStarted.match(text); match.hasMatch())
            failed.append(match.captured(1));
        if (const auto match = Available.match(text); match.hasMatch())
            available = match.captured(1);
    }
    const QString toDo = QStringLiteral("start it from a desktop session, or on a virtual one with: xvfb-run tarvik");
    QStringList missing;
    if (failed.contains(QLatin1String("xcb"))) {
        const auto [display, from] = AskedFor(arguments, "display", "DISPLAY");
        if (!display.isEmpty())
            missing.append(QStringLiteral("no X server answers at the display '%1' (%2)").arg(display, from));
    }
    if (failed.contains(QLatin1String("wayland")) && IsSet("WAYLAND_DISPLAY"))
        missing.append(QStringLiteral("no Wayland compositor answers at '%1' (WAYLAND_DISPLAY)")
                           .arg(qEnvironmentVariable("WAYLAND_DISPLAY")));
    if (!missing.isEmpty())
        return QStringLiteral("tarvik: %1; %2").arg(missing.join(QStringLiteral(", and ")), toDo);
    if (unknown && failed.isEmpty()) {
        QStringList names = available.split(QStringLiteral(", "), Qt::SkipEmptyParts);
        names.sort();
        return QStringLiteral("tarvik: Qt has no platform '%1' (%2); %3%4")
            .arg(platform, platformFrom,
                 platformFrom.startsWith(QLatin1Char('-')) ? QStringLiteral("leave it out") : QStringLiteral("unset it"),
                 names.isEmpty() ? QString() : QStringLiteral(", or name one of: ") + names.join(QStringLiteral(", ")));
    }
    // Anything else: Qt's own reason, in its first words, the last it gave
    // before its general report that no platform could start.
    QString reason;
    for (const QString& text : said) {
        if (!text.startsWith(QLatin1String("This application failed to start")) || reason.isEmpty())
            reason = text.section(QLatin1Char('\n'), 0, 0);
    }
    return QStringLiteral("tarvik: Qt could not start its platform%1 (%2); %3")
        .arg(platform.isEmpty() ? QString() : QStringLiteral(" '%1'").arg(platform), reason, toDo);
}
