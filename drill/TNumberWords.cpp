#include "TNumberWords.h"

#include <array>
#include <vector>

namespace {

// The noun's form after a number: one (1, 21, 101; not 11), few (2..4, 22..24;
// not 12..14) and many (the rest, 0 and 11..14 included).
enum class TCountForm { One, Few, Many };

TCountForm CountForm(std::int32_t number)
{
    const std::int32_t lastTwo = number % 100;
    const std::int32_t last = number % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return TCountForm::Many;
    if (last == 1)
        return TCountForm::One;
    return last >= 2 && last <= 4 ? TCountForm::Few : TCountForm::Many;
}

constexpr std::array<std::string_view, 10> Units = {
    "ноль", "один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять",
};
constexpr std::array<std::string_view, 10> Teens = {
    "десять", "одиннадцать", "двенадцать", "тринадцать", "четырнадцать",
    "пятнадцать", "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать",
};
constexpr std::array<std::string_view, 10> Tens = {
    "", "", "двадцать", "тридцать", "сорок", "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто",
};
constexpr std::array<std::string_view, 10> Hundreds = {
    "", "сто", "двести", "триста", "четыреста", "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот",
};

// «один» and «два» are the only numerals that change with the noun's gender,
// and «одна» the only one that changes in the accusative of an inanimate noun.
std::string_view Unit(std::int32_t digit, TGender gender, TGrammaticalCase wordCase)
{
    if (gender == TGender::Feminine && digit == 1)
        return wordCase == TGrammaticalCase::Accusative ? "одну" : "одна";
    if (gender == TGender::Feminine && digit == 2)
        return "две";
    if (gender == TGender::Neuter && digit == 1)
        return "одно";
    return Units[static_cast<std::size_t>(digit)];
}

// 1..999 in words, appended to the list.
void AppendHundreds(std::vector<std::string_view>& words, std::int32_t number, TGender gender,
                    TGrammaticalCase wordCase)
{
    if (number >= 100)
        words.push_back(Hundreds[static_cast<std::size_t>(number / 100)]);
    const std::int32_t lastTwo = number % 100;
    if (lastTwo >= 10 && lastTwo < 20) {
        words.push_back(Teens[static_cast<std::size_t>(lastTwo - 10)]);
        return;
    }
    if (lastTwo >= 20)
        words.push_back(Tens[static_cast<std::size_t>(lastTwo / 10)]);
    if (lastTwo % 10 != 0)
        words.push_back(Unit(lastTwo % 10, gender, wordCase));
}

std::string Joined(const std::vector<std::string_view>& words)
{
    std::string text;
    for (const std::string_view word : words) {
        if (!text.empty())
            text += ' ';
        text += word;
    }
    return text;
}

// A feminine noun's form after a number: «одна целая», «одну целую», «две
// целых», «пять целых».
std::string_view NounAfter(std::int32_t number, TGrammaticalCase wordCase, std::string_view one,
                           std::string_view oneAccusative, std::string_view other)
{
    if (CountForm(number) != TCountForm::One)
        return other;
    return wordCase == TGrammaticalCase::Accusative ? oneAccusative : one;
}

struct TFractionNoun {
    std::string_view One;
    std::string_view OneAccusative;
    std::string_view Other;
};

// Tenths to ten-thousandths, by the number of digits after the comma.
constexpr std::array<TFractionNoun, MaxDecimalsInWords> FractionNouns = {{
    {"десятая", "десятую", "десятых"},
    {"сотая", "сотую", "сотых"},
    {"тысячная", "тысячную", "тысячных"},
    {"десятитысячная", "десятитысячную", "десятитысячных"},
}};

std::optional<std::int32_t> Digits(std::string_view text, std::size_t most)
{
    if (text.empty() || text.size() > most)
        return std::nullopt;
    std::int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::optional<std::string> WholeInWords(std::int32_t number, TGender gender, TGrammaticalCase wordCase)
{
    if (number < 0 || number > MaxWholeInWords)
        return std::nullopt;
    if (number == 0)
        return std::string(Units[0]);
    std::vector<std::string_view> words;
    const std::int32_t thousands = number / 1000;
    if (thousands > 0) {
        // «тысяча» is a feminine noun of its own: «одна тысяча», «две тысячи», «пять тысяч».
        AppendHundreds(words, thousands, TGender::Feminine, wordCase);
        const TCountForm form = CountForm(thousands);
        if (form == TCountForm::One)
            words.push_back(wordCase == TGrammaticalCase::Accusative ? "тысячу" : "тысяча");
        else
            words.push_back(form == TCountForm::Few ? "тысячи" : "тысяч");
    }
    if (number % 1000 != 0)
        AppendHundreds(words, number % 1000, gender, wordCase);
    return Joined(words);
}

// A decimal fraction is read by the school rule for fractions: the whole part
// counts «целая» and the digits after the comma count «доля» (a tenth, a
// hundredth, ...), both feminine, so each number agrees as with a feminine
// noun («одна», «две»). After a number ending in 1 (but not 11) the noun
// stands in the singular of the phrase's case («одна целая», «на одну
// десятую»); after any other number, 2 to 4 included, in the genitive plural
// («две целых», «три десятых», «ноль целых»).
std::string_view AgreeingWithCount(std::int32_t count, const TCountedNoun& word)
{
    switch (CountForm(count)) {
    case TCountForm::One: return word.One;
    case TCountForm::Few: return word.Few;
    case TCountForm::Many: break;
    }
    return word.Many;
}

std::optional<std::string> CountInWords(std::int32_t count, const TCountedNoun& noun)
{
    std::optional<std::string> words = WholeInWords(count, noun.Gender);
    if (!words)
        return std::nullopt;
    *words += ' ';
    *words += AgreeingWithCount(count, noun);
    return words;
}

std::optional<std::string> DecimalInWords(std::string_view number, TGrammaticalCase wordCase)
{
    const std::size_t comma = number.find(',');
    const std::optional<std::int32_t> whole = Digits(number.substr(0, comma), 6);
    if (!whole || *whole > MaxWholeInWords)
        return std::nullopt;
    if (comma == std::string_view::npos)
        return WholeInWords(*whole, TGender::Masculine, wordCase);
    const std::string_view decimals = number.substr(comma + 1);
    const std::optional<std::int32_t> fraction = Digits(decimals, MaxDecimalsInWords);
    if (!fraction)
        return std::nullopt;
    const TFractionNoun& noun = FractionNouns[decimals.size() - 1];
    std::string words = *WholeInWords(*whole, TGender::Feminine, wordCase);
    words += ' ';
    words += NounAfter(*whole, wordCase, "целая", "целую", "целых");
    words += ' ';
    words += *WholeInWords(*fraction, TGender::Feminine, wordCase);
    words += ' ';
    words += NounAfter(*fraction, wordCase, noun.One, noun.OneAccusative, noun.Other);
    return words;
}
