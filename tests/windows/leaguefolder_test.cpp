// SPDX-License-Identifier: GPL-3.0-or-later
// The league folder of --league-folder: made with its missing parents and entered, or,
// when that cannot be, a message naming the folder and the system's reason, shown in
// the standard error box before any window exists. The folder's name is bytes, entered as
// given whatever their encoding, and shown as a file manager shows them.
#include "leaguefolder.h"
#include "programfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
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
    void entersFolderOfAnyBytes_data();
    void entersFolderOfAnyBytes();
    void showsFolderAsAFileManager_data();
    void showsFolderAsAFileManager();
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
    // QTemporaryDir passes over a name it cannot decode: the shell removes it.
    const QByteArray scratch = QFile::encodeName(Scratch->path());
    QCOMPARE(std::system(("rm -rf -- '" + scratch + "'/*").constData()), 0);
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
    QCOMPARE(EnterLeagueFolder(QFile::encodeName(path).toStdString()), QString());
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
    QCOMPARE(EnterLeagueFolder(QFile::encodeName(path).toStdString()),
             QString(message).replace("FOLDER", path));
    QCOMPARE(QDir::currentPath(), Start);
    QVERIFY(!QFileInfo::exists("/media/niet-aangesloten"));
    QCOMPARE(scratch.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList({"usb", "velkor"}));
}

void LeagueFolderTest::entersFolderOfAnyBytes_data() {
    QTest::addColumn<QByteArray>("folder"); // relative to the scratch folder
    QTest::newRow("Latin-1 from an old disk") << QByteArray("club\xe9");
    QTest::newRow("a byte that starts no character") << QByteArray("seizoen \x80 2027");
    QTest::newRow("UTF-8 and Latin-1 mixed") << QByteArray("caf\xc3\xa9/caf\xe9");
}

// Reaches the folder of exactly these bytes: no other folder is made beside it.
void LeagueFolderTest::entersFolderOfAnyBytes() {
    QFETCH(QByteArray, folder);
    const QByteArray scratch = QFile::encodeName(Scratch->path());
    const std::string path = (scratch + "/" + folder).toStdString();
    QCOMPARE(EnterLeagueFolder(path), QString());
    char here[4096] = {};
    QVERIFY(getcwd(here, sizeof here) != nullptr);
    QCOMPARE(QByteArray(here), QByteArray::fromStdString(path));
    QVERIFY(QDir::setCurrent(Start));
    // Qt lists no name it cannot decode: the folder's own listing, as bytes.
    QStringList made;
    DIR* listing = opendir(scratch.constData());
    QVERIFY(listing != nullptr);
    while (const dirent* entry = readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            made << QString::fromLatin1(entry->d_name);
    }
    closedir(listing);
    QCOMPARE(made, QStringList{QString::fromLatin1(folder.split('/').first())});
}

void LeagueFolderTest::showsFolderAsAFileManager_data() {
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QString>("shown");
    QTest::newRow("UTF-8") << QByteArray("/home/an/caf\xc3\xa9") << QString("/home/an/caf\u00e9");
    QTest::newRow("Latin-1") << QByteArray("/home/an/caf\xe9")
                             << QString("/home/an/caf\ufffd (ongeldige codering)");
    QTest::newRow("two bad bytes")
        << QByteArray("\xff/\xfe") << QString("\ufffd/\ufffd (ongeldige codering)");
}

void LeagueFolderTest::showsFolderAsAFileManager() {
    QFETCH(QByteArray, folder);
    QFETCH(QString, shown);
    QCOMPARE(FolderForDisplay(folder.toStdString()), shown);
    // And in the message for a folder that cannot be entered: a file of that name.
    const QByteArray name = folder.mid(folder.lastIndexOf('/') + 1);
    const std::string file = (QFile::encodeName(Scratch->path()) + "/" + name).toStdString();
    const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    const QString message = EnterLeagueFolder(file);
    QCOMPARE(message, QStringLiteral("De competitiemap \"%1\" kan niet worden geopend: Not a "
                                     "directory")
                          .arg(FolderForDisplay(file)));
    QVERIFY(message.contains(shown.section('/', -1)));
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
