// Writes the window's layout as the program lays it out, for the harnesses,
// scripts and benchmarks that find, click and judge the real window: its
// title and place, every control's rectangle by name and the controls by their
// parts, each board's cells, the colours of each palette the window is known
// against and what its red must stay.
// Usage: dump_layout SCREEN.json OUT.json (SCREEN: the offscreen screen it lays out on)

#include "TColourBox.h"
#include "TColourScheme.h"
#include "TControlSpec.h"
#include "TWindowsColours.h"
#include "Unit1.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <span>

namespace {

QJsonArray Rect(const QRect& rect)
{
    // Origin and size rather than two corners: a 30 by 40 rectangle at (10, 20) becomes [10, 20,
    // 30, 40].
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

QString Hex(const QColor& colour)
{
    // HexRgb gives "#rrggbb" and drops any alpha, so pure red is written "#ff0000".
    return colour.name(QColor::HexRgb);
}

QJsonObject Pair(const TColourPair& pair)
{
    return {{QStringLiteral("background"), Hex(pair.Background)}, {QStringLiteral("text"), Hex(pair.Text)}};
}

// The scheme is worked out from the palette passed in, not from the application's own, so
// Palettes() can describe colours that the running program is not using.
QJsonObject Scheme(const QPalette& system)
{
    const TColourScheme scheme(system);
    return {
        {QStringLiteral("window"), Pair(scheme.Window())},
        {QStringLiteral("button"), Pair(scheme.Button())},
        {QStringLiteral("expression"), Pair(scheme.Card(TCardColour::ExpressionColour))},
        {QStringLiteral("answer"), Pair(scheme.Card(TCardColour::AnswerColour))},
        {QStringLiteral("error"), Pair(scheme.Card(TCardColour::ErrorColour))},
        {QStringLiteral("helpTitle"), Hex(scheme.HelpTitle())},
    };
}

QJsonObject SystemColours(std::span<const TSystemColour> colours)
{
    QJsonObject named;
    // The names become the object's keys, so they must differ within one list: a repeated name
    // would keep only its last colour.
    for (const TSystemColour& colour : colours)
        named.insert(QLatin1String(colour.Name), Hex(colour.Colour));
    return named;
}

// Needs the QApplication to exist, since "light" is worked out from its current palette. The
// entries do not all have the same parts: "light" has only a scheme, "windows-10" only system
// colours, and the two high-contrast ones have both. A reader of the file must not expect both
// keys everywhere.
QJsonObject Palettes()
{
    // Lists the system colours and derives the scheme from the same span, so the two halves of an
    // entry cannot drift apart.
    const auto windows = [](std::span<const TSystemColour> colours) {
        return QJsonObject{{QStringLiteral("system"), SystemColours(colours)},
                           {QStringLiteral("scheme"), Scheme(WindowsPalette(colours))}};
    };
    return {
        {QStringLiteral("light"), QJsonObject{{QStringLiteral("scheme"), Scheme(QApplication::palette())}}},
        {QStringLiteral("windows-10"), QJsonObject{{QStringLiteral("system"), SystemColours(Windows10Colours)}}},
        {QStringLiteral("high-contrast-black"), windows(HighContrastBlackColours)},
        {QStringLiteral("high-contrast-white"), windows(HighContrastWhiteColours)},
    };
}

QJsonArray Names(std::span<const char* const> names)
{
    QJsonArray list;
    // Keeps the order of the source array, so a name's index in the JSON is its index in the code:
    // entry 0 of "taskPanels" belongs to task 1.
    for (const char* name : names)
        list.append(QLatin1String(name));
    return list;
}

// The controls by the part each plays, as the window's code names them.
QJsonObject Parts()
{
    return {
        {QStringLiteral("taskPanels"), Names(TaskPanelNames)},
        {QStringLiteral("taskButtons"), Names(TaskButtonNames)},
        {QStringLiteral("sidePanel"), QLatin1String(SidePanelName)},
        {QStringLiteral("helpButton"), QLatin1String(HelpButtonName)},
        {QStringLiteral("helpCaption"), QLatin1String(HelpCaptionName)},
        {QStringLiteral("closeHelpButton"), QLatin1String(CloseHelpButtonName)},
        {QStringLiteral("exitButton"), QLatin1String(ExitButtonName)},
        {QStringLiteral("doneCounter"), QLatin1String(DoneCounterName)},
        {QStringLiteral("doneCaption"), QLatin1String(DoneCaptionName)},
        {QStringLiteral("errorCounter"), QLatin1String(ErrorCounterName)},
        {QStringLiteral("errorCaption"), QLatin1String(ErrorCaptionName)},
        {QStringLiteral("owl"), QLatin1String(OwlName)},
        {QStringLiteral("help"), QLatin1String(HelpBoxName)},
        {QStringLiteral("helpTitle"), QLatin1String(HelpTitleName)},
        {QStringLiteral("helpText"), QLatin1String(HelpTextName)},
    };
}

// Tries each class that carries a caption in turn; qobject_cast gives null for a mismatch, and for
// a null control as well.
QString TextOf(const QWidget* control)
{
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<const QPushButton*>(control))
        return button->text();
    if (auto* box = qobject_cast<const QGroupBox*>(control))
        return box->title();
    // Any other kind of control yields an empty string, so its "text" key is still written.
    return {};
}

// Each control as it stands while its panel is shown; a control is taken
// the first time it is seen shown, as the panels and the help take turns.
void TakeShown(const TForm1& form, QJsonObject& controls)
{
    for (const QWidget* control : form.findChildren<QWidget*>()) {
        const QString name = control->objectName();
        // The form is never shown here, so isVisible() would be false for every control;
        // isVisibleTo() asks whether the control would appear if the form did. Unnamed widgets are
        // skipped because the name is the key. A name already taken keeps its first record, even
        // if a later press changes the control's text or place.
        if (name.isEmpty() || controls.contains(name) || !control->isVisibleTo(&form))
            continue;
        // Never null, because findChildren returns only descendants of the form; for a control
        // directly on the form it is the form itself.
        const QWidget* parent = control->parentWidget();
        // "rect" is in the form's coordinates, "geometry" in the parent's. A control at (5, 6) in
        // a panel that sits at (100, 50) on the form has a rect starting at 105, 56 and a geometry
        // starting at 5, 6.
        controls.insert(name, QJsonObject{
            {QStringLiteral("parent"), parent->objectName()},
            {QStringLiteral("class"), QLatin1String(control->metaObject()->className())},
            {QStringLiteral("rect"), Rect({control->mapTo(&form, QPoint(0, 0)), control->size()})},
            {QStringLiteral("geometry"), Rect(control->geometry())},
            {QStringLiteral("text"), TextOf(control)},
        });
    }
}

// Matches boxes to cells by geometry alone, so it works for the panels that are hidden at the time
// too. A board that does not fit the expected grid ends the program with status 1 instead of
// yielding a partial layout.
QJsonArray Boards(const TForm1& form)
{
    QJsonArray boards;
    for (int task = 1; task <= TaskCount; ++task) {
        const char* name = TaskPanelNames[static_cast<std::size_t>(task - 1)];
        const auto* panel = form.findChild<QGroupBox*>(QLatin1String(name));
        if (!panel) {
            std::fprintf(stderr, "dump_layout: the window has no board %s\n", name);
            std::exit(1);
        }
        QJsonArray cells;
        // Rows outside, columns inside, so the cells come out in reading order: column 3 of row 1
        // is entry 1 * 5 + 3 = 8.
        for (int row = 0; row < BoardSize; ++row) {
            for (int column = 0; column < BoardSize; ++column) {
                const TBoardCell cell{column, row};
                const QRect place = CellGeometry(cell);
                // Only direct children are compared, because a widget's geometry is relative to
                // its own parent and a deeper box would be measured from another origin. The loop
                // does not stop at a match, so a second box on the same place is appended as well
                // and shows up in the count below.
                for (const TColourBox* box : panel->findChildren<TColourBox*>(Qt::FindDirectChildrenOnly)) {
                    if (box->geometry() != place)
                        continue;
                    const auto* label = box->findChild<QLabel*>();
                    // The role follows from the cell's place, not from what the box shows. Cell
                    // {4, 2} turns half about to {0, 2}, an expression cell, so it is an answer;
                    // {2, 2} turns onto itself and is blank.
                    const TCardRole role = CellRole(cell);
                    cells.append(QJsonObject{
                        {QStringLiteral("column"), column},
                        {QStringLiteral("row"), row},
                        {QStringLiteral("box"), box->objectName()},
                        {QStringLiteral("label"), label ? label->objectName() : QString()},
                        {QStringLiteral("tag"), box->Tag()},
                        {QStringLiteral("role"), role == TCardRole::Expression ? QStringLiteral("expression")
                                                 : role == TCardRole::Answer   ? QStringLiteral("answer")
                                                                               : QStringLiteral("blank")},
                    });
                }
            }
        }
        // One cell without a box leaves 24 entries, one doubled box gives 26; either stops the
        // run.
        if (cells.size() != BoardSize * BoardSize) {
            std::fprintf(stderr, "dump_layout: task %d's board has %d boxes on its %d cells\n", task,
                         static_cast<int>(cells.size()), BoardSize * BoardSize);
            std::exit(1);
        }
        boards.append(QJsonObject{{QStringLiteral("panel"), panel->objectName()}, {QStringLiteral("cells"), cells}});
    }
    return boards;
}

// Drives the form through its states by pressing its own buttons and gathers the controls seen in
// each, so it leaves the form changed. The records must be complete before the result is built, as
// the object below takes "controls" as it then stands.
QJsonObject Layout(TForm1& form)
{
    QJsonObject controls;
    TakeShown(form, controls);
    const auto press = [&form](const char* button) {
        // click() runs the connected handlers before it returns, so the next TakeShown() already
        // sees the new state.
        form.findChild<QPushButton*>(QLatin1String(button))->click();
    };
    // What is on show at the start has been taken by now. The help is opened, recorded and closed
    // again before the other tasks are visited.
    press(HelpButtonName);
    TakeShown(form, controls);
    press(CloseHelpButtonName);
    // Indices 1 and 2 are the buttons of tasks 2 and 3; the first task's button is not pressed.
    for (const char* task : {TaskButtonNames[1], TaskButtonNames[2]}) {
        press(task);
        TakeShown(form, controls);
    }
    return {
        {QStringLiteral("title"), form.windowTitle()},
        {QStringLiteral("position"), QJsonArray{WindowPosition.x(), WindowPosition.y()}},
        {QStringLiteral("client"), QJsonArray{ClientSize.width(), ClientSize.height()}},
        {QStringLiteral("help"), QLatin1String(HelpBoxName)},
        {QStringLiteral("contrast"), QJsonObject{
            {QStringLiteral("text"), TColourScheme::MinTextContrast},
            {QStringLiteral("highText"), TColourScheme::HighTextContrast},
            {QStringLiteral("card"), TColourScheme::MinCardContrast},
            {QStringLiteral("blank"), TColourScheme::MinBlankContrast},
        }},
        {QStringLiteral("red"), QJsonObject{
            {QStringLiteral("hueSlack"), TColourScheme::RedHueSlack},
            {QStringLiteral("leastSaturation"), TColourScheme::RedLeastSaturation},
            {QStringLiteral("leastValue"), TColourScheme::RedLeastValue},
        }},
        {QStringLiteral("parts"), Parts()},
        {QStringLiteral("controls"), controls},
        {QStringLiteral("boards"), Boards(form)},
        {QStringLiteral("palettes"), Palettes()},
    };
}

} // namespace

int main(int argc, char* argv[])
{
    // Status 2 means a wrong call, status 1 a layout that could not be made or written.
    if (argc != 3) {
        std::fprintf(stderr, "Usage: dump_layout SCREEN.json OUT.json\n");
        return 2;
    }
    // Laid out as designed: on a screen with room for the window, at scale 1,
    // with no desktop theme or style of the machine that builds it.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + argv[1]);
    // Must come before the QApplication is constructed, since Qt reads these variables as it
    // starts up; clearing them later would not undo their effect.
    for (const char* variable : {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR",
                                 "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI"})
        qunsetenv(variable);
    // A build outside a desktop session has no runtime directory; Qt would say so on every build.
    const QTemporaryDir runtime;
    // A value already set is kept. The temporary directory is declared before the application, so
    // it is destroyed after it and outlasts Qt's use of the path.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QApplication application(argc, argv);
    TForm1 form;
    // Compared exactly: any scaling at all would multiply the coordinates, and the file would no
    // longer give the design's own numbers.
    if (form.Fit().Scale != 1) {
        std::fprintf(stderr, "dump_layout: the window was laid out at scale %g, not as designed; "
                             "give it a larger screen than %s\n", form.Fit().Scale, argv[1]);
        return 1;
    }
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    // The steps run left to right and stop at the first failure, so the layout is not computed
    // unless the file can be opened. QSaveFile writes to a temporary file and replaces OUT.json
    // only in commit(); a run that fails earlier, or exits inside Boards(), leaves an existing
    // file as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(Layout(form)).toJson()) < 0 || !out.commit()) {
        std::fprintf(stderr, "dump_layout: could not write %s: %s\n", argv[2], qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
