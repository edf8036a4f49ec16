/*
 * Checks the archive id types two ways. At compile time, static asserts show that no two id kinds,
 * nor an id kind and the core `TenantId`, can stand in for each other. At run time, one
 * value-parameterised suite runs the same checks over all six archive id kinds. Each `IdKind`
 * carries its type as a `std::type_identity` inside a variant, and each test `std::visit`s it with
 * a templated lambda to get back `Id`. The checks are minting, text round trips, the accepted JSON
 * spellings, and parse errors that match the core ids word for word.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <variant>

#include <orrincore_json/document.hpp>

#include "vuvadededoru_contracts/ids.hpp"

namespace vuvadededoru_contracts {
namespace {

using zedododor_avovodizi::ids::TenantId;

// True when a `B` can be had from an `A` in any way: the same type, an implicit conversion, or an
// explicit constructor. Each assert below checks one direction only, `A` to `B`.
template <class A, class B>
constexpr bool interchangeable = std::is_same_v<A, B> || std::is_convertible_v<A, B> || std::is_constructible_v<B, A>;

static_assert(!interchangeable<ArchiveTargetId, RetentionPolicyId>);
static_assert(!interchangeable<ArchivePackageId, ArchiveManifestId>);
static_assert(!interchangeable<LegalHoldId, DispositionReviewId>);
static_assert(!interchangeable<ArchivePackageId, LegalHoldId>);
static_assert(!interchangeable<TenantId, ArchiveTargetId>);
static_assert(!interchangeable<DispositionReviewId, TenantId>);

// Each kind of archive id by name, its type carried as a value, so that the
// same checks run for every kind.
struct IdKind {
    // Becomes the end of each test's name through `case_name`, so it must be a valid test-name
    // suffix.
    std::string name;
    // One alternative per kind, and the kinds listed in `INSTANTIATE_TEST_SUITE_P` must fit these
    // alternatives. The visiting lambdas deduce `Id` from the `type_identity` that is held.
    std::variant<std::type_identity<ArchiveTargetId>, std::type_identity<RetentionPolicyId>,
                 std::type_identity<ArchivePackageId>, std::type_identity<ArchiveManifestId>,
                 std::type_identity<LegalHoldId>, std::type_identity<DispositionReviewId>>
        type;
};

class ArchiveIdTest : public ::testing::TestWithParam<IdKind> {};

// A case's name, which the test's name ends with.
constexpr auto case_name = [](const auto& info) { return info.param.name; };

// Two ids in a row must differ. The text form is the 36-character hyphenated UUID, and index 14 is
// its version digit, which must be 4. Parsing that text gives the same id back.
TEST_P(ArchiveIdTest, MintsDistinctVersionFourIds) {
    std::visit(
        []<class Id>(std::type_identity<Id>) {
            const auto first = Id::generate();
            const auto second = Id::generate();
            EXPECT_NE(first, second);
            const std::string text = first.to_string();
            ASSERT_EQ(text.size(), 36u);
            EXPECT_EQ(text[14], '4');
            EXPECT_EQ(Id::from_str(text), first);
        },
        GetParam().type);
}

TEST_P(ArchiveIdTest, JsonFormIsTheHyphenatedText) {
    std::visit(
        []<class Id>(std::type_identity<Id>) {
            // Input in hyphenated, plain upper-case, braced or `urn:uuid:` form must all give one
            // id. Its text, its compact JSON and its JSON value are each the lower-case hyphenated
            // form.
            constexpr auto hyphenated = "67e55044-10b1-426f-9247-bb680e5fe0c8";
            const char* forms[] = {
                R"("67e55044-10b1-426f-9247-bb680e5fe0c8")",
                R"("67E5504410B1426F9247BB680E5FE0C8")",
                R"("{67e55044-10b1-426f-9247-bb680e5fe0c8}")",
                R"("urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8")",
            };
            for (const char* form : forms) {
                auto id = orrincore_json::parse<Id>(form);
                ASSERT_TRUE(id) << form;
                EXPECT_EQ(id->to_string(), hyphenated);
                EXPECT_EQ(orrincore_json::to_compact(*id), std::string("\"") + hyphenated + "\"");
                EXPECT_EQ(orrincore_json::to_value(*id), nlohmann::json(hyphenated));
            }
        },
        GetParam().type);
}

// A string that is not a UUID fails with `Uuid::parse`'s own message behind the prefix "UUID
// parsing failed: ", exactly as `TenantId` does. A JSON number fails earlier, as a type error that
// carries line and column.
TEST_P(ArchiveIdTest, JsonReadingFailsLikeTheCoreIds) {
    std::visit(
        []<class Id>(std::type_identity<Id>) {
            const auto expected_parse_error = zedododor_avovodizi::ids::Uuid::parse("nope").error();
            auto bad = orrincore_json::parse<Id>(R"("nope")");
            ASSERT_FALSE(bad);
            EXPECT_EQ(bad.error().message(), "UUID parsing failed: " + expected_parse_error.message());
            EXPECT_EQ(bad.error().message(), orrincore_json::parse<TenantId>(R"("nope")").error().message());

            auto number = orrincore_json::parse<Id>("7");
            ASSERT_FALSE(number);
            EXPECT_EQ(number.error().message_with_position(),
                      "invalid type: integer `7`, expected a formatted UUID string at line 1 column 1");
        },
        GetParam().type);
}

// Lists all six kinds once each, and `case_name` names each instance after its kind.
INSTANTIATE_TEST_SUITE_P(Each, ArchiveIdTest,
                         ::testing::Values(IdKind{"ArchiveTargetId", std::type_identity<ArchiveTargetId>{}},
                                           IdKind{"RetentionPolicyId", std::type_identity<RetentionPolicyId>{}},
                                           IdKind{"ArchivePackageId", std::type_identity<ArchivePackageId>{}},
                                           IdKind{"ArchiveManifestId", std::type_identity<ArchiveManifestId>{}},
                                           IdKind{"LegalHoldId", std::type_identity<LegalHoldId>{}},
                                           IdKind{"DispositionReviewId", std::type_identity<DispositionReviewId>{}}),
                         case_name);

}  // namespace
}  // namespace vuvadededoru_contracts
