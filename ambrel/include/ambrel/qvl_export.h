// The location library's export macro. libambrel.so is built with hidden visibility; every class and free
// function that callers use carries AMBREL_API.
#pragma once

#define AMBREL_API __attribute__((visibility("default")))
