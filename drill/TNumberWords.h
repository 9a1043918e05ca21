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

// A number written with a decimal comma ("12,06") in words (UTF-8), or a
// whole one ("12") as it is counted («двенадцать», «один»): at most MaxWholeInWords before the comma and at most
// MaxDecimalsInWords digits after it. Nothing for any other text: a sign,
// blanks, a point, a missing part, too many digits.
std::optional<std::string> DecimalInWords(std::string_view number,
                                          TGrammaticalCase wordCase = TGrammaticalCase::Nominative);
