// SPDX-License-Identifier: GPL-3.0-or-later
// The league folder given on the command line: velkor keeps its league file in its
// working folder, so it works in that folder, made when missing. When the folder can be
// neither made nor entered, the user is told why in the standard error box, so that a
// start from the menu that ends at once does not end without a word.
#pragma once

#include <QString>

#include <string>

// Makes `folder` (the bytes of the command line, whatever their encoding) with its missing
// parents and makes it the working folder. Returns the message for the user when that
// fails, naming the folder and the system's reason; an empty text when velkor works in the
// folder now.
QString EnterLeagueFolder(const std::string& folder);

// A folder's name as a file manager shows it: UTF-8, each byte that is none shown as
// U+FFFD and the name then marked " (ongeldige codering)".
QString FolderForDisplay(const std::string& folder);

// The error box with `message`, shown before there are any windows. Needs the
// QApplication and no application object of the program yet.
void ShowStartError(const QString& message);
