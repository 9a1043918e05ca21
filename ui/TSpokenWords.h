#pragma once

#include "TDrillState.h"

#include <QString>
#include <QStringList>

#include <string_view>

// Every word the program gives a screen reader, in one place: the accessible
// names of the window, its boards and controls, and what is announced after
// each click. The window, its accessible interfaces and the tests all take
// them from here.
//
// Speech servers read signs aloud by their own tables, and synthesisers read
// a decimal comma as a break between two numbers: these words carry no colon,
// parenthesis, asterisk or decimal comma, and numbers are written out in
// words. What the screen shows stays as it is.
namespace SpokenWords {

// The window, as its title reads.
QString Window();
// A task's board, as its caption reads.
QString Board(int task);
// An exercise or answer text in words: "1,2 * 0,1" is «одна целая две
// десятых умножить на ноль целых одну десятую», and "2,4 * 1,2" «две целых
// четыре десятых умножить на число одна целая две десятых», as «на одну
// целую» would be heard with the verb «целу́ю».
QString Exercise(std::string_view text);
// A card as the window shows it: by its exercise, that and its red, or solved.
QString Card(const TCardState& state);
QString Blank();
QString Owl();
// What a counter counts.
enum class TCount { Done, Errors };
// A count in words, as a teacher says it: «выполнен один пример», «выполнено
// два примера»; «одна ошибка», «пять ошибок». A counter is named so.
QString Count(TCount kind, int count);

// What is announced after a click.
QString Chosen(const QString& card);
QString Right(int doneCount);
QString Wrong(int errorCount);
// A click on a card that is solved, or on a blank: nothing changes, and the
// pupil hears that the click was taken.
QString AlreadySolved();
QString BlankClicked();
// An arrow at the board's edge.
QString BoardEdge();
QString TaskStarted(int task, int doneCount, int errorCount);
// The help as it opens: its texts in the order shown, each a sentence.
QString HelpOpened(const QStringList& texts);
QString HelpClosed();

// Each phrase that has a part filled in, with "{}" where the part goes: for
// the tests that listen to a screen reader, which take their words from here.
struct TTemplate {
    const char* Key;
    QString Words;
};
QList<TTemplate> Templates();

} // namespace SpokenWords
