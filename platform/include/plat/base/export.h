// The platform library's one export macro. The library is built with hidden visibility; only what
// carries PLAT_API is seen by the modules (and its exception classes must be, so that a catch in a
// deliverable matches a throw in the layer).
#pragma once

#define PLAT_API __attribute__((visibility("default")))
