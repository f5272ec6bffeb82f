// Linked into every test binary: each test process gets its own data folder
// (XDG_DATA_HOME), so that logs, preferences, records and the update store
// never touch the user's files. The folder is removed when the process ends.
#include "support/temp_dir.h"

namespace {
const testing_support::PrivateDataHome dataHome("orvek-test-data");
}  // namespace
