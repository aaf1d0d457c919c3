#pragma once
// The console log: plain lines, no level or prefix. Every line is kept (scenarios read
// them back) and echoed to a sink (stdout by default).
#include <functional>
#include <string>
#include <vector>

namespace sp {

class Console {
public:
    void write(const std::string& line);
    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    // Where lines go as they are written; nullptr keeps them quiet (tests).
    void setSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }
    // Lines marked as faults (broken references, bad scene files) are counted so a test
    // fixture can fail on unexpected errors.
    void error(const std::string& line);
    int errorCount() const { return errors_; }
    const std::vector<std::string>& errors() const { return errorLines_; }

private:
    std::vector<std::string> lines_;
    std::vector<std::string> errorLines_;
    int errors_ = 0;
    std::function<void(const std::string&)> sink_;
};

}  // namespace sp
