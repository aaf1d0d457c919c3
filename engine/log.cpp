/*
 * Stores each console line before echoing it to the sink; errors are also counted.
 */
#include "engine/log.h"

namespace sp {

void Console::write(const std::string& line) {
    lines_.push(line);
    if (sink_) sink_(line);
}

void Console::error(const std::string& line) {
    ++errors_;
    errorLines_.push(line);
    write(line);
}

}  // namespace sp
