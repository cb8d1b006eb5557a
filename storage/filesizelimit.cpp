// SPDX-License-Identifier: GPL-3.0-or-later
// SIGXFSZ ignored, for the file-size limit.
#include "filesizelimit.h"

#include <csignal>

namespace qordeclar {

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace qordeclar
