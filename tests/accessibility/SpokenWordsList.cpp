// Prints, as JSON, the words the program gives a screen reader: each phrase
// with "{}" where its part goes, and every exercise and answer text of the
// boards in words, and each count in words. The tests that listen to a screen reader take what it must
// say from here, as the window does from SpokenWords.
#include "TExerciseSet.h"
#include "TSpokenWords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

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
    const QJsonObject words{{QStringLiteral("phrases"), phrases},
                            {QStringLiteral("exercises"), exercises},
                            {QStringLiteral("counts"), counts}};
    const QByteArray json = QJsonDocument(words).toJson();
    return std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout)
               == static_cast<std::size_t>(json.size()) ? 0 : 1;
}
