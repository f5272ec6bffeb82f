// Every test process gets its own data folder, so that the log, the
// preferences and the failure log never touch the user's files.
#include "support/temp_dir.h"

namespace {
const testing_support::PrivateDataHome dataHome("orvek-core-data");
}  // namespace
