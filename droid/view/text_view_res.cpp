// Resource strings for the text view, kept apart from the view headers.

#include <string>

#include "droid/content/context.h"
#include "droid/content/resources.h"

namespace droid::t2 {

std::string resourceString(Context* context, int id) {
  return context ? context->getResources().getString(id) : std::string();
}

}  // namespace droid::t2
