#pragma once
// The quirks of real file systems that quirkfs can imitate, one at a time or
// together, as a real file system may have several.

#include <bitset>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace quirkfs {

enum class Quirk {
    new_inode_per_name,
    one_link,
    eio_link_xattr,
    busy_open,
    enosys_chmod_chown,
    chmod_no_effect,
    no_hardlinks,
};
inline constexpr std::size_t quirk_count = 7;

class Quirks {
public:
    void add(Quirk quirk) { set_.set(static_cast<std::size_t>(quirk)); }
    bool has(Quirk quirk) const { return set_.test(static_cast<std::size_t>(quirk)); }
    bool any() const { return set_.any(); }

private:
    std::bitset<quirk_count> set_;
};

struct QuirkRow {
    Quirk quirk;
    std::string_view name;    // as given to --quirk
    std::string_view effect;  // one line, for --help
};

std::span<const QuirkRow> quirk_table();

// The quirks of a comma-separated list of names, or none if one is unknown.
std::optional<Quirks> quirks_named(std::string_view names);

}  // namespace quirkfs
