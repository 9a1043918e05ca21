#pragma once

#include "TExerciseSet.h"
#include "TFontRole.h"

#include <QRect>

#include <array>
#include <cassert>
#include <string_view>

enum class TControlKind {
    TaskPanel, // a task's board with its heading, built from the exercise tables of its task
    Box,       // a captionless group box in the window's colour
    Label,     // plain text sized to its caption
    WrapLabel, // plain text in the lines its box wraps it into as laid out, kept at every scale
    Counter,   // a framed box in the window's colour showing a number
    Button,
    Picture,   // Text holds the resource path
};

// One control of the window's fixed layout. Geometry is relative to the parent;
// a zero size means "sized to the content".
struct TControlSpec {
    TControlKind Kind;
    const char* Name;
    const char* Parent; // empty: the window itself
    QRect Geometry;
    const char* Text = "";
    TFontRole Font = TFontRole::Normal;
    int Task = 0; // the task a task panel holds
};

// The window's title, as the title bar and the task switcher show it.
constexpr const char* WindowTitle = "ТАРВИК (Умножение десятичных дробей)";
// The window as laid out: where its frame opens and its client area's size.
constexpr QPoint WindowPosition{130, 60};
constexpr QSize ClientSize{1037, 573};

constexpr int TaskPanelWidth = 832;
constexpr int OverlayWidth = 516;

// The controls the window's code reaches by the part each plays, named once here.
inline constexpr std::array<const char*, TaskCount> TaskPanelNames = {"GB1", "GB2", "GB3"};
inline constexpr std::array<const char*, TaskCount> TaskButtonNames = {"BitBtn3", "BitBtn4", "BitBtn5"};
constexpr const char* SidePanelName = "GroupBox27"; // the help button, the counters and the task buttons
constexpr const char* HelpButtonName = "BitBtn1";
constexpr const char* CloseHelpButtonName = "BitBtn2";
constexpr const char* ExitButtonName = "BitBtn6";
constexpr const char* HelpCaptionName = "Label13"; // the caption "?" is read by
constexpr const char* DoneCounterName = "Panel1";
constexpr const char* DoneCaptionName = "Label16";
constexpr const char* ErrorCounterName = "Panel2";
constexpr const char* ErrorCaptionName = "Label17";
constexpr const char* OwlName = "Image11";
constexpr const char* HelpBoxName = "GroupBox29";
constexpr const char* HelpTitleName = "Label14";
constexpr const char* HelpTextName = "Label15";

// A task board's cells in its panel: the first cell's place, the pitch from
// one cell to the next along a row and down a column, and a cell's size.
constexpr QPoint CellOrigin{8, 24};
constexpr QSize CellPitch{164, 102};
constexpr QSize CellSize{160, 100};

constexpr QRect CellGeometry(TBoardCell cell)
{
    return {{CellOrigin.x() + CellPitch.width() * cell.Column, CellOrigin.y() + CellPitch.height() * cell.Row},
            CellSize};
}

// A card's text line in its card: its top and height, and an expression's width.
constexpr int CardTextTop = 39;
constexpr int CardTextHeight = 22;
constexpr int ExpressionTextWidth = 161;

// Pixels from an answer card's left edge to its text, by task and tag: each
// answer sits where its own width puts it.
inline constexpr std::array<std::array<int, PairCount>, TaskCount> AnswerTextLefts = {{
    {55, 65, 50, 60, 45, 55},
    {65, 55, 65, 60, 55, 60},
    {75, 65, 70, 60, 60, 60},
}};

constexpr bool AnswerTextsStartInsideTheirCards()
{
    for (const auto& task : AnswerTextLefts) {
        for (const int left : task) {
            if (left <= 0 || left >= CellSize.width())
                return false;
        }
    }
    return true;
}
static_assert(AnswerTextsStartInsideTheirCards());

constexpr int AnswerTextLeft(int task, int tag)
{
    return AnswerTextLefts[static_cast<std::size_t>(task - 1)][static_cast<std::size_t>(tag - 1)];
}

// In creation order, which is also the stacking and keyboard order.
inline constexpr TControlSpec WindowControls[] = {
    {TControlKind::TaskPanel, TaskPanelNames[0], "", {8, 28, TaskPanelWidth, 540}, "", TFontRole::Heading, 1},
    {TControlKind::Box, SidePanelName, "", {846, 38, 185, 530}},
    {TControlKind::Box, "GroupBox28", SidePanelName, {8, 14, 169, 100}},
    {TControlKind::Label, HelpCaptionName, "GroupBox28", {8, 8, 0, 0}, "справка"},
    {TControlKind::Button, HelpButtonName, "GroupBox28", {8, 32, 30, 30}, "?"},
    {TControlKind::Picture, OwlName, "GroupBox28", {94, 14, 67, 78}, ":/owl.gif"},
    {TControlKind::Box, "GroupBox30", SidePanelName, {8, 116, 169, 100}},
    {TControlKind::Label, DoneCaptionName, "GroupBox30", {8, 8, 0, 0}, "выполнено"},
    {TControlKind::Counter, DoneCounterName, "GroupBox30", {55, 40, 60, 41}, "0"},
    {TControlKind::Box, "GroupBox31", SidePanelName, {8, 218, 169, 100}},
    {TControlKind::Label, ErrorCaptionName, "GroupBox31", {8, 8, 0, 0}, "ошибки"},
    {TControlKind::Counter, ErrorCounterName, "GroupBox31", {55, 40, 60, 41}, "0"},
    {TControlKind::Button, TaskButtonNames[0], SidePanelName, {8, 320, 169, 30}, "задание 1"},
    {TControlKind::Button, TaskButtonNames[1], SidePanelName, {8, 352, 169, 30}, "задание 2"},
    {TControlKind::Button, TaskButtonNames[2], SidePanelName, {8, 384, 169, 30}, "задание 3"},
    {TControlKind::Button, ExitButtonName, SidePanelName, {8, 488, 169, 30}, "выход"},
    {TControlKind::TaskPanel, TaskPanelNames[1], "", {8, 28, TaskPanelWidth, 540}, "", TFontRole::Heading, 2},
    {TControlKind::TaskPanel, TaskPanelNames[2], "", {8, 28, TaskPanelWidth, 540}, "", TFontRole::Heading, 3},
    {TControlKind::Box, HelpBoxName, "", {16, 154, OverlayWidth, 304}},
    {TControlKind::Label, HelpTitleName, "GroupBox29", {8, 8, 0, 0}, "справка", TFontRole::HelpTitle},
    {TControlKind::WrapLabel, HelpTextName, "GroupBox29", {16, 56, 468, 110},
     "     При выполнении работы следует нажать на фигуру с выражением задания и затем на фигуру с ответом. \r\n"
     "     При верном решении прямоугольники поменяются местами. "},
    {TControlKind::Button, CloseHelpButtonName, "GroupBox29", {368, 248, 102, 30}, "закрыть"},
};

// A control of the fixed layout by its name.
constexpr const TControlSpec& ControlSpec(std::string_view name)
{
    for (const TControlSpec& spec : WindowControls) {
        if (spec.Name == name)
            return spec;
    }
    assert(false && "no control of that name");
    return WindowControls[0];
}

// A control's place in the client area, as laid out: its geometry moved by its parents'.
constexpr QRect InClientArea(std::string_view name)
{
    const TControlSpec& spec = ControlSpec(name);
    const QRect geometry = spec.Geometry;
    return *spec.Parent ? geometry.translated(InClientArea(spec.Parent).topLeft()) : geometry;
}
