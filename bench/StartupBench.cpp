// startup_bench PAIRS LABEL PROGRAM FLOOR: starts PROGRAM and the FLOOR window
// in turn on the X display of DISPLAY, PAIRS times each after a warm-up, and
// prints four rows for LABEL: the median and least time from the start to
// the window being mapped and processor time by then, each with the median of
// the pairs' ratios, and the median resident memory at the map and at its
// peak, each with the difference. Each is watched from outside as a desktop
// sees it: its clock stops when the window manager maps its frame (or, with
// no window manager, the window itself), when its resident memory is read
// too; then it is closed as the close box closes it, and its peak memory over
// the whole run is what the kernel reports when it has ended.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int WarmUpPairs = 2; // the first starts read from disk and fill caches
constexpr double StartUpGoal = 1.10; // program / floor
constexpr double MemoryGoalMiB = 2.0; // program - floor
// Far beyond any start, even under Wine on a loaded machine: a program that
// has not mapped its window by then never will.
constexpr int MapTimeoutMs = 60'000;
constexpr int ExitTimeoutMs = 30'000;
constexpr int GoneTimeoutMs = 10'000;

struct TSample {
    double Milliseconds;
    double CpuMilliseconds;
    double MiBAtMap;
    double PeakMiB;
};

[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "startup_bench: %s\n", message.c_str());
    std::exit(EXIT_FAILURE);
}

std::int64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

using TEvent = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

// The bench's own connection, which sees every window mapped, reparented and
// destroyed at the top of the screen.
class TDisplay {
public:
    TDisplay()
        : FConnection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(FConnection))
            Fail("cannot open the X display (DISPLAY is \"" + std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") + "\")");
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(FConnection, FRoot, XCB_CW_EVENT_MASK, &mask);
        FProtocols = Atom("WM_PROTOCOLS");
        FDeleteWindow = Atom("WM_DELETE_WINDOW");
    }
    ~TDisplay() { xcb_disconnect(FConnection); }
    TDisplay(const TDisplay&) = delete;
    TDisplay& operator=(const TDisplay&) = delete;

    xcb_window_t Root() const { return FRoot; }

    void DropPendingEvents()
    {
        while (TEvent event{xcb_poll_for_event(FConnection), &std::free})
            ;
    }

    // Hands each event to Handle until it returns true; false if the other
    // descriptor (a process's) became readable first, or the time ran out.
    bool WaitFor(const std::function<bool(const xcb_generic_event_t&)>& handle, int otherFd, int timeoutMs)
    {
        const std::int64_t deadline = MonotonicNanoseconds() + std::int64_t{timeoutMs} * 1'000'000;
        for (;;) {
            while (TEvent event{xcb_poll_for_event(FConnection), &std::free}) {
                if (handle(*event))
                    return true;
            }
            if (xcb_connection_has_error(FConnection))
                Fail("the X connection broke");
            const std::int64_t left = (deadline - MonotonicNanoseconds()) / 1'000'000;
            if (left <= 0)
                return false;
            pollfd fds[] = {{xcb_get_file_descriptor(FConnection), POLLIN, 0}, {otherFd, POLLIN, 0}};
            const int ready = poll(fds, otherFd < 0 ? 1 : 2, static_cast<int>(left));
            if (ready < 0 && errno != EINTR)
                Fail("poll failed");
            if (otherFd >= 0 && fds[1].revents)
                return false;
        }
    }

    // What a window manager sends when the close box is clicked.
    void Close(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = FProtocols;
        message.data.data32[0] = FDeleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(FConnection, false, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(FConnection);
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        const auto reply = std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)>(
            xcb_intern_atom_reply(FConnection, xcb_intern_atom(FConnection, false, std::strlen(name), name), nullptr),
            &std::free);
        if (!reply)
            Fail(std::string("no atom ") + name);
        return reply->atom;
    }

    xcb_connection_t* FConnection;
    xcb_window_t FRoot = 0;
    xcb_atom_t FProtocols = 0;
    xcb_atom_t FDeleteWindow = 0;
};

// The processor time all of a process's threads have had so far, from the
// scheduler's own account (to the nanosecond, where the CPU time of
// getrusage counts in ticks); the machine's other load does not lengthen it
// as it lengthens the time on the clock.
std::int64_t CpuNanoseconds(pid_t process)
{
    std::error_code error;
    std::int64_t total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        long long onCpu = 0;
        if (schedstat >> onCpu)
            total += onCpu;
    }
    return error ? -1 : total;
}

// The process's resident memory now, in KiB (VmRSS), or -1 where /proc has none.
long ResidentKiB(pid_t process)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string field;
    long kib = -1;
    while (status >> field) {
        if (field == "VmRSS:") {
            status >> kib;
            break;
        }
    }
    return kib;
}

int WaitForExit(pid_t child, int pidFd, rusage& usage)
{
    pollfd fd{pidFd, POLLIN, 0};
    while (poll(&fd, 1, ExitTimeoutMs) < 0 && errno == EINTR) {
    }
    int status = 0;
    if (!fd.revents)
        kill(child, SIGKILL);
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    close(pidFd);
    return fd.revents ? status : -1;
}

// How a process ended, by its wait status.
std::string Ending(int status)
{
    if (status < 0)
        return "did not end within " + std::to_string(ExitTimeoutMs / 1000) + " s";
    if (WIFSIGNALED(status))
        return "was ended by signal " + std::to_string(WTERMSIG(status));
    return "ended with exit code " + std::to_string(WEXITSTATUS(status));
}

TSample Run(TDisplay& display, const std::string& program)
{
    display.DropPendingEvents();
    std::string argument = program;
    char* argv[] = {argument.data(), nullptr};
    const std::int64_t started = MonotonicNanoseconds();
    pid_t child = 0;
    if (const int error = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ))
        Fail("cannot start " + program + ": " + std::strerror(error));
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (pidFd < 0)
        Fail("cannot watch " + program + ": " + std::strerror(errno));

    // A window manager first takes the window into its frame, then maps the
    // frame; without one the window itself is mapped.
    xcb_window_t reparented = 0, mapped = 0;
    std::int64_t mappedAt = 0, cpuAtMap = 0;
    long kibAtMap = -1;
    const bool seen = display.WaitFor(
        [&](const xcb_generic_event_t& event) {
            switch (event.response_type & 0x7f) {
            case XCB_REPARENT_NOTIFY: {
                const auto& reparent = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
                if (reparent.parent != display.Root())
                    reparented = reparent.window;
                return false;
            }
            case XCB_MAP_NOTIFY: {
                const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(event);
                if (map.event != display.Root() || map.override_redirect)
                    return false;
                mappedAt = MonotonicNanoseconds();
                cpuAtMap = CpuNanoseconds(child);
                kibAtMap = ResidentKiB(child);
                mapped = map.window;
                return true;
            }
            default:
                return false;
            }
        },
        pidFd, MapTimeoutMs);
    rusage usage{};
    if (!seen) {
        pollfd fd{pidFd, POLLIN, 0};
        const bool ended = poll(&fd, 1, 0) > 0;
        kill(child, SIGKILL);
        const int status = WaitForExit(child, pidFd, usage);
        Fail(program + (ended ? " ended before it mapped a window: it " + Ending(status)
                              : " mapped no window within " + std::to_string(MapTimeoutMs / 1000) + " s"));
    }

    display.Close(reparented ? reparented : mapped);
    const int status = WaitForExit(child, pidFd, usage);
    if (status != 0)
        Fail(program + " " + Ending(status) + " when its window was closed, where a close ends it with exit code 0");
    // The next start does not share the screen with this one's teardown.
    const bool gone = display.WaitFor(
        [&](const xcb_generic_event_t& event) {
            return (event.response_type & 0x7f) == XCB_DESTROY_NOTIFY
                && reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == mapped;
        },
        -1, GoneTimeoutMs);
    if (!gone)
        Fail("the window of " + program + " was not destroyed after it ended");
    if (cpuAtMap < 0 || kibAtMap < 0)
        Fail("cannot read the processor time or the memory of " + program + " from /proc");
    return {static_cast<double>(mappedAt - started) / 1e6, static_cast<double>(cpuAtMap) / 1e6,
            static_cast<double>(kibAtMap) / 1024.0, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Least(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

std::string Cell(const char* format, double first, double second = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, first, second);
    return text;
}

void Row(const std::string& figure, const std::string& program, const std::string& floor, const std::string& against,
         const std::string& goal)
{
    std::printf("%-46s %-17s  %-17s  %-10s %s\n", figure.c_str(), program.c_str(), floor.c_str(), against.c_str(),
                goal.c_str());
}

} // namespace

int main(int argc, char* argv[])
{
    const int pairs = argc == 5 ? std::atoi(argv[1]) : 0;
    if (pairs < 1) {
        std::fputs("usage: startup_bench PAIRS LABEL PROGRAM FLOOR\n", stderr);
        return 2;
    }
    const std::string label = argv[2];
    const std::string programs[] = {argv[3], argv[4]};

    TDisplay display;
    std::vector<double> times[2], cpu[2], atMap[2], peak[2];
    for (int pair = -WarmUpPairs; pair < pairs; ++pair) {
        // Interleaved, so a slow spell of the machine falls on both alike.
        for (int which = 0; which < 2; ++which) {
            const TSample sample = Run(display, programs[which]);
            if (pair < 0)
                continue;
            times[which].push_back(sample.Milliseconds);
            cpu[which].push_back(sample.CpuMilliseconds);
            atMap[which].push_back(sample.MiBAtMap);
            peak[which].push_back(sample.PeakMiB);
        }
    }

    // Each pair ran back to back, so its own ratio is the least disturbed by
    // the machine's slow spells; the median of those is the figure.
    const auto pairRatio = [](const std::vector<double>(&figures)[2]) {
        std::vector<double> ratios;
        for (std::size_t pair = 0; pair < figures[0].size(); ++pair)
            ratios.push_back(figures[0][pair] / figures[1][pair]);
        return Median(ratios);
    };
    const auto memoryRow = [&](const std::string& figure, const std::vector<double>(&figures)[2]) {
        const double program = Median(figures[0]);
        const double floor = Median(figures[1]);
        Row(figure + label, Cell("%.1f", program), Cell("%.1f", floor), Cell("%+.1f", program - floor),
            Cell("<= %+.0f", MemoryGoalMiB));
    };
    Row("start-up (ms), " + label, Cell("%.1f (min %.1f)", Median(times[0]), Least(times[0])),
        Cell("%.1f (min %.1f)", Median(times[1]), Least(times[1])), Cell("x%.2f", pairRatio(times)),
        Cell("<= x%.2f", StartUpGoal));
    Row("processor (ms), " + label, Cell("%.1f (min %.1f)", Median(cpu[0]), Least(cpu[0])),
        Cell("%.1f (min %.1f)", Median(cpu[1]), Least(cpu[1])), Cell("x%.2f", pairRatio(cpu)),
        Cell("<= x%.2f", StartUpGoal));
    memoryRow("RSS at map (MiB), ", atMap);
    memoryRow("peak RSS (MiB), ", peak);
    return 0;
}
