/*
 * Turns a location into a local path and reads the file behind it whole. loadText resolves the
 * location first and reports a failure at either stage through its result instead of throwing one
 * of its own. loadTextLater does the same work inside a one-shot frame subscription, so the file
 * is read when the frame signal fires and not at the time of the call.
 */
#include "platform/system/TextLoader.h"

#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/Time.h"

namespace tw {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Fails on a cut-off or non-hex escape, and on %00, which would put a NUL into the path after the
// caller's own NUL check. "a%20b" becomes "a b".
bool percentDecode(const std::string& in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        int hi = i + 1 < in.size() ? hexValue(in[i + 1]) : -1;
        int lo = i + 2 < in.size() ? hexValue(in[i + 2]) : -1;
        if (hi < 0 || lo < 0) return false;
        char c = static_cast<char>(hi * 16 + lo);
        if (c == '\0') return false;
        out += c;
        i += 2;
    }
    return true;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void fail(std::string* error, const std::string& why) {
    if (error) *error = why;
}

}  // namespace

std::optional<std::filesystem::path> resolveTextLocation(const std::string& location,
                                                         std::string* error) {
    if (location.empty()) return fail(error, "empty location"), std::nullopt;
    if (location.find('\0') != std::string::npos) {
        return fail(error, "location holds a NUL character"), std::nullopt;
    }
    // A scheme is letters, digits, '+', '-' and '.' before the first ':'; a one-letter
    // "scheme" would be a drive letter, which this platform has no use for either.
    std::size_t colon = location.find(':');
    // A colon after the first slash belongs to a file name, so "dir/a:b" stays a plain path.
    std::size_t slash = location.find('/');
    bool hasScheme =
        colon != std::string::npos && colon > 0 && (slash == std::string::npos || colon < slash);
    if (hasScheme) {
        for (std::size_t i = 0; i < colon && hasScheme; ++i) {
            char c = location[i];
            hasScheme =
                std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        }
    }
    // Plain paths are returned as they stand, without percent decoding, so a "%20" in one is taken
    // literally.
    if (!hasScheme) return std::filesystem::path(location);
    std::string scheme = lower(location.substr(0, colon));
    if (scheme != "file") {
        return fail(error, "only local files can be loaded, not '" + scheme + ":' locations"),
               std::nullopt;
    }
    std::string rest = location.substr(colon + 1);
    // The query and fragment are cut off before decoding, so an escaped %3F or %23 remains part of
    // the file name.
    std::size_t cut = rest.find_first_of("?#");
    if (cut != std::string::npos) rest.resize(cut);
    // For "//localhost/tmp/a.txt" the path starts at index 11, which leaves "localhost" as the
    // host and "/tmp/a.txt" as the rest. An empty host, as in "///tmp/a.txt", also means this
    // machine.
    if (rest.rfind("//", 0) == 0) {
        std::size_t pathStart = rest.find('/', 2);
        std::string host =
            rest.substr(2, pathStart == std::string::npos ? std::string::npos : pathStart - 2);
        if (!host.empty() && lower(host) != "localhost") {
            return fail(error, "file URL names another host: '" + host + "'"), std::nullopt;
        }
        rest = pathStart == std::string::npos ? "/" : rest.substr(pathStart);
    }
    // "file:/tmp/a.txt" passes here, whereas "file:a.txt" is refused.
    if (rest.empty() || rest[0] != '/') {
        return fail(error, "file URL without an absolute path"), std::nullopt;
    }
    std::string decoded;
    if (!percentDecode(rest, decoded)) {
        return fail(error, "bad percent escape in file URL"), std::nullopt;
    }
    return std::filesystem::path(decoded);
}

TextLoadResult loadText(const std::string& location) {
    TextLoadResult result;
    auto path = resolveTextLocation(location, &result.error);
    if (!path) return result;
    std::error_code ec;
    // Opening a folder as a stream can succeed on Linux, so folders are caught beforehand. A
    // missing path is not a folder and falls through to the open below.
    if (std::filesystem::is_directory(*path, ec)) {
        result.error = path->string() + " is a folder";
        return result;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        result.error = "cannot open " + path->string();
        return result;
    }
    std::stringstream buffer;
    // An empty file sets the fail bit on buffer but not on in, so it still loads as empty text
    // with ok set.
    buffer << in.rdbuf();
    if (in.bad()) {
        result.error = "cannot read " + path->string();
        return result;
    }
    result.ok = true;
    result.text = buffer.str();
    return result;
}

void loadTextLater(const std::string& location, std::function<void(const TextLoadResult&)> done) {
    // The id is known only after subscribe returns, so the closure shares a holder that is filled
    // in afterwards.
    auto id = std::make_shared<FrameSignal::Id>(0);
    *id = enterFrame().subscribe([id, location, done = std::move(done)]() mutable {
        // Take what the call needs before unsubscribing lets go of this closure.
        auto callback = std::move(done);
        auto where = location;
        enterFrame().unsubscribe(*id);
        callback(loadText(where));
    });
}

}  // namespace tw
