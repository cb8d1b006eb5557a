// SPDX-License-Identifier: GPL-3.0-or-later
// The league folder of --league-folder: made with its missing parents and entered, or,
// when that cannot be, a message naming the folder and the system's reason, shown in
// the standard error box before any window exists.
#include "leaguefolder.h"
#include "programfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class LeagueFolderTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void entersFolder_data();
    void entersFolder();
    void refusesFolder_data();
    void refusesFolder();
    void startErrorIsTheErrorBox();

private:
    QString Start; // the working folder before each test
    std::optional<QTemporaryDir> Scratch;
};

void LeagueFolderTest::init() {
    Start = QDir::currentPath();
    Scratch.emplace();
    QVERIFY(Scratch->isValid());
}

void LeagueFolderTest::cleanup() {
    QVERIFY(QDir::setCurrent(Start));
    Scratch.reset();
}

void LeagueFolderTest::entersFolder_data() {
    QTest::addColumn<QString>("prepared"); // a folder made beforehand, or none
    QTest::addColumn<QString>("folder");   // relative to the scratch folder
    QTest::newRow("there") << "velkor"
                           << "velkor";
    QTest::newRow("missing") << ""
                             << "velkor";
    QTest::newRow("missing with its parents") << ""
                                              << "clubs/de toren/2027";
    QTest::newRow("trailing slash") << ""
                                    << "velkor/";
    QTest::newRow("doubled slashes") << "a"
                                     << "a//b";
}

void LeagueFolderTest::entersFolder() {
    QFETCH(QString, prepared);
    QFETCH(QString, folder);
    if (!prepared.isEmpty())
        QVERIFY(QDir(Scratch->path()).mkpath(prepared));
    const QString path = Scratch->filePath(folder);
    QCOMPARE(EnterLeagueFolder(path), QString());
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(QDir::current().canonicalPath(), QFileInfo(path).canonicalFilePath());
}

void LeagueFolderTest::refusesFolder_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message"); // with FOLDER for the folder's path
    QTest::newRow("a file")
        << "velkor"
        << "De competitiemap \"FOLDER\" kan niet worden geopend: Not a directory";
    QTest::newRow("under a file")
        << "velkor/2027"
        << "De competitiemap \"FOLDER\" kan niet worden aangemaakt: Not a directory";
    QTest::newRow("a link to a disk that is not there")
        << "usb"
        << "De competitiemap \"FOLDER\" kan niet worden geopend: No such file or directory";
}

void LeagueFolderTest::refusesFolder() {
    QFETCH(QString, folder);
    QFETCH(QString, message);
    const QDir scratch(Scratch->path());
    QFile file(scratch.filePath("velkor"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QFile::link("/media/niet-aangesloten/velkor", scratch.filePath("usb")));

    const QString path = scratch.filePath(folder);
    QCOMPARE(EnterLeagueFolder(path), QString(message).replace("FOLDER", path));
    QCOMPARE(QDir::currentPath(), Start);
    QVERIFY(!QFileInfo::exists("/media/niet-aangesloten"));
    QCOMPARE(scratch.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList({"usb", "velkor"}));
}

void LeagueFolderTest::startErrorIsTheErrorBox() {
    QVERIFY(!TApplication::Instance());
    TBoxAnswerer boxes;
    ShowStartError("De competitiemap \"x\" kan niet worden geopend: Not a directory");
    QCOMPARE(boxes.Seen.size(), 1);
    const TBoxSeen& box = boxes.Seen.front();
    QCOMPARE(box.Icon, QMessageBox::Critical);
    QCOMPARE(box.Text, QString("De competitiemap \"x\" kan niet worden geopend: Not a directory."));
    QCOMPARE(box.Title, TApplication::TitleFromPath(QCoreApplication::applicationFilePath()));
    QCOMPARE(box.Buttons, QStringList{"OK"});
    QVERIFY(!TApplication::Instance());
}

QTEST_MAIN(LeagueFolderTest)
#include "leaguefolder_test.moc"
