#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/records.h"

namespace {

// A stream holding text, read back from the start.
std::FILE* stream_of(const std::string& text) {
  std::FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

std::string contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string out;
  int c;
  while ((c = std::getc(f)) != EOF) out += static_cast<char>(c);
  return out;
}

TEST(ReadLine, SplitsLinesAndDropsTheRestOfLongOnes) {
  const std::string long_line = std::string(300, 'x');
  const std::string exact = std::string(255, 'y');
  std::FILE* in = stream_of("new\n\n" + long_line + "\nquit\n" + exact + "\nlast");
  char line[LINE_CAPACITY];
  struct Expect {
    int length;
    std::string text;
  } expected[] = {
      {4, "new\n"},     {1, "\n"},          {255, long_line.substr(0, 255)},
      {5, "quit\n"},    {255, exact},       {4, "last"},
  };
  for (const Expect& e : expected) {
    ASSERT_EQ(read_line(in, line), e.length);
    EXPECT_EQ(std::string(line), e.text);
  }
  EXPECT_EQ(read_line(in, line), -1);
  EXPECT_EQ(read_line(in, line), -1);
  std::fclose(in);
}

TEST(CommandLog, FirstTwentyBytesUpToTheNewline) {
  std::FILE* log = std::tmpfile();
  const char* lines[] = {"new\n", "usermove e2e4\n", "protover 2 and many more words\n",
                         "time 500\n"};
  for (const char* l : lines) log_command(log, l, static_cast<int>(std::string(l).size()));
  const char with_zero[] = {'g', 'o', '\0', '!', '\n'};
  log_command(log, with_zero, 5);
  log_command(nullptr, "ignored\n", 8);
  EXPECT_EQ(contents(log), "new\nusermove e2e4\nprotover 2 and many time 500\ngo!\n");
  std::fclose(log);
}

TEST(GameRecord, WritesOnlyWhileOpen) {
  close_game_record();
  record("%s", "nothing");  // no record open: skipped
  EXPECT_EQ(zapisparti, nullptr);
}

}  // namespace
