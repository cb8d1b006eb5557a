// SPDX-License-Identifier: GPL-3.0-or-later
// One table of the errors files meet; anything rarer keeps the system's own text.
#include "errortext.h"

#include <cerrno>
#include <cstring>

namespace velkorexport {

namespace {

// One errno value with its Dutch text, a literal that stays valid for the whole run.
struct TErrorText {
    int Error;
    const char* Text;
};

constexpr TErrorText Texts[] = {
    {ENOENT, "bestaat niet"},
    {EACCES, "geen toestemming"},
    {EPERM, "niet toegestaan"},
    {ENOSPC, "de schijf is vol"},
    {EDQUOT, "de schijfruimte van de gebruiker is op"},
    {EFBIG, "het bestand wordt te groot"},
    {EROFS, "het bestandssysteem is alleen-lezen"},
    {EISDIR, "het is een map"},
    {ENOTDIR, "het is geen map"},
    {ELOOP, "te veel koppelingen na elkaar"},
    {EIO, "invoer-/uitvoerfout"},
    {EEXIST, "bestaat al"},
    {ENAMETOOLONG, "de naam is te lang"},
    {EXDEV, "ligt op een ander bestandssysteem"},
    {EPIPE, "de ontvanger is gesloten"},
};

} // namespace

// Scans the table from the top and stops at the first match, so ENOSPC gives "de schijf is vol"; a
// code entered twice would keep its upper text.
std::string ErrorText(int err) {
    for (const TErrorText& text : Texts) {
        if (text.Error == err) {
            return text.Text;
        }
    }
    // strerror may reuse its buffer on a later call; the returned string holds a copy.
    return std::strerror(err);
}

} // namespace velkorexport
