// SPDX-License-Identifier: GPL-3.0-or-later
// TPrintWait: the program while a page is handed to the print service. The windows keep
// being painted (Idle processes their events) under the busy cursor, but they take no
// input: a click or key that would press a button answers "Printing in progress" in the
// error box, every other key, click or close of a program window is dropped. Message
// boxes take their input as usual.
#pragma once

#include <QObject>

class TPrintWait : public QObject {
public:
    TPrintWait();
    ~TPrintWait() override;
    TPrintWait(const TPrintWait&) = delete;
    TPrintWait& operator=(const TPrintWait&) = delete;

    // Whether a print is being handed over now.
    static bool Active();
    // Handles the events that have come in, as a wait allows.
    static void Idle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

inline constexpr const char* PrintingInProgressMessage = "Printing in progress";
