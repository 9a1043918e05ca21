#pragma once

// Numbers as a Russian teacher reads them aloud: "0,12" is «ноль целых
// двенадцать сотых». A screen reader's speech synthesiser reads a decimal
// comma as a break between two whole numbers, or misstates the place value,
// the very thing the drill teaches, so the program hands it words.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class TGender { Masculine, Feminine, Neuter };

// The cases the program's phrases need: a number on its own, and after «на»
// («умножить на ноль целых одну десятую»).
enum class TGrammaticalCase { Nominative, Accusative };

constexpr std::int32_t MaxWholeInWords = 999'999;
constexpr int MaxDecimalsInWords = 4;

// A whole number 0..MaxWholeInWords in words, agreeing with a noun of the
// given gender in the given case (UTF-8); nothing for a number out of range.
std::optional<std::string> WholeInWords(std::int32_t number, TGender gender,
                                        TGrammaticalCase wordCase = TGrammaticalCase::Nominative);

// A noun as it stands after a count: after 1, 21, 101 (not 11) «одна
// ошибка»; after 2..4, 22..24 (not 12..14) «две ошибки»; after the rest, 0
// and 11..14 included, «пять ошибок». The gender is the noun's, for «одна»,
// «один», «одно» and «две».
struct TCountedNoun {
    std::string_view One;
    std::string_view Few;
    std::string_view Many;
    TGender Gender;
};

// A count 0..MaxWholeInWords with its noun, as a teacher says it: «одна
// ошибка», «две ошибки», «пять ошибок», «ноль ошибок» (UTF-8); nothing for a
// count out of range.
std::optional<std::string> CountInWords(std::int32_t count, const TCountedNoun& noun);

// Which of a counted noun's forms a count takes: a word that agrees with the
// count as the noun does («выполнен один пример», «выполнено два примера»).
std::string_view AgreeingWithCount(std::int32_t count, const TCountedNoun& word);

// A number written with a decimal comma ("12,06") in words (UTF-8), or a
// whole one ("12") as it is counted («двенадцать», «один»): at most MaxWholeInWords before the comma and at most
// MaxDecimalsInWords digits after it. Nothing for any other text: a sign,
// blanks, a point, a missing part, too many digits.
std::optional<std::string> DecimalInWords(std::string_view number,
                                          TGrammaticalCase wordCase = TGrammaticalCase::Nominative);
