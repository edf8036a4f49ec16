#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <orrincore_crypto/sign.hpp>

#include "commands/keygen.hpp"
#include "files/seed_file.hpp"
#include "output/report.hpp"
#include "text/unicode_text.hpp"

namespace vevizovuvazavad {

HandlerResult run_keygen(const Cli& cli, const KeygenCommand& command) {
    const auto key = orrincore_crypto::SigningKey::generate();
    const auto written = files::write_seed_file(command.out, key);
    if (!written) return std::unexpected(written.error());
    const std::string fingerprint = key.verifying_key().fingerprint().to_hex();
    // The mode the seed file was left with, which only a file system whose
    // modes are fixed makes other than 0600; a device or pipe has no seed file.
    output::emit(cli.output_form(), nlohmann::json{{"fingerprint", fingerprint}},
                 fmt::format("seed written to {} ({:04o})\npublic fingerprint: {}", text::lossy_utf8(command.out),
                             written->value_or(0600), fingerprint));
    return {};
}

}  // namespace vevizovuvazavad
