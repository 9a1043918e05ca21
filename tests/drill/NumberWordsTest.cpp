/*
 * Checks how decimals, whole numbers and counts are put into Russian words, with the right gender,
 * case and noun form. The numbers are cut out of the exercise texts and looked up in a table of
 * expected readings, and a second test goes the other way, so table and boards hold the same set
 * of numbers. Further rows go beyond the boards to the largest numbers that have words. Input
 * outside the accepted form or range must give an empty optional instead of a partial reading.
 */
#include "TExerciseSet.h"
#include "TNumberWords.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace {

using enum TGrammaticalCase;

// The two readings differ where a part ends in a feminine one: "одна десятая" becomes "одну
// десятую", while "две десятых" stays as it is.
struct TSaid {
    std::string_view Nominative;
    std::string_view Accusative; // after «умножить на»
};

// Every number on the three boards, as a teacher reads it.
const std::map<std::string_view, TSaid> BoardNumbers = {
    {"0,1", {"ноль целых одна десятая", "ноль целых одну десятую"}},
    {"0,2", {"ноль целых две десятых", "ноль целых две десятых"}},
    {"0,3", {"ноль целых три десятых", "ноль целых три десятых"}},
    {"0,4", {"ноль целых четыре десятых", "ноль целых четыре десятых"}},
    {"0,6", {"ноль целых шесть десятых", "ноль целых шесть десятых"}},
    {"0,7", {"ноль целых семь десятых", "ноль целых семь десятых"}},
    {"1,2", {"одна целая две десятых", "одну целую две десятых"}},
    {"2,3", {"две целых три десятых", "две целых три десятых"}},
    {"2,4", {"две целых четыре десятых", "две целых четыре десятых"}},
    {"3,5", {"три целых пять десятых", "три целых пять десятых"}},
    {"3,6", {"три целых шесть десятых", "три целых шесть десятых"}},
    {"4,8", {"четыре целых восемь десятых", "четыре целых восемь десятых"}},
    {"7,5", {"семь целых пять десятых", "семь целых пять десятых"}},
    {"11,7", {"одиннадцать целых семь десятых", "одиннадцать целых семь десятых"}},
    {"12,1", {"двенадцать целых одна десятая", "двенадцать целых одну десятую"}},
    {"12,6", {"двенадцать целых шесть десятых", "двенадцать целых шесть десятых"}},
    {"28,3", {"двадцать восемь целых три десятых", "двадцать восемь целых три десятых"}},
    {"31,4", {"тридцать одна целая четыре десятых", "тридцать одну целую четыре десятых"}},
    {"56,1", {"пятьдесят шесть целых одна десятая", "пятьдесят шесть целых одну десятую"}},
    {"120,6", {"сто двадцать целых шесть десятых", "сто двадцать целых шесть десятых"}},
    {"636,2", {"шестьсот тридцать шесть целых две десятых", "шестьсот тридцать шесть целых две десятых"}},
    {"0,01", {"ноль целых одна сотая", "ноль целых одну сотую"}},
    {"0,04", {"ноль целых четыре сотых", "ноль целых четыре сотых"}},
    {"0,12", {"ноль целых двенадцать сотых", "ноль целых двенадцать сотых"}},
    {"0,24", {"ноль целых двадцать четыре сотых", "ноль целых двадцать четыре сотых"}},
    {"0,28", {"ноль целых двадцать восемь сотых", "ноль целых двадцать восемь сотых"}},
    {"0,69", {"ноль целых шестьдесят девять сотых", "ноль целых шестьдесят девять сотых"}},
    {"1,17", {"одна целая семнадцать сотых", "одну целую семнадцать сотых"}},
    {"2,83", {"две целых восемьдесят три сотых", "две целых восемьдесят три сотых"}},
    {"2,88", {"две целых восемьдесят восемь сотых", "две целых восемьдесят восемь сотых"}},
    {"3,14", {"три целых четырнадцать сотых", "три целых четырнадцать сотых"}},
    {"7,26", {"семь целых двадцать шесть сотых", "семь целых двадцать шесть сотых"}},
    {"12,06", {"двенадцать целых шесть сотых", "двенадцать целых шесть сотых"}},
    {"0,001", {"ноль целых одна тысячная", "ноль целых одну тысячную"}},
    {"0,048", {"ноль целых сорок восемь тысячных", "ноль целых сорок восемь тысячных"}},
    {"0,075", {"ноль целых семьдесят пять тысячных", "ноль целых семьдесят пять тысячных"}},
    {"0,0561", {"ноль целых пятьсот шестьдесят одна десятитысячная",
                "ноль целых пятьсот шестьдесят одну десятитысячную"}},
    {"0,6362", {"ноль целых шесть тысяч триста шестьдесят две десятитысячных",
                "ноль целых шесть тысяч триста шестьдесят две десятитысячных"}},
};

// The numbers of an exercise or answer text: what stands between blanks and
// multiplication signs.
std::vector<std::string_view> NumbersIn(std::string_view text)
{
    // The pieces are views into the given text and hold no characters of their own, so that text
    // must outlive them.
    std::vector<std::string_view> numbers;
    std::size_t start = 0;
    while (start < text.size()) {
        // With no separator left, find_first_of returns npos, and min turns that into the end of
        // the text, so the last number is kept.
        const std::size_t end = std::min(text.find_first_of(" *", start), text.size());
        // Neighbouring separators enclose an empty piece, which is dropped. In "4,8 *0,01" the
        // first piece is "4,8", the blank and the star then enclose nothing, and "0,01" runs to
        // the end.
        if (end > start)
            numbers.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return numbers;
}

TEST(NumberWords, EveryNumberOnTheBoardsIsReadAsATeacherReadsIt)
{
    // Counts occurrences, not different numbers: "0,1" adds one wherever it stands.
    std::size_t seen = 0;
    for (const TExerciseSet& task : TaskSets) {
        for (const TExercisePair& pair : task.Pairs) {
            for (const std::string_view text : {pair.ExpressionText, pair.AnswerText}) {
                for (const std::string_view number : NumbersIn(text)) {
                    const auto said = BoardNumbers.find(number);
                    // Must stop the test, because the next lines read through the iterator.
                    ASSERT_NE(said, BoardNumbers.end()) << number << " of task " << task.Number << " has no row";
                    // The result is an optional, so a number without words differs from the
                    // expected text and fails without being dereferenced.
                    EXPECT_EQ(DecimalInWords(number, Nominative), said->second.Nominative) << number;
                    EXPECT_EQ(DecimalInWords(number, Accusative), said->second.Accusative) << number;
                    ++seen;
                }
            }
        }
    }
    // Two factors and an answer per pair: 3 tasks of 6 pairs give 54. A splitter that lost or
    // invented pieces would miss this figure.
    EXPECT_EQ(seen, std::size_t{TaskCount * PairCount * 3});
}

// A row for a number no board shows any more is left over from an exercise
// since changed: it belongs with the numbers beyond the boards, or nowhere.
TEST(NumberWords, EveryRowOfTheBoardsTableIsANumberOnTheBoards)
{
    // The previous test would pass with unused rows in the table. Gathering the numbers shown,
    // repeats dropped, lets the loop below find such rows.
    std::set<std::string_view> shown;
    for (const TExerciseSet& task : TaskSets) {
        for (const TExercisePair& pair : task.Pairs) {
            for (const std::string_view text : {pair.ExpressionText, pair.AnswerText}) {
                for (const std::string_view number : NumbersIn(text))
                    shown.insert(number);
            }
        }
    }
    for (const auto& [number, said] : BoardNumbers)
        EXPECT_TRUE(shown.contains(number)) << number << " is on no board";
}

struct TNumberCase {
    std::string_view Number;
    TGrammaticalCase Case;
    std::string_view Words;
};

// Covers forms the boards don't show, with the case given for each row since it changes the words.
TEST(NumberWords, NumbersBeyondTheBoardsAgreeInGenderAndCaseUpToTheLimits)
{
    // Points to watch: 21 takes the singular and 11 does not; a fraction is read by the places
    // written, so "0,10" is ten hundredths and "1,0" keeps its zero tenths; in "1001,5" both the
    // thousand and the one change in the accusative. The longest row has six digits before the
    // comma and four after it. A number without a comma is read as a plain masculine whole.
    const TNumberCase cases[] = {
        {"21,21", Nominative, "двадцать одна целая двадцать одна сотая"},
        {"21,21", Accusative, "двадцать одну целую двадцать одну сотую"},
        {"11,11", Accusative, "одиннадцать целых одиннадцать сотых"},
        {"1,0", Nominative, "одна целая ноль десятых"},
        {"0,10", Nominative, "ноль целых десять сотых"},
        {"2,0002", Nominative, "две целых две десятитысячных"},
        {"1000,5", Nominative, "одна тысяча целых пять десятых"},
        {"1001,5", Accusative, "одну тысячу одну целую пять десятых"},
        {"2000,1", Nominative, "две тысячи целых одна десятая"},
        {"5000,0001", Accusative, "пять тысяч целых одну десятитысячную"},
        {"11000,3", Nominative, "одиннадцать тысяч целых три десятых"},
        {"21000,3", Accusative, "двадцать одну тысячу целых три десятых"},
        {"100000,9", Nominative, "сто тысяч целых девять десятых"},
        {"999999,9999", Nominative, "девятьсот девяносто девять тысяч девятьсот девяносто девять целых "
                                    "девять тысяч девятьсот девяносто девять десятитысячных"},
        {"12", Nominative, "двенадцать"},
        {"1", Accusative, "один"},
        {"0", Nominative, "ноль"},
    };
    for (const TNumberCase& row : cases)
        EXPECT_EQ(DecimalInWords(row.Number, row.Case), row.Words) << row.Number;
}

// The first two calls leave out the case and expect the nominative.
TEST(NumberWords, WholeNumbersTakeTheGenderAndCaseOfTheirNoun)
{
    EXPECT_EQ(WholeInWords(1, TGender::Masculine), "один");
    EXPECT_EQ(WholeInWords(1, TGender::Neuter), "одно");
    EXPECT_EQ(WholeInWords(1, TGender::Feminine, Accusative), "одну");
    // Two has one form for masculine and neuter and another for feminine.
    EXPECT_EQ(WholeInWords(2, TGender::Masculine), "два");
    EXPECT_EQ(WholeInWords(2, TGender::Neuter), "два");
    EXPECT_EQ(WholeInWords(2, TGender::Feminine), "две");
    // Two genders in one number: the thousands are feminine by themselves, "две тысячи", while the
    // final one follows the neuter noun, "одно".
    EXPECT_EQ(WholeInWords(42001, TGender::Neuter), "сорок две тысячи одно");
    EXPECT_EQ(WholeInWords(312, TGender::Masculine), "триста двенадцать");
}

TEST(NumberWords, ACountAgreesWithItsNounAsATeacherSaysIt)
{
    // The three forms go with one, with two to four, and with the remaining counts; the gender
    // picks the form of the number word itself.
    constexpr TCountedNoun Error{"ошибка", "ошибки", "ошибок", TGender::Feminine};
    constexpr TCountedNoun Example{"пример", "примера", "примеров", TGender::Masculine};
    constexpr TCountedNoun Task{"задание", "задания", "заданий", TGender::Neuter};
    // The last digit chooses the noun form, except that 11 to 14 take the third one. So 1, 21 and
    // 1001 take "ошибка", 2, 4 and 22 take "ошибки", and 0, 5, 12, 14, 111 and 2000 take "ошибок".
    const struct {
        std::int32_t Count;
        // A reference, so the nouns above must outlive the array; they do, as locals declared
        // before it in the same function.
        const TCountedNoun& Noun;
        std::string_view Words;
    } cases[] = {
        {0, Error, "ноль ошибок"},
        {1, Error, "одна ошибка"},
        {2, Error, "две ошибки"},
        {4, Error, "четыре ошибки"},
        {5, Error, "пять ошибок"},
        {11, Error, "одиннадцать ошибок"},
        {12, Error, "двенадцать ошибок"},
        {14, Error, "четырнадцать ошибок"},
        {21, Error, "двадцать одна ошибка"},
        {22, Error, "двадцать две ошибки"},
        {25, Error, "двадцать пять ошибок"},
        {111, Error, "сто одиннадцать ошибок"},
        {1001, Error, "одна тысяча одна ошибка"},
        {2000, Error, "две тысячи ошибок"},
        {0, Example, "ноль примеров"},
        {1, Example, "один пример"},
        {2, Example, "два примера"},
        {6, Example, "шесть примеров"},
        {1, Task, "одно задание"},
        {2, Task, "два задания"},
        {MaxWholeInWords, Error, "девятьсот девяносто девять тысяч девятьсот девяносто девять ошибок"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(CountInWords(row.Count, row.Noun), row.Words) << row.Count;
    // A word that agrees with the count as the noun does: «выполнен один пример», «выполнено два примера».
    constexpr TCountedNoun Done{"выполнен", "выполнено", "выполнено", TGender::Masculine};
    // 21 agrees like 1 but 11 does not. The second and third forms are equal here, so 3 and 11
    // give the same word by different routes.
    EXPECT_EQ(AgreeingWithCount(1, Done), "выполнен");
    EXPECT_EQ(AgreeingWithCount(21, Done), "выполнен");
    EXPECT_EQ(AgreeingWithCount(11, Done), "выполнено");
    EXPECT_EQ(AgreeingWithCount(3, Done), "выполнено");
    // One step outside either end of the range gives nullopt, neither a clamped number nor digits.
    EXPECT_EQ(CountInWords(-1, Error), std::nullopt);
    EXPECT_EQ(CountInWords(MaxWholeInWords + 1, Error), std::nullopt);
}

TEST(NumberWords, AnythingButADecimalWithinTheLimitsHasNoWords)
{
    // Each text breaks one rule, among them digits on both sides of a comma, a single comma, no
    // sign, and no blanks even at the ends. "1000000,1" and "0000001,1" both have seven digits
    // before the comma, so length counts and not value; "0,12345" has one decimal too many.
    for (const std::string_view text : {"", ",", ",5", "5,", "1,2,3", "1.2", "-1,2", " 1,2", "1,2 ", "1 000,5",
                                        "1000000,1", "0000001,1", "0,12345", "1,2a", "1,-2"})
        EXPECT_EQ(DecimalInWords(text), std::nullopt) << '"' << text << '"';
    // Whole numbers keep the same limits, with 999999 as the largest that has words.
    EXPECT_EQ(WholeInWords(-1, TGender::Masculine), std::nullopt);
    EXPECT_EQ(WholeInWords(MaxWholeInWords + 1, TGender::Masculine), std::nullopt);
}

} // namespace
