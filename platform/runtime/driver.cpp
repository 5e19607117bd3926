/*
 * Lets the tasks run until idle, then reports success.
 */
#include "runtime/driver.h"

#include "runtime/runtime.h"

namespace tz {

bool NullDriver::run(Runtime& runtime) {
    runtime.runUntilIdle();
    return true;
}

}  // namespace tz
