// Temporary working folders and file helpers for the reliability tests.
#include "WorkFolder.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

WorkFolder::WorkFolder() : Previous_(QDir::currentPath()) {
    QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/velkor-reliability-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.constData()) != 0) {
        return;
    }
    Path_ = QString::fromLocal8Bit(pattern);
}

WorkFolder::~WorkFolder() {
    if (Path_.isEmpty()) {
        return;
    }
    (void)::chdir(Previous_.toLocal8Bit().constData());
    std::error_code ignored;
    const fs::path root = Path_.toStdString();
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(root, ignored)) {
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(root, ignored);
}

void WorkFolder::SetWritable(bool writable) const {
    ::chmod(Path_.toLocal8Bit().constData(), writable ? 0755 : 0555);
}

QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    QByteArray bytes = file.readAll();
    // An empty file reads as an empty, not a null, array.
    return bytes.isNull() ? QByteArray("") : bytes;
}

bool WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QStringList FolderEntries(const QString& path) {
    QStringList names =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}
