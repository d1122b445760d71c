// Names are quoted as GNU coreutils quotes them in its messages: each row's
// form is what cat(1) showed for that name, apart from the last, where
// coreutils writes a stray '' in front.
#include "common/quoted_name.h"

#include <gtest/gtest.h>

namespace memlens {
namespace {

TEST(QuotedName, NamesAreQuotedAsAShellReadsThemBackWhereTheyNeedIt) {
    struct name_case {
        std::string name;
        std::string shown;
    };
    const name_case cases[] = {
        {"plain/game-2.vsf", "plain/game-2.vsf"},
        {"a%b+c,d@e]f_g{h}i~j#k", "a%b+c,d@e]f_g{h}i~j#k"},
        {"", "''"},
        {"sp ace", "'sp ace'"},
        {"a:b", "'a:b'"},
        {"~home", "'~home'"},
        {"#x", "'#x'"},
        {"a*b", "'a*b'"},
        {"a?b", "'a?b'"},
        {"a=b", "'a=b'"},
        {"a!b", "'a!b'"},
        {"a\"b", "'a\"b'"},
        {"a\\b", "'a\\b'"},
        {"a$b", "'a$b'"},
        {"it's", "\"it's\""},
        {"it's x", "\"it's x\""},
        {"it's:", "\"it's:\""},
        {"~it's", "\"~it's\""},
        {"it's@", "\"it's@\""},
        {"it's!", "'it'\\''s!'"},
        {"it's{", "'it'\\''s{'"},
        {"it's~", "'it'\\''s~'"},
        {"it's\"x", "'it'\\''s\"x'"},
        {"nl\nx", "'nl'$'\\n''x'"},
        {"\n", "''$'\\n'"},
        {"a\tb", "'a'$'\\t''b'"},
        {"esc\x1b[31m", "'esc'$'\\033''[31m'"},
        {"a\x7f"
         "b",
         "'a'$'\\177''b'"},
        {"\x01\x02", "''$'\\001\\002'"},
        {"a\a\b\f\r\vb", "'a'$'\\a\\b\\f\\r\\v''b'"},
        // UTF-8: printable characters stay; a C1 control, a byte that is no
        // UTF-8, an overlong form and a surrogate are escaped.
        {"\xc3\xa4", "\xc3\xa4"},
        {"a\xc2\xa0"
         "b",
         "a\xc2\xa0"
         "b"},
        {"\xc4\x80", "\xc4\x80"},
        {"a\xc2\x85"
         "b",
         "'a'$'\\302\\205''b'"},
        {"/nonexist/\xff", "'/nonexist/'$'\\377'"},
        {"\xc0\xaf", "''$'\\300\\257'"},
        {"\xed\xa0\x80", "''$'\\355\\240\\200'"},
        {"it's\x01", "'it'\\''s'$'\\001'"},
    };
    for (const name_case& each : cases) {
        SCOPED_TRACE(each.shown);
        EXPECT_EQ(quoted_name(each.name), each.shown);
    }
}

}  // namespace
}  // namespace memlens
