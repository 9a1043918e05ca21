#include "TSpokenWords.h"

#include "TControlSpec.h"
#include "TExerciseSet.h"
#include "TNumberWords.h"

#include <utility>

namespace {

const QString SolvedWords = QStringLiteral("решено");
const QString WrongCardWords = QStringLiteral("%1 неверно");
const QString BlankWords = QStringLiteral("пусто");
const QString OwlWords = QStringLiteral("сова");
const QString ChosenWords = QStringLiteral("выбрано %1");
const QString RightWords = QStringLiteral("верно, %1");
const QString WrongWords = QStringLiteral("неверно, %1");
// Not «уже решено»: espeak-ng says «у́же», the comparative of «узкий».
const QString AlreadySolvedWords = QStringLiteral("это решено");
const QString EdgeWords = QStringLiteral("край поля");
const QString TaskWords = QStringLiteral("задание %1, %2, %3");
const QString DoneWords = QStringLiteral("%1 %2");
// The done count: solved examples, the participle agreeing with their count.
constexpr TCountedNoun DoneNoun{"пример", "примера", "примеров", TGender::Masculine};
constexpr TCountedNoun DoneVerb{"выполнен", "выполнено", "выполнено", TGender::Masculine};
constexpr TCountedNoun ErrorNoun{"ошибка", "ошибки", "ошибок", TGender::Feminine};
const QString HelpClosedWords = QStringLiteral("справка закрыта");
const QString SentenceBreak = QStringLiteral(". ");
// The sign an exercise is written with, and how it is said.
constexpr char TimesSign = '*';
const QString TimesWords = QStringLiteral(" умножить на ");
// «целую» («на одну целую») is also a verb, and speech synthesisers say it as
// one (espeak-ng up to 1.52: «целу́ю»); after «на число» a number stays in
// the nominative, «на число одна целая две десятых», which they stress right.
const QString AmbiguousAccusative = QStringLiteral("целую");
const QString TimesNumberWords = QStringLiteral(" умножить на число ");
const QString Slot = QStringLiteral("{}");

// A number in words, or as written where it is not one the words are known for.
QString Number(std::string_view text, TGrammaticalCase wordCase)
{
    // Exercise leaves the spaces beside the sign: "1,2 * 0,1" arrives as "1,2 " and " 0,1" and is
    // trimmed to "1,2" and "0,1". Empty or all-space text has no first position and is passed on
    // whole, since substr would throw on npos.
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    const std::string_view number = first == std::string_view::npos ? text : text.substr(first, last - first + 1);
    const std::optional<std::string> words = DecimalInWords(number, wordCase);
    return words ? QString::fromStdString(*words) : QString::fromUtf8(number);
}

// A text as said, where a speech server would read its parenthesis aloud:
// «А (Б)» is «А, б», a capitalised word after the parenthesis in lower case,
// as it now stands inside the sentence.
QString WithoutParentheses(const QString& text)
{
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return text;
    QString inside = text.mid(open + 1, close - open - 1).trimmed();
    if (inside.size() > 1 && inside.at(0).isUpper() && inside.at(1).isLower())
        inside[0] = inside.at(0).toLower();
    return text.left(open).trimmed() + QStringLiteral(", ") + inside + text.mid(close + 1);
}

// Phrases of the title and the headings said in other words, as speech
// synthesisers stress them wrongly: espeak-ng 1.51 says «дро́бей» for
// «дробей», and «дроби» right.
constexpr std::pair<const char*, const char*> Rewordings[] = {
    {"умножение десятичных дробей", "умножаем десятичные дроби"},
};

// A text of the screen as it is said: its parenthesis as part of the
// sentence, its misstressed phrases reworded (a capital kept where it was).
QString AsSaid(const QString& text)
{
    QString said = WithoutParentheses(text);
    for (const auto& [written, reworded] : Rewordings) {
        const QString from = QString::fromUtf8(written);
        for (qsizetype at = said.indexOf(from, 0, Qt::CaseInsensitive); at >= 0;
             at = said.indexOf(from, at, Qt::CaseInsensitive)) {
            QString to = QString::fromUtf8(reworded);
            if (said.at(at).isUpper())
                to[0] = to.at(0).toUpper();
            said.replace(at, from.size(), to);
            at += to.size();
        }
    }
    return said;
}

// The window as its title reads.
const QString WindowWords = AsSaid(QString::fromUtf8(WindowTitle));
// A board as its heading reads, its task's number where the slot is.
const QString BoardWords = AsSaid(QString::fromUtf8(TaskSets[0].Heading))
                               .replace(QString::number(TaskSets[0].Number), QStringLiteral("%1"));

} // namespace

namespace SpokenWords {

QString Window() { return WindowWords; }
QString Board(int task) { return BoardWords.arg(task); }

// The first factor is said on its own, the second after «на», in the
// accusative, or after «на число» where the accusative would be ambiguous.
QString Exercise(std::string_view text)
{
    const std::size_t times = text.find(TimesSign);
    if (times == std::string_view::npos)
        return Number(text, TGrammaticalCase::Nominative);
    const QString first = Number(text.substr(0, times), TGrammaticalCase::Nominative);
    const QString second = Number(text.substr(times + 1), TGrammaticalCase::Accusative);
    if (second.split(QLatin1Char(' ')).contains(AmbiguousAccusative))
        return first + TimesNumberWords + Number(text.substr(times + 1), TGrammaticalCase::Nominative);
    return first + TimesWords + second;
}

QString Card(const TCardState& state)
{
    // Empty text marks a solved card, whatever its colour, so it is tested before the colour.
    if (state.Text.empty())
        return SolvedWords;
    const QString exercise = Exercise(state.Text);
    return state.Colour == TCardColour::ErrorColour ? WrongCardWords.arg(exercise) : exercise;
}

QString Blank() { return BlankWords; }
QString Owl() { return OwlWords; }
// A count past the words' limit is said as the screen shows it; no drill reaches it.
QString Count(TCount kind, int count)
{
    const TCountedNoun& noun = kind == TCount::Done ? DoneNoun : ErrorNoun;
    const std::optional<std::string> words = CountInWords(count, noun);
    const QString counted = words ? QString::fromStdString(*words) : QString::number(count);
    if (kind == TCount::Errors)
        return counted;
    const std::string_view verb = AgreeingWithCount(count, DoneVerb);
    return DoneWords.arg(QString::fromUtf8(verb.data(), static_cast<qsizetype>(verb.size())), counted);
}

QString Chosen(const QString& card) { return ChosenWords.arg(card); }
QString Right(int doneCount) { return RightWords.arg(Count(TCount::Done, doneCount)); }
QString Wrong(int errorCount) { return WrongWords.arg(Count(TCount::Errors, errorCount)); }
QString AlreadySolved() { return AlreadySolvedWords; }
QString BlankClicked() { return BlankWords; }
QString BoardEdge() { return EdgeWords; }
QString TaskStarted(int task, int doneCount, int errorCount)
{
    return TaskWords.arg(task).arg(Count(TCount::Done, doneCount), Count(TCount::Errors, errorCount));
}

QString HelpOpened(const QStringList& texts)
{
    QStringList sentences;
    for (const QString& text : texts) {
        // Line breaks and runs of spaces become single spaces. A label without text, such as a
        // picture's, is skipped, or it would leave a stray sentence break.
        if (!text.simplified().isEmpty())
            sentences.append(text.simplified());
    }
    return sentences.join(SentenceBreak);
}

QString HelpClosed() { return HelpClosedWords; }

QList<TTemplate> Templates()
{
    return {
        {"window", WindowWords},
        {"board", BoardWords.arg(Slot)},
        {"solved", SolvedWords},
        {"wrong card", WrongCardWords.arg(Slot)},
        {"blank", BlankWords},
        {"owl", OwlWords},
        {"chosen", ChosenWords.arg(Slot)},
        {"right", RightWords.arg(Slot)},
        {"wrong", WrongWords.arg(Slot)},
        {"already solved", AlreadySolvedWords},
        {"edge", EdgeWords},
        {"task", TaskWords.arg(Slot, Slot, Slot)},
        {"help closed", HelpClosedWords},
    };
}

} // namespace SpokenWords
