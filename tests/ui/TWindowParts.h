#pragma once

// The window's controls by the part each plays, for the tests that mean a part
// ("the answer card of pair 2 of task 1") and not a name; and the texts each
// shows, from the tables the window is built from. A test that checks a name
// itself writes the name.

#include "TBoardNames.h"
#include "TControlSpec.h"
#include "TExerciseSet.h"

#include <QString>

namespace WindowParts {

inline QString Name(const char* name) { return QLatin1String(name); }

inline QString TaskPanel(int task) { return Name(TaskPanelNames[static_cast<std::size_t>(task - 1)]); }
inline QString TaskButton(int task) { return Name(TaskButtonNames[static_cast<std::size_t>(task - 1)]); }
inline const QString SidePanel = Name(SidePanelName);
inline const QString HelpButton = Name(HelpButtonName);
inline const QString CloseHelpButton = Name(CloseHelpButtonName);
inline const QString ExitButton = Name(ExitButtonName);
inline const QString DoneCounter = Name(DoneCounterName);
inline const QString ErrorCounter = Name(ErrorCounterName);
inline const QString OwlPicture = Name(OwlName);
inline const QString Help = Name(HelpBoxName);
inline const QString HelpTitle = Name(HelpTitleName);
inline const QString HelpText = Name(HelpTextName);

// A card's box and its text's label, by task, tag and role.
inline QString Card(int task, int tag, TCardRole role) { return BoxName(CardName(task, tag, role).Box); }
inline QString CardText(int task, int tag, TCardRole role) { return LabelName(CardName(task, tag, role).Label); }
inline QString Expression(int task, int tag) { return Card(task, tag, TCardRole::Expression); }
inline QString Answer(int task, int tag) { return Card(task, tag, TCardRole::Answer); }
inline QString ExpressionText(int task, int tag) { return CardText(task, tag, TCardRole::Expression); }
inline QString AnswerText(int task, int tag) { return CardText(task, tag, TCardRole::Answer); }
// A board's blank by its place in reading order (0 to 12).
inline QString Blank(int task, int index)
{
    return BoxName(BoardNames[static_cast<std::size_t>(task - 1)].Blank[static_cast<std::size_t>(index)]);
}

// What a pair's cards show, as the tables hold it.
inline QString Shown(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
inline QString ExpressionShown(int task, int tag) { return Shown(PairByTag(TaskSet(task), tag).ExpressionText); }
inline QString AnswerShown(int task, int tag) { return Shown(PairByTag(TaskSet(task), tag).AnswerText); }
inline QString Heading(int task) { return Shown(TaskSet(task).Heading); }

} // namespace WindowParts
