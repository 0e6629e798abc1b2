// Text layout of 10,000 CJK characters (shaping, line breaking at a 1000-unit width, line and character
// information, glyph cells) against shaping the same UTF-8 text with HarfBuzz alone, on the same font file
// and face. Font loading happens before timing on both sides.
#include <hb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "engine/ui/font_library.h"
#include "engine/ui/text_generator.h"

namespace {

using Clock = std::chrono::steady_clock;

void AppendUtf8(std::string& out, uint32_t cp) {
  out += static_cast<char>(0xE0 | (cp >> 12));
  out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

// 10,000 ideographs from the common block, a full-width comma or full stop every 8 to 24 of them.
std::string CjkText(int count) {
  std::mt19937 rng(20240229);
  std::string s;
  int sinceStop = 0;
  for (int i = 0; i < count; ++i) {
    if (++sinceStop > 8 + static_cast<int>(rng() % 16)) {
      AppendUtf8(s, rng() % 3 ? 0xFF0C : 0x3002);
      sinceStop = 0;
    } else {
      AppendUtf8(s, 0x4E00 + rng() % 0x1000);
    }
  }
  return s;
}

template <typename F>
double BestMs(F&& f) {
  double best = 1e300;
  for (int r = 0; r < 7; ++r) {
    auto t0 = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main() {
  using namespace engine;
  const FontFace* face = FontLibrary::Instance().Default();
  if (!face) {
    std::fprintf(stderr, "ui text: no CJK font found\n");
    return 1;
  }
  const std::string text = CjkText(10000);

  // The peer: HarfBuzz on the same file and face index, at the same (design-unit) scale, one buffer.
  std::ifstream in(face->source(), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string data = bytes.str();
  const int index = face->index();
  hb_blob_t* blob = hb_blob_create(data.data(), static_cast<unsigned>(data.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(index));
  hb_font_t* font = hb_font_create(hbFace);
  hb_font_set_scale(font, face->unitsPerEm(), face->unitsPerEm());
  hb_buffer_t* buf = hb_buffer_create();
  unsigned glyphs = 0;
  auto shapeOnly = [&] {
    hb_buffer_clear_contents(buf);
    hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buf);
    hb_shape(font, buf, nullptr, 0);
    glyphs = hb_buffer_get_length(buf);
  };

  TextGenerator generator;
  TextSettings settings;
  settings.face = face;
  settings.fontSize = 20;
  settings.rect = Rect{0, -100000, 1000, 100000};
  auto layout = [&] { generator.Populate(text, settings); };

  // Warm both (font tables, caches) before timing, then alternate.
  shapeOnly();
  layout();
  double peer = 1e300, ours = 1e300;
  for (int round = 0; round < 3; ++round) {
    peer = std::min(peer, BestMs(shapeOnly));
    ours = std::min(ours, BestMs(layout));
  }
  std::printf("ui text, 10,000 CJK characters (%s, %u glyphs, %d lines): layout %.3f ms, HarfBuzz shaping alone "
              "%.3f ms, ratio %.2f (target <= 1.5)\n",
              face->family().c_str(), glyphs, generator.lineCount(), ours, peer, ours / peer);
  hb_buffer_destroy(buf);
  hb_font_destroy(font);
  hb_face_destroy(hbFace);
  hb_blob_destroy(blob);
  return 0;
}
