// Every test process gets its own data folder, so that the text log never
// touches the user's files.
#include "support/temp_dir.h"

namespace {
const testing_support::PrivateDataHome dataHome("orvek-art-data");
}  // namespace
