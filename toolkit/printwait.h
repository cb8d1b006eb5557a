// SPDX-License-Identifier: GPL-3.0-or-later
// TPrintWait: the program while a page is handed to the print service. The windows keep
// working under the busy cursor; a second print is refused ("Printing in progress"), and
// a command that would refill or hide the window being printed waits until the print has
// ended (WaitUntilPrinted). While such a command waits the windows are painted but take
// no input; message boxes take theirs as usual. Nothing here holds the print up: it goes
// on in whatever event loop runs, a message box's own included.
#pragma once

class QWidget;

class TPrintWait {
public:
    // The print of `window` has begun; it ends with End() or with this object.
    explicit TPrintWait(const QWidget& window);
    ~TPrintWait();
    TPrintWait(const TPrintWait&) = delete;
    TPrintWait& operator=(const TPrintWait&) = delete;

    // The print has ended: the busy cursor goes and the commands that waited go on.
    void End();

    // Whether a print is being handed over now.
    static bool Active();
    // Whether `window` is the one being printed now.
    static bool Printing(const QWidget* window);
    // Returns once no print of `window` (of any window, for null) is going on; events are
    // handled meanwhile, so the print goes on and ends within its bounds.
    static void WaitUntilPrinted(const QWidget* window);
};

inline constexpr const char* PrintingInProgressMessage = "Printing in progress";
