// Replays the fuzzer's seed corpus and every input it once failed on through the
// whole pipeline, so that a mended fault stays mended in the ordinary suite.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/pipeline_check.h"

namespace {

namespace fs = std::filesystem;

class Corpus : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/corpus_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch_ = pattern;
  }
  void TearDown() override { fs::remove_all(scratch_); }

  void Replay(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (!entry.is_regular_file() || entry.path().filename() == "README.md") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      SCOPED_TRACE(entry.path().filename().string());
      testing::internal::CaptureStdout();  // the scanner echoes, the parser reports
      const std::string failure = check_pipeline(bytes.str(), scratch_);
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(failure, "");
      ++count;
    }
    EXPECT_GT(count, 0) << "no inputs in " << folder;
  }

  std::string scratch_;
};

TEST_F(Corpus, SeedInputsKeepEveryProperty) {
  Replay(FUZZ_DIR "/corpus");
}

TEST_F(Corpus, FormerFailuresStayMended) {
  Replay(FUZZ_DIR "/regressions");
}

}  // namespace
