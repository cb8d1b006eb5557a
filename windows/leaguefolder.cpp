// SPDX-License-Identifier: GPL-3.0-or-later
// Entering the league folder: made like `mkdir -p`, then entered, each failure with the
// system's own reason in the user's language. The folder's name stays the bytes it was
// given from the command line to the system calls: a name from an old disk or another
// system's encoding must reach the folder it names, not one spelt after a decoding.
#include "leaguefolder.h"

#include "application.h"

#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Flushes the folder that holds the folder `path` just made: until then a power cut may
// take the new folder, and the league saved in it, away. 0, or the errno.
int FlushParent(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string parent = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : path.substr(0, slash);
    const int fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
int MakeFolders(const std::string& path) {
    for (std::size_t end = 1; end <= path.size(); ++end) {
        if (end < path.size() && path[end] != '/') {
            continue;
        }
        const std::string prefix = path.substr(0, end);
        if (prefix.ends_with('/')) {
            continue;
        }
        if (mkdir(prefix.c_str(), 0777) == 0) {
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

QString EnterLeagueFolder(const std::string& folder) {
    if (const int error = MakeFolders(folder)) {
        return QStringLiteral("De competitiemap \"%1\" kan niet worden aangemaakt: %2")
            .arg(FolderForDisplay(folder), Reason(error));
    }
    if (chdir(folder.c_str()) != 0) {
        return QStringLiteral("De competitiemap \"%1\" kan niet worden geopend: %2")
            .arg(FolderForDisplay(folder), Reason(errno));
    }
    return {};
}

QString FolderForDisplay(const std::string& folder) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString shown = utf8(QByteArrayView(folder.data(), qsizetype(folder.size())));
    if (utf8.hasError()) {
        // The words GLib's file dialogs and file managers add, in Dutch.
        shown += QStringLiteral(" (ongeldige codering)");
    }
    return shown;
}

void ShowStartError(const QString& message) {
    TApplication application;
    application.ShowError(message);
}
