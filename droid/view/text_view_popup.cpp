// The popup that shows a text view's error under it.

#include "droid/view/text_view.h"

namespace droid::t2 {

// Not shown yet: the popup window class has not landed in this tree.
void textShowError(TextView*, bool) {}

}  // namespace droid::t2
