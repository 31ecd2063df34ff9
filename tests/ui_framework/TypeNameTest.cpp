/*
 * Checks how C++ types become readable names, with scopes joined by dots, anonymous namespaces
 * dropped and a short form without the leading scopes. The first test names real types and so sees
 * only the spelling of the compiler in use; the second feeds in fixed signatures, so both
 * spellings are checked on every build.
 */
#include "runtime/core/TypeName.h"

#include <gtest/gtest.h>

struct GlobalGadget {};

namespace brimo_names::inner {
struct Gadget {};
template <class T>
struct Box {};
}  // namespace brimo_names::inner

namespace {
struct Hidden {};
}  // namespace

namespace {

TEST(TypeNameTest, FullAndShortNames) {
    using brimo_names::inner::Box;
    using brimo_names::inner::Gadget;
    EXPECT_EQ(rt::TypeFullName<GlobalGadget>(), "GlobalGadget");
    EXPECT_EQ(rt::TypeShortName<GlobalGadget>(), "GlobalGadget");
    EXPECT_EQ(rt::TypeFullName<Gadget>(), "brimo_names.inner.Gadget");
    EXPECT_EQ(rt::TypeShortName<Gadget>(), "Gadget");
    EXPECT_EQ(rt::TypeFullName<Hidden>(), "Hidden") << "anonymous namespaces are not names";
    EXPECT_EQ(rt::TypeFullName<Box<Gadget>>(), "brimo_names.inner.Box<brimo_names.inner.Gadget>");
    EXPECT_EQ(rt::TypeShortName<Box<Gadget>>(), "Box<brimo_names.inner.Gadget>")
        << "dots inside template arguments do not split the name";
}

TEST(TypeNameTest, ParsesBothCompilersSpellings) {
    struct Case {
        const char* pretty;
        const char* name;
    };
    // The type follows "T = " and ends at a semicolon in one spelling and at the closing bracket
    // in the other. The last two cases cover the two ways of writing an anonymous namespace, both
    // of which must vanish.
    const Case cases[] = {
        {"constexpr std::string_view rt::detail::RawTypeName() [with T = VexaGames::Thread::"
         "MainThreadDispatcher; std::string_view = std::basic_string_view<char>]",
         "VexaGames.Thread.MainThreadDispatcher"},
        {"std::string_view rt::detail::RawTypeName() [T = VexaGames::Thread::MainThreadDispatcher]",
         "VexaGames.Thread.MainThreadDispatcher"},
        {"std::string_view rt::detail::RawTypeName() [T = (anonymous namespace)::Probe]", "Probe"},
        {"constexpr std::string_view rt::detail::RawTypeName() [with T = {anonymous}::Probe; x]",
         "Probe"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::detail::DotQualified(rt::detail::ExtractTypeName(c.pretty)), c.name)
            << c.pretty;
}

}  // namespace
