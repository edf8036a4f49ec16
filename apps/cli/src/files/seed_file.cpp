/*
 * Reads and writes seed files, keeping the secret digits in memory only as long as needed.
 * read_seed_file reads the file up to a size cap, checks it is UTF-8, trims it, decodes exactly 64
 * hex digits into a seed and builds the key. write_seed_file formats the seed as hex and hands a
 * write callback to replace_files with an owner-only mode. The callback records the file's mode.
 * Both functions use WipeOnExit to zero the digit text on every return path.
 */
#include "files/seed_file.hpp"

#include <sodium.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include <fmt/format.h>
#include <orrincore_error/hex.hpp>
#include <orrincore_error/text.hpp>

#include "system/os_error.hpp"
#include "system/read_file.hpp"
#include "system/replace_file.hpp"
#include "system/write_all.hpp"
#include "text/unicode_text.hpp"

namespace vevizovuvazavad::files {
namespace {

// One message covers a file over the cap, a wrong length and a non-hex digit.
constexpr const char* malformed_seed = "key file must hold a 64-char hex seed";
// Far more than 64 digits and any white space a person would put around
// them; reading stops there, so that /dev/zero is refused, not read forever.
constexpr std::size_t max_seed_file_size = 64 * 1024;

// Wipes a text holding secret digits when it goes out of scope.
class WipeOnExit {
public:
    // Holds a reference, so the string must outlive the guard. Only the string's current size()
    // bytes are zeroed.
    explicit WipeOnExit(std::string& text) : text_(text) {}
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;
    ~WipeOnExit() { sodium_memzero(text_.data(), text_.size()); }

private:
    std::string& text_;
};

}  // namespace

std::expected<orrincore_crypto::SigningKey, std::string> read_seed_file(const std::string& path) {
    auto content = system::read_file(path, max_seed_file_size);
    if (!content) {
        // A read stopped by the size cap is reported as a malformed seed, not as an OS error.
        if (content.error() == EFBIG) return std::unexpected(malformed_seed);
        return std::unexpected(system::path_error_text(path, content.error()));
    }
    WipeOnExit wipe_content(*content);
    if (!orrincore_error::is_valid_utf8(*content))
        return std::unexpected(fmt::format("{}: stream did not contain valid UTF-8", text::lossy_utf8(path)));

    const std::string_view digits = text::trim_white_space(*content);
    orrincore_crypto::SigningKey::Seed seed{};
    // Length is checked before decoding: two digits per byte, so 63 or 65 digits stop here.
    if (digits.size() != 2 * seed.size()) return std::unexpected(malformed_seed);
    // A count short of the seed size means a non-hex digit. The partly filled seed is wiped first.
    if (orrincore_error::hex::decode(digits, seed) != seed.size()) {
        sodium_memzero(seed.data(), seed.size());
        return std::unexpected(malformed_seed);
    }
    auto key = orrincore_crypto::SigningKey::from_bytes(seed);
    sodium_memzero(seed.data(), seed.size());
    return key;
}

std::expected<std::optional<mode_t>, std::string> write_seed_file(const std::string& path,
                                                                  const orrincore_crypto::SigningKey& key) {
    std::string digits = orrincore_error::hex::to_lower(key.seed());
    WipeOnExit wipe_digits(digits);
    // The file is owner-only by the time its content is written: its mode
    // then is the mode it keeps.
    std::optional<mode_t> mode;
    // May run once per try, so mode is set afresh from the file as opened each time.
    const auto content = [&](int fd) -> std::expected<void, int> {
        struct stat status {};
        if (::fstat(fd, &status) != 0) return std::unexpected(errno);
        // Masked to permission bits: st_mode 0100600 gives 0600.
        mode = S_ISREG(status.st_mode) ? std::optional(status.st_mode & 07777) : std::nullopt;
        return system::write_all(fd, digits);
    };
    const system::FileReplacement seed{path, content, system::FileMode::owner_only};
    if (auto written = system::replace_files(std::span(&seed, 1)); !written) {
        // Only an owner-only failure names the path; other errors give the system text alone.
        if (written.error().operation == system::Operation::owner_only)
            return std::unexpected(fmt::format("{}: the file system cannot make the seed readable by its owner alone",
                                               text::lossy_utf8(path)));
        return std::unexpected(system::os_error_text(written.error().error_number));
    }
    return mode;
}

}  // namespace vevizovuvazavad::files
