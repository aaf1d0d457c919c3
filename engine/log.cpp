/*
 * Records each line in bounded history and echoes it, under one non-recursive mutex: a sink must
 * not log back.
 */
#include "engine/log.h"

namespace sp {

void Console::write(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push(line);
    if (sink_) sink_(line);
}

void Console::error(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++errors_;
    errorLines_.push(line);
    lines_.push(line);
    if (sink_) sink_(line);
}

}  // namespace sp
