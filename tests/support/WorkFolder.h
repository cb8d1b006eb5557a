// A fresh temporary working folder for one test, since the program keeps its league in
// the working directory, and the few file helpers the reliability tests share.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class WorkFolder {
public:
    // Makes the folder and enters it; the destructor leaves it and removes it, giving
    // back any rights a test took away.
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    QString Path() const { return Path_; }
    bool Valid() const { return !Path_.isEmpty(); }

    // Write rights on the folder: without them a save cannot place its new file.
    void SetWritable(bool writable) const;

private:
    QString Path_;
    QString Previous_;
};

// The whole content of a file, or a null array when it cannot be read.
QByteArray ReadFileBytes(const QString& path);
bool WriteFileBytes(const QString& path, const QByteArray& bytes);
// Every name in a folder except "." and "..", hidden ones included, sorted.
QStringList FolderEntries(const QString& path);
