// startup_bench PROBE PAIRS LABEL: starts the probe on the form and on the
// floor window in turn, PAIRS times each, and prints two rows for LABEL: the
// median and least time to the first frame, the median of the pairs' ratios,
// and the median peak memory. The platform is whatever the environment
// selects (QT_QPA_PLATFORM, DISPLAY).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr std::string_view SpawnedAtVariable = "TARVIK_SPAWNED_AT_NS";
constexpr int WarmUpPairs = 2; // the first starts read from disk and fill caches
// Lets the window system finish with the last window, so the next start does
// not share the processor with its teardown.
constexpr auto SettleTime = std::chrono::milliseconds(30);
constexpr double StartUpGoal = 1.10;  // form / floor
constexpr double MemoryGoalMiB = 3.0; // form - floor

struct TSample {
    double Milliseconds;
    double MiB;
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

TSample RunProbe(const std::string& probe, const std::string& kind)
{
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        Fail("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);

    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view entry = *variable;
        if (!(entry.starts_with(SpawnedAtVariable) && entry.substr(SpawnedAtVariable.size()).starts_with('=')))
            environment.emplace_back(entry);
    }
    environment.push_back(std::string(SpawnedAtVariable) + '=' + std::to_string(MonotonicNanoseconds()));
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string probeArgument = probe;
    std::string kindArgument = kind;
    char* argv[] = {probeArgument.data(), kindArgument.data(), nullptr};

    pid_t child = 0;
    const int error = posix_spawn(&child, probe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (error != 0) {
        close(output[0]);
        Fail("cannot start " + probe);
    }

    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    }
    close(output[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    long long microseconds = 0;
    long kib = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::sscanf(text.c_str(), "%lld %ld", &microseconds, &kib) != 2)
        Fail("the probe for the " + kind + " window failed (status " + std::to_string(status) + ", output \"" + text + "\")");
    return {static_cast<double>(microseconds) / 1000.0, static_cast<double>(kib) / 1024.0};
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

} // namespace

int main(int argc, char* argv[])
{
    const int pairs = argc == 4 ? std::atoi(argv[2]) : 0;
    if (pairs < 1) {
        std::fputs("usage: startup_bench PROBE PAIRS LABEL\n", stderr);
        return 2;
    }
    const std::string probe = argv[1];
    const std::string label = argv[3];

    std::vector<double> formTimes, floorTimes, formMemory, floorMemory;
    for (int pair = -WarmUpPairs; pair < pairs; ++pair) {
        // Interleaved, so a slow spell of the machine falls on both alike.
        for (const bool form : {true, false}) {
            const TSample sample = RunProbe(probe, form ? "form" : "floor");
            std::this_thread::sleep_for(SettleTime);
            if (pair < 0)
                continue;
            (form ? formTimes : floorTimes).push_back(sample.Milliseconds);
            (form ? formMemory : floorMemory).push_back(sample.MiB);
        }
    }

    // Each pair ran back to back, so its own ratio is the least disturbed by
    // the machine's slow spells; the median of those is the figure.
    std::vector<double> ratios;
    for (std::size_t pair = 0; pair < formTimes.size(); ++pair)
        ratios.push_back(formTimes[pair] / floorTimes[pair]);
    const double ratio = Median(ratios);
    const double formTime = Median(formTimes);
    const double floorTime = Median(floorTimes);
    const double formPeak = Median(formMemory);
    const double floorPeak = Median(floorMemory);
    const auto cell = [](const char* format, auto... values) {
        char text[64];
        std::snprintf(text, sizeof text, format, values...);
        return std::string(text);
    };
    const auto row = [](const std::string& figure, const std::string& form, const std::string& floor,
                        const std::string& against, const std::string& goal) {
        std::printf("%-34s %-17s  %-17s  %-10s %s\n", figure.c_str(), form.c_str(), floor.c_str(), against.c_str(),
                    goal.c_str());
    };
    row("start-up (ms), " + label, cell("%.1f (min %.1f)", formTime, Least(formTimes)),
        cell("%.1f (min %.1f)", floorTime, Least(floorTimes)), cell("x%.2f", ratio),
        cell("<= x%.2f", StartUpGoal));
    row("peak RSS (MiB), " + label, cell("%.1f", formPeak), cell("%.1f", floorPeak),
        cell("%+.1f", formPeak - floorPeak), cell("<= +%.0f", MemoryGoalMiB));
    return 0;
}
