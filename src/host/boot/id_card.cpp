#include "host/boot/id_card.h"

#include <cctype>

namespace Game {
namespace {

constexpr std::string_view kRegions =
    "11x22x35x44x53x12x23x36x45x54x13x31x37x46x61x14x32x41x50x62x15x33x42x51x63x21x34x43x52x64x65x71x81x82x91";
constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
constexpr std::string_view kCheck = "10x98765432";

bool AllDigits(std::string_view s) {
  for (unsigned char c : s)
    if (!std::isdigit(c)) return false;
  return true;
}

int Number(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

bool ValidDate(int y, int m, int d) {
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

}  // namespace

bool CheckIDCard18(std::string_view id) {
  // 1. Exactly 18 characters.
  if (id.size() != 18) return false;
  // 2. The first 17 form a number of at least 10^16: 17 digits, the first not 0.
  const std::string_view body = id.substr(0, 17);
  if (!AllDigits(body) || body[0] == '0') return false;
  // 3. With "x"/"X" read as 0 the whole text is a number: the last character is a digit or an x.
  const char last = id[17];
  if (!std::isdigit(static_cast<unsigned char>(last)) && last != 'x' && last != 'X') return false;
  // 4. The region.
  if (kRegions.find(id.substr(0, 2)) == std::string_view::npos) return false;
  // 5. The birth date, characters 7 to 14.
  if (!ValidDate(Number(id.substr(6, 4)), Number(id.substr(10, 2)), Number(id.substr(12, 2)))) return false;
  // 6. The check character.
  int sum = 0;
  for (int i = 0; i < 17; ++i) sum += (id[static_cast<size_t>(i)] - '0') * kWeights[i];
  return kCheck[static_cast<size_t>(sum % 11)] == static_cast<char>(std::tolower(static_cast<unsigned char>(last)));
}

}  // namespace Game
