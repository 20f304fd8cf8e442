#include "korvelan/korvelan.h"

namespace korvelan {
int run() { return 0; }
}  // namespace korvelan
