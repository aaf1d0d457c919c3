/*
 * Reads files and JSON under limits on size and nesting, and answers with a reason in words, or ""
 * for success, instead of throwing. readJsonFile chains the other two readers and returns the
 * first reason it meets. staysInside stands apart: it resolves paths on disk and opens no file for
 * reading.
 */
#include "engine/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/fields.h"

namespace sp {

namespace fs = std::filesystem;

std::string readRegularFile(const std::string& path, std::string& out, std::size_t limit) {
    out.clear();
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::string("cannot be read: ") + std::strerror(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks about the open descriptor, not the path, so the answer holds for the very file that is
    // read.
    if (::fstat(fd, &st) != 0) return std::string("cannot be read: ") + std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "a directory, not a file";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    const std::string tooLarge = "larger than " + std::to_string(limit >> 20) + " MB";
    if (std::size_t(st.st_size) > limit) return tooLarge;
    out.resize(std::size_t(st.st_size));
    std::size_t got = 0;
    // A file that grows while read still stops at the limit.
    for (;;) {
        if (got == out.size()) {
            if (out.size() > limit) return tooLarge;
            // A full buffer must grow, as a zero-byte read would look like the end. The spare byte
            // past the limit detects excess: with limit 10 the buffer stops at 11, and filling it
            // returns tooLarge.
            out.resize(std::min(limit + 1, out.size() + 4096));
        }
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::string("cannot be read: ") + std::strerror(errno);
        if (n == 0) break;
        got += std::size_t(n);
    }
    out.resize(got);
    if (got > limit) return tooLarge;
    return "";
}

std::string parseJson(const std::string& text, nlohmann::json& out) {
    // Deep nesting would exhaust the stack while parsed, copied or freed; no file needs it.
    int depth = 0;
    // Brackets inside strings do not nest, and an escaped quote does not end a string, so "[\"["
    // adds no depth.
    bool inString = false, escaped = false;
    for (char ch : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            if (++depth > kMaxJsonDepth) return "nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
        } else if (ch == ']' || ch == '}') {
            --depth;
        }
    }
    try {
        out = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& ex) {
        std::string msg = ex.what();
        // Drops the library's bracketed prefix; a message without this phrase is kept whole.
        auto at = msg.find("parse error");
        return oneLine("not valid JSON: " + (at == std::string::npos ? msg : msg.substr(at)));
    }
    return "";
}

std::string readJsonFile(const std::string& path, nlohmann::json& out) {
    std::string text;
    std::string why = readRegularFile(path, text);
    if (!why.empty()) return why;
    return parseJson(text, out);
}

bool staysInside(const std::string& folder, const std::string& path) {
    std::error_code ec;
    fs::path root = fs::canonical(folder, ec);
    if (ec) return false;
    // Weakly canonical, so a path whose last parts do not exist yet can still be judged.
    fs::path p = fs::weakly_canonical(path, ec);
    if (ec) return false;
    // Compares whole path parts, not characters: /a/bc is not inside /a/b. The folder itself
    // counts as inside.
    auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
    return r == root.end();
}

}  // namespace sp
