// `trust add` and `trust list` on real store files, and what a store path
// that cannot be examined stands for.
#include <unistd.h>

#include <filesystem>
#include <future>
#include <set>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "file_system_probes.hpp"
#include "gate/trust_store.hpp"
#include "key_fixtures.hpp"
#include "tool_steps.hpp"
#include "unprivileged.hpp"

namespace {

using namespace vevizovuvazavad::testing;
using vevizovuvazavad::TrustStore;
namespace fs = std::filesystem;

// The seeds are fixed, so the keys are the same on every run. Stored keys are compared with these
// strings, so these are the forms the tool stores.
const std::string key_a = public_key_hex(key_from_seed(0xA1));
const std::string key_b = public_key_hex(key_from_seed(0xB2));
// The tool prints the store path as typed, followed by this line, so the tests prepend the path
// themselves.
const std::string no_keys = ": no trusted ruleset-signing keys — every ruleset will be refused\n";

// Options of the whole tool, such as `--json`, go before `trust`, so tests that need them spell
// out the arguments in full.
Args add(const std::string& store, const std::string& name, const std::string& pubkey) {
    return {"trust", "add", "--store", store, "--name", name, "--pubkey", pubkey};
}

Args list(const std::string& store) { return {"trust", "list", "--store", store}; }

// Covers the first add, which writes the file with its exact layout, then a second add that must
// keep the first signer and append after it.
TEST(TrustAdd, CreatesTheStoreThenAppendsInOrder) {
    ToolFolder folder;
    const auto first = folder.run(add("t.json", "alice", key_a));
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "trusted signer \"alice\" added to t.json (1 now trusted)\n");
    // Reads the file back as a `TrustStore`, so `added_at` can be taken from what was written
    // rather than guessed from the clock.
    const auto one = record_in<TrustStore>(folder, "t.json");
    ASSERT_EQ(one.signers.size(), 1u);
    // The expected text is built with `added_at` as stored, so only the layout is tested:
    // two-space indent and no trailing newline. In fmt, `{{` and `}}` are literal braces.
    EXPECT_EQ(folder.read("t.json"),
              fmt::format("{{\n  \"signers\": [\n    {{\n      \"name\": \"alice\",\n      \"pubkey_hex\": \"{}\",\n"
                          "      \"added_at\": \"{}\"\n    }}\n  ]\n}}",
                          key_a, one.signers[0].added_at.to_rfc3339()));

    // Typed in upper case with white space around it: stored as 64 lower-case digits.
    const auto second = folder.run(add("t.json", "bob", " \t" + ascii_upper(key_b) + "\n"));
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "trusted signer \"bob\" added to t.json (2 now trusted)\n");
    const auto two = record_in<TrustStore>(folder, "t.json");
    ASSERT_EQ(two.signers.size(), 2u);
    // The first signer, `added_at` included, must come through the second write unchanged.
    EXPECT_EQ(two.signers[0], one.signers[0]);
    EXPECT_EQ(two.signers[1].name, "bob");
    EXPECT_EQ(two.signers[1].pubkey_hex, key_b);
    // GE rather than GT, since two adds in the same clock tick may carry the same timestamp.
    EXPECT_GE(two.signers[1].added_at, one.signers[0].added_at);

    // The plain list gives one line per signer, in store order: the key, two spaces, then the
    // name.
    EXPECT_EQ(run_ok(folder, list("t.json")), fmt::format("{}  alice\n{}  bob\n", key_a, key_b));
    // JSON output is the compact form of the whole stored record, so it must equal a
    // re-serialisation of what was read back.
    EXPECT_EQ(run_ok(folder, {"--json", "trust", "list", "--store", "t.json"}), orrincore_json::to_compact(two) + "\n");
    // Nothing but the store may remain in the folder after the adds.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"t.json"});
}

TEST(TrustAdd, JsonPrintsTheWholeStoreAfterTheAddition) {
    ToolFolder folder;
    run_ok(folder, add("t.json", "alice", key_a));
    // An empty name is accepted and stored as an empty string.
    const auto out = run_ok(folder, {"--json", "trust", "add", "--store", "t.json", "--name", "", "--pubkey", key_b});
    const auto store = record_in<TrustStore>(folder, "t.json");
    ASSERT_EQ(store.signers.size(), 2u);
    EXPECT_EQ(store.signers[1].name, "");
    EXPECT_EQ(out, orrincore_json::to_compact(store) + "\n");
}

// Adds at the same moment to one store follow each other: every one that
// reports success is in the store, and nothing of the tool's is left beside it.
TEST(TrustAdd, ConcurrentAddsAreAllKept) {
    // Fifty tool processes all add to one store that does not exist yet.
    ToolFolder folder;
    constexpr int adds = 50;
    std::vector<std::future<RunResult>> runs;
    for (int i = 0; i < adds; ++i) {
        // Each seed `i + 1` gives each run its own key, and each name is unique, so no add can be
        // refused as a duplicate.
        runs.push_back(std::async(std::launch::async, [&folder, i] {
            return folder.run(add("t.json", fmt::format("signer-{}", i),
                                  public_key_hex(key_from_seed(static_cast<std::uint8_t>(i + 1)))));
        }));
    }
    // `get()` waits for every run, and all must succeed.
    for (auto& run : runs) EXPECT_EQ(run.get().status, 0);
    std::set<std::string> names;
    for (const auto& signer : record_in<TrustStore>(folder, "t.json").signers) names.insert(signer.name);
    // The names are unique per run, so 50 names in the store means no add overwrote another.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(adds));
    // Any lock or temporary file that the concurrent adds left behind would show up here.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"t.json"});
}

// Adds at the same moment through two spellings of one store, its name and
// a link to it, take turns as well, with /proc or without it (a chroot, a
// container that masks it): none is lost, even while the store is new.
TEST(TrustAdd, ConcurrentAddsUnderTwoSpellingsAreAllKept) {
    // The second pass hides `/proc` from the tool. `GTEST_SKIP` ends the test where that cannot be
    // done, but only after the pass with `/proc` has run.
    for (const bool without_proc : {false, true}) {
        SCOPED_TRACE(without_proc ? "without /proc" : "with /proc");
        if (const auto why = why_proc_cannot_be_hidden(); without_proc && why) GTEST_SKIP() << *why;
        ToolFolder folder;
        fs::create_directory(folder / "s");
        fs::create_directory(folder / "l");
        // The target is resolved from `l/`, so `l/trust.json` and `s/trust.json` name the same
        // file. That file is created only by the first add that gets there.
        fs::create_symlink("../s/trust.json", folder / "l/trust.json");
        RunOptions options;
        options.without_proc = without_proc;
        constexpr int adds = 40;
        std::vector<std::future<RunResult>> runs;
        for (int i = 0; i < adds; ++i) {
            runs.push_back(std::async(std::launch::async, [&folder, &options, i] {
                // Even runs use the real path and odd runs use the link, 20 each.
                return folder.run(add(i % 2 == 0 ? "s/trust.json" : "l/trust.json", fmt::format("signer-{}", i),
                                      public_key_hex(key_from_seed(static_cast<std::uint8_t>(i + 1)))),
                                  options);
            }));
        }
        for (auto& run : runs) {
            const auto result = run.get();
            EXPECT_EQ(result.status, 0) << result.err;
        }
        std::set<std::string> names;
        // Read through the real path: 40 names means the adds through both spellings took turns on
        // one file.
        for (const auto& signer : record_in<TrustStore>(folder, "s/trust.json").signers) names.insert(signer.name);
        EXPECT_EQ(names.size(), static_cast<std::size_t>(adds));
        // The write goes through the link to its target and leaves the link as a link.
        EXPECT_TRUE(fs::is_symlink(folder / "l/trust.json"));
    }
}

// Names are listed raw and quoted in the message of `trust add`.
TEST(TrustAdd, NamesAreStoredAsTyped) {
    // In its message, `trust add` escapes the quotes and the newline in the name (`\"`, `\n`).
    ToolFolder folder;
    EXPECT_EQ(run_ok(folder, add("t.json", "Q \"the\"\nsigner", key_a)),
              "trusted signer \"Q \\\"the\\\"\\nsigner\" added to t.json (1 now trusted)\n");
    // Case and surrounding spaces make another name.
    run_ok(folder, add("t.json", " q \"the\"\nsigner", key_b));
    // `trust list` prints names raw. The newline splits the entry over two lines, and the second
    // name's leading space makes three spaces after its key.
    EXPECT_EQ(run_ok(folder, list("t.json")),
              fmt::format("{}  Q \"the\"\nsigner\n{}   q \"the\"\nsigner\n", key_a, key_b));
}

// Refusals of the key, the name and the key's uniqueness, in that order;
// the store file stays byte for byte as it was.
TEST(TrustAdd, RefusalsLeaveTheStoreUntouched) {
    struct Case {
        const char* name;
        std::string pubkey;
        std::string message;
    };
    // The expected messages show the order of the checks. A malformed key beats a duplicate name
    // ("alice" with 63 characters), and a duplicate name beats a duplicate key ("alice" with
    // `key_a`). Upper-case `key_a` still counts as the same key. White space alone counts as 0
    // characters, while 64 characters with a non-hex one are reported with both facts. The last
    // case is 64 hex digits that the Ed25519 check still rejects.
    const std::vector<Case> cases = {
        {"alice", key_b, "a trusted signer named \"alice\" already exists in this trust store"},
        {"alice", key_a, "a trusted signer named \"alice\" already exists in this trust store"},
        {"bob", key_a, "this public key is already trusted, under a different name"},
        {"bob", ascii_upper(key_a), "this public key is already trusted, under a different name"},
        {"alice", key_b.substr(1), "expected a 64-character hex Ed25519 public key, got 63 characters"},
        {"bob", "g" + key_b.substr(1),
         "expected a 64-character hex Ed25519 public key, got 64 characters (and non-hex characters)"},
        {"bob", " \n ", "expected a 64-character hex Ed25519 public key, got 0 characters"},
        {"bob", "02" + std::string(62, '0'),
         "not a valid Ed25519 public key: validation failed: invalid ed25519 public key: signature error: Cannot "
         "decompress Edwards point"},
    };
    ToolFolder folder;
    run_ok(folder, add("t.json", "alice", key_a));
    // Taken once, after the only successful add, so every refusal is compared with the same bytes.
    const std::string before = folder.read("t.json");
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}", c.name, c.pubkey));
        expect_refused(folder.run(add("t.json", c.name, c.pubkey)), c.message);
        EXPECT_EQ(folder.read("t.json"), before);
    }
    // No refused add may leave a temporary file beside the store.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"t.json"});
}

TEST(TrustList, AStoreWithoutSignersRefusesEverything) {
    ToolFolder folder;
    // A missing store lists as having no signers and is not created by listing.
    EXPECT_EQ(run_ok(folder, list("missing.json")), "missing.json" + no_keys);
    // In JSON, a missing store appears as an empty store.
    EXPECT_EQ(run_ok(folder, {"--json", "trust", "list", "--store", "missing.json"}), "{\"signers\":[]}\n");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{});

    folder.write("empty.json", "{\n  \"signers\": []\n}");
    // A file that holds an empty signer list reads the same as a missing store.
    EXPECT_EQ(run_ok(folder, list("empty.json")), "empty.json" + no_keys);
}

// A store that is there but does not read is an error, never an empty store:
// the key is not looked at, and nothing is written.
TEST(TrustCommands, AStoreThatDoesNotReadIsAnError) {
    struct Case {
        const char* label;
        std::string content;  // of store.json; "dir" makes it a folder
        std::string message;
    };
    // The OS errors give `strerror` text with the `errno` value, and the parse errors give line
    // and column. An empty file fails to parse rather than counting as empty.
    const std::vector<Case> cases = {
        {"a folder", "dir", "store.json: Is a directory (os error 21)"},
        {"an empty file", "", "store.json: parse error: EOF while parsing a value at line 1 column 0"},
        {"signers null", "{\"signers\": null}",
         "store.json: parse error: invalid type: null, expected a sequence at line 1 column 16"},
        {"not a store", "[]",
         "store.json: parse error: invalid length 0, expected struct TrustStore with 1 element at line 1 column 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ToolFolder folder;
        if (c.content == "dir") {
            fs::create_directory(folder / "store.json");
        } else {
            folder.write("store.json", c.content);
        }
        expect_refused(folder.run(list("store.json")), c.message);
        // `add` reports the store's error instead of writing a store with one signer.
        expect_refused(folder.run(add("store.json", "alice", key_a)), c.message);
        // The key here is not even well-formed, yet the store's error is the one reported, so the
        // store is read before the key is checked.
        expect_refused(folder.run(add("store.json", "alice", "not a key")), c.message);
        // A folder has no content to compare, so only files are checked byte for byte.
        if (c.content != "dir") {
            EXPECT_EQ(folder.read("store.json"), c.content);
        }
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"store.json"});
    }
}

// Only a path that leads to nothing is the empty store: one that does not
// exist, runs through a file, or is a dangling link. Any other failure to
// examine it is reported, and `trust add` writes nothing: a store it could
// not look at must not be replaced by a store of one signer.
TEST(TrustCommands, StorePathsThatCannotBeExamined) {
    // 256 bytes is longer than a single name may be on Linux, where the limit is 255
    // (`ENAMETOOLONG`, os error 36).
    const std::string too_long(256, 'a');
    struct Case {
        const char* label;
        std::string store;
        std::string list_out;     // empty: refused with `message`
        std::string message;      // of `trust list` and `trust add`
        std::string add_message;  // when `trust add` is refused on writing instead
    };
    // "through a file" lists as empty, because `ENOTDIR` means nothing is there, but `add` then
    // fails to create anything at that path. Loops of links (`ELOOP`) and an overlong name are
    // refused by both commands.
    const std::vector<Case> cases = {
        {"missing", "missing.json", "missing.json" + no_keys, "", ""},
        {"through a file", "file/store.json", "file/store.json" + no_keys, "",
         "file/store.json: Not a directory (os error 20)"},
        {"dangling link", "dangling", "dangling" + no_keys, "", ""},
        {"loop of links", "loop", "", "loop: Too many levels of symbolic links (os error 40)", ""},
        {"through a loop", "loop/store.json", "", "loop/store.json: Too many levels of symbolic links (os error 40)",
         ""},
        {"name too long", too_long, "", too_long + ": File name too long (os error 36)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ToolFolder folder;
        folder.write("file", "not a folder");
        fs::create_symlink("nowhere.json", folder / "dangling");
        fs::create_symlink("loop2", folder / "loop");
        fs::create_symlink("loop", folder / "loop2");
        // Taken after the layout, so it covers the file and the three links the tool must leave
        // alone.
        const auto entries = folder.entries();

        const auto listed = folder.run(list(c.store));
        // An empty `list_out` marks a case where the listing is refused.
        if (c.list_out.empty()) {
            expect_refused(listed, c.message);
        } else {
            EXPECT_EQ(listed.status, 0);
            EXPECT_EQ(listed.out, c.list_out);
        }
        // Listing never creates anything, whether it succeeds or fails.
        EXPECT_EQ(folder.entries(), entries);

        const auto added = folder.run(add(c.store, "alice", key_a));
        if (!c.message.empty() || !c.add_message.empty()) {
            // `message` applies to both commands; if it is empty, only `add` is refused, with
            // `add_message`.
            expect_refused(added, c.message.empty() ? c.add_message : c.message);
            EXPECT_EQ(folder.entries(), entries);
        } else {
            EXPECT_EQ(added.status, 0) << added.err;
            // For "dangling", this read goes through the link, so the store was created where the
            // link points.
            EXPECT_EQ(record_in<TrustStore>(folder, c.store).signers.size(), 1u);
        }
        // The links the tool met on its way must still point at each other, and the file must be
        // untouched.
        EXPECT_EQ(fs::read_symlink(folder / "loop"), "loop2");
        EXPECT_EQ(fs::read_symlink(folder / "loop2"), "loop");
        EXPECT_EQ(folder.read("file"), "not a folder");
    }
}

// A folder the user cannot search hides a store that does exist. `list` reports it as empty, but
// `add` refuses with `EACCES` and writes nothing over it.
TEST(TrustCommands, AFolderThatCannotBeSearchedHidesAnEmptyStore) {
    ToolFolder folder;
    if (const auto why = vevizovuvazavad::testing::why_permissions_cannot_be_set(folder.path())) GTEST_SKIP() << *why;
    fs::create_directory(folder / "locked");
    // The store is created while the folder is still open to the test's own user.
    run_ok(folder, add("locked/t.json", "alice", key_a));
    const std::string before = folder.read("locked/t.json");
    // The outer folder is opened to everyone so the unprivileged run can reach `locked` itself.
    // `locked` gets no permissions at all.
    fs::permissions(folder.path(), fs::perms::all);
    fs::permissions(folder / "locked", fs::perms::none);
    {
        // The block bounds `nobody`, so the permissions below are restored only after it ends.
        UnprivilegedWhileAlive nobody;
        if (::access(VEVI_EXECUTABLE, X_OK) != 0 || ::access(folder.path().c_str(), X_OK) != 0)
            GTEST_SKIP() << "an ordinary user cannot reach the tool or the folder here";
        // If the lock did not hold for this user, the checks below would prove nothing.
        ASSERT_NE(::access((folder / "locked").c_str(), X_OK), 0);
        const auto listed = folder.run(list("locked/t.json"));
        EXPECT_EQ(listed.status, 0);
        EXPECT_EQ(listed.out, "locked/t.json" + no_keys);
        // The store is there, so `add` must not replace it with a store of one signer.
        expect_refused(folder.run(add("locked/t.json", "bob", key_b)),
                       "locked/t.json: Permission denied (os error 13)");
    }
    // Gives the owner back access, so the test can read the store and the folder can be removed.
    fs::permissions(folder / "locked", fs::perms::owner_all);
    EXPECT_EQ(folder.read("locked/t.json"), before);
}

// The group and its two commands as `--help` shows them.
TEST(TrustHelp, GroupAndCommands) {
    // Compares the full help text of the group and of both commands exactly, so any change to the
    // wording, order or layout of options fails here.
    expect_outputs({
        {{"trust", "--help"},
         "The trust store of ruleset-signing public keys: established deliberately by an operator who obtained a "
         "signer's public key out of band, never derived from a ruleset the store is later asked to verify\n\n"
         "Usage: vevizovuvazavad trust [OPTIONS] <COMMAND>\n\n"
         "Commands:\n"
         "  add   Add a ruleset-signing public key obtained out of band. Creates the store file if it does not exist "
         "yet\n"
         "  list  List the currently trusted ruleset-signing keys\n"
         "  help  Print this message or the help of the given subcommand(s)\n\n"
         "Options:\n"
         "      --json  Emit JSON instead of human-readable text\n"
         "  -h, --help  Print help\n"},
        {{"trust", "add", "--help"},
         "Add a ruleset-signing public key obtained out of band. Creates the store file if it does not exist yet\n\n"
         "Usage: vevizovuvazavad trust add [OPTIONS] --store <STORE> --name <NAME> --pubkey <PUBKEY>\n\n"
         "Options:\n"
         "      --store <STORE>\n"
         "      --name <NAME>\n"
         "      --pubkey <PUBKEY>  64-character hex Ed25519 public key — see `vevizovuvazavad ruleset pubkey`\n"
         "      --json             Emit JSON instead of human-readable text\n"
         "  -h, --help             Print help\n"},
        {{"trust", "list", "--help"},
         "List the currently trusted ruleset-signing keys\n\n"
         "Usage: vevizovuvazavad trust list [OPTIONS] --store <STORE>\n\n"
         "Options:\n"
         "      --store <STORE>\n"
         "      --json           Emit JSON instead of human-readable text\n"
         "  -h, --help           Print help\n"},
    });
}

}  // namespace
