#include "TControlSpec.h"
#include "TPictures.h"
#include "Unit1.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QTest>

#include <iterator>

#include "TReadableText.h"

namespace {

// Qt names each library it loads under this category ("... loaded library").
constexpr char LibraryCategory[] = "qt.core.library";
QStringList LoadedImagePlugins;
QtMessageHandler QtOwnHandler = nullptr;

void NoteImagePlugins(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (qstrcmp(context.category, LibraryCategory) != 0) {
        QtOwnHandler(type, context, message);
        return;
    }
    if (message.contains(QLatin1String("loaded library")) && message.contains(QLatin1String("imageformats")))
        LoadedImagePlugins.append(QFileInfo(message.section(QLatin1Char('"'), 1, 1)).fileName());
}

} // namespace

class PictureTest : public QObject {
    Q_OBJECT

private slots:
    // First: it sees the plugins that the program's first pictures load.
    void theWindowAndItsIconLoadOnlyTheGifImagePlugin();
    void theOwlComesDrawnForEachScaleAtItsOwnSize();
    void theIconIsHandedOverOnceTheWindowIsShown();
};

// Read as Qt reads a file by default, the PNGs would load every image plugin
// installed (JPEG's and ICO's come with Qt itself) before the window is on
// the screen; only the owl's GIF needs a plugin.
void PictureTest::theWindowAndItsIconLoadOnlyTheGifImagePlugin()
{
    QLoggingCategory::setFilterRules(QStringLiteral("%1.debug=true").arg(QLatin1String(LibraryCategory)));
    QtOwnHandler = qInstallMessageHandler(NoteImagePlugins);
    const QIcon icon = WindowIcon();
    TForm1 form;
    form.show();
    const bool exposed = QTest::qWaitForWindowExposed(&form);
    qInstallMessageHandler(QtOwnHandler);
    QVERIFY(exposed);

    QVERIFY2(LoadedImagePlugins.size() == 1 && LoadedImagePlugins.first().contains(QLatin1String("gif")),
             qPrintable(QStringLiteral("image plugins loaded: %1").arg(LoadedImagePlugins.join(QLatin1String(", ")))));
    QList<QSize> sizes;
    for (const int size : WindowIconSizes)
        sizes.append({size, size});
    QCOMPARE(icon.availableSizes(), sizes);
}

// Without a scale's own drawing, or with one of another size, Qt would
// quietly smooth the next larger one to fit, and the owl would be blurred.
void PictureTest::theOwlComesDrawnForEachScaleAtItsOwnSize()
{
    const TControlSpec& owl = ControlSpec(OwlName);
    const QList<std::pair<qreal, QString>> files = PictureFiles(QString::fromUtf8(owl.Text));
    QCOMPARE(files.size(), qsizetype(std::size(PictureScales)) + 1);
    for (const auto& [scale, file] : files)
        QCOMPARE(ReadPicture(file).size(), (QSizeF(owl.Geometry.size()) * scale).toSize());
}

// The window comes up without it, and gets it after its first frame.
void PictureTest::theIconIsHandedOverOnceTheWindowIsShown()
{
    QGuiApplication::setWindowIcon({});
    TForm1 form;
    form.show();
    HandOverWindowIconOnceShown(form.windowHandle());
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(form.windowIcon().availableSizes().size(), qsizetype(std::size(WindowIconSizes)));
}

QTEST_MAIN(PictureTest)
#include "PictureTest.moc"
