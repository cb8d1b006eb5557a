// The box is looked for on a short timer, which runs inside the box's own event loop.
#include "ErrorBoxCatcher.h"

#include <QApplication>
#include <QTest>

namespace reporttest {

ErrorBoxCatcher::ErrorBoxCatcher(std::function<void()> whileShown)
    : WhileShown_(std::move(whileShown)) {
    Timer_.setInterval(5);
    QObject::connect(&Timer_, &QTimer::timeout, [this] { Look(); });
    Timer_.start();
}

void ErrorBoxCatcher::Look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) {
        return;
    }
    Timer_.stop();
    Caught_ = true;
    Title_ = box->windowTitle();
    Text_ = box->text();
    Icon_ = box->icon();
    if (WhileShown_) {
        WhileShown_();
    }
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace reporttest
