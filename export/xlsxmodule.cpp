// SPDX-License-Identifier: GPL-3.0-or-later
// The program's side of the workbook: loading its module and asking it for the bytes.
#include "moduleloader.h"
#include "xlsxworkbook.h"

#include <stdexcept>

namespace velkorexport {

std::string XlsxWorkbook(const TShownLeague& league) {
    const auto entry = reinterpret_cast<TXlsxEntry>(ModuleEntry(XlsxModule, XlsxEntryPoint));
    std::string xlsx;
    std::string error;
    if (!entry(league, xlsx, error)) {
        throw std::runtime_error("kan het rekenblad niet maken: " + error);
    }
    return xlsx;
}

} // namespace velkorexport
