// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary working folder (TemporaryFolder.h) and whole files (WholeFile.h) as
// the Qt tests use them, with QString paths and QByteArray contents.
#pragma once

#include "TemporaryFolder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class WorkFolder {
public:
    // Makes the folder and enters it; the destructor leaves it and removes it, giving
    // back any rights a test took away.
    WorkFolder() = default;

    QString Path() const { return QString::fromStdString(Folder_.Path()); }
    bool Valid() const { return Folder_.Valid(); }

    // Write rights on the folder: without them a save cannot place its new file.
    void SetWritable(bool writable) const;

private:
    TTemporaryFolder Folder_{"velkor-work"};
};

// The whole content of a file, or a null array when it cannot be read.
QByteArray ReadFileBytes(const QString& path);
bool WriteFileBytes(const QString& path, const QByteArray& bytes);
// The league file a first start writes (Leagues.h).
QByteArray FirstStartImageBytes();
// Every name in a folder except "." and "..", hidden ones included, sorted.
QStringList FolderEntries(const QString& path);
