// Who owns a file and who may change it, as the platform's security
// information tells: GetNamedSecurityInfoW gives the owner and the access
// list, and each security identifier is sorted into the principals that an
// installer runs as (compared with the well-known identifiers and with this
// process's user) and everyone else.
#pragma once

#include <string>

#include "launcher/launcher_system_port.h"

namespace kx {

// The writers are the principals of the allow entries that apply to the
// file itself and grant a right to change it (write or append its data,
// delete it, change its owner or its access list, or a generic right that
// holds one of these); deny entries are not weighed, so a principal allowed
// and then denied still counts. A file without an access list lets
// everyone change it.
FileSecurity ReadFileSecurity(const std::wstring& path);

}  // namespace kx
