#include "TSpokenWords.h"

#include "TControlSpec.h"
#include "TNumberWords.h"

namespace {

const QString BoardWords = QStringLiteral("Умножение десятичных дробей, задание %1");
const QString SolvedWords = QStringLiteral("решено");
const QString WrongCardWords = QStringLiteral("%1 неверно");
const QString BlankWords = QStringLiteral("пусто");
const QString OwlWords = QStringLiteral("сова");
const QString CounterWords = QStringLiteral("%1 %2");
const QString ChosenWords = QStringLiteral("выбрано %1");
const QString RightWords = QStringLiteral("верно, выполнено %1");
const QString WrongWords = QStringLiteral("неверно, ошибки %1");
const QString TaskWords = QStringLiteral("задание %1, выполнено %2, ошибки %3");
const QString HelpClosedWords = QStringLiteral("справка закрыта");
const QString SentenceBreak = QStringLiteral(". ");
// The sign an exercise is written with, and how it is said.
constexpr char TimesSign = '*';
const QString TimesWords = QStringLiteral(" умножить на ");
const QString Slot = QStringLiteral("{}");

// A number in words, or as written where it is not one the words are known for.
QString Number(std::string_view text, TGrammaticalCase wordCase)
{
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

// The window as its title reads.
const QString WindowWords = WithoutParentheses(QString::fromUtf8(WindowTitle));

} // namespace

namespace SpokenWords {

QString Window() { return WindowWords; }
QString Board(int task) { return BoardWords.arg(task); }

// The first factor is said on its own, the second after «на», in the accusative.
QString Exercise(std::string_view text)
{
    const std::size_t times = text.find(TimesSign);
    if (times == std::string_view::npos)
        return Number(text, TGrammaticalCase::Nominative);
    return Number(text.substr(0, times), TGrammaticalCase::Nominative) + TimesWords
        + Number(text.substr(times + 1), TGrammaticalCase::Accusative);
}

QString Card(const TCardState& state)
{
    if (state.Text.empty())
        return SolvedWords;
    const QString exercise = Exercise(state.Text);
    return state.Colour == TCardColour::ErrorColour ? WrongCardWords.arg(exercise) : exercise;
}

QString Blank() { return BlankWords; }
QString Owl() { return OwlWords; }
QString Counter(const QString& caption, int count) { return CounterWords.arg(caption).arg(count); }
QString Chosen(const QString& card) { return ChosenWords.arg(card); }
QString Right(int doneCount) { return RightWords.arg(doneCount); }
QString Wrong(int errorCount) { return WrongWords.arg(errorCount); }
QString TaskStarted(int task, int doneCount, int errorCount)
{
    return TaskWords.arg(task).arg(doneCount).arg(errorCount);
}

QString HelpOpened(const QStringList& texts)
{
    QStringList sentences;
    for (const QString& text : texts) {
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
        {"counter", CounterWords.arg(Slot, Slot)},
        {"chosen", ChosenWords.arg(Slot)},
        {"right", RightWords.arg(Slot)},
        {"wrong", WrongWords.arg(Slot)},
        {"task", TaskWords.arg(Slot, Slot, Slot)},
        {"help closed", HelpClosedWords},
    };
}

} // namespace SpokenWords
