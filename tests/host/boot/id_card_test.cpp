// The identity number's local check: each step refuses what it should, and nothing else.
#include <gtest/gtest.h>

#include "host/boot/id_card.h"

namespace {

// The cases marked "check character right" would pass the checksum, so the region or date step
// alone must refuse them. Without that, a missing step would go unnoticed.
TEST(CheckIDCard18, EachStepOfTheCheck) {
  struct Case {
    const char* id;
    bool want;
    const char* why;
  };
  // In the first number the weighted sum of the first 17 digits is 154, a multiple of 11, which
  // calls for 1 at the end. For 44030119881231092 it is 266, remainder 2, which calls for X.
  const Case cases[] = {
      {"110101199003070011", true, "region 11, 1990-03-07, check 1"},
      {"110101199003070012", false, "any other last character"},
      {"11010119900307001x", false, "x where 1 is due"},
      {"44030119881231092x", true, "lower-case x as the check character"},
      {"44030119881231092X", true, "upper-case X too"},
      {"010101199003070018", false, "starts with 0 (check character right)"},
      {"990101199003070015", false, "region 99 (check character right)"},
      {"11010119990230001x", false, "30 February (check character right)"},
      {"320106198002291230", true, "29 February of a leap year"},
      {"320106190002291234", false, "1900 was no leap year (check character right)"},
      {"11010119900307001", false, "17 characters"},
      {"1101011990030700111", false, "19 characters"},
      {"", false, "empty"},
      {"                  ", false, "white space"},
      {"11010119900307001 ", false, "a space as the last character"},
      {"1101011990030700a1", false, "a letter among the digits"},
  };
  // The message names the number and the reason, so a failing row can be told from the others.
  for (const auto& c : cases) EXPECT_EQ(Game::CheckIDCard18(c.id), c.want) << c.id << ": " << c.why;
}

}  // namespace
