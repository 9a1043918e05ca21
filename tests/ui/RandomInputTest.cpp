/*
 * Each data row seeds one generator and runs it against a fresh window, so a row does not depend
 * on the rows before it. Starting the window also collects the controls to aim at and the exit
 * button's place, which must be known before the first random point is drawn. Then every event is
 * followed at once by a comparison of widgets with drill state, and the first broken rule ends the
 * row. Totals gather in the fields across rows and are printed at the end. Standard distributions
 * may differ between library implementations, so a seed repeats its events only with the same one.
 */
#include "TColourBox.h"
#include "TControlSpec.h"
#include "TWindowParts.h"
#include "Unit1.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <random>

#include "TReadableText.h"

namespace {

// Seeds and events per seed; the soak run raises both through the environment.
int Setting(const char* name, int fallback)
{
    // An unset variable, text that is no integer, zero and negative numbers all give the fallback:
    // "0" or "abc" for the seeds still runs 8.
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

const Qt::Key Keys[] = {
    Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape,
    Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_A, Qt::Key_Z, Qt::Key_0, Qt::Key_7,
};

} // namespace

// Throws seeded random mouse and keyboard input at the real window and checks,
// after every event, that the screen shows the drill state and the state keeps
// its rules. A failure names the seed and the event that reproduce it.
class RandomInputTest : public QObject {
    Q_OBJECT

private slots:
    void randomInputNeverBreaksTheWindowOrTheRules_data();
    void randomInputNeverBreaksTheWindowOrTheRules();
    void cleanup();
    void cleanupTestCase();

private:
    void StartWindow();
    void SendRandomEvent(std::mt19937& random);
    QPoint RandomPoint(std::mt19937& random) const;
    // Returns the first broken rule as a message, or an empty string when all hold.
    QString BrokenInvariant() const;

    std::unique_ptr<TForm1> FForm;
    // These pointers belong to the window in FForm, so they have to be collected again whenever it
    // is replaced.
    QList<QWidget*> FTargets; // every named control but the exit button
    QRect FExitButton;
    // Events are counted as they are sent, a failing row's included; matches and errors are added
    // only by rows that get through all their events.
    long long FEvents = 0;
    long long FMatches = 0;
    long long FErrors = 0;
    int FSeeds = 0;
    int FFailedSeeds = 0;
};

void RandomInputTest::StartWindow()
{
    FForm = std::make_unique<TForm1>();
    FForm->show();
    // Without an active window no widget has the focus, and both the guard on the exit button's
    // keys and the focus check would have nothing to look at.
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    FTargets.clear();
    for (QWidget* control : FForm->findChildren<QWidget*>()) {
        if (!control->objectName().isEmpty() && control->objectName() != WindowParts::ExitButton)
            FTargets.append(control);
    }
    // mapTo gives the place in window coordinates, the ones random points are drawn in, however
    // deeply the button is nested.
    QWidget* exit = FForm->findChild<QWidget*>(WindowParts::ExitButton);
    FExitButton = QRect(exit->mapTo(FForm.get(), QPoint()), exit->size());
}

QPoint RandomPoint(std::mt19937& random, QRect area)
{
    // Both ends are inclusive, as are QRect's right() and bottom(): left 10 and width 5 give 10 to
    // 14. The area must not be empty, since its right would lie before its left.
    std::uniform_int_distribution<int> x(area.left(), area.right());
    std::uniform_int_distribution<int> y(area.top(), area.bottom());
    // Braces evaluate x before y; as plain function arguments the two draws could swap, and a seed
    // would give other points.
    return {x(random), y(random)};
}

// Anywhere in the window, or within a control picked at random; never on the
// exit button, which would end the run.
QPoint RandomInputTest::RandomPoint(std::mt19937& random) const
{
    QPoint point;
    do {
        // Three points in ten come from the whole window, gaps included; the others go to a
        // control, so that small ones are hit often enough.
        if (std::bernoulli_distribution(0.3)(random)) {
            point = ::RandomPoint(random, FForm->rect());
        } else {
            QWidget* target = FTargets[std::uniform_int_distribution<qsizetype>(0, FTargets.size() - 1)(random)];
            const QRect area(target->mapTo(FForm.get(), QPoint()), target->size());
            // A closed panel is 0 wide and has no point to draw, so the whole window stands in for
            // it.
            point = area.isEmpty() ? ::RandomPoint(random, FForm->rect()) : ::RandomPoint(random, area);
        }
    } while (FExitButton.contains(point) || !FForm->rect().contains(point));
    return point;
}

void RandomInputTest::SendRandomEvent(std::mt19937& random)
{
    // Events go to the window and not to a widget, so Qt itself finds the control under the point
    // or with the focus.
    QWindow* window = FForm->windowHandle();
    switch (std::uniform_int_distribution<int>(0, 9)(random)) {
    case 0: case 1: case 2: case 3:
        QTest::mouseClick(window, Qt::LeftButton, {}, RandomPoint(random));
        break;
    case 4:
        QTest::mouseDClick(window, Qt::LeftButton, {}, RandomPoint(random));
        break;
    case 5: {
        // Pressing at one point and releasing at another tries clicks that are begun on one
        // control and abandoned.
        QTest::mousePress(window, Qt::LeftButton, {}, RandomPoint(random));
        const QPoint release = RandomPoint(random);
        QTest::mouseMove(window, release);
        QTest::mouseRelease(window, Qt::LeftButton, {}, release);
        break;
    }
    case 6:
        QTest::mouseClick(window, std::bernoulli_distribution(0.5)(random) ? Qt::RightButton : Qt::MiddleButton, {},
                          RandomPoint(random));
        break;
    // Values 7 to 9 end here, so three events in ten are keys.
    default: {
        Qt::Key key = Keys[std::uniform_int_distribution<std::size_t>(0, std::size(Keys) - 1)(random)];
        // Pressing the focused exit button would end the run, as it should.
        const bool onExit = QApplication::focusWidget()
            && QApplication::focusWidget()->objectName() == WindowParts::ExitButton;
        if (onExit && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter))
            key = Qt::Key_Tab;
        QTest::keyClick(window, key);
        break;
    }
    }
}

QString RandomInputTest::BrokenInvariant() const
{
    const TDrillState& state = FForm->State();
    if (!FForm->isVisible())
        return QStringLiteral("the window closed");
    for (int task = 1; task <= TaskCount; ++task) {
        const int width = FForm->findChild<QWidget*>(WindowParts::TaskPanel(task))->width();
        if (width != (task == state.ActiveTask() ? TaskPanelWidth : 0))
            return QStringLiteral("task panel %1 is %2 wide with task %3 active").arg(task).arg(width).arg(state.ActiveTask());
    }
    const int helpWidth = FForm->findChild<QWidget*>(WindowParts::Help)->width();
    if (helpWidth != (state.HelpVisible() ? OverlayWidth : 0))
        return QStringLiteral("the help overlay is %1 wide").arg(helpWidth);
    using namespace WindowParts;
    for (const QString& panel : {TaskPanel(1), TaskPanel(2), TaskPanel(3), Help}) {
        const QWidget* control = FForm->findChild<QWidget*>(panel);
        // Width alone is not enough: a panel 0 wide but still visible could keep its controls
        // reachable by Tab.
        if (control->isVisible() != (control->width() > 0))
            return QStringLiteral("%1 is %2 wide but %3").arg(panel).arg(control->width())
                .arg(control->isVisible() ? QStringLiteral("visible") : QStringLiteral("hidden"));
    }
    if (const QWidget* focus = QApplication::focusWidget(); focus && !focus->isVisible())
        return QStringLiteral("the focus is on %1, which is not on the screen").arg(focus->objectName());
    if (FForm->findChild<QLabel*>(DoneCounter)->text() != QString::number(state.DoneCount()))
        return QStringLiteral("the done counter does not show %1").arg(state.DoneCount());
    if (FForm->findChild<QLabel*>(ErrorCounter)->text() != QString::number(state.ErrorCount()))
        return QStringLiteral("the error counter does not show %1").arg(state.ErrorCount());

    int matched = 0;
    for (int tag = 1; tag <= PairCount; ++tag) {
        matched += state.Matched(tag) ? 1 : 0;
        const TCardColour expression = state.Expression(tag).Colour;
        const TCardColour answer = state.Answer(tag).Colour;
        // A matched pair has both texts empty and its answer in the expression colour; an
        // unmatched one keeps that colour on the expression alone.
        const bool allowed = state.Matched(tag)
            ? answer == TCardColour::ExpressionColour && state.Expression(tag).Text.empty() && state.Answer(tag).Text.empty()
            : expression == TCardColour::ExpressionColour && answer != TCardColour::ExpressionColour;
        if (!allowed)
            return QStringLiteral("pair %1 has colours its state does not allow").arg(tag);
    }
    if (state.DoneCount() != matched || state.DoneCount() > PairCount)
        return QStringLiteral("%1 done with %2 pairs matched").arg(state.DoneCount()).arg(matched);

    for (int task = 1; task <= TaskCount; ++task) {
        const auto* panel = FForm->findChild<QGroupBox*>(QStringLiteral("GB%1").arg(task));
        const bool active = task == state.ActiveTask();
        for (const TColourBox* box : panel->findChildren<TColourBox*>(Qt::FindDirectChildrenOnly)) {
            const QLabel* label = box->findChild<QLabel*>();
            if (box->Tag() == 0) {
                if (box->Colour() != FForm->Scheme().Window().Background || label)
                    return QStringLiteral("blank %1 changed").arg(box->objectName());
                continue;
            }
            const TExercisePair& pair = PairByTag(TaskSet(task), box->Tag());
            // Both cards of a pair carry the same tag, so position tells them apart. The cell is
            // in unscaled layout coordinates, which relies on a window laid out at scale 1.
            const bool isExpression = box->geometry().topLeft() == CellGeometry(pair.ExpressionCell).topLeft();
            const std::string_view own = isExpression ? pair.ExpressionText : pair.AnswerText;
            // This holds for inactive tasks too, whose cards may be blank but never show another
            // card's text.
            if (!label->text().isEmpty() && label->text() != QString::fromUtf8(own))
                return QStringLiteral("%1 shows a text not its own").arg(label->objectName());
            // The state describes the active task's cards only, so exact text and colour can be
            // compared just there.
            if (active) {
                const TCardState& card = isExpression ? state.Expression(box->Tag()) : state.Answer(box->Tag());
                if (label->text() != QString::fromUtf8(card.Text))
                    return QStringLiteral("%1 does not show its card's text").arg(label->objectName());
                if (box->Colour() != FForm->ColourOf(card.Colour))
                    return QStringLiteral("%1 does not show its card's colour").arg(box->objectName());
            }
        }
    }
    return {};
}

void RandomInputTest::randomInputNeverBreaksTheWindowOrTheRules_data()
{
    QTest::addColumn<int>("seed");
    const int seeds = Setting("TARVIK_RANDOM_SEEDS", 8);
    for (int seed = 1; seed <= seeds; ++seed)
        QTest::addRow("seed %d", seed) << seed;
}

void RandomInputTest::randomInputNeverBreaksTheWindowOrTheRules()
{
    QFETCH(int, seed);
    const int events = Setting("TARVIK_RANDOM_EVENTS", 1000);
    StartWindow();
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    long long matches = 0;
    long long errors = 0;
    for (int event = 1; event <= events; ++event) {
        const int done = FForm->State().DoneCount();
        const int wrong = FForm->State().ErrorCount();
        SendRandomEvent(random);
        // Only rises count, so a counter that falls back loses nothing: 3 to 0 adds 0, and 0 to 1
        // then adds 1.
        matches += FForm->State().DoneCount() > done ? 1 : 0;
        errors += FForm->State().ErrorCount() > wrong ? 1 : 0;
        ++FEvents;
        const QString broken = BrokenInvariant();
        QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("seed %1, event %2: %3").arg(seed).arg(event).arg(broken)));
    }
    FMatches += matches;
    FErrors += errors;
    // Input that never makes a match and an error never reached the rules, however sound the window stayed.
    QVERIFY2(matches > 0 && errors > 0, qPrintable(QStringLiteral("seed %1: %2 events made %3 right matches and %4 "
                                                                  "errors; the input did not reach the cards")
                                                       .arg(seed).arg(events).arg(matches).arg(errors)));
}

void RandomInputTest::cleanup()
{
    // QtTest calls this after each row, failed ones included.
    ++FSeeds;
    FFailedSeeds += QTest::currentTestFailed() ? 1 : 0;
}

void RandomInputTest::cleanupTestCase()
{
    qInfo("random input: %d seeds, %lld events, %lld right matches, %lld errors counted, %d failures",
          FSeeds, FEvents, FMatches, FErrors, FFailedSeeds);
}

QTEST_MAIN(RandomInputTest)
#include "RandomInputTest.moc"
