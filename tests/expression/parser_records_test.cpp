// Every record the parser builds, byte for byte: result code, printed output,
// symbol list and all fields of every record, for the fuzz corpus and regression
// texts, their prefixes, generated texts and nesting around the fixed stack,
// against tests/data/parser_records/records.txt, written by an earlier build of
// the parser (see make_reference.cpp there).
#include "parser_records.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "expression/detail/globals.h"

namespace {

struct reference_case {
  std::string text;
  std::vector<std::string> lines;  // what describe_parse gave, first line included
};

std::vector<reference_case> load_reference() {
  std::ifstream in(std::string(TEST_DATA_DIR) + "/parser_records/records.txt");
  std::vector<reference_case> cases;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("T ", 0) == 0) {
      cases.push_back({parser_records::unescape(line.substr(2)), {}});
    }
    if (!cases.empty()) cases.back().lines.push_back(line);
  }
  return cases;
}

TEST(ParserRecords, SameRecordsOutputAndResultAsTheReference) {
  const std::vector<reference_case> cases = load_reference();
  ASSERT_GT(cases.size(), 1900u);
  int statuses[3] = {0, 0, 0};
  for (const reference_case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    ASSERT_EQ(parser_records::describe_parse(c.text), c.lines);
    ++statuses[std::stoi(c.lines[1].substr(2))];
  }
  // The reference holds accepted texts, syntax errors and exhausted stacks.
  EXPECT_GT(statuses[0], 1000);
  EXPECT_GT(statuses[1], 900);
  EXPECT_GT(statuses[2], 10);
}

// The constructor goes the same way: its tree is the reference's records, and
// the process-wide vector keeps them after the parse.
TEST(ParserRecords, ExpressionFromTextHoldsTheReferenceRecords) {
  for (const reference_case& c : load_reference()) {
    SCOPED_TRACE(c.lines.front());
    testing::internal::CaptureStdout();
    const expression e(c.text);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ("R " + c.lines[1].substr(2, 1) + " " + parser_records::escape(printed), c.lines[1]);
    ASSERT_EQ(e.tree.size() + 3, c.lines.size());
    ASSERT_EQ(arbre_de_node.size(), e.tree.size());
    for (std::size_t i = 0; i < e.tree.size(); ++i) {
      ASSERT_EQ(parser_records::record_line(e.tree[i]), c.lines[i + 3]);
      ASSERT_EQ(parser_records::record_line(arbre_de_node[i]), c.lines[i + 3]);
    }
  }
}

}  // namespace
