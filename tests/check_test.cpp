// tessera-check run as a process beside Tessera: the lines it prints for a
// bump file's mistakes, name the right line and column, and its exit status
// is Tessera's on the same two files. Also --help and --version of the
// companion programs, and Tessera's own command line, which has neither.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gtk_failures.h"
#include "gtk_writer.h"
#include "hex.h"
#include "oracle.h"
#include "process.h"
#include "temp_dir.h"
#include "tessera_keys.h"
#include "tessera_version.h"

using namespace tessera;

namespace {

constexpr std::uint32_t most_entries = 4098;
constexpr std::size_t piece_bytes = 32767;  // a long line is read in these

// TESSERA_CHECK_BINARY from the environment if set, else this build's.
std::string check_binary() {
  return binary_from_env("TESSERA_CHECK_BINARY", TESSERA_CHECK_PATH);
}

process_result check_tool(const std::vector<std::string>& args,
                          const process_options& options = {}) {
  return run_program(check_binary(), args, options);
}

std::vector<gtk_entry> table_entries(std::uint32_t count) {
  std::vector<gtk_entry> entries;
  for (std::uint32_t n = 0; n < count; ++n) {
    entries.push_back({n % 3, 0x9E3779B9u * n + 0x2545F491u});
  }
  return entries;
}

// Value n of the table, as the good bump file writes it: "n.5".
std::string value_line(std::uint32_t n) { return std::to_string(n) + ".5"; }

// text with every @ replaced by path.
std::string named(const std::string& text, const std::string& path) {
  std::string out;
  for (const char c : text) {
    if (c == '@') {
      out += path;
    } else {
      out += c;
    }
  }
  return out;
}

class check_test : public temp_dir_test {
 protected:
  void SetUp() override {
    temp_dir_test::SetUp();
    gtk_ = write_file("table.gtk", make_gtk(table_entries(most_entries)));
  }

  // The good bump file's lines, one value each.
  static std::vector<std::string> good_lines() {
    std::vector<std::string> lines;
    for (std::uint32_t n = 0; n < most_entries; ++n) {
      lines.push_back(value_line(n));
    }
    return lines;
  }

  static std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }

  // Checks the bump text and seals it: what tessera-check prints, and its
  // status, which must be Tessera's.
  process_result check_and_seal(const std::string& text) {
    const std::string bump = write_text("values.bump", text);
    const process_result checked = check_tool({gtk_, bump});
    EXPECT_EQ(checked.err, "");
    const process_result sealed = run_tool({gtk_, bump, path("values.qel")});
    EXPECT_EQ(checked.status, sealed.status)
        << "tessera-check: " << checked.out << "Tessera: " << sealed.out;
    return checked;
  }

  std::string bump_path() const { return path("values.bump"); }

  std::string gtk_;
};

// Each kind of mistake in a bump file for a table of 4,098 entries, and
// the lines that name it.
TEST_F(check_test, NamesEachMistakeWhereItIs) {
  struct mistake_case {
    const char* label;
    std::vector<std::string> lines;  // the bump file, one string a line
    std::string expected;            // @ stands for the bump file's path
    int status;
  };
  std::vector<mistake_case> cases;
  const std::string sealed_all =
      "@: 4098 values for 4098 entries: Tessera would seal it\n";
  const std::string refused_count =
      "Tessera would refuse it (Incorrect number of entries in @)\n";

  cases.push_back({"no mistake", good_lines(), sealed_all, 0});

  {  // A comma for a point loses nothing of the count, only the fraction.
    auto lines = good_lines();
    lines[9] = "9,5";
    cases.push_back({"a comma for a point", lines,
                     "@:10:2: not a number, skipped to the end of the line: "
                     "\",5\", holds a digit: a value may be lost\n"
                     "@: decimal commas, as in 1,5: Tessera reads a number "
                     "only up to its comma and skips the rest of the line: "
                     "write a point, as in 1.5\n" +
                         sealed_all,
                     0});
  }
  {
    auto lines = good_lines();
    lines[12] = "x 12.5";
    cases.push_back({"a stray letter", lines,
                     "@:13:1: not a number, skipped to the end of the line: "
                     "\"x 12.5\", holds a digit: a value may be lost\n"
                     "@: 1 value missing\n"
                     "@: 4097 values for 4098 entries: " +
                         refused_count,
                     1});
  }
  {
    auto lines = good_lines();
    lines[19] = std::string("19.5\0 7", 7);
    cases.push_back({"a zero byte", lines,
                     "@:20:5: a zero byte ends the line's text, skipped after "
                     "it: \" 7\", holds a digit: a value may be lost\n" +
                         sealed_all,
                     0});
  }
  {  // The cut falls between "29" and ".5": two values where one was meant.
    auto lines = good_lines();
    lines[29] = std::string(piece_bytes - 2, ' ') + "29.5";
    cases.push_back(
        {"a number across a piece boundary", lines,
         "@:30:32766: a number cut in two where the line is read in "
         "32767-byte pieces, read apart: \"29\" | \".5\"\n"
         "@:4098:1: one value more than the table's 4098 entries, where "
         "Tessera stops reading\n"
         "@: more than 4098 values for 4098 entries: " +
             refused_count,
         1});
  }
  {
    auto lines = good_lines();
    lines.push_back("4098.5");
    cases.push_back({"one value too many", lines,
                     "@:4099:1: one value more than the table's 4098 "
                     "entries, where Tessera stops reading\n"
                     "@: more than 4098 values for 4098 entries: " +
                         refused_count,
                     1});
  }
  {
    auto lines = good_lines();
    lines.pop_back();
    cases.push_back({"one value too few", lines,
                     "@: 1 value missing\n"
                     "@: 4097 values for 4098 entries: " +
                         refused_count,
                     1});
  }
  {  // No digit in it: a comment, not a lost value.
    auto lines = good_lines();
    lines.insert(lines.begin(), "# values of the first run");
    cases.push_back({"a comment line", lines,
                     "@:1:1: not a number, skipped to the end of the line: "
                     "\"# values of the first run\"\n" +
                         sealed_all,
                     0});
  }

  for (const mistake_case& c : cases) {
    SCOPED_TRACE(c.label);
    const process_result checked = check_and_seal(joined(c.lines));
    EXPECT_EQ(checked.out, named(c.expected, bump_path()));
    EXPECT_EQ(checked.status, c.status);
  }
}

// --list joins the table and the file: index, kind, key, the value as it
// would be sealed (the shortest text that reads back), where it began.
TEST_F(check_test, ListJoinsTheTableAndTheFile) {
  const std::string gtk = write_file(
      "small.gtk", make_gtk({{0, 0x00c0ffee}, {1, 0x7e55e4a0}, {7, 0x2a}}));
  const std::string bump = write_text("small.bump", "0.001 x\n  6.02e23\n");
  const process_result listed = check_tool({"--list", gtk, bump});
  EXPECT_EQ(listed.out,
            named("@:1:7: not a number, skipped to the end of the line: "
                  "\"x\"\n"
                  "0 0 00c0ffee 0.001 1:1\n"
                  "1 1 7e55e4a0 6.02e+23 2:3\n"
                  "2 7 0000002a missing\n"
                  "@: 1 value missing\n"
                  "@: 2 values for 3 entries: Tessera would refuse it "
                  "(Incorrect number of entries in @)\n",
                  bump));
  EXPECT_EQ(listed.status, 1);
  // The option may come after the paths too, and "--" ends the options;
  // an option it does not know is a mistake.
  EXPECT_EQ(check_tool({gtk, bump, "--list"}).out, listed.out);
  EXPECT_EQ(check_tool({"--list", "--", gtk, bump}).out, listed.out);
  const process_result unknown = check_tool({"--all", gtk, bump});
  EXPECT_EQ(unknown.out,
            "Usage: tessera-check [--list] [--strict] gtk_file bump_file\n");
  EXPECT_EQ(unknown.status, 1);
}

// "--" ends the options, so that a path may begin with '-'; before it,
// such a path is an option the program does not know.
TEST_F(check_test, TwoDashesEndTheOptions) {
  write_file("-small.gtk", make_gtk({{0, 0x00c0ffee}, {1, 0x7e55e4a0}}));
  write_text("-small.bump", "1.5 x\n-2\n");
  process_options in_dir;
  in_dir.working_dir = dir_.string();
  const process_result checked =
      check_tool({"--list", "--", "-small.gtk", "-small.bump"}, in_dir);
  EXPECT_EQ(checked.out,
            "-small.bump:1:5: not a number, skipped to the end of the line: "
            "\"x\"\n"
            "0 0 00c0ffee 1.5 1:1\n"
            "1 1 7e55e4a0 -2 2:1\n"
            "-small.bump: 2 values for 2 entries: Tessera would seal it\n");
  EXPECT_EQ(checked.status, 0);
  const process_result unknown =
      check_tool({"-small.gtk", "-small.bump"}, in_dir);
  EXPECT_EQ(unknown.out,
            "Usage: tessera-check [--list] [--strict] gtk_file bump_file\n");
  EXPECT_EQ(unknown.status, 1);
}

// The likely cause of skipped text, named once a file in a line of its own
// with what to write instead; lookalikes that lose nothing, or that only a
// guess could call a mistake, get no such line. The values, places and
// status stay Tessera's.
TEST_F(check_test, NamesTheLikelyCauseOnce) {
  const std::string gtk = write_file(
      "three.gtk", make_gtk({{0, 0x00c0ffee}, {1, 0x7e55e4a0}, {2, 0x2a}}));
  const std::string utf8_mark =
      "@: begins with a UTF-8 byte-order mark, three bytes that Tessera "
      "reads as text, not a number, so its first line is skipped: save the "
      "file as plain text without a byte-order mark\n";
  const auto wide = [](const std::string& name, const std::string& bytes) {
    return "@: is " + name + " text, " + bytes +
           " bytes a character: Tessera reads it byte by byte, and a zero "
           "byte ends a line's text, so values are lost: save the file as "
           "plain text (UTF-8) without a byte-order mark\n";
  };
  const std::string decimal_commas =
      "@: decimal commas, as in 1,5: Tessera reads a number only up to its "
      "comma and skips the rest of the line: write a point, as in 1.5\n";
  const auto separated = [](char c) {
    const std::string quoted = std::string("'") + c + "'";
    return "@: values separated by " + quoted +
           ", not by white space: Tessera reads a value only up to the " +
           quoted +
           " and skips the rest of the line: separate values with spaces or "
           "newlines\n";
  };
  const std::string skipped =
      ": not a number, skipped to the end of the line: ";
  const std::string after_zero =
      ": a zero byte ends the line's text, skipped after it: ";
  const std::string lost = ", holds a digit: a value may be lost\n";
  const std::string sealed =
      "@: 3 values for 3 entries: Tessera would seal it\n";
  const auto refused = [](int values) {
    return "@: " + std::to_string(3 - values) + " value" +
           (3 - values == 1 ? "" : "s") +
           " missing\n@: " + std::to_string(values) + " value" +
           (values == 1 ? "" : "s") +
           " for 3 entries: Tessera would refuse it (Incorrect number of "
           "entries in @)\n";
  };
  struct cause_case {
    const char* label;
    std::string bump;
    std::string expected;  // @ stands for the bump file's path
  };
  // Bytes in octal escapes, which end after three digits where a
  // hexadecimal one would run on into the digit after it.
  using namespace std::string_literals;
  const cause_case cases[] = {
      {"a UTF-8 byte-order mark", "\357\273\2771.5\n2.25\n3\n",
       "@:1:1" + skipped + "\"\\xef\\xbb\\xbf1.5\"" + lost + utf8_mark +
           refused(2)},
      {"UTF-16 with its mark, little-endian",
       "\377\3761\000\n\0002\000\n\0003\000\n\000"s,
       "@:1:1" + skipped + "\"\\xff\\xfe1\\x00\"" + lost + "@:2:1" +
           after_zero + "\"2\\x00\"" + lost + "@:3:1" + after_zero +
           "\"3\\x00\"" + lost + wide("UTF-16", "two") + refused(0)},
      {"UTF-16 without a mark, big-endian",
       "\0001\000.\0005\000\n\0002\000\n\0003\000\n"s,
       "@:1:1" + after_zero + "\"1\\x00.\\x005\\x00\"" + lost + "@:2:1" +
           after_zero + "\"2\\x00\"" + lost + "@:3:1" + after_zero +
           "\"3\\x00\"" + lost + wide("UTF-16", "two") + refused(0)},
      {"UTF-32 with its mark, big-endian",
       "\000\000\376\377\000\000\0001\000\000\000\n"
       "\000\000\0002\000\000\000\n"s,
       "@:1:1" + after_zero +
           "\"\\x00\\xfe\\xff\\x00\\x00\\x001\\x00\\x00\\x00\"" + lost +
           "@:2:1" + after_zero + "\"\\x00\\x002\\x00\\x00\\x00\"" + lost +
           wide("UTF-32", "four") + refused(0)},
      // The count comes out right: Tessera would seal 1, 2 and 3.
      {"decimal commas, one value a line", "1,5\n2,25\n3\n",
       "@:1:2" + skipped + "\",5\"" + lost + "@:2:2" + skipped + "\",25\"" +
           lost + decimal_commas + sealed},
      {"decimal commas between semicolons", "1,5;2,25;3\n",
       "@:1:2" + skipped + "\",5;2,25;3\"" + lost + decimal_commas +
           separated(';') + refused(1)},
      {"semicolons", "1.5;2.25;3\n",
       "@:1:4" + skipped + "\";2.25;3\"" + lost + separated(';') + refused(1)},
      {"commas between decimals", "1.5,2.25,3\n",
       "@:1:4" + skipped + "\",2.25,3\"" + lost + separated(',') + refused(1)},
      {"commas between integers", "1,2,3\n",
       "@:1:2" + skipped + "\",2,3\"" + lost + separated(',') + refused(1)},
      {"bars", "1|2|3\n",
       "@:1:2" + skipped + "\"|2|3\"" + lost + separated('|') + refused(1)},
      // Lookalikes.
      {"a comment without digits", "# values\n1 2 3\n",
       "@:1:1" + skipped + "\"# values\"\n" + sealed},
      {"a comment with a comma between words", "# first, then second\n1 2 3\n",
       "@:1:1" + skipped + "\"# first, then second\"\n" + sealed},
      {"a comment with a comma between digits", "1 2 3 # runs 1,2\n",
       "@:1:7" + skipped + "\"# runs 1,2\"" + lost + sealed},
      {"numbers written every way", "1e-5 -.5 +3.\n", sealed},
      {"a comma after each value", "1.5,\n2.25,\n3,\n",
       "@:1:4" + skipped + "\",\"\n@:2:5" + skipped + "\",\"\n@:3:2" + skipped +
           "\",\"\n" + sealed},
      {"a zero byte in plain text", "1 2 3\0 7\n"s,
       "@:1:6" + after_zero + "\" 7\"" + lost + sealed},
  };
  for (const cause_case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string bump = write_text("cause.bump", c.bump);
    const process_result checked = check_tool({gtk, bump});
    EXPECT_EQ(checked.out, named(c.expected, bump));
    const process_result sealed_run = run_tool({gtk, bump, path("cause.qel")});
    EXPECT_EQ(checked.status, sealed_run.status);
  }
}

// --strict fails a file whose count comes out right but whose skipped text
// holds a digit, and says so in the outcome line; a clean file, text
// without digits and a wrong count are as without it.
TEST_F(check_test, StrictFailsWhereAValueMayBeLost) {
  const std::string gtk =
      write_file("two.gtk", make_gtk({{0, 0x00c0ffee}, {1, 0x7e55e4a0}}));
  struct strict_case {
    const char* label;
    std::string bump;
    std::string last_line;  // @ stands for the bump file's path
    int status;
  };
  const strict_case cases[] = {
      {"a lost fraction", "1,5\n2\n",
       "@: 2 values for 2 entries: Tessera would seal it, but a value may be "
       "lost: skipped text holds a digit in 1 place (--strict)\n",
       1},
      {"two lost values", "1 x 3\n2 # 4\n",
       "@: 2 values for 2 entries: Tessera would seal it, but a value may be "
       "lost: skipped text holds a digit in 2 places (--strict)\n",
       1},
      {"clean", "1.5\n-2\n",
       "@: 2 values for 2 entries: Tessera would seal it\n", 0},
      {"a comment without digits", "# values\n1.5 -2\n",
       "@: 2 values for 2 entries: Tessera would seal it\n", 0},
      {"a wrong count", "1,5\n",
       "@: 1 value for 2 entries: Tessera would refuse it (Incorrect number "
       "of entries in @)\n",
       1},
  };
  for (const strict_case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string bump = write_text("strict.bump", c.bump);
    const process_result plain = check_tool({gtk, bump});
    const process_result strict = check_tool({"--strict", gtk, bump});
    const std::string& out = strict.out;
    const std::size_t last = out.rfind('\n', out.size() - 2) + 1;
    EXPECT_EQ(out.substr(last), named(c.last_line, bump));
    EXPECT_EQ(strict.status, c.status);
    // Everything before the outcome line is the same without --strict.
    EXPECT_EQ(
        out.substr(0, last),
        plain.out.substr(0, plain.out.rfind('\n', plain.out.size() - 2) + 1));
    EXPECT_EQ(plain.status, run_tool({gtk, bump, path("strict.qel")}).status);
  }
}

// Skipped text is shown quoted, with what cannot be printed escaped and
// long text shortened; past the first 100 skips the rest are counted.
TEST_F(check_test, SkippedTextStaysReadableAndBounded) {
  const std::string gtk = write_file("one.gtk", make_gtk({{0, 1}}));
  std::string text =
      std::string("1 \"q\"\t\\\x7f\xe9") + std::string(60, 'z') + "\n";
  for (int n = 0; n < 150; ++n) text += "#\n";
  const std::string bump = write_text("odd.bump", text);
  const process_result checked = check_tool({gtk, bump});
  EXPECT_EQ(checked.status, 0);
  const std::string first_line = checked.out.substr(0, checked.out.find('\n'));
  EXPECT_EQ(first_line,
            named("@:1:3: not a number, skipped to the end of the line: "
                  "\"\\\"q\\\"\\t\\\\\\x7f\\xe9"
                  "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\"... (67 bytes)",
                  bump));
  EXPECT_NE(checked.out.find(named("@: 51 more skipped places not shown\n"
                                   "@: 1 value for 1 entry: Tessera would "
                                   "seal it\n",
                                   bump)),
            std::string::npos);
}

// A gtk file that Tessera refuses, tessera-check refuses in the same words,
// before it opens the bump file; a bump file that Tessera cannot open or
// read, it cannot either.
TEST_F(check_test, FailuresReadAsTesserasOwn) {
  const std::vector<gtk_entry> entries = table_entries(5);
  const std::string bump = write_text("five.bump", "1 2 3 4 5\n");
  for (const gtk_failure& c : write_gtk_failures(dir_, entries)) {
    SCOPED_TRACE(c.label);
    const process_result checked = check_tool({c.path, bump});
    EXPECT_EQ(checked.out, with_path(c.message, c.path));
    EXPECT_EQ(checked.status, 1);
  }
  const std::string gtk = write_file("five.gtk", make_gtk(entries));
  const std::string missing = path("missing.bump");
  EXPECT_EQ(check_tool({gtk, missing}).out, "Couldn't open " + missing + "\n");
  const process_result folder = check_tool({gtk, dir_.string()});
  EXPECT_EQ(folder.out,
            named("@: a read failed after 0 values: Tessera would refuse it "
                  "(Couldn't read @)\n",
                  dir_.string()));
  EXPECT_EQ(folder.status, 1);
}

// Lines that never reach standard output fail the check: the status is all
// that can still tell. Run through the shell for the redirection, with
// TESSERA_WRAPPER (a list of words) in front, as run_program puts it.
TEST_F(check_test, AFullStandardOutputFailsTheRun) {
  const std::string bump = write_text("values.bump", joined(good_lines()));
  const char* wrapper = std::getenv("TESSERA_WRAPPER");
  const std::string command = std::string(wrapper != nullptr ? wrapper : "") +
                              " '" + check_binary() + "' --list '" + gtk_ +
                              "' '" + bump + "' > /dev/full";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// What each companion program says of itself, and what a mistaken command
// line gets: the usage message, status 1.
TEST(CompanionCommandLines, HelpVersionAndUsage) {
  struct program_case {
    std::string program;
    std::string usage;
  };
  const program_case programs[] = {
      {check_binary(),
       "Usage: tessera-check [--list] [--strict] gtk_file bump_file\n"},
      {binary_from_env("TESSERA_OPEN_BINARY", TESSERA_OPEN_PATH),
       "Usage: tessera-open gtk_file qel_file\n"},
      {binary_from_env("TESSERA_TABLE_BINARY", TESSERA_TABLE_PATH),
       "Usage: tessera-table gtk_file\n"},
  };
  // The fingerprint of this build's keys, by the oracle: the first 4 bytes
  // of the MD5 of the label, its zero byte and both keys.
  const std::string label = "Tessera keys fingerprint 1";
  bytes fingerprinted(label.begin(), label.end() + 1);
  fingerprinted.insert(fingerprinted.end(), record_key_bytes,
                       record_key_bytes + 16);
  fingerprinted.insert(fingerprinted.end(), key_prefix, key_prefix + 16);
  const std::string keys_line =
      "keys " + to_hex(openssl_md5(fingerprinted)).substr(0, 8) + ", " +
      (tessera_keys_generated ? "generated for its build tree"
                              : "given to its build") +
      "\n";
  for (const program_case& c : programs) {
    const std::string name = c.usage.substr(7, c.usage.find(' ', 7) - 7);
    SCOPED_TRACE(name);
    const process_result help = run_program(c.program, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.substr(0, c.usage.size()), c.usage);
    EXPECT_GT(help.out.size(), c.usage.size() + 100) << "a few lines on it";
    const process_result version = run_program(c.program, {"--version"});
    EXPECT_EQ(version.out, name + " " + version_text + "\n" + keys_line);
    EXPECT_EQ(version.status, 0);
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {"a", "b", "c", "d"}}) {
      const process_result wrong = run_program(c.program, args);
      EXPECT_EQ(wrong.out, c.usage);
      EXPECT_EQ(wrong.status, 1);
    }
  }
}

// Tessera keeps its command line as scripts know it: anything but three
// paths is the usage message and status 1, --help and --version included.
TEST(CompanionCommandLines, TesseraHasNoOptions) {
  for (const char* option : {"--help", "--version"}) {
    const process_result result = run_tool({option});
    EXPECT_EQ(result.out, "Usage: Tessera gtk_file bump_file qel_file\n");
    EXPECT_EQ(result.status, 1);
  }
}

}  // namespace
