#include "TEnvironmentShims.h"
#include "TPictures.h"
#include "Unit1.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <optional>

#ifdef Q_OS_WASM
#include <QDirIterator>
#include <QFontDatabase>

#include <emscripten/val.h>
#endif

namespace {

// The name the program answers to: the class part of WM_CLASS (whatever the
// executable's file is called), which the desktop entry's StartupWMClass
// names, and the name its help and version are printed under.
const QString ProgramName = QStringLiteral("tarvik");
// The desktop entry the window belongs to (Wayland's app id).
const QString DesktopEntry = QStringLiteral("org.tarvik.Tarvik");
// The exit status of a command line the program cannot follow, as other
// command-line programs end on one.
constexpr int UsageStatus = 2;

// Without a display Qt's platform plugin aborts with a long report; one line
// saying what to do serves a pupil's teacher better.
void PrintNoDisplay()
{
    std::fputs("tarvik: no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
               "start it from a desktop session, or on a virtual one with: xvfb-run tarvik\n",
               stderr);
}

// What is wrong with the command line, or nothing: an unknown option as the
// user spelt it, then any other error of Qt's, then an argument where the
// program takes none.
QString CommandLineMistake(const QCommandLineParser& parser, bool parsed)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString dashes = unknown.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
        return QStringLiteral("unknown option '%1%2'").arg(dashes, unknown.first());
    }
    if (!parsed) {
        QString error = parser.errorText();
        if (error.endsWith(QLatin1Char('.')))
            error.chop(1);
        return error;
    }
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first());
    return {};
}

// What the program is, in its help: in Russian where the messages' locale
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, as QLocale reads them) is Russian,
// as its window is, and in English otherwise.
constexpr const char* RussianDescription = "Тренажёр умножения десятичных дробей";

// Qt's own words in the help (Usage, Options, what --help and --version do)
// come from Qt's translations (Debian's qt6-translations-l10n) for that
// locale; where they are missing, they stay in English, and so does the
// program's.
bool TranslateQtsHelp(QTranslator& translator)
{
    const QLocale locale;
    return locale.language() == QLocale::Russian
        && translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(&translator);
}

// Qt has taken its own options (-platform, -style, -reverse and the rest)
// off the arguments by now; the program's are what is left. --help and
// --version are printed and end the program, as Qt does it; a mistake gets
// one line. The exit status, where the program ends here.
std::optional<int> FollowCommandLine()
{
    QTranslator translator;
    const bool russian = TranslateQtsHelp(translator);
    QCommandLineParser parser;
    parser.setApplicationDescription(russian ? QString::fromUtf8(RussianDescription)
                                             : QStringLiteral(TARVIK_DESCRIPTION));
    parser.addHelpOption();
    parser.addVersionOption();
    const QStringList arguments = QCoreApplication::arguments();
    const QString mistake = CommandLineMistake(parser, parser.parse(arguments));
    if (!mistake.isEmpty()) {
        const QString line = QStringLiteral("%1: %2; try '%1 --help'.\n").arg(ProgramName, mistake);
        std::fputs(line.toLocal8Bit().constData(), stderr);
        return UsageStatus;
    }
    parser.process(arguments);
    return std::nullopt;
}

#ifdef Q_OS_WASM
// A page reads no fonts of the machine: the faces the window's fonts fall
// back to come from the program's own resources.
void LoadOwnFonts()
{
    QDirIterator fonts(QStringLiteral(":/fonts"));
    while (fonts.hasNext())
        QFontDatabase::addApplicationFont(fonts.next());
}

// What the window has closed, the page says in its own words and offers a
// new start (web/tarvik-page.js), rather than leaving a blank page.
void TellThePageTheWindowClosed()
{
    const emscripten::val ended = emscripten::val::global("tarvikEnded");
    if (ended.typeOf().as<std::string>() == "function")
        ended();
}
#endif

} // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const TStartUp startUp = ApplyEnvironmentShims(arguments);
    for (const QString& notice : startUp.Notices)
        std::fputs((notice + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    QCoreApplication::setApplicationName(ProgramName);
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVIK_VERSION));
    QGuiApplication::setDesktopFileName(DesktopEntry);
    QApplication application(argc, argv); // sets the locale from the environment
    PlatformStarted();
    if (const std::optional<int> status = FollowCommandLine())
        return *status;
    // A platform asked for on the command line (-platform offscreen) needs no display.
    if (!startUp.Display && QGuiApplication::platformName() == QLatin1String(DisplaylessPlatform)) {
        PrintNoDisplay();
        return EXIT_FAILURE;
    }
#ifdef Q_OS_WASM
    LoadOwnFonts();
#endif
    TForm1 Form1(startUp.AskedScale);
#ifdef Q_OS_WASM
    // The window is the page's own part: no title bar or close box to press by mistake.
    Form1.setWindowFlag(Qt::FramelessWindowHint);
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &TellThePageTheWindowClosed);
#endif
    Form1.show();
    HandOverWindowIconOnceShown(Form1.windowHandle());
    return application.exec();
}
