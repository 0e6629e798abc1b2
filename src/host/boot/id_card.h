#pragma once
// Local validation of an 18-character resident identity number: digits, region, birth date and the
// MOD 11-2 check character ("x" or "X" for ten).
#include <string_view>

namespace Game {

bool CheckIDCard18(std::string_view idCard);

}  // namespace Game
