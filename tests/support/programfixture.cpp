// SPDX-License-Identifier: GPL-3.0-or-later
// The program fixture: start-up in a temporary folder, real input, and a league record
// as file bytes and back.
#include "programfixture.h"
#include "WorkFolder.h"

#include "bitbtn.h"
#include "qorunit1.h"
#include "qorunit3.h"
#include "stringgrid.h"
#include "updown.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>

TProgram::TProgram(const std::optional<QByteArray>& file)
    : OldFolder(QDir::currentPath()), Dir(std::in_place, "velkor-program"),
      Path(QString::fromStdString(Dir->Path())) {
    QDir::setCurrent(Path);
    if (file) {
        WriteFile(*file);
    }
    Build();
}

TProgram::TProgram(const qordeclar::TLeagueRecord& league) : TProgram(ImageBytes(league)) {}

TProgram::TProgram(const TInFolder& folder) : OldFolder(QDir::currentPath()), Path(folder.Path) {
    QDir::setCurrent(Path);
    Build();
}

void TProgram::Build() {
    Started = StartProgram(League);
    Form1->OnActivate = [this] {
        ++Activations;
        Form1->FormActivate();
    };
}

TProgram::~TProgram() {
    {
        // Ends as main's return ends the program: what start-up made goes in the
        // reverse order of its making.
        const TStartup ended = std::move(Started);
    }
    QDir::setCurrent(OldFolder);
}

bool TProgram::Start() {
    Application->ShowMainForm();
    return QTest::qWaitFor([this] { return Activations >= 1; }) && WaitActive(Form1);
}

QString TProgram::DataPath() const {
    return QDir(Path).filePath(QStringLiteral("qordata.dat"));
}

QByteArray TProgram::FileBytes() const {
    return ReadFileBytes(DataPath());
}

void TProgram::WriteFile(const QByteArray& bytes) const {
    WriteFileBytes(DataPath(), bytes);
}

bool TProgram::WaitActive(QWidget* form) {
    return QTest::qWaitFor([form] { return QApplication::activeWindow() == form; });
}

void TProgram::ClickCell(TStringGrid* grid, int col, int row) {
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(col, row).center());
}

void TProgram::Type(const QString& text) {
    for (const QChar ch : text) {
        QWidget* target = QApplication::focusWidget();
        const Qt::Key key = ch == u' '     ? Qt::Key_Space
                            : ch.isDigit() ? Qt::Key(Qt::Key_0 + ch.digitValue())
                            : ch.toUpper().unicode() >= u'A' && ch.toUpper().unicode() <= u'Z'
                                ? Qt::Key(ch.toUpper().unicode())
                                : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, target, key, QString(ch), Qt::NoModifier);
    }
}

void TProgram::Key(int key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
}

void TProgram::Click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
}

void TProgram::SpinTo(int player) {
    // Bounded, so that a spinner that stops moving fails the test's check, not hangs it.
    for (int step = 0; step < qordeclar::MaxPlayers && League.SelectedPlayer < player; ++step) {
        Click(Form1->UpDown1->RightButton());
    }
    for (int step = 0; step < qordeclar::MaxPlayers && League.SelectedPlayer > player; ++step) {
        Click(Form1->UpDown1->LeftButton());
    }
}

bool TProgram::ShowRanking() {
    Click(Form1->BitBtn1); // "Berekenen"
    Click(Form1->BitBtn2); // "Printen ranglijst"
    return WaitActive(Form3);
}

QByteArray ImageBytes(const qordeclar::TLeagueRecord& record) {
    return QByteArray(reinterpret_cast<const char*>(record.image().data()),
                      static_cast<qsizetype>(record.image().size()));
}

qordeclar::TLeagueRecord RecordOf(const QByteArray& image) {
    qordeclar::TLeagueRecord record;
    std::copy_n(image.begin(), std::min<qsizetype>(image.size(), qordeclar::RecordSize),
                record.image().begin());
    return record;
}
