// `ruleset pubkey` and `ruleset sign` with seed files from `keygen`.
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <orrincore_crypto/hash.hpp>
#include <orrincore_error/hex.hpp>
#include <orrincore_json/document.hpp>
#include <orrincore_policy/signed_ruleset.hpp>

#include "file_system_probes.hpp"
#include "files/seed_file.hpp"
#include "gate/release_gate.hpp"
#include "gate/trust_store.hpp"
#include "tool_steps.hpp"

namespace {

using namespace vevizovuvazavad::testing;
using orrincore_policy::PolicyRuleset;
using orrincore_policy::SignedPolicyRuleset;
using zedododor_avovodizi::time::Timestamp;

// A plain ruleset with keys a ruleset does not define, at two levels.
const std::string document = R"({
  "ruleset_id": "6f1c2a4e-8b3d-4c5e-9a7f-0d1e2f3a4b5c",
  "product_id": "vuvadededoru",
  "version": 3,
  "comment": "not part of a ruleset",
  "rules": [
    {
      "rule_id": "allow-litigation",
      "rule_name": "release after review",
      "action": "vuvadededoru:legal-hold.release",
      "actor_type": "user",
      "resource_type": "legal-hold",
      "facts": {"reason_code": {"op": "one_of", "values": ["litigation"]}},
      "effect": "allow",
      "note": "dropped"
    }
  ],
  "decision_ttl_seconds": 3600
})";

// Reads the seed file that `keygen` wrote and turns it into the signing key; `value()` throws when
// the read fails, so a missing or malformed seed stops the test right there instead of going on
// with no key.
orrincore_crypto::SigningKey key_in(const ToolFolder& folder, std::string_view seed) {
    return vevizovuvazavad::files::read_seed_file(folder / seed).value();
}

// The envelope in `name` opens under the key of `seed` and carries `expected`.
void expect_opens(const ToolFolder& folder, std::string_view name, std::string_view seed,
                  const PolicyRuleset& expected) {
    const auto envelope = record_in<SignedPolicyRuleset>(folder, name);
    // Checks the envelope against the public half of the seed's key, the current time and the
    // associated data the tool expects, so an envelope signed for another purpose or under another
    // key does not open.
    auto opened = envelope.open(key_in(folder, seed).verifying_key(), Timestamp::now(),
                                vevizovuvazavad::ruleset_associated_data());
    // A fatal assertion here leaves only this helper, not the calling test, so later checks in the
    // caller still run after a failure.
    ASSERT_TRUE(opened) << opened.error().message();
    EXPECT_EQ(*opened, expected);
}

TEST(RulesetPubkey, PrintsTheKeyAndTheCommandThatTrustsIt) {
    ToolFolder folder;
    if (const auto why = vevizovuvazavad::testing::why_no_seeds(folder.path())) GTEST_SKIP() << *why;
    // The output of `keygen` is kept so the fingerprint it printed can be checked against the
    // public key further down.
    const auto keygen_out = run_ok(folder, {"keygen", "k.seed"});
    // The expected key is worked out here from the seed itself, as lowercase hex, so the command's
    // output is compared against the key rather than against earlier output of the same command.
    const std::string pubkey = orrincore_error::hex::to_lower(key_in(folder, "k.seed").verifying_key().bytes());
    const std::string text = run_ok(folder, {"ruleset", "pubkey", "--key", "k.seed"});
    EXPECT_EQ(text,
              fmt::format("{}\n\ntrust it wherever this key's rulesets must be accepted:\n  vevizovuvazavad trust "
                          "add --store <trust-store.json> --name <name> --pubkey {}\n",
                          pubkey, pubkey));
    // A second run must print the same text, so printing the public key is deterministic.
    EXPECT_EQ(run_ok(folder, {"ruleset", "pubkey", "--key", "k.seed"}), text);
    // `--json` comes before the subcommand. In the format string `{{` and `}}` are literal braces,
    // giving a one-field object such as {"pubkey_hex":"…"} and a newline.
    EXPECT_EQ(run_ok(folder, {"--json", "ruleset", "pubkey", "--key", "k.seed"}),
              fmt::format("{{\"pubkey_hex\":\"{}\"}}\n", pubkey));

    // The key hashes to the fingerprint `keygen` printed.
    std::array<std::uint8_t, 32> bytes{};
    // Turns the 64 hex characters back into the 32 key bytes, two characters for each byte in base
    // 16. For example, the pair "a0" at index 0 gives byte 160.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(std::stoi(pubkey.substr(2 * i, 2), nullptr, 16));
    // The hash is taken over the raw key bytes, not over the hex text, and its hex form must end
    // the `keygen` output.
    const auto fingerprint = orrincore_crypto::hash::blake3_hash(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    EXPECT_TRUE(keygen_out.ends_with("public fingerprint: " + fingerprint.to_hex() + "\n")) << keygen_out;

    // The printed command runs once its two placeholders are filled in, and
    // trusts exactly this key.
    std::string command = text.substr(text.rfind("  vevizovuvazavad ") + 18);
    // Drops the newline that ends the help text, so the last word of the command has no newline in
    // it.
    command.pop_back();
    Args args;
    // Splits the command on single spaces. `start <= size` lets the word after the last space
    // through, and `min` turns a failed `find` (npos) into the end of the string. For "trust add":
    // the first word is "trust" (0 to 5), start becomes 6, the second word is "add" (6 to 9), and
    // start becomes 10, which ends the loop.
    for (std::size_t start = 0; start <= command.size();) {
        const auto end = std::min(command.find(' ', start), command.size());
        std::string word = command.substr(start, end - start);
        // Only the two placeholders are filled in; every other word is passed on exactly as the
        // tool printed it.
        if (word == "<trust-store.json>") word = "t.json";
        if (word == "<name>") word = "signer";
        args.push_back(word);
        start = end + 1;
    }
    run_ok(folder, args);
    // The trust store lists the key in hex, two spaces and the name it was given, and nothing
    // more.
    EXPECT_EQ(run_ok(folder, {"trust", "list", "--store", "t.json"}), pubkey + "  signer\n");
    // Besides the seed, only the trust store the printed command named was written.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"k.seed", "t.json"}));
}

TEST(RulesetPubkey, RefusesAMissingOrMalformedSeed) {
    ToolFolder folder;
    expect_refused(folder.run({"ruleset", "pubkey", "--key", "missing.seed"}),
                   "missing.seed: No such file or directory (os error 2)");
    // One hex digit short of a 64-char seed, so only the length is wrong.
    folder.write("bad.seed", std::string(63, 'a'));
    expect_refused(folder.run({"ruleset", "pubkey", "--key", "bad.seed"}), "key file must hold a 64-char hex seed");
    // Read no further than any seed file could reach: refused, not read forever.
    expect_refused(folder.run({"ruleset", "pubkey", "--key", "/dev/zero"}), "key file must hold a 64-char hex seed");
}

TEST(RulesetSign, SignsTheRulesetAsReadForThisProduct) {
    ToolFolder folder;
    if (const auto why = vevizovuvazavad::testing::why_no_seeds(folder.path())) GTEST_SKIP() << *why;
    keygen(folder, "k.seed");
    folder.write("plain.json", document);
    // The two timestamps on either side of the run bound the envelope's `created_at`.
    const auto before = Timestamp::now();
    EXPECT_EQ(run_ok(folder, {"ruleset", "sign", "--input", "plain.json", "--key", "k.seed", "--out", "s.json"}),
              "signed ruleset written to s.json (product vuvadededoru, purpose policy-ruleset)\n");
    const auto after = Timestamp::now();

    // The expected payload is the same document parsed as a ruleset, so any key a ruleset does not
    // define (`comment`, `note`) is dropped from what is expected as well.
    const auto ruleset = orrincore_json::parse<PolicyRuleset>(document).value();
    const auto envelope = record_in<SignedPolicyRuleset>(folder, "s.json");
    // The file must be exactly the pretty form of the envelope read back from it; any extra or
    // reordered text fails this check.
    EXPECT_EQ(folder.read("s.json"), orrincore_json::to_pretty(envelope));
    EXPECT_EQ(envelope.format_version, 1);
    // The associated data names this tool's product and the policy-ruleset purpose, in that order.
    EXPECT_EQ(envelope.associated_data, (std::vector<std::string>{"product:vuvadededoru", "purpose:policy-ruleset"}));
    EXPECT_EQ(envelope.payload, ruleset);
    EXPECT_EQ(envelope.expires_at, std::nullopt);
    // The optional fields are absent; below, their names must not appear in the file at all.
    EXPECT_EQ(envelope.previous_hash, std::nullopt);
    EXPECT_GE(envelope.created_at, before);
    EXPECT_LE(envelope.created_at, after);
    // Keys the ruleset does not define are not carried over; nothing absent is written.
    for (const char* key : {"comment", "note", "expires_at", "previous_hash"})
        EXPECT_EQ(folder.read("s.json").find(key), std::string::npos) << key;
    expect_opens(folder, "s.json", "k.seed", ruleset);
    // Signing leaves the input file as it was.
    EXPECT_EQ(folder.read("plain.json"), document);

    // Signing again: another envelope, key id and signature, opening as well.
    run_ok(folder, {"ruleset", "sign", "--input", "plain.json", "--key", "k.seed", "--out", "again.json"});
    // Signing the same input again with the same seed must give a different envelope id, key id
    // and signature, and the new envelope must still open.
    const auto again = record_in<SignedPolicyRuleset>(folder, "again.json");
    EXPECT_NE(again.envelope_id, envelope.envelope_id);
    EXPECT_NE(again.key_id, envelope.key_id);
    EXPECT_NE(again.signature, envelope.signature);
    expect_opens(folder, "again.json", "k.seed", ruleset);
}

TEST(RulesetSign, JsonPrintsTheEnvelopeAndInputMayBeReplaced) {
    ToolFolder folder;
    if (const auto why = vevizovuvazavad::testing::why_no_seeds(folder.path())) GTEST_SKIP() << *why;
    keygen(folder, "k.seed");
    folder.write("r.json", document);
    const auto out =
        run_ok(folder, {"--json", "ruleset", "sign", "--input", "r.json", "--key", "k.seed", "--out", "r.json"});
    const auto envelope = record_in<SignedPolicyRuleset>(folder, "r.json");
    // With `--json` the envelope goes to stdout in compact form, one line ending in a newline.
    EXPECT_EQ(out, orrincore_json::to_compact(envelope) + "\n");
    expect_opens(folder, "r.json", "k.seed", orrincore_json::parse<PolicyRuleset>(document).value());
}

// The associated data always names this tool's product; the gate refuses
// another product's ruleset when it evaluates it.
TEST(RulesetSign, SignsARulesetOfAnotherProduct) {
    ToolFolder folder;
    if (const auto why = vevizovuvazavad::testing::why_no_seeds(folder.path())) GTEST_SKIP() << *why;
    keygen(folder, "k.seed");
    // A ruleset whose product and action belong to another product: signing it succeeds, because
    // the associated data always names this tool's product.
    const std::string other =
        R"({"ruleset_id":"6f1c2a4e-8b3d-4c5e-9a7f-0d1e2f3a4b5c","product_id":"other-product","version":1,)"
        R"("rules":[{"rule_id":"r","action":"other-product:legal-hold.release","effect":"allow"}]})";
    folder.write("other.json", other);
    EXPECT_EQ(run_ok(folder, {"ruleset", "sign", "--input", "other.json", "--key", "k.seed", "--out", "s.json"}),
              "signed ruleset written to s.json (product vuvadededoru, purpose policy-ruleset)\n");
    const auto envelope = record_in<SignedPolicyRuleset>(folder, "s.json");
    EXPECT_EQ(envelope.associated_data, (std::vector<std::string>{"product:vuvadededoru", "purpose:policy-ruleset"}));
    // The payload keeps its own product id; only the associated data differs from it.
    EXPECT_EQ(envelope.payload.product_id.to_string(), "other-product");
}

// Refusals in the order the command meets them: the input, its validation
// (before the seed is looked at), the seed, the signing, the output. Nothing
// is written.
TEST(RulesetSign, RefusalsInOrder) {
    // Builds a minimal ruleset: `rules` goes inside the array and `more` right after it, before
    // the closing brace; `{{` and `}}` are literal braces. For example, `ruleset_with(allow,
    // ",\"decision_ttl_seconds\":0")` gives one allow rule and a TTL of 0.
    const auto ruleset_with = [](std::string_view rules, std::string_view more = "") {
        return fmt::format(R"({{"ruleset_id":"6f1c2a4e-8b3d-4c5e-9a7f-0d1e2f3a4b5c","product_id":"vuvadededoru",)"
                           R"("version":1,"rules":[{}]{}}})",
                           rules, more);
    };
    const std::string allow = R"({"rule_id":"a","action":"vuvadededoru:legal-hold.release","effect":"allow"})";
    const std::string warn = R"({"rule_id":"w","action":"vuvadededoru:legal-hold.release","effect":"warn"})";
    // The prefix every structural-validation refusal shares; each case adds its own reason.
    const std::string invalid = "refusing to sign a ruleset that fails its own structural validation: ";
    struct Case {
        const char* label;
        std::string input;  // content of plain.json; empty: no such file
        std::string key;
        std::string out;
        std::string message;
    };
    // The validation cases use a missing seed, so their messages show that validation comes before
    // the seed is read. The cases where `--out` names the seed show that this clash is caught
    // before a malformed seed is, but after a missing seed or an invalid ruleset.
    const std::vector<Case> cases = {
        {"missing input", "", "k.seed", "s.json", "plain.json: No such file or directory (os error 2)"},
        {"a signed envelope as input", "signed", "k.seed", "s.json",
         "plain.json: parse error: missing field `ruleset_id` at line 23 column 1"},
        {"warn effect, missing seed", ruleset_with(warn), "missing.seed", "s.json",
         invalid + "rule \"w\" declares effect Warn, which permits the action without reading as a grant — a rule "
                   "that grants must use `allow`, so a ruleset cannot express permission in a form a reviewer "
                   "would read as a warning"},
        {"duplicate rule id", ruleset_with(allow + "," + allow), "missing.seed", "s.json",
         invalid + "duplicate rule_id \"a\" — rule ids must be unique within a ruleset"},
        {"blank rule id", ruleset_with(R"({"rule_id":" ","action":"vuvadededoru:x","effect":"deny"})"), "missing.seed",
         "s.json", invalid + "rule at index 0 has an empty rule_id"},
        {"decision ttl 0", ruleset_with(allow, R"(,"decision_ttl_seconds":0)"), "missing.seed", "s.json",
         invalid + "ruleset sets decision_ttl_seconds to 0, so every decision would expire the moment it was "
                   "issued — omit the field to mean \"no expiry\""},
        {"missing seed", ruleset_with(allow), "missing.seed", "s.json",
         "missing.seed: No such file or directory (os error 2)"},
        {"malformed seed", ruleset_with(allow), "bad.seed", "s.json", "key file must hold a 64-char hex seed"},
        {"no canonical form",
         ruleset_with(R"({"rule_id":"a","action":"vuvadededoru:legal-hold.release",)"
                      R"("facts":{"r\u00e9vision":{"op":"present"},"re\u0301vision":{"op":"present"}},)"
                      R"("effect":"allow"})"),
         "k.seed", "s.json",
         "failed to sign ruleset: canonical serialization failed: duplicate object key \"r\xc3\xa9vision\" after "
         "Unicode normalisation"},
        {"output folder missing", ruleset_with(allow), "k.seed", "missing/s.json",
         "missing/s.json: No such file or directory (os error 2)"},
        // The envelope must not take the seed's place; it is known before the seed is read.
        {"output over the seed", ruleset_with(allow), "k.seed", "k.seed", "--out must not name the --key seed file"},
        {"output over the seed, spelt apart", ruleset_with(allow), "k.seed", "./k.seed",
         "--out must not name the --key seed file"},
        {"output over a malformed seed", ruleset_with(allow), "bad.seed", "bad.seed",
         "--out must not name the --key seed file"},
        {"invalid ruleset, output over the seed", ruleset_with(warn), "k.seed", "k.seed",
         invalid + "rule \"w\" declares effect Warn, which permits the action without reading as a grant — a rule "
                   "that grants must use `allow`, so a ruleset cannot express permission in a form a reviewer "
                   "would read as a warning"},
        {"output over a missing seed", ruleset_with(allow), "missing.seed", "missing.seed",
         "missing.seed: No such file or directory (os error 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ToolFolder folder;
        // A skip here ends the whole test, not only this case.
        if (const auto why = vevizovuvazavad::testing::why_no_seeds(folder.path())) GTEST_SKIP() << *why;
        keygen(folder, "k.seed");
        // A malformed seed lies beside the good one in every case, for the cases that name it.
        folder.write("bad.seed", "not a seed");
        // "signed" stands for input that is itself a signed envelope; it fails to parse as a plain
        // ruleset because it has no `ruleset_id`.
        if (c.input == "signed") {
            sign(folder, ruleset_with(allow), "k.seed", "plain.json");
        } else if (!c.input.empty()) {
            folder.write("plain.json", c.input);
        }
        // The entries are taken after setup, so the check after the refused run shows the command
        // itself created or removed nothing.
        const auto entries = folder.entries();
        expect_refused(folder.run({"ruleset", "sign", "--input", "plain.json", "--key", c.key, "--out", c.out}),
                       c.message);
        EXPECT_EQ(folder.entries(), entries);
    }
}

// `-h` prints the about line, `--help` the long about.
TEST(RulesetHelp, ShortAndLongAbout) {
    // The usage and options text shared by `-h` and `--help`; the help line that follows differs
    // between the two and is added in each case.
    const std::string pubkey_options =
        "\n\nUsage: vevizovuvazavad ruleset pubkey [OPTIONS] --key <KEY>\n\nOptions:\n      --key <KEY>\n"
        "      --json       Emit JSON instead of human-readable text\n";
    const std::string sign_options =
        "\n\nUsage: vevizovuvazavad ruleset sign [OPTIONS] --input <INPUT> --key <KEY> --out <OUT>\n\nOptions:\n"
        "      --input <INPUT>\n      --key <KEY>      A 64-char hex Ed25519 seed file, as written by "
        "`vevizovuvazavad keygen`\n      --out <OUT>\n      --json           Emit JSON instead of human-readable "
        "text\n";
    // The about line, with no closing period; `--help` adds the period and then the long about.
    const std::string pubkey_about = "Print the 64-char hex **public** key of a signing seed, for `trust add`";
    const std::string sign_about =
        "Structurally validate, then sign, a plain `PolicyRuleset` document into the signed envelope "
        "`--policy-ruleset` requires";
    struct Case {
        Args args;
        std::string out;
    };
    const std::vector<Case> cases = {
        {{"ruleset", "pubkey", "-h"},
         pubkey_about + pubkey_options + "  -h, --help       Print help (see more with '--help')\n"},
        {{"ruleset", "pubkey", "--help"},
         pubkey_about +
             ".\n\nSeparate from `keygen` (which prints only a fingerprint) because establishing trust needs the key "
             "itself, and because the public half must be shareable without ever moving the seed file." +
             pubkey_options + "  -h, --help       Print help (see a summary with '-h')\n"},
        {{"ruleset", "sign", "-h"},
         sign_about + sign_options + "  -h, --help           Print help (see more with '--help')\n"},
        {{"ruleset", "sign", "--help"},
         sign_about +
             ".\n\nRefuses to sign a ruleset that would not itself pass validation — a signature over a malformed "
             "document is not useful and produces only false confidence." +
             sign_options + "  -h, --help           Print help (see a summary with '-h')\n"},
    };
    // One folder serves every case.
    ToolFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{}", fmt::join(c.args, " ")));
        const auto run = folder.run(c.args);
        // Help exits with status 0 and prints nothing to stderr, for the short and the long form
        // alike.
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

}  // namespace
