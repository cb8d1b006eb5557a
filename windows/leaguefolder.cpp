// SPDX-License-Identifier: GPL-3.0-or-later
// Entering the league folder: made like `mkdir -p`, then entered, each failure with the
// system's own reason in the user's language.
#include "leaguefolder.h"

#include "application.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Flushes the folder that holds the folder `path` just made: until then a power cut may
// take the new folder, and the league saved in it, away. 0, or the errno.
int FlushParent(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray parent = slash < 0    ? QByteArray(".")
                              : slash == 0 ? QByteArray("/")
                                           : path.left(slash);
    const int fd = open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    int result;
    do {
        result = fsync(fd);
    } while (result != 0 && errno == EINTR);
    const int error = result == 0 ? 0 : errno;
    close(fd);
    return error;
}

// Makes every missing folder of `path`, from the outermost; 0, or the errno of the first
// folder that could not be made. A name that is there already is left to chdir, which
// says what is wrong with it: a file, or a link that leads nowhere.
int MakeFolders(const QByteArray& path) {
    for (qsizetype end = 1; end <= path.size(); ++end) {
        if (end < path.size() && path[end] != '/') {
            continue;
        }
        const QByteArray prefix = path.left(end);
        if (prefix.endsWith('/')) {
            continue;
        }
        if (mkdir(prefix.constData(), 0777) == 0) {
            if (const int error = FlushParent(prefix)) {
                return error;
            }
        } else if (errno != EEXIST) {
            return errno;
        }
    }
    return 0;
}

QString Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString EnterLeagueFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    if (const int error = MakeFolders(path)) {
        return QStringLiteral("De competitiemap \"%1\" kan niet worden aangemaakt: %2")
            .arg(folder, Reason(error));
    }
    if (chdir(path.constData()) != 0) {
        return QStringLiteral("De competitiemap \"%1\" kan niet worden geopend: %2")
            .arg(folder, Reason(errno));
    }
    return {};
}

void ShowStartError(const QString& message) {
    TApplication application;
    application.ShowError(message);
}
