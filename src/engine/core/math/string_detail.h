#pragma once
// Shared text form of the math types: floats with two decimals, integers plain, "(a, b, c)" tuples.
#include <initializer_list>
#include <string>

namespace engine::math_detail {

// Two decimals, locale-independent; a value that rounds to zero prints "0.00", never "-0.00".
void AppendFixed2(std::string& out, float f);
std::string FloatTuple(std::initializer_list<float> values);
std::string IntTuple(std::initializer_list<int> values);

}  // namespace engine::math_detail
