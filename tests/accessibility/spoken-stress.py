#!/usr/bin/python3
"""Every word the program speaks is stressed as a teacher says it, by the
speech synthesiser a Debian desktop's screen reader speaks Russian with:
espeak-ng, asked for its phonemes (espeak-ng -v ru -x) of each phrase of the
program's own list (spoken_words_list: the phrases, every exercise and answer
in words, the controls' texts read as names, the help as it is said, and
every number word a count may use). A word of two syllables or more must
carry espeak-ng's primary stress on the syllable the table below gives; one
that the table lacks fails too, with its phonemes, to be judged and added.

Usage: spoken-stress.py SPOKEN_WORDS_LIST
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from spoken_words import Words  # noqa: E402

ACUTE = "\u0301"
VOWELS = "аеёиоуыэюя"
# espeak-ng's Russian vowels as -x writes them; "@-" is the glide it puts
# before an r («дробей» d@-r'ob;ij), no syllable of the word.
PHONEME_VOWELS = set("aAeEiIoOuUyYV@")

# Each word of two syllables or more that the program speaks, with its
# stressed vowel marked as a teacher says it, and the nouns a count may take.
STRESSED = """
    тарви́к умножа́ем десяти́чные дро́би зада́ние
    вы́брано ве́рно вы́полнено неве́рно оши́бки оши́бка оши́бок решено́ пу́сто сова́ э́то
    край по́ля
    спра́вка закры́та закры́ть вы́ход
    выполне́нии рабо́ты сле́дует нажа́ть фигу́ру выраже́нием зада́ния зате́м отве́том
    ве́рном реше́нии прямоуго́льники поменя́ются места́ми
    умно́жить число́
    це́лая це́лую це́лых деся́тая деся́тую деся́тых со́тая со́тую со́тых ты́сячная ты́сячную ты́сячных
    десятиты́сячная десятиты́сячную десятиты́сячных
    зада́ний приме́р приме́ра приме́ров упражне́ние упражне́ния упражне́ний
    ноль оди́н одна́ одну́ одно́ два две три четы́ре пять шесть семь во́семь де́вять де́сять
    оди́ннадцать двена́дцать трина́дцать четы́рнадцать пятна́дцать шестна́дцать семна́дцать
    восемна́дцать девятна́дцать два́дцать три́дцать со́рок пятьдеся́т шестьдеся́т се́мьдесят
    во́семьдесят девяно́сто сто две́сти три́ста четы́реста пятьсо́т шестьсо́т семьсо́т восемьсо́т
    девятьсо́т ты́сяча ты́сячи ты́сяч ты́сячу
""".split()

# Words espeak-ng stresses wrongly that no text form mends: no spelling of
# the word, and no mark that espeak-ng 1.51 or 1.52 honours (a combining
# acute is read as nothing; zero-width signs split the word), while braille
# and a review would show any other. Each says what espeak-ng says.
KNOWN = {
    "сорок": "espeak-ng 1.51 and 1.52 say «соро́к», the genitive of «сорока», even alone",
}


def stressed_vowel(marked):
    """The number of the stressed vowel (0 for the first) of a marked word,
    or None for a word of one syllable, which has nothing to misplace."""
    if sum(letter in VOWELS for letter in marked) <= 1:
        return None
    return sum(letter in VOWELS for letter in marked[:marked.index(ACUTE)]) - 1


TABLE = {word.replace(ACUTE, ""): stressed_vowel(word) for word in STRESSED}


def phonemes(phrase):
    """espeak-ng's phonemes of a phrase, a word each (pauses left out)."""
    said = subprocess.run(["espeak-ng", "-q", "-v", "ru", "-x", phrase], check=True, capture_output=True,
                          text=True).stdout
    return [word for word in (token.strip("_:") for token in said.split()) if word]


def stress_of(word_phonemes):
    """The number of the vowel espeak-ng stresses, and how many it says."""
    plain = word_phonemes.replace("@-", "")
    before, mark, _ = plain.partition("'")
    count = sum(c in PHONEME_VOWELS for c in plain)
    return (sum(c in PHONEME_VOWELS for c in before) if mark else None), count


def phrases(words):
    """Every phrase the program speaks, with its parts left out (a count is
    a phrase of its own in the number words)."""
    yield from (phrase.replace("{}", "") for phrase in words.phrases.values())
    yield from words.exercises.values()
    yield from words.controls.values()
    yield from words.numbers


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__.split("Usage: ")[1])
    version = subprocess.run(["espeak-ng", "--version"], capture_output=True, text=True).stdout.split()
    print(f"# espeak-ng {version[3] if len(version) > 3 else '?'}", flush=True)
    words = Words(sys.argv[1])
    failures, unknown, known, checked = [], {}, set(), set()
    for phrase in sorted(set(phrases(words))):
        # A number in digits (a task's button) is one word to espeak-ng, said by its own rules.
        spoken = re.findall(r"[а-яё]+|[0-9]+", phrase.lower())
        said = phonemes(phrase)
        if len(spoken) != len(said):
            failures.append(f"«{phrase}»: espeak-ng said {len(said)} words for its {len(spoken)} ({' '.join(said)})")
            continue
        for word, word_phonemes in zip(spoken, said):
            checked.add(word)
            if word.isdigit() or sum(letter in VOWELS for letter in word) <= 1:
                continue
            if word not in TABLE:
                unknown.setdefault(word, word_phonemes)
                continue
            got, count = stress_of(word_phonemes)
            want = TABLE[word]
            if got == want:
                continue
            if word in KNOWN:
                known.add(word)
                continue
            where = f"the vowel {got + 1} of {count}" if got is not None else "no vowel"
            failures.append(f"«{word}» in «{phrase}»: espeak-ng stresses {where} ({word_phonemes}), "
                            f"a teacher the vowel {want + 1}")
    print(f"# {len(checked)} words in {len(set(phrases(words)))} phrases", flush=True)
    for word in sorted(known):
        print(f"# known: «{word}»: {KNOWN[word]}", flush=True)
    for word, said in sorted(unknown.items()):
        failures.append(f"«{word}» is spoken but not in the table of stresses: espeak-ng says {said}; "
                        "add it, its stressed vowel marked as a teacher says it")
    for failure in failures:
        print(f"not ok - {failure}", flush=True)
    if not failures:
        print("ok - every word of two syllables or more is stressed as a teacher says it", flush=True)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
