// Every test process gets its own data folder, so that preferences and the
// text log never touch the user's files.
#include "support/temp_dir.h"

namespace {
const testing_support::PrivateDataHome dataHome("orvek-i18n-data");
}  // namespace
