// Reading a request's head as it arrives: where it ends, and the limits on its size, its header count
// and the body it announces, and the body's framing, the same whether the bytes come at once or one by one.
#include "serve/request_head.h"

#include <gtest/gtest.h>

#include <string>

namespace hearth::serve {
namespace {

using State = HeadScan::State;

std::string Head(int headers, const std::string& extra = "") {
  std::string h = "POST /analytics HTTP/1.1\r\n";
  for (int i = 0; i < headers; ++i) h += "X-H" + std::to_string(i) + ": v\r\n";
  return h + extra + "\r\n";
}

TEST(RequestHead, EndsAndLimitsAlikeAtOnceAndByteByByte) {
  const HeadLimits limits{200, 3, 1000};
  struct Case {
    const char* what;
    std::string bytes;
    State state;
    size_t headBytes;  // when Complete
  } cases[] = {
      {"no end yet", "GET / HTTP/1.1\r\nHost: x\r\n", State::Incomplete, 0},
      {"a whole head, body after it", Head(2) + "{\"events\":[]}", State::Complete, Head(2).size()},
      {"headers at the limit", Head(3), State::Complete, Head(3).size()},
      {"one header too many", Head(4), State::TooManyHeaders, 0},
      {"too many, never ended", "GET / HTTP/1.1\r\nA: 1\r\nB: 1\r\nC: 1\r\nD: 1\r\n", State::TooManyHeaders, 0},
      {"lines without a request", "BAD\r\nBAD\r\nBAD\r\nBAD\r\nBAD\r\n", State::TooManyHeaders, 0},
      {"head at the size limit", Head(0, "X: " + std::string(200 - Head(0).size() - 5, 'a') + "\r\n"), State::Complete, 200},
      {"head a byte too large", Head(0, "X: " + std::string(200 - Head(0).size() - 4, 'a') + "\r\n"), State::HeadTooLarge, 0},
      {"body at the limit", Head(0, "Content-Length: 1000\r\n"), State::Complete, Head(0, "Content-Length: 1000\r\n").size()},
      {"body too large", Head(0, "content-LENGTH:  1001\r\n"), State::BodyTooLarge, 0},
      {"length past 64 bits", Head(0, "Content-Length: 99999999999999999999999\r\n"), State::BodyTooLarge, 0},
      {"length that does not parse", Head(0, "Content-Length: lots\r\n"), State::Complete, Head(0, "Content-Length: lots\r\n").size()},
  };
  // What the server waits for before a worker takes the request: the body, when its length is given.
  struct Framing {
    std::string extra;
    bool lengthKnown;
    uint64_t bodyBytes;
  } framings[] = {
      {"", false, 0},
      {"Content-Length: 12\r\n", true, 12},
      {"Content-Length: 12\r\nTransfer-Encoding: chunked\r\n", false, 12},
      {"transfer-encoding: chunked\r\n", false, 0},
      {"Content-Length: 12\r\nExpect: 100-continue\r\n", false, 12},
  };
  for (const auto& f : framings) {
    SCOPED_TRACE(f.extra);
    HeadScan scan;
    ASSERT_EQ(ScanHead(Head(0, f.extra), limits, scan), State::Complete);
    EXPECT_EQ(scan.lengthKnown, f.lengthKnown);
    EXPECT_EQ(scan.bodyBytes, f.bodyBytes);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeadScan whole;
    EXPECT_EQ(ScanHead(c.bytes, limits, whole), c.state);
    HeadScan trickled;
    State state = State::Incomplete;
    for (size_t n = 1; n <= c.bytes.size() && state == State::Incomplete; ++n)
      state = ScanHead(std::string_view(c.bytes).substr(0, n), limits, trickled);
    EXPECT_EQ(state, c.state);
    if (c.state == State::Complete) {
      EXPECT_EQ(whole.headBytes, c.headBytes);
      EXPECT_EQ(trickled.headBytes, c.headBytes);
    }
  }
}

}  // namespace
}  // namespace hearth::serve
