#include "engine/log.h"

#include <cstdio>

namespace sp {

void Console::write(const std::string& line) {
    lines_.push_back(line);
    if (sink_) sink_(line);
}

void Console::error(const std::string& line) {
    ++errors_;
    errorLines_.push_back(line);
    write(line);
}

}  // namespace sp
