// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt face of the temporary working folder and of whole files.
#include "WorkFolder.h"
#include "Leagues.h"
#include "WholeFile.h"

#include <QDir>

#include <sys/stat.h>

void WorkFolder::SetWritable(bool writable) const {
    ::chmod(Folder_.Path().c_str(), writable ? 0755 : 0555);
}

QByteArray ReadFileBytes(const QString& path) {
    const std::optional<TBytes> bytes = ReadWholeFile(path.toStdString());
    if (!bytes) {
        return QByteArray();
    }
    // An empty file reads as an empty, not a null, array.
    return bytes->empty() ? QByteArray("")
                          : QByteArray(reinterpret_cast<const char*>(bytes->data()),
                                       static_cast<qsizetype>(bytes->size()));
}

QByteArray FirstStartImageBytes() {
    const TBytes image = FirstStartImage();
    return QByteArray(reinterpret_cast<const char*>(image.data()),
                      static_cast<qsizetype>(image.size()));
}

bool WriteFileBytes(const QString& path, const QByteArray& bytes) {
    return WriteWholeFile(path.toStdString(), TBytes(bytes.begin(), bytes.end()));
}

QStringList FolderEntries(const QString& path) {
    QStringList names =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}
