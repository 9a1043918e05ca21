// A card click as the pupil makes it: a press and a release on the window at
// the card, through Qt's window-system input, until the window has repainted.
// The card is a wrong answer with nothing selected, so every click counts one
// more error and the error counter repaints each time.

#include "TBoardNames.h"
#include "TControlSpec.h"
#include "Unit1.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QLabel>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <span>
#include <vector>

namespace {

constexpr int FlatClicks = 10'000;
constexpr int EndClicks = 1'000; // averaged at each end of the long run
constexpr int PaintTimeoutMs = 1'000;

// Counts the paint events one control gets.
class TPaintCount : public QObject {
public:
    explicit TPaintCount(QWidget* control)
        : QObject(control)
    {
        control->installEventFilter(this);
    }

    int Count() const { return FCount; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Q_UNUSED(watched);
        if (event->type() == QEvent::Paint)
            ++FCount;
        return false;
    }

private:
    int FCount = 0;
};

class TWrongAnswerClicker {
public:
    explicit TWrongAnswerClicker(TForm1& form)
        : FForm(form)
        , FErrorPaints(new TPaintCount(form.findChild<QLabel*>(QLatin1String(ErrorCounterName))))
    {
        // Task 1's answer card for tag 1, below its text.
        auto* card = form.findChild<QWidget*>(BoxName(CardName(1, 1, TCardRole::Answer).Box));
        FPoint = card->mapTo(&form, QPoint(8, card->height() - 12));
    }

    // False if the click counted no error or the counter was not repainted.
    bool Click()
    {
        const int errors = FForm.State().ErrorCount();
        const int paints = FErrorPaints->Count();
        QTest::mouseClick(FForm.windowHandle(), Qt::LeftButton, {}, FPoint);
        const QDeadlineTimer deadline(PaintTimeoutMs);
        while (FErrorPaints->Count() == paints && !deadline.hasExpired())
            QCoreApplication::processEvents();
        return FErrorPaints->Count() != paints && FForm.State().ErrorCount() == errors + 1;
    }

private:
    TForm1& FForm;
    TPaintCount* FErrorPaints;
    QPoint FPoint;
};

constexpr const char* NotClicked = "the click counted no error or the window did not repaint";

void ClickingACard(benchmark::State& state, TWrongAnswerClicker& clicker)
{
    for (auto _ : state) {
        if (!clicker.Click()) {
            state.SkipWithError(NotClicked);
            break;
        }
    }
}

// Whether the ten-thousandth click costs what the first did: the first and the
// last thousand clicks of one long run, by their mean and, as a stray slow
// click from elsewhere on the machine moves a mean, by their median too.
void ClickingTenThousandTimes(benchmark::State& state, TWrongAnswerClicker& clicker)
{
    using TClock = std::chrono::steady_clock;
    using TMicroseconds = std::chrono::duration<double, std::micro>;
    std::vector<double> took(FlatClicks);
    for (auto _ : state) {
        for (double& microseconds : took) {
            const TClock::time_point start = TClock::now();
            const bool clicked = clicker.Click();
            microseconds = TMicroseconds(TClock::now() - start).count();
            if (!clicked) {
                state.SkipWithError(NotClicked);
                return;
            }
        }
        const auto mean = [](std::span<const double> clicks) {
            return std::accumulate(clicks.begin(), clicks.end(), 0.0) / static_cast<double>(clicks.size());
        };
        const auto median = [](std::span<const double> clicks) {
            std::vector<double> sorted(clicks.begin(), clicks.end());
            std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
            return sorted[sorted.size() / 2];
        };
        const std::span<const double> first(took.data(), EndClicks);
        const std::span<const double> last(took.data() + FlatClicks - EndClicks, EndClicks);
        state.counters["first1000_us"] = mean(first);
        state.counters["last1000_us"] = mean(last);
        state.counters["last/first"] = mean(last) / mean(first);
        state.counters["median_last/first"] = median(last) / median(first);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication application(argc, argv);
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fputs("click_bench: the window was never shown\n", stderr);
        return 1;
    }
    TWrongAnswerClicker clicker(form);

    benchmark::RegisterBenchmark("ClickingACard", [&clicker](benchmark::State& state) { ClickingACard(state, clicker); })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ClickingTenThousandTimes",
                                 [&clicker](benchmark::State& state) { ClickingTenThousandTimes(state, clicker); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
