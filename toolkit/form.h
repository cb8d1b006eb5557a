// SPDX-License-Identifier: GPL-3.0-or-later
// TForm, the base of every window of the program.
//
// Usage:
//   class TForm9 : public TForm {                 // a window derives from TForm
//   public: TForm9() {
//       SetCaption("Ranglijst"); SetColor(clSilver); SetDesignSize(605, 465);  // outer size;
//       setFont(DesignFont("MS Sans Serif", 11));  // the client area becomes 8 narrower, 27 lower
//       Button = new TBitBtn(this); Button->SetBounds(467, 405, 59, 25);  // client coordinates
//       Button->OnClick = [this] { ButtonClick(); }; } ... };
//   Form9 = Application().CreateForm<TForm9>();     // the application owns its windows
//   Form9->Show();    // not modal: visible, brought to the front, centred at its first showing
//   Form9->Close();   // OnClose (if set) runs, then it hides; the main window ends the program
// Every On... handler (OnActivate, OnClose, OnClick, OnChange, OnSetEditText) runs through
// Dispatch() (application.h): an exception it throws ends the handler and shows the error
// box, and never passes through Qt.
#pragma once

#include <QColor>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>

class TForm : public QWidget {
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    QString Caption() const { return windowTitle(); }

    // The background of the window and of every label on it.
    void SetColor(const QColor& color);
    QColor Color() const;

    // The outer size of a window with a classic frame; the client area is 8 pixels
    // narrower and 27 pixels lower.
    void SetDesignSize(int outerWidth, int outerHeight);
    static constexpr int FrameWidth = 8;
    static constexpr int FrameHeight = 27;

    // Shows the window without modality, restored when it was minimised, and brings it to
    // the front. The first showing centres it, with the frame the window manager draws, on
    // the screen's available area (its top-left corner kept inside that area when the
    // screen is smaller); later ones leave it where the user put it. A failure of a
    // handler that showing raises is thrown from here.
    void Show();
    // Asks the window to close: OnClose runs first; an exception there keeps it open.
    // Called from a handler, a failure of a handler that closing raises (OnClose, or
    // the activation of the window that comes to the front) is thrown from here.
    void Close();

    // Raised when the window becomes the program's active window (see TApplication).
    std::function<void()> OnActivate;
    // Raised when the window closes; afterwards it is hidden (the main window ends the
    // program instead).
    std::function<void()> OnClose;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QMargins ExpectedFrame() const;
    void PlaceCentred(const QMargins& frame);
    void CentreWithDrawnFrame();

    bool ShownBefore_ = false;
    bool AwaitingFrame_ = false;
    QMargins PlacedWithFrame_;
};
