// SPDX-License-Identifier: GPL-3.0-or-later
// The window "Eerdere versies": its layout, the list of versions and the ranking of the
// chosen one, and its two buttons.
#include "qorunit4.h"

#include "screentext.h"

#include "application.h"
#include "bitbtn.h"
#include "colors.h"
#include "fonts.h"
#include "label.h"

#include "qordeclar.h"

#include <QDateTime>
#include <QHeaderView>
#include <QTreeWidget>

using namespace qordeclar;
using versions::EVersionKind;
using versions::TVersion;

namespace {

// Both time fields at zero stand for a time that is not known. The nanoseconds count in that test
// alone; the text stops at whole seconds, in local time.
QString WhenText(const TVersion& version) {
    if (version.SavedSeconds == 0 && version.SavedNanoseconds == 0) {
        return QStringLiteral("onbekend");
    }
    return QDateTime::fromSecsSinceEpoch(version.SavedSeconds)
        .toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
}

// Any kind other than Season reads as "reservekopie". The folder is added after either word, so a
// season from the state folder gives "seizoen in eigen map".
QString KindText(const TVersion& version) {
    QString kind = version.Kind == EVersionKind::Season ? QStringLiteral("seizoen")
                                                        : QStringLiteral("reservekopie");
    if (version.InStateFolder) {
        kind += QStringLiteral(" in eigen map");
    }
    return kind;
}

// A read-only list of rows in columns, as a screen reader reads a table.
QTreeWidget* MakeList(QWidget* parent, const QString& name, const QStringList& headers,
                      const QRect& bounds) {
    auto* list = new QTreeWidget(parent);
    list->setGeometry(bounds);
    list->setAccessibleName(name);
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    // Lets the view measure one row and use that height for the rest, which holds as long as no
    // row gets a taller font or a second line.
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAllColumnsShowFocus(true);
    return list;
}

} // namespace

// The window keeps a reference to the league, not a copy: the league must outlive the window, and
// later changes to it show up in the differences.
TForm4::TForm4(TLeague& league, QWidget* parent) : TForm(parent), League(league) {
    SetCaption(QStringLiteral("Eerdere versies"));
    SetColor(clSilver);
    SetDesignSize(868, 440);
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    OnActivate = [this] { FormActivate(); };

    Label1 = new TLabel(this);
    Label1->SetCaption(QStringLiteral("Bewaarde versies, de nieuwste bovenaan"));
    Label1->SetPosition(8, 8);
    ListView1 = MakeList(this, QStringLiteral("Eerdere versies"),
                         {QStringLiteral("Datum en tijd"), QStringLiteral("Soort"),
                          QStringLiteral("Verschil met nu")},
                         {8, 24, 590, 340});
    ListView1->setColumnWidth(0, 120);
    ListView1->setColumnWidth(1, 140);
    // ListView1Change uses ListView2 and BitBtn1, which are made further down. That works because
    // the list is still empty here, so no current item can change before they exist.
    connect(ListView1, &QTreeWidget::currentItemChanged, this,
            [this] { Dispatch([this] { ListView1Change(); }); });

    Label2 = new TLabel(this);
    Label2->SetCaption(QStringLiteral("Ranglijst van deze versie"));
    Label2->SetPosition(606, 8);
    ListView2 = MakeList(this, QStringLiteral("Ranglijst van deze versie"),
                         {QStringLiteral("Nr"), QStringLiteral("Naam"), QStringLiteral("Ptn"),
                          QStringLiteral("Gemiddeld")},
                         {606, 24, 246, 340});
    // These three columns take 26 + 118 + 40 = 184 of the 246 wide list; the average gets what
    // remains. With the horizontal scroll bar off, wider columns would push it out of reach.
    ListView2->setColumnWidth(0, 26);
    ListView2->setColumnWidth(1, 118);
    ListView2->setColumnWidth(2, 40);
    ListView2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    BitBtn1 = new TBitBtn(this, {680, 376, 90, 25}, QStringLiteral("Terugzetten"),
                          QStringLiteral(":/floppy.bmp"), [this] { BitBtn1Click(); });
    BitBtn2 = new TBitBtn(this, {776, 376, 76, 25}, QStringLiteral("Sluiten"),
                          QStringLiteral(":/door.bmp"), [this] { BitBtn2Click(); });

    setTabOrder(ListView1, ListView2);
    setTabOrder(ListView2, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    ListView1->setFocus();
}

// Row n of the list stands for Versions[n]; Chosen and FormActivate rely on that, so the list must
// not be sorted or filtered on its own. Replacing Versions also ends the life of any pointer
// Chosen gave out earlier.
void TForm4::ShowVersions(const std::string& chosen) {
    Versions = versions::ListVersions();
    // Clearing the list and setting the current item would otherwise fire ListView1Change while
    // the rows and Versions do not yet match. It is called once by hand at the end instead.
    const QSignalBlocker quiet(ListView1);
    ListView1->clear();
    QTreeWidgetItem* current = nullptr;
    for (const TVersion& version : Versions) {
        const QString difference = DifferenceText(version);
        auto* item =
            new QTreeWidgetItem(ListView1, {WhenText(version), KindText(version), difference});
        // The whole text also where the column is too narrow for it.
        item->setToolTip(2, difference);
        // The first row is taken provisionally and gives way to a row with the chosen name. With
        // names a, b, c and b chosen, current goes from a to b and stays there; with no match it
        // stays a. An empty list leaves it null.
        if (current == nullptr || version.Name == chosen) {
            current = item;
        }
    }
    ListView1->setCurrentItem(current);
    ListView1Change();
}

// Compares with the league as it is at the moment of the call, so the text goes stale when the
// league changes. Problem is read as UTF-8, unlike the league's own texts, which go through
// ToScreen.
QString TForm4::DifferenceText(const TVersion& version) const {
    return version.Readable
               ? ToScreen(versions::DifferenceText(version.LeagueRecord, League.LeagueRecord))
               : QStringLiteral("onleesbaar: ") + QString::fromStdString(version.Problem);
}

// Rewrites the third column in place, without reading the versions again, so the chosen row stays.
// The ranking beside it depends on the version alone and needs no refresh.
void TForm4::FormActivate() {
    for (std::size_t row = 0; row < Versions.size(); ++row) {
        if (QTreeWidgetItem* item = ListView1->topLevelItem(int(row))) {
            const QString difference = DifferenceText(Versions[row]);
            item->setText(2, difference);
            item->setToolTip(2, difference);
        }
    }
}

// Without a current item the index is -1 and the result is nullptr. Otherwise it points into
// Versions and holds until ShowVersions fills that anew.
const TVersion* TForm4::Chosen() const {
    const int row = ListView1->indexOfTopLevelItem(ListView1->currentItem());
    return row >= 0 && row < int(Versions.size()) ? &Versions[row] : nullptr;
}

// The old ranking is cleared before the checks, so nothing of the previous version stays beside an
// unreadable one or an empty list.
void TForm4::ListView1Change() {
    ListView2->clear();
    const TVersion* version = Chosen();
    BitBtn1->setEnabled(version != nullptr && version->Readable);
    if (version == nullptr || !version->Readable) {
        return;
    }
    const TRankingTable ranking = versions::RankingOf(version->LeagueRecord);
    for (int place = 1; place <= MaxPlayers; ++place) {
        // A player without a counted game has no place in the ranking.
        if (ranking.RankAverage[place].empty()) {
            continue;
        }
        // The row shows its real place number, even when an earlier place was skipped. The list
        // owns the item and deletes it in clear().
        new QTreeWidgetItem(ListView2, {QString::number(place), ToScreen(ranking.RankName[place]),
                                        ToScreen(ranking.RankPoints[place]).trimmed(),
                                        ToScreen(ranking.RankAverage[place]).trimmed()});
    }
}

void TForm4::BitBtn1Click() {
    const TVersion* version = Chosen();
    if (version == nullptr || !version->Readable) {
        return;
    }
    // This has to be a copy: ShowVersions takes the name by reference and replaces Versions before
    // comparing it, which would leave a reference into the old vector dangling.
    const std::string name = version->Name;
    const TLeagueRecord record = version->LeagueRecord;
    if (!Application().Confirm(QStringLiteral("Deze versie terugzetten? De huidige competitie "
                                              "blijft als reservekopie bewaard."))) {
        return;
    }
    versions::RestoreVersion(League, record);
    if (OnRestored) {
        OnRestored();
    }
    // The restore changed the league, so the versions are read and compared again. The restored
    // one stays chosen if its name is still listed.
    ShowVersions(name);
}

void TForm4::BitBtn2Click() {
    Close();
}
