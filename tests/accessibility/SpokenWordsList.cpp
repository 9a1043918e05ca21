// Prints, as JSON, the words the program gives a screen reader: each phrase
// with "{}" where its part goes, every exercise and answer text of the boards
// in words, each count in words, the controls' own texts that are read as
// their names and the help as it is said, and every number word a count or an
// exercise may be said with. The tests that listen to a screen reader take
// what it must say from here, as the window does from SpokenWords.
#include "TControlSpec.h"
#include "TExerciseSet.h"
#include "TNumberWords.h"
#include "TSpokenWords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <vector>

int main()
{
    QJsonObject phrases;
    for (const SpokenWords::TTemplate& phrase : SpokenWords::Templates())
        phrases.insert(QLatin1String(phrase.Key), phrase.Words);
    QJsonObject exercises;
    for (const TExerciseSet& task : TaskSets) {
        for (const TExercisePair& pair : task.Pairs) {
            for (const std::string_view text : {pair.ExpressionText, pair.AnswerText})
                exercises.insert(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                                 SpokenWords::Exercise(text));
        }
    }
    // Each count in words, as far as a test counts.
    constexpr int ListedCounts = 200;
    QJsonArray done;
    QJsonArray errors;
    for (int count = 0; count <= ListedCounts; ++count) {
        done.append(SpokenWords::Count(SpokenWords::TCount::Done, count));
        errors.append(SpokenWords::Count(SpokenWords::TCount::Errors, count));
    }
    const QJsonObject counts{{QStringLiteral("done"), done}, {QStringLiteral("errors"), errors}};
    QJsonObject controls;
    QStringList helpTexts;
    for (const TControlSpec& control : WindowControls) {
        const QString text = QString::fromUtf8(control.Text);
        if (control.Kind == TControlKind::Button || control.Kind == TControlKind::Label)
            controls.insert(QLatin1String(control.Name), text);
        if (std::string_view(control.Parent) == HelpBoxName && control.Kind != TControlKind::Button)
            helpTexts.append(text);
    }
    controls.insert(QStringLiteral("help"), SpokenWords::HelpOpened(helpTexts));
    // A number of each word, the units, teens, tens, hundreds and thousands,
    // in each gender and case.
    std::vector<std::int32_t> numbers;
    for (std::int32_t number = 0; number <= 20; ++number)
        numbers.push_back(number);
    for (std::int32_t number = 30; number <= 900; number += number < 100 ? 10 : 100)
        numbers.push_back(number);
    numbers.insert(numbers.end(), {1000, 2000, 5000, 21'000});
    QStringList numberWords;
    for (const std::int32_t number : numbers) {
        for (const TGender gender : {TGender::Masculine, TGender::Feminine, TGender::Neuter}) {
            for (const TGrammaticalCase wordCase : {TGrammaticalCase::Nominative, TGrammaticalCase::Accusative}) {
                if (const std::optional<std::string> words = WholeInWords(number, gender, wordCase))
                    numberWords.append(QString::fromStdString(*words));
            }
        }
    }
    numberWords.removeDuplicates();
    const QJsonObject words{{QStringLiteral("phrases"), phrases},
                            {QStringLiteral("exercises"), exercises},
                            {QStringLiteral("counts"), counts},
                            {QStringLiteral("controls"), controls},
                            {QStringLiteral("numbers"), QJsonArray::fromStringList(numberWords)}};
    const QByteArray json = QJsonDocument(words).toJson();
    return std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout)
               == static_cast<std::size_t>(json.size()) ? 0 : 1;
}
