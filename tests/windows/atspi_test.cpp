// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader gets over AT-SPI, asked as one asks, on the accessibility bus of
// the test's own session (with-accessibility-bus runs this on its own X server): the
// main grid's size, each cell's text and role, the headers, the focused cell, and the
// ranking list's rows; the history window's versions and the chosen one's ranking; and
// the events the grid sends while a tool listens.
#include "AccessibilityEvents.h"
#include "Patience.h"
#include "programfixture.h"

#include "bitbtn.h"
#include "listbox.h"
#include "qorunit1.h"
#include "qorunit3.h"
#include "qorunit4.h"
#include "stringgrid.h"

#include "WorkFolder.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <optional>

namespace {

const QString Accessible = "org.a11y.atspi.Accessible";
const QString Table = "org.a11y.atspi.Table";
const QString RootPath = "/org/a11y/atspi/accessible/root";

// AT-SPI state bits (AtspiStateType).
constexpr int StateEditable = 7;
constexpr int StateFocused = 12;

struct TObject {
    QString Service;
    QString Path;
};

QList<TObject> ReadObjects(const QVariant& value) {
    QList<TObject> objects;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        TObject object;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> object.Service >> path;
        argument.endStructure();
        object.Path = path.path();
        objects << object;
    }
    argument.endArray();
    return objects;
}

TObject ReadObject(const QVariant& value) {
    TObject object;
    QDBusObjectPath path;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginStructure();
    argument >> object.Service >> path;
    argument.endStructure();
    object.Path = path.path();
    return object;
}

} // namespace

class AtSpiTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void gridCellsHeadersAndFocus();
    void rankingRows();
    void historyVersionsAndRanking();
    void gridEventsWhileAToolListens();

private:
    // A call on this program's own accessible objects: asked without blocking, since
    // this very thread answers it.
    QDBusMessage Ask(const TObject& object, const QString& interface, const QString& method,
                     const QVariantList& arguments = {});
    QVariant Property(const TObject& object, const QString& interface, const QString& name);
    QList<TObject> Children(const TObject& object);
    QString Name(const TObject& object);
    QString RoleName(const TObject& object);
    QList<quint32> States(const TObject& object);
    // The first child of `from` with this role name and, when given, this name (a
    // window's controls are its children; a window is a child of the program's root).
    std::optional<TObject> Find(const TObject& from, const QString& roleName,
                                const QString& name = QString());
    // This program's root on the accessibility bus, as the registry lists it.
    std::optional<TObject> ProgramRoot();

    std::optional<QDBusConnection> Bus;
};

void AtSpiTest::initTestCase() {
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), Patience);
    const QDBusReply<QString> address =
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
    QVERIFY2(address.isValid(), qPrintable(address.error().message()));
    Bus = QDBusConnection::connectToBus(address.value(), "velkor-atspi-test");
    QVERIFY2(Bus->isConnected(), qPrintable(Bus->lastError().message()));
}

QDBusMessage AtSpiTest::Ask(const TObject& object, const QString& interface, const QString& method,
                            const QVariantList& arguments) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(object.Service, object.Path, interface, method);
    message.setArguments(arguments);
    QDBusPendingCall call = Bus->asyncCall(message, 10000);
    // The call's own timeout is the shorter one; this bound only keeps a wedged bus
    // from holding the test.
    if (!QTest::qWaitFor([&call] { return call.isFinished(); }, 12000)) {
        return message.createErrorReply(QDBusError::Timeout, QStringLiteral("no answer"));
    }
    return call.reply();
}

QVariant AtSpiTest::Property(const TObject& object, const QString& interface, const QString& name) {
    const QDBusMessage reply =
        Ask(object, "org.freedesktop.DBus.Properties", "Get", {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QList<TObject> AtSpiTest::Children(const TObject& object) {
    const QDBusMessage reply = Ask(object, Accessible, "GetChildren");
    return reply.arguments().isEmpty() ? QList<TObject>() : ReadObjects(reply.arguments().first());
}

QString AtSpiTest::Name(const TObject& object) {
    return Property(object, Accessible, "Name").toString();
}

QString AtSpiTest::RoleName(const TObject& object) {
    const QDBusMessage reply = Ask(object, Accessible, "GetRoleName");
    return reply.arguments().isEmpty() ? QString() : reply.arguments().first().toString();
}

QList<quint32> AtSpiTest::States(const TObject& object) {
    const QDBusMessage reply = Ask(object, Accessible, "GetState");
    QList<quint32> words;
    if (!reply.arguments().isEmpty()) {
        const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
        argument >> words;
    }
    return words;
}

bool Has(const QList<quint32>& words, int state) {
    return words.size() > state / 32 && (words[state / 32] >> (state % 32)) & 1U;
}

std::optional<TObject> AtSpiTest::Find(const TObject& from, const QString& roleName,
                                       const QString& name) {
    for (const TObject& child : Children(from)) {
        if (RoleName(child) == roleName && (name.isEmpty() || Name(child) == name)) {
            return child;
        }
    }
    return std::nullopt;
}

std::optional<TObject> AtSpiTest::ProgramRoot() {
    // The registry is another process: plain calls are fine there.
    const QDBusMessage reply = Bus->call(QDBusMessage::createMethodCall(
        "org.a11y.atspi.Registry", RootPath, Accessible, "GetChildren"));
    if (reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    for (const TObject& program : ReadObjects(reply.arguments().first())) {
        const QDBusReply<uint> pid = Bus->call(
            QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus", "GetConnectionUnixProcessID")
            << program.Service);
        if (pid.isValid() && qint64(pid.value()) == QCoreApplication::applicationPid()) {
            return TObject{program.Service, RootPath};
        }
    }
    return std::nullopt;
}

void AtSpiTest::gridCellsHeadersAndFocus() {
    TProgram program(ThreePlayers());
    QVERIFY(program.Start());
    std::optional<TObject> root;
    QTRY_VERIFY_WITH_TIMEOUT((root = ProgramRoot()).has_value(), Patience);
    std::optional<TObject> window;
    QTRY_VERIFY_WITH_TIMEOUT((window = Find(*root, "filler", "Parvex Windows")).has_value(),
                             Patience);
    const std::optional<TObject> grid = Find(*window, "table");
    QVERIFY(grid);
    QCOMPARE(Property(*grid, Table, "NRows").toInt(), 16);
    QCOMPARE(Property(*grid, Table, "NColumns").toInt(), 7);

    auto cellAt = [&](int row, int col) {
        const QDBusMessage reply = Ask(*grid, Table, "GetAccessibleAt", {row, col});
        return reply.arguments().isEmpty() ? TObject() : ReadObject(reply.arguments().first());
    };
    // Every cell's text, as the grid holds it.
    TStringGrid* shown = program.Form1->StringGrid1;
    for (int row = 0; row < 16; ++row) {
        for (int col = 0; col < 7; ++col) {
            QCOMPARE(Name(cellAt(row, col)), shown->Cell(col, row));
        }
    }
    // Bram's win with White against Anna, its headers, and their roles.
    const TObject result = cellAt(2, 1);
    QCOMPARE(Name(result), QString("3"));
    QCOMPARE(RoleName(result), QString("cell"));
    QVERIFY(Has(States(result), StateEditable));
    QCOMPARE(Name(cellAt(0, 1)), QString("W"));
    QCOMPARE(Name(cellAt(0, 4)), QString("Z"));
    QCOMPARE(RoleName(cellAt(0, 1)), QString("column header"));
    QCOMPARE(Name(cellAt(2, 0)), QString("Bram Jansen"));
    QCOMPARE(RoleName(cellAt(2, 0)), QString("row header"));

    // The cell the user moves to is the focused one.
    TProgram::ClickCell(shown, 3, 4);
    QVERIFY(shown->hasFocus());
    QVERIFY(Has(States(cellAt(4, 3)), StateFocused));
    QVERIFY(!Has(States(cellAt(2, 1)), StateFocused));
    TProgram::Key(Qt::Key_Down);
    QVERIFY(Has(States(cellAt(5, 3)), StateFocused));
    QVERIFY(!Has(States(cellAt(4, 3)), StateFocused));
}

void AtSpiTest::rankingRows() {
    TProgram program(ThreePlayers());
    QVERIFY(program.Start());
    QVERIFY(program.ShowRanking());
    std::optional<TObject> root;
    QTRY_VERIFY_WITH_TIMEOUT((root = ProgramRoot()).has_value(), Patience);
    std::optional<TObject> window;
    QTRY_VERIFY_WITH_TIMEOUT((window = Find(*root, "filler", "Ranglijst")).has_value(), Patience);
    // The lists in their order in the window: the place numbers first, then the names.
    QList<TObject> lists;
    for (const TObject& child : Children(*window)) {
        if (RoleName(child) == "list") {
            lists << child;
        }
    }
    QCOMPARE(lists.size(), 10);
    const QList<TObject> names = Children(lists[1]);
    QCOMPARE(names.size(), 15);
    TListBox* list = program.Form3->ListBox2;
    for (int i = 0; i < 15; ++i) {
        QCOMPARE(Name(names[i]), list->Item(i));
        QCOMPARE(RoleName(names[i]), QString("list item"));
    }
    QCOMPARE(Name(names[0]), QString("Bram Jansen"));
}

void AtSpiTest::historyVersionsAndRanking() {
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    TProgram program(ThreePlayers());
    QVERIFY(QDir().mkdir(program.Folder() + "/qordata-backups"));
    QVERIFY(WriteFileBytes(program.Folder() + "/qordata-backups/seizoen-tot-20260528.dat",
                           ImageBytes(NothingPlayedThen([](qordeclar::TLeagueRecord& record) {
                               record.SetName(1, "Anna");
                               Store(record, {1, 2, 1, qordeclar::Won});
                           }))));
    QVERIFY(program.Start());
    TProgram::Key(Qt::Key_H, Qt::ControlModifier);
    std::optional<TObject> root;
    QTRY_VERIFY_WITH_TIMEOUT((root = ProgramRoot()).has_value(), Patience);
    std::optional<TObject> window;
    QTRY_VERIFY_WITH_TIMEOUT((window = Find(*root, "filler", "Eerdere versies")).has_value(),
                             Patience);
    QList<TObject> tables;
    for (const TObject& child : Children(*window)) {
        if (RoleName(child) == "tree") {
            tables << child;
        }
    }
    QCOMPARE(tables.size(), 2);
    QCOMPARE(Name(tables[0]), QString("Eerdere versies"));
    QCOMPARE(Name(tables[1]), QString("Ranglijst van deze versie"));
    auto cellAt = [&](const TObject& table, int row, int col) {
        const QDBusMessage reply = Ask(table, Table, "GetAccessibleAt", {row, col});
        return reply.arguments().isEmpty() ? QString()
                                           : Name(ReadObject(reply.arguments().first()));
    };
    QCOMPARE(Property(tables[0], Table, "NRows").toInt(), 1);
    QCOMPARE(cellAt(tables[0], 0, 1), QString("seizoen"));
    QCOMPARE(cellAt(tables[0], 0, 2),
             QString("8 uitslagen minder, 1 uitslag anders, naam van speler 1 anders en 2 meer"));
    QCOMPARE(Property(tables[1], Table, "NRows").toInt(), 2);
    QCOMPARE(cellAt(tables[1], 0, 1), QString("Anna"));
    QCOMPARE(cellAt(tables[1], 0, 3), QString("3000"));
    qunsetenv("XDG_STATE_HOME");
}

void AtSpiTest::gridEventsWhileAToolListens() {
    QVERIFY(QAccessible::isActive());
    TProgram program(ThreePlayers());
    QVERIFY(program.Start());
    TStringGrid* grid = program.Form1->StringGrid1;
    TAccessibilityEvents recorder(grid);
    QList<TSeenEvent>& events = recorder.Events;
    // A whole new view of the grid is one table change, once the fill is done.
    program.SpinTo(3);
    QCOMPARE(recorder.CountOf(QAccessible::TableModelChanged), 0);
    QTRY_COMPARE(recorder.CountOf(QAccessible::TableModelChanged), 1);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(recorder.CountOf(QAccessible::TableModelChanged), 1);
    // A click on another cell moves the focus and the selection to it.
    events.clear();
    TProgram::ClickCell(grid, 5, 6);
    QCOMPARE(recorder.CountOf(QAccessible::Focus), 1);
    QCOMPARE(recorder.CountOf(QAccessible::Selection), 1);
    for (const TSeenEvent& event : events) {
        QCOMPARE(event.Child, 6 * grid->ColCount() + 5);
    }
    // A block selected with Shift is a change within the selection.
    events.clear();
    TProgram::Key(Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(recorder.CountOf(QAccessible::SelectionWithin), 1);
}

QTEST_MAIN(AtSpiTest)
#include "atspi_test.moc"
