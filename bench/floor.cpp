// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the start-up benchmark: what Qt itself costs for a window like velkor's
// main window. One plain window of the main window's client size, 348 by 344, holding
// one plain table of 16 rows by 7 columns, and nothing else. Linked with first_frame.cpp,
// which ends it after its first frame.
#include <QApplication>
#include <QTableWidget>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(348, 344);
    auto* table = new QTableWidget(16, 7, &window);
    table->setGeometry(0, 32, 223, 275);
    window.show();
    return QApplication::exec();
}
