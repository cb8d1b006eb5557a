// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the HTML, CSV and JSON exports: a bare Qt program that starts its core
// application object and ends.
#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    return 0;
}
