// startup_probe form|floor: shows the program's window, or the floor window
// that holds one control of each kind it uses, and prints on its first frame
// "<microseconds since process start> <peak resident KiB>", then exits.
// Both windows live in this one executable, so loading costs them alike and
// the difference between them is what the form itself does.

#include "TControlSpec.h"
#include "Unit1.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#ifdef TARVIK_PROBE_XCB
#include <xcb/xcb.h>
#endif

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <time.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// Set by startup_bench: its monotonic clock, in nanoseconds, just before it spawned us.
constexpr const char* SpawnedAtVariable = "TARVIK_SPAWNED_AT_NS";

constexpr QSize ClientSize{1037, 573};

#ifdef _WIN32
// Windows (and Wine) keep the process's creation time and its peak working
// set, in 100 ns ticks and bytes.
std::int64_t NanosecondsSinceStart()
{
    const auto ticks = [](FILETIME time) {
        return (std::int64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime) * 100;
    };
    FILETIME created{}, exited{}, kernel{}, user{}, now{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    GetSystemTimePreciseAsFileTime(&now);
    return ticks(now) - ticks(created);
}

long PeakResidentKiB()
{
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
}
#else
std::int64_t Now(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

std::int64_t NanosecondsSinceStart()
{
    // The stamp from the driver covers exec, dynamic linking and static
    // initialisation, to the nanosecond.
    if (const char* spawnedAt = std::getenv(SpawnedAtVariable))
        return Now(CLOCK_MONOTONIC) - std::strtoll(spawnedAt, nullptr, 10);
    // Started by hand: the kernel's start time, in clock ticks since boot, so
    // good to a tick only. It is field 22 of the stat line; the command name
    // before it may hold spaces but ends at the last ')'.
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int number = 3; number <= 22; ++number)
        fields >> field;
    const std::int64_t ticks = std::stoll(field);
    const std::int64_t tickNanoseconds = 1'000'000'000 / sysconf(_SC_CLK_TCK);
    return Now(CLOCK_BOOTTIME) - ticks * tickNanoseconds;
}

long PeakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    }
    return -1;
}
#endif

QPalette WhiteWindow(QPalette palette)
{
    palette.setColor(QPalette::Window, Qt::white);
    return palette;
}

// What the toolkit costs for a window like ours: the form's size, flags and
// fonts, and one control of each kind it uses, placed where the form has one.
std::unique_ptr<QWidget> BuildFloor()
{
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                         | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    window->setWindowTitle(QStringLiteral("ТАРВИК (Умножение десятичных дробей)"));
    window->setFixedSize(ClientSize);
    window->setPalette(WhiteWindow(window->palette()));
    window->setAutoFillBackground(true);
    window->setFont(FontFor(TFontRole::Form));
    const QFont arial = FontFor(TFontRole::Normal);

    auto* board = new QGroupBox(QStringLiteral("Умножение десятичных дробей (задание 1)"), window.get());
    board->setFont(FontFor(TFontRole::Heading));
    board->setGeometry(8, 28, 832, 540);

    auto* caption = new QLabel(QStringLiteral("выполнено"), window.get());
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(arial);
    caption->move(862, 162);
    caption->resize(caption->sizeHint());

    auto* counter = new QLabel(QStringLiteral("0"), window.get());
    counter->setTextFormat(Qt::PlainText);
    counter->setFont(arial);
    counter->setFrameStyle(QFrame::Box | QFrame::Plain);
    counter->setAlignment(Qt::AlignCenter);
    counter->setPalette(WhiteWindow(counter->palette()));
    counter->setAutoFillBackground(true);
    counter->setGeometry(909, 194, 60, 41);

    auto* button = new QPushButton(QStringLiteral("задание 1"), window.get());
    button->setFont(arial);
    button->setGeometry(854, 358, 169, 30);

    auto* owl = new QLabel(window.get());
    owl->setPixmap(QPixmap(QStringLiteral(":/owl.gif")));
    owl->setGeometry(948, 66, 67, 78);
    return window;
}

void PrintFigures()
{
#ifdef TARVIK_PROBE_XCB
    // The frame is on the screen once the X server has handled the requests
    // that carry it; a reply to a later request says it has.
    // The offscreen platform answers to the X11 interface too, without a connection.
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr)
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
#endif
    const std::int64_t elapsed = NanosecondsSinceStart();
    std::printf("%lld %ld\n", static_cast<long long>(elapsed / 1000), PeakResidentKiB());
    std::fflush(stdout);
}

// Stops the clock when the window's first frame is out. A top-level window is
// painted first, then its children, and the backing store is flushed to the
// platform window right after, all within the one call that sends this first
// paint event; a zero timer fires once that call has returned to the event
// loop, so with the frame flushed.
class TFirstFrameWatch : public QObject {
public:
    explicit TFirstFrameWatch(QWidget* window)
        : QObject(window)
        , FWindow(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!FSeen && watched == FWindow && event->type() == QEvent::Paint && FWindow->windowHandle()
            && FWindow->windowHandle()->isExposed()) {
            FSeen = true;
            QTimer::singleShot(0, this, &TFirstFrameWatch::Finish);
        }
        return false;
    }

private:
    void Finish()
    {
        PrintFigures();
        QCoreApplication::quit();
    }

    QWidget* FWindow;
    bool FSeen = false;
};

} // namespace

int main(int argc, char* argv[])
{
    const std::string_view kind = argc == 2 ? argv[1] : "";
    if (kind != "form" && kind != "floor") {
        std::fputs("usage: startup_probe form|floor\n", stderr);
        return 2;
    }
    QApplication application(argc, argv);
    std::unique_ptr<QWidget> window = kind == "form" ? std::make_unique<TForm1>() : BuildFloor();
    new TFirstFrameWatch(window.get());
    window->show();
    return application.exec();
}
