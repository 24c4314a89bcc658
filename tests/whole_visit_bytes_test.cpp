// Whole visits as the caller's line carries them, compared byte for byte
// with what the door sent before anything optional was added to it: without
// a sysop's screens, words or settings, a visit plays exactly as it always
// did. The fixtures are the bytes of tests/fixtures/visits/; a deliberate
// change of the door's output rewrites them with LORVO_WRITE_FIXTURES=1.

#include <gtest/gtest.h>

#include <cstdlib>

#include "whole_visit.h"

namespace {

using testing_support::ReadFile;
using testing_support::SourcePath;
using testing_support::WriteFile;
using whole_visit::kVisits;
using whole_visit::PlayVisit;

class WholeVisitBytes : public ::testing::TestWithParam<whole_visit::VisitScript> {};

TEST_P(WholeVisitBytes, AreTheBytesTheDoorAlwaysSent) {
  const whole_visit::VisitScript& script = GetParam();
  whole_visit::Played played = PlayVisit(script);
  ASSERT_EQ(played.status, 0);
  ASSERT_EQ(played.pending, "");
  const std::string fixture = SourcePath(std::string("tests/fixtures/visits/") + script.name + ".bytes");
  if (std::getenv("LORVO_WRITE_FIXTURES")) WriteFile(fixture, played.received);
  EXPECT_EQ(played.received, ReadFile(fixture));
}

INSTANTIATE_TEST_SUITE_P(Visits, WholeVisitBytes, ::testing::ValuesIn(kVisits),
                         [](const auto& param_info) { return std::string(param_info.param.test_name); });

}  // namespace
