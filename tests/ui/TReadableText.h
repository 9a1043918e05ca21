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

// The text in quotes on one line: letters as they are, line breaks and other
// control characters escaped as Qt Test escapes them.
inline QString InQuotes(const QString& text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\n': quoted += QStringLiteral("\\n"); break;
        case '\r': quoted += QStringLiteral("\\r"); break;
        case '\t': quoted += QStringLiteral("\\t"); break;
        case '"': quoted += QStringLiteral("\\\""); break;
        case '\\': quoted += QStringLiteral("\\\\"); break;
        default:
            quoted += c.unicode() < 0x20 ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')) : QString(c);
        }
    }
    return quoted + QLatin1Char('"');
}

// Qt Test's formatters: a new string it frees.
inline const char* FormatText(const void* text)
{
    return qstrdup(InQuotes(*static_cast<const QString*>(text)).toUtf8().constData());
}

inline const char* FormatTexts(const void* texts)
{
    QStringList quoted;
    for (const QString& text : *static_cast<const QStringList*>(texts))
        quoted.append(InQuotes(text));
    return qstrdup(('(' + quoted.join(QStringLiteral(", ")) + ')').toUtf8().constData());
}

// Qt Test's own report of a comparison: Qt 6.8 takes the formatters, and
// deprecates the callbacks Qt 6.4 takes.
inline bool Report(bool success, const char* failure, const void* actual, const void* expected,
                   const char* (*format)(const void*), const char* actualCode, const char* expectedCode,
                   const char* file, int line)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    return QTest::compare_helper(success, failure, actual, expected, format, format, actualCode, expectedCode, file,
                                 line);
#else
    return QTest::compare_helper(success, failure, [&] { return format(actual); }, [&] { return format(expected); },
                                 actualCode, expectedCode, file, line);
#endif
}

template <typename TActual, typename TExpected>
bool Compare(const TActual& actual, const TExpected& expected, const char* actualCode, const char* expectedCode,
             const char* file, int line)
{
    if constexpr (IsText<TActual> && IsText<TExpected>) {
        const auto text = [](const auto& value) {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QStringView>)
                return value.toString();
            else
                return QString(value);
        };
        const QString got = text(actual), wanted = text(expected);
        return Report(got == wanted, "Compared values are not the same", &got, &wanted, FormatText, actualCode,
                      expectedCode, file, line);
    } else if constexpr (std::is_same_v<TActual, QStringList> && std::is_same_v<TExpected, QStringList>) {
        return Report(actual == expected, "Compared lists are not the same", &actual, &expected, FormatTexts,
                      actualCode, expectedCode, file, line);
    } else {
        return QTest::qCompare(actual, expected, actualCode, expectedCode, file, line);
    }
}

} // namespace ReadableText

// What a failed comparison does: Qt 6.8 names it (and may throw), Qt 6.4 returns.
#ifdef QTEST_FAIL_ACTION
#define READABLE_TEXT_FAIL_ACTION QTEST_FAIL_ACTION
#else
#define READABLE_TEXT_FAIL_ACTION return
#endif

#undef QCOMPARE
#define QCOMPARE(actual, expected)                                                                       \
    do {                                                                                                 \
        if (!ReadableText::Compare(actual, expected, #actual, #expected, __FILE__, __LINE__))            \
            READABLE_TEXT_FAIL_ACTION;                                                                   \
    } while (false)
