// A call made between chunks of a long job (compressing, copying, extracting). It may throw
// to abandon the job; the writer and reader stay safe to destroy.
#pragma once

#include <functional>

namespace tz::arc::lha {

using Checkpoint = std::function<void()>;

}  // namespace tz::arc::lha
