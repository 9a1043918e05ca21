#pragma once

// Included after <QTest> by every window test: a failed QCOMPARE of two texts
// prints them as text. Qt Test prints every letter outside ASCII as a \u
// escape and cuts a long text off, which leaves a Russian text unreadable.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTest>

#include <type_traits>

namespace ReadableText {

template <typename T>
constexpr bool IsText = std::is_same_v<T, QString> || std::is_same_v<T, QStringView> || std::is_same_v<T, QLatin1String>;

inline const char* Quoted(const QString& text)
{
    return qstrdup(('"' + text + '"').toUtf8().constData());
}

template <typename TActual, typename TExpected>
bool Compare(const TActual& actual, const TExpected& expected, const char* actualCode, const char* expectedCode,
             const char* file, int line)
{
    if constexpr (IsText<TActual> && IsText<TExpected>) {
        const QString got = QString(actual), wanted = QString(expected);
        return QTest::compare_helper(got == wanted, "Compared values are not the same", [&got] { return Quoted(got); },
                                     [&wanted] { return Quoted(wanted); }, actualCode, expectedCode, file, line);
    } else if constexpr (std::is_same_v<TActual, QStringList> && std::is_same_v<TExpected, QStringList>) {
        const auto list = [](const QStringList& texts) { return Quoted(texts.join(QStringLiteral("\", \""))); };
        return QTest::compare_helper(actual == expected, "Compared lists are not the same",
                                     [&] { return list(actual); }, [&] { return list(expected); }, actualCode,
                                     expectedCode, file, line);
    } else {
        return QTest::qCompare(actual, expected, actualCode, expectedCode, file, line);
    }
}

} // namespace ReadableText

#undef QCOMPARE
#define QCOMPARE(actual, expected)                                                                       \
    do {                                                                                                 \
        if (!ReadableText::Compare(actual, expected, #actual, #expected, __FILE__, __LINE__))            \
            return;                                                                                      \
    } while (false)
