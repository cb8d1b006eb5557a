// SPDX-License-Identifier: GPL-3.0-or-later
// The window "Eerdere versies": every kept version of the league, newest first, with the
// time of the save that wrote it and what it differs in from the league of now; the
// chosen version's ranking beside the list; "Terugzetten" puts it back, "Sluiten" hides
// the window. The main window makes it when it is first asked for, hands it the one league
// and shows what a restore put back.
#pragma once

#include "form.h"

#include "versions.h"

#include <functional>
#include <vector>

class QTreeWidget;
class TBitBtn;
class TLabel;

class TForm4 : public TForm {
public:
    explicit TForm4(qordeclar::TLeague& league, QWidget* parent = nullptr);

    TLabel* Label1;
    QTreeWidget* ListView1; // the versions
    TLabel* Label2;
    QTreeWidget* ListView2; // the chosen version's ranking
    TBitBtn* BitBtn1;       // "Terugzetten"
    TBitBtn* BitBtn2;       // "Sluiten"

    // Reads the kept versions anew, each once, and lists them against the league in
    // memory; the version of the file `chosen` stays chosen, else the newest is.
    void ShowVersions(const std::string& chosen = {});

    // Back in the window: what each version differs in from the league now, which the
    // main window may have changed meanwhile.
    void FormActivate();
    void ListView1Change();
    void BitBtn1Click();
    void BitBtn2Click();

    // After a restore: the main window shows the league as after an activation.
    std::function<void()> OnRestored;

private:
    const qordeclar::versions::TVersion* Chosen() const;
    QString DifferenceText(const qordeclar::versions::TVersion& version) const;

    qordeclar::TLeague& League;
    std::vector<qordeclar::versions::TVersion> Versions;
};
