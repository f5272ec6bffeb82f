#include "droid/lang/exceptions.h"

// The exception family is defined inline in its header.
