// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the PDF export: a minimal Qt program that writes one page of text with
// QPdfWriter on the offscreen platform and ends.
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QPdfWriter writer(argc > 1 ? argv[1] : "floor.pdf");
    QPainter painter(&writer);
    painter.drawText(QPointF(200, 200), "Competitiestand");
    return painter.end() ? 0 : 1;
}
