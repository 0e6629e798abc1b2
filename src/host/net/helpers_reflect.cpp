// Script registration of the compression, cipher, hash and time helpers.
#include <sstream>

#include "engine/lua/bind.h"
#include "host/net/aes.h"
#include "host/common/bytes.h"
#include "host/net/gzip_helper.h"
#include "host/net/lzma_sdk.h"
#include "host/net/md5.h"
#include "host/net/date_time.h"
#include "host/net/time_helper.h"

namespace Common::Utils {
namespace {

using Opt = std::optional<std::string>;
// Turns an absent argument into an empty string, since the AES calls below are given plain
// strings. Leaving an argument out and passing an empty string therefore have the same effect.
std::string V(const Opt& o) { return o.value_or(""); }

// The AES wrappers exist to give scripts optional password, salt and iv arguments. They add no
// checks of their own and pass the data through unchanged.
std::string Encrypt(std::string text, Opt password, Opt salt, Opt iv) { return AES::Encrypt(text, V(password), V(salt), V(iv)); }
Bytes EncryptToBytes(std::span<const uint8_t> bytes, Opt password, Opt salt, Opt iv) {
  return AES::EncryptToBytes(bytes, V(password), V(salt), V(iv));
}
std::string Decrypt(std::string text, Opt password, Opt salt, Opt iv) { return AES::Decrypt(text, V(password), V(salt), V(iv)); }
Bytes DecryptToByte(std::span<const uint8_t> bytes, Opt password, Opt salt, Opt iv) {
  return AES::DecryptToByte(bytes, V(password), V(salt), V(iv));
}
// Takes text but returns raw bytes, unlike Decrypt, which returns a string.
Bytes DecryptToByteByString(std::string text, Opt password, Opt salt, Opt iv) {
  return AES::DecryptToByteByString(text, V(password), V(salt), V(iv));
}

// The memory forms scramble their input in place; scripts get the packed bytes as the result.
Bytes CompressMemory(Bytes data) { return LZMASDK::CompressMemoryLZMA(data); }
// Shares one script name with CompressMemory, and the extra outFile argument tells the two apart.
// As data is taken by value, the scrambling happens in this function's own copy. Nothing is
// returned to the script.
void CompressMemoryToFile(Bytes data, std::string outFile) { LZMASDK::CompressMemoryLZMA(data, outFile); }
// Also works on its own copy, so a script must use the returned bytes and not expect its argument
// to change.
Bytes BitOperation(Bytes data, int offset) { return LZMASDK::BitOperation(data, offset); }

// Wraps the result in DateTime, the type registered below, so scripts can read its fields as
// properties. The TimeType numbers scripts pass are written out by hand in the registration, for
// example 3 for Hour, so a change to the C++ enum has to be repeated there.
DateTime TimeWithTimeSpan(double timeDif, TimeHelper::TimeType type) {
  return DateTime(TimeHelper::GetTimeWithTimeSpan(timeDif, type));
}
// Serves Lua's tostring() by calling ToString without arguments. ToString is also registered under
// its own name for direct calls.
std::string DateTimeText(const DateTime& t) { return t.ToString(); }
// Gives the binding a plain signature: the script's function comes in as a std::function and a
// double goes back.
double FuncCostTime(std::function<void()> f) { return TimeHelper::FuncCostTime(f); }

// Scripts have no streams: the source is a byte string and the copy comes back, through the same
// 4096-byte pieces.
Bytes GZipCopyTo(std::string src) {
  // Moving src avoids another copy of the data. Zero bytes survive, because the string carries its
  // length.
  std::istringstream in(std::move(src));
  std::ostringstream out;
  GZipHelper::CopyTo(in, out);
  // Kept in a local because str() returns a new string on each call: begin() and end() taken from
  // two calls would belong to different strings.
  const std::string copied = out.str();
  return Bytes(copied.begin(), copied.end());
}

}  // namespace

// The quoted names are what scripts look up, so renaming one breaks its callers even though the
// C++ still builds. Note that LZMASDK is registered without the Common.Utils prefix the others
// carry. Functions whose own signature suits scripts are bound directly, the rest through the
// wrappers above. DecompressStringWithin is not bound, so scripts decompress under the gzipMaxSize
// setting and cannot choose a limit.
HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<GZipHelper>("Common.Utils.GZipHelper")
      .staticMethod<&GZipHelper::CompressString>("CompressString")
      .staticMethod<&GZipHelper::DecompressString>("DecompressString")
      .staticMethod<&GZipCopyTo>("CopyTo");

  ClassBuilder<LZMASDK>("LZMASDK")
      .staticProperty<&LZMASDK::OFFSET>("OFFSET")
      .staticMethod<&LZMASDK::CompressFileLZMA>("CompressFileLZMA")
      .staticMethod<&LZMASDK::DecompressFileLZMA>("DecompressFileLZMA")
      .staticOverloads<&CompressMemory, &CompressMemoryToFile>("CompressMemoryLZMA")
      .staticMethod<&LZMASDK::DecompressMemoryZMA>("DecompressMemoryZMA")
      .staticMethod<&BitOperation>("BitOperation");

  ClassBuilder<AES>("Common.Utils.AES")
      .staticMethod<&Encrypt>("Encrypt")
      .staticMethod<&EncryptToBytes>("EncryptToBytes")
      .staticMethod<&Decrypt>("Decrypt")
      .staticMethod<&DecryptToByte>("DecryptToByte")
      .staticMethod<&DecryptToByteByString>("DecryptToByteByString")
      .staticMethod<&AES::DecryptToByteByFile>("DecryptToByteByFile");

  ClassBuilder<DateTime>("Common.Utils.DateTime")
      .property<&DateTime::Year>("Year")
      .property<&DateTime::Month>("Month")
      .property<&DateTime::Day>("Day")
      .property<&DateTime::Hour>("Hour")
      .property<&DateTime::Minute>("Minute")
      .property<&DateTime::Second>("Second")
      .property<&DateTime::Millisecond>("Millisecond")
      .property<&DateTime::DayOfWeek>("DayOfWeek")
      .property<&DateTime::DayOfYear>("DayOfYear")
      .property<&DateTime::Ticks>("Ticks")
      .method<&DateTime::ToString>("ToString")
      .meta<&DateTimeText>("__tostring");

  ClassBuilder<TimeHelper>("Common.Utils.TimeHelper")
      .staticMethod<&FuncCostTime>("FuncCostTime")
      .staticMethod<&TimeHelper::GetCurrentTimeStamp>("GetCurrentTimeStamp")
      .staticMethod<&TimeWithTimeSpan>("GetTimeWithTimeSpan")
      .staticMethod<&TimeHelper::GetCurrentTimeStampMillisecond>("GetCurrentTimeStampMillisecond")
      .staticMethod<&TimeHelper::GetCurrentTimeStampSecond>("GetCurrentTimeStampSecond")
      .staticMethod<&TimeHelper::GetCurrentTimeStampMinute>("GetCurrentTimeStampMinute")
      .staticMethod<&TimeHelper::GetCurrentTimeStampHour>("GetCurrentTimeStampHour")
      .staticMethod<&TimeHelper::GetCurrentTimeStampDay>("GetCurrentTimeStampDay")
      .staticMethod<&TimeHelper::GetCurrentDateWithYMD>("GetCurrentDateWithYMD")
      .staticMethod<&TimeHelper::GetCurrentDateWithYMDHMS>("GetCurrentDateWithYMDHMS")
      .staticMethod<&TimeHelper::GetSysTimeZone>("GetSysTimeZone")
      .staticMethod<&TimeHelper::GetSysGMTTimeZone>("GetSysGMTTimeZone")
      .enumeration("TimeType", {{"Millisecond", 0}, {"Second", 1}, {"Minute", 2}, {"Hour", 3}, {"Day", 4}});

  ClassBuilder<MD5>("Common.Utils.MD5")
      .staticMethod<&MD5::OfText>("OfText")
      .staticMethod<&MD5::OfFile>("OfFile");
}

}  // namespace Common::Utils
