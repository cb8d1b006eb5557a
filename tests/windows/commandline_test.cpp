// SPDX-License-Identifier: GPL-3.0-or-later
// Reading velkor's command line (until it moved here, tests/toolkit/commandline_test.cpp):
// which request an argument list makes, what goes on to Qt, the program options'
// arguments, kept as the bytes they are, and what a misuse says; and the usage's lines.
#include "qtcommandline.h"

#include <QStringList>
#include <QTest>

#include <string>
#include <vector>

namespace {

// One option that takes an argument and one flag, told apart by the second field: nullptr means
// the option takes none. The usage test also relies on their order, as it expects "--folder" on
// the line before "--quiet".
const TProgramOption Options[] = {
    {"--folder", "FOLDER", "work in FOLDER"},
    {"--quiet", nullptr, "say nothing"},
};

using TRequest = TCommandLine::TRequest;

// Reads `arguments` after a program name, as main is given them.
TCommandLine Read(const QStringList& arguments, std::vector<std::string>& storage) {
    // Assigning rather than appending drops the strings of an earlier call, so a caller can use
    // one vector for several reads. The vector is the caller's because argv points into its
    // strings, which must still be there after this returns.
    storage = {"program"};
    for (const QString& argument : arguments) {
        storage.push_back(argument.toStdString());
    }
    // Collected only once storage is complete: a later push_back could move the strings and leave
    // the pointers collected so far dangling.
    std::vector<char*> argv;
    for (std::string& argument : storage) {
        argv.push_back(argument.data());
    }
    // Ends the list the way main's argv ends. The count passed below comes from storage, so this
    // entry is not counted.
    argv.push_back(nullptr);
    return ReadCommandLine(int(storage.size()), argv.data(), Options);
}

// Stops at QtArgumentCount(), which leaves out the closing null pointer; a std::string cannot be
// made from that one. The program name is part of the result.
QStringList QtPart(const TCommandLine& line) {
    QStringList arguments;
    for (int i = 0; i < line.QtArgumentCount(); ++i) {
        arguments << QString::fromStdString(line.QtArguments[i]);
    }
    return arguments;
}

} // namespace

// Lets a TRequest travel in the test data, from addColumn to QFETCH. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(TCommandLine::TRequest)

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    // QTest pairs this with reads() by its name: it fills the table first, then reads() runs once
    // for each row.
    void reads_data();
    void reads();
    void qtArgumentsEndInANullPointer();
    void lastOfARepeatedOptionCounts();
    void argumentKeepsItsBytes_data();
    void argumentKeepsItsBytes();
    void usageHasALinePerOption();
};

// In the misuse rows the last column holds the start of the message, and the Qt list, the folder
// and the flag are expected empty, even when a good argument came before the bad one.
void CommandLineTest::reads_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<TRequest>("request");
    QTest::addColumn<QStringList>("qt");  // what Qt is given after the program name
    QTest::addColumn<QString>("folder");  // the argument of --folder, "-" when not given
    QTest::addColumn<bool>("quiet");      // --quiet given
    QTest::addColumn<QString>("problem"); // the misuse's text begins with this

    using L = QStringList;
    QTest::newRow("nothing") << L{} << TRequest::Run << L{} << "-" << false << "";
    QTest::newRow("help") << L{"--help"} << TRequest::Help << L{} << "-" << false << "";
    QTest::newRow("version") << L{"--version"} << TRequest::Version << L{} << "-" << false << "";
    // The order does not decide here: "--version" comes first and the request is still Help.
    QTest::newRow("help wins over version")
        << L{"--version", "--help"} << TRequest::Help << L{} << "-" << false << "";
    QTest::newRow("folder") << L{"--folder", "a b"} << TRequest::Run << L{} << "a b" << false << "";
    // Only the first "=" separates the option from its argument, so "--folder=x=y" gives "x=y".
    QTest::newRow("folder joined")
        << L{"--folder=x=y"} << TRequest::Run << L{} << "x=y" << false << "";
    QTest::newRow("flag") << L{"--quiet"} << TRequest::Run << L{} << "-" << true << "";
    QTest::newRow("Qt options with values")
        << L{"-platform", "offscreen", "-display", ":1", "-session", "id_1"} << TRequest::Run
        << L{"-platform", "offscreen", "-display", ":1", "-session", "id_1"} << "-" << false << "";
    // "--platform" reaches Qt as "-platform"; its value follows unchanged.
    QTest::newRow("Qt options with two dashes go on with one")
        << L{"--platform", "offscreen", "--reverse"} << TRequest::Run
        << L{"-platform", "offscreen", "-reverse"} << "-" << false << "";
    QTest::newRow("Qt style both ways")
        << L{"-style=Fusion", "-style", "Windows", "-stylesheet=a.qss"} << TRequest::Run
        << L{"-style=Fusion", "-style", "Windows", "-stylesheet=a.qss"} << "-" << false << "";
    QTest::newRow("Qt debugger port") << L{"-qmljsdebugger=port:1234"} << TRequest::Run
                                      << L{"-qmljsdebugger=port:1234"} << "-" << false << "";
    QTest::newRow("own and Qt's mixed")
        << L{"-platform", "xcb", "--folder", "f", "-widgetcount", "--quiet"} << TRequest::Run
        << L{"-platform", "xcb", "-widgetcount"} << "f" << true << "";
    // The value is taken together with its option, so this "--help" is a window title and the
    // request stays Run.
    QTest::newRow("a Qt option's value is not read as an option")
        << L{"-qwindowtitle", "--help"} << TRequest::Run << L{"-qwindowtitle", "--help"} << "-"
        << false << "";

    // Options match by their whole name: "--folders" is not taken as "--folder" with something
    // behind it. The message is about this first mistake, not about the "x" that follows.
    QTest::newRow("unknown option") << L{"--folders", "x"} << TRequest::Misuse << L{} << "-"
                                    << false << "unknown option --folders";
    QTest::newRow("unknown short option")
        << L{"-h"} << TRequest::Misuse << L{} << "-" << false << "unknown option -h";
    QTest::newRow("a plain argument") << L{"qordata.dat"} << TRequest::Misuse << L{} << "-" << false
                                      << "unexpected argument qordata.dat";
    // A misuse outranks a request for help that was already read.
    QTest::newRow("misuse after help")
        << L{"--help", "extra"} << TRequest::Misuse << L{} << "-" << false << "unexpected argument";
    QTest::newRow("folder missing")
        << L{"--folder"} << TRequest::Misuse << L{} << "-" << false << "--folder needs FOLDER";
    // An empty argument counts as a missing one and gives the same message as a bare "--folder".
    QTest::newRow("folder empty") << L{"--folder="} << TRequest::Misuse << L{} << "-" << false
                                  << "--folder needs FOLDER";
    QTest::newRow("flag with a value")
        << L{"--quiet=yes"} << TRequest::Misuse << L{} << "-" << false << "--quiet takes no";
    QTest::newRow("help with a value")
        << L{"--help=all"} << TRequest::Misuse << L{} << "-" << false << "--help takes no";
    QTest::newRow("Qt option without its value")
        << L{"-platform"} << TRequest::Misuse << L{} << "-" << false << "-platform needs a value";
    QTest::newRow("Qt flag with a value")
        << L{"-reverse=1"} << TRequest::Misuse << L{} << "-" << false << "-reverse takes no";
    // This option takes its value only as the next argument, unlike "-style", which is accepted
    // both ways above.
    QTest::newRow("Qt option that takes no value apart")
        << L{"-platform=offscreen"} << TRequest::Misuse << L{} << "-" << false
        << "-platform takes no";
    // The opposite case: here the value has to be joined with "=".
    QTest::newRow("Qt debugger without a port")
        << L{"-qmljsdebugger"} << TRequest::Misuse << L{} << "-" << false << "-qmljsdebugger needs";
    // A dash alone counts as an option, not as a plain argument, whereas the empty text in the
    // next row counts as plain.
    QTest::newRow("a lone dash") << L{"-"} << TRequest::Misuse << L{} << "-" << false
                                 << "unknown option -";
    QTest::newRow("an empty argument")
        << L{""} << TRequest::Misuse << L{} << "-" << false << "unexpected argument";
}

void CommandLineTest::argumentKeepsItsBytes_data() {
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QByteArray>("folder");
    QTest::newRow("Latin-1, apart")
        << QByteArrayList{"--folder", "club\xe9"} << QByteArray("club\xe9");
    // Neither row is valid UTF-8, so a conversion to QString and back would change the bytes and
    // fail the comparison.
    QTest::newRow("stray bytes, joined")
        << QByteArrayList{"--folder=\xff\x80/\xc3"} << QByteArray("\xff\x80/\xc3");
}

// No decoding on the way: a name that is no UTF-8 still names its folder.
void CommandLineTest::argumentKeepsItsBytes() {
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArray, folder);
    // The argument list is built here and not by Read(), because Read() takes QStrings and would
    // turn the bytes into UTF-8 first.
    std::vector<std::string> storage{"program"};
    for (const QByteArray& argument : arguments) {
        storage.push_back(argument.toStdString());
    }
    std::vector<char*> argv;
    for (std::string& argument : storage) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const TCommandLine line = ReadCommandLine(int(storage.size()), argv.data(), Options);
    QCOMPARE(line.Request, TRequest::Run);
    const std::string* given = line.Value("--folder");
    // Checked before the pointer is followed below; a null pointer is how Value() says that an
    // option was not given.
    QVERIFY(given != nullptr);
    QCOMPARE(QByteArray::fromStdString(*given), folder);
}

void CommandLineTest::reads() {
    QFETCH(QStringList, arguments);
    QFETCH(TRequest, request);
    QFETCH(QStringList, qt);
    QFETCH(QString, folder);
    QFETCH(bool, quiet);
    QFETCH(QString, problem);

    // Declared before the result, and so destroyed after it, since the result may point into these
    // strings.
    std::vector<std::string> storage;
    const TCommandLine line = Read(arguments, storage);
    QCOMPARE(line.Request, request);
    QCOMPARE(QtPart(line), QStringList{"program"} + qt);
    const std::string* given = line.Value("--folder");
    // "-" stands for an option that was not given, which keeps that apart from an argument that is
    // present. No row passes "-" as a folder.
    QCOMPARE(given ? QString::fromStdString(*given) : QString("-"), folder);
    QCOMPARE(line.Value("--quiet") != nullptr, quiet);
    QVERIFY2(QString::fromStdString(line.Problem).startsWith(problem), line.Problem.c_str());
    // Needed beside the check above: every text starts with the empty text, so a row that expects
    // no problem would otherwise pass with any message.
    QCOMPARE(line.Problem.empty(), problem.isEmpty());
}

// QApplication reads argv up to argc and keeps it; the list ends as argv does.
void CommandLineTest::qtArgumentsEndInANullPointer() {
    std::vector<std::string> storage;
    for (const QStringList& arguments :
         {QStringList{}, QStringList{"-platform", "xcb"}, QStringList{"--bogus"}}) {
        // The last of the three lists is a misuse: even then the Qt arguments have to be a
        // well-formed list with the program name in front.
        const TCommandLine line = Read(arguments, storage);
        QCOMPARE(int(line.QtArguments.size()), line.QtArgumentCount() + 1);
        QCOMPARE(line.QtArguments.back(), nullptr);
        QCOMPARE(line.QtArguments.front(), storage.front().data());
    }
}

void CommandLineTest::lastOfARepeatedOptionCounts() {
    std::vector<std::string> storage;
    // The two ways of writing the option are mixed on purpose: the joined "two" replaces the "one"
    // given as a separate argument.
    const TCommandLine line = Read({"--folder", "one", "--folder=two"}, storage);
    QCOMPARE(line.Request, TRequest::Run);
    QCOMPARE(*line.Value("--folder"), std::string("two"));
}

void CommandLineTest::usageHasALinePerOption() {
    const QStringList lines = QString::fromStdString(Usage("program", Options)).split('\n');
    QCOMPARE(lines.first(), QString("usage: program [--folder FOLDER] [--quiet] [Qt option]..."));
    QCOMPARE(lines.last(), QString()); // ends with a newline
    const QStringList expected{"--folder FOLDER", "--quiet", "--help", "--version"};
    // The usage line, four options, one line on Qt's options and the empty piece after the last
    // newline: 1 + 4 + 1 + 1 = 7.
    QCOMPARE(lines.size(), 1 + expected.size() + 1 + 1);
    for (int i = 0; i < expected.size(); ++i) {
        QVERIFY2(lines[1 + i].startsWith("  " + expected[i] + "  "), qPrintable(lines[1 + i]));
    }
    // Also guards the column comparison below: with "work in" certain to be found, a missing
    // version text gives -1 there and fails instead of matching another -1.
    QVERIFY(lines[1].endsWith("work in FOLDER"));
    QVERIFY(lines[3].endsWith("print this help and end"));
    // The descriptions start in one column.
    QCOMPARE(lines[1].indexOf("work in"), lines[4].indexOf("print the version"));
    QVERIFY(lines[5].contains("-platform"));
}

// No application object is made, as reading a command line needs none and each test passes its own
// arguments.
QTEST_APPLESS_MAIN(CommandLineTest)
#include "commandline_test.moc"
