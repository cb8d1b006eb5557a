// Answers the program's message boxes while a test's click runs inside them, and keeps
// what each box showed: the error box's text, title and icon, and the question box.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <vector>

struct SeenBox {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon;
    QStringList Buttons;
};

class BoxWatcher : public QObject {
public:
    // `answer` is the caption of the button to press in a box that has one of that
    // name ("Ja" or "Nee"); other boxes are closed with their OK button.
    explicit BoxWatcher(QString answer = QStringLiteral("Ja"));

    const std::vector<SeenBox>& Seen() const { return Seen_; }
    // The boxes with a stop icon, which is the error box.
    std::vector<SeenBox> Errors() const;
    void Clear() { Seen_.clear(); }

private:
    void Look();

    QString Answer_;
    QTimer Timer_;
    std::vector<SeenBox> Seen_;
};
