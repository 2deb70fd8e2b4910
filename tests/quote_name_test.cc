// The quoting of file and program names in messages: plain names as they
// are, the others in a form that bash reads back to the same bytes.
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "process_runner.h"
#include "run/quote_name.h"
#include "test_support.h"

namespace densescale {

namespace {

// quote_name's text, gathered in a string.
std::string quote_of(std::string_view name) {
  struct string_sink final : text_sink {
    std::string text;
    void append(std::string_view piece) override { text += piece; }
  } sink;
  quote_name(name, sink);
  return sink.text;
}

TEST(quote_name, cases) {
  struct quote_case {
    std::string name, shown;
  };
  const quote_case cases[] = {
      // Plain text stays as it is, blanks, quotes and all.
      {"out.txt", "out.txt"},
      {"my 'data' $HOME \\ \"x\"", "my 'data' $HOME \\ \"x\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"no-break\xc2\xa0space", "no-break\xc2\xa0space"},
      // The empty name, which would not show at all.
      {"", "''"},
      // Control bytes, by their C letter or in octal.
      {"evil\033[31mRED", "'evil'$'\\033''[31mRED'"},
      {"a\nb", "'a'$'\\n''b'"},
      {"\tx", "''$'\\t''x'"},
      {"x\r", "'x'$'\\r'"},
      {"\a\b\v\f", "''$'\\a\\b\\v\\f'"},
      {"\x01\x1f", "''$'\\001\\037'"},
      {"a\033b\033", "'a'$'\\033''b'$'\\033'"},
      {"del\x7f", "'del'$'\\177'"},
      {"it's\n", "'it'\\''s'$'\\n'"},
      // A C1 control, valid UTF-8 but obeyed by some terminals as CSI.
      // clang-format off
      {"c1 \xc2\x9b" "2J", "'c1 '$'\\302\\233''2J'"},
      // clang-format on
      // Bytes that are not valid UTF-8, each escaped alone.
      {"caf\xe9", "'caf'$'\\351'"},
      {"overlong \xc0\xaf", "'overlong '$'\\300\\257'"},
      {"surrogate \xed\xa0\x80", "'surrogate '$'\\355\\240\\200'"},
      {"past U+10FFFF \xf4\x90\x80\x80", "'past U+10FFFF '$'\\364\\220\\200\\200'"},
      {"cut \xe2\x82", "'cut '$'\\342\\202'"},
      // A sequence cut short by plain text: the text is no continuation.
      {"caf\xe2\x82x", "'caf'$'\\342\\202''x'"},
      {"smile \xf0\x9f\x98!", "'smile '$'\\360\\237\\230''!'"},
      {"lone \x80 in caf\xc3\xa9", "'lone '$'\\200'' in caf\xc3\xa9'"},
  };
  for (const quote_case& c : cases) {
    EXPECT_EQ(quote_of(c.name), c.shown) << "name \"" << escape_bytes(c.name) << "\"";
    EXPECT_EQ(is_plain_name(c.name), c.name == c.shown)
        << "name \"" << escape_bytes(c.name) << "\"";
  }
}

// Random names of any bytes but NUL, quoted, are one plain line each, and
// bash reads every quoted form back to its name.
TEST(quote_name, bash_reads_the_quote_back) {
  std::mt19937 bits(20261226);
  std::vector<std::string> names;
  std::string command = "printf '%s\\0'";
  for (int n = 0; n < 300; ++n) {
    std::string name;
    for (size_t length = bits() % 12; name.size() < length;) {
      // Mostly printable ASCII, with the bytes that need quoting mixed in.
      uint32_t pick = bits() % 4;
      name += static_cast<char>(pick == 0 ? 1 + bits() % 255 : 0x20 + bits() % 0x5f);
    }
    const std::string shown = quote_of(name);
    EXPECT_TRUE(is_plain_name(shown)) << "quote of \"" << escape_bytes(name) << "\"";
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    names.push_back(name);
    // A plain name goes to bash in single quotes of the test's own.
    std::string quoted = shown;
    if (shown == name) {
      quoted = "'";
      for (char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
      quoted += "'";
    }
    command += " " + quoted + "$'\\n'";
  }
  temp_dir dir;
  ASSERT_FALSE(dir.path().empty());
  process_result r = run_shell("/bin/bash", command, dir.path(), "/usr/bin:/bin", 20);
  ASSERT_EQ(r.status, 0) << r.err;
  size_t at = 0;
  for (const std::string& name : names) {
    size_t end = r.out.find('\0', at);
    ASSERT_NE(end, std::string::npos) << "bash printed fewer names";
    EXPECT_EQ(escape_bytes(r.out.substr(at, end - at)), escape_bytes(name + "\n"));
    at = end + 1;
  }
}

}  // namespace

}  // namespace densescale
