// SPDX-License-Identifier: GPL-3.0-or-later
// Printing a report window on the default printer: the window turns white, loses its two
// buttons, and its client area goes onto one page at its on-screen size in inches, placed
// at the top-left corner of the printable area; then buttons and colour come back.
#pragma once

#include <stdexcept>

class QColor;
class QWidget;
class TForm;

// Raised when no page can be printed; the application's dispatch point shows it.
class EPrinter : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* NoDefaultPrinterMessage =
    "There is no default printer currently selected";
inline constexpr const char* PrinterNotValidMessage = "Printer selected is not valid";

// Prints `window` without `printButton` and `backButton`; afterwards, also when printing
// fails, both buttons are shown again and the window has `designColor`. Throws EPrinter.
void PrintForm(TForm& window, QWidget& printButton, QWidget& backButton, const QColor& designColor);

// True while the window holding `widget` is being painted for the printer: controls then
// leave out what only the screen shows (selection, focus frame, current cell).
bool IsBeingPrinted(const QWidget* widget);
