// SPDX-License-Identifier: GPL-3.0-or-later
// The save that replaces the league file. Internal to the storage.
#pragma once

#include "backups.h"
#include "descriptor.h"
#include "storagestate.h"

#include <cstddef>
#include <cstdint>

namespace qordeclar::fileio {

// Replaces the file that the name `name` leads to with the `size` bytes of `data` so that
// a crash at any moment leaves the old or the new image whole: by rename where the new
// file can be made the old one's equal, otherwise in place after a backup. Follows no
// link that was not there at the last load or save. Returns a read-write descriptor of
// the saved file and remembers it in `file`; on failure the old file stays as it was.
// `options` say what a backup asks; `backupProblem` gets the errno of a backup that could
// not be kept (0 when one was, or none was needed).
TDescriptor SaveImage(TDataFile& file, const char* name, const std::uint8_t* data, std::size_t size,
                      const backups::TOptions& options, int& backupProblem);

} // namespace qordeclar::fileio
