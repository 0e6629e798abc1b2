/*
 * Saves values through BinarySerialize, loads them back, and checks the values, the log lines and
 * the bytes on disk. File names are relative to the application's data folder, which the fixture
 * points at a temporary folder for each test. A damaged file or a failed conversion is logged as
 * an error and thrown, while a wrong type or a missing file is only thrown.
 */
#include "host/net/binary_serialize.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/core/application.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace game_test {

struct Record {
  std::string name;
  int level = 0;
  std::vector<double> scores;
  std::map<std::string, bool> flags;
  bool operator==(const Record&) const = default;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Record, name, level, scores, flags)

struct Other {
  // Record has a level too, so field lookup alone would accept a Record file as Other; the refusal
  // has to come from a type check.
  int level = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Other, level)

}  // namespace game_test

namespace {

using Common::Template::BinarySerialize;
using Common::Template::SerializationTypeError;
using hearth::test::LogCapture;
using hearth::test::TempDir;
namespace fs = std::filesystem;

class BinarySerializeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = engine::Application::DataFolder();
    engine::Application::SetDataFolder(tmp_.str());
    filter_ = engine::Log::Filter();
    // The round-trip test compares ordinary messages, so the filter has to let the Log level
    // through.
    engine::Log::SetFilter(engine::LogType::Log);
  }
  // Both settings are process-wide. They are put back before tmp_ is destroyed, so later tests
  // never see a data folder that is gone.
  void TearDown() override {
    engine::Application::SetDataFolder(saved_);
    engine::Log::SetFilter(filter_);
  }
  TempDir tmp_;
  std::string saved_;
  engine::LogType filter_{};
};

TEST(BinarySerializeFormatPath, SplitsFolderAndName) {
  struct Case { std::string in, path, name; };
  for (const Case& c : {Case{"a\\b\\c.dat", "a/b", "/c.dat"}, Case{"a\\\\b\\\\c.dat", "a/b", "/c.dat"},
                        Case{"save/slot1.bin", "save", "/slot1.bin"}, Case{"plain.bin", "", "plain.bin"},
                        Case{"/abs.bin", "", "/abs.bin"}, Case{"a/b/", "a/b", "/"}}) {
    std::string path = c.in, name = "old";
    // Both arguments are outputs: the path is cut at its last slash, and the slash stays with the
    // name. Without a slash the whole input becomes the name and the path is empty; the old name
    // is always overwritten.
    BinarySerialize::FormatPath(path, name);
    EXPECT_EQ(path, c.path) << c.in;
    EXPECT_EQ(name, c.name) << c.in;
  }
}

TEST_F(BinarySerializeTest, RoundTripUnderTheDataFolder) {
  LogCapture log;
  const game_test::Record r{"Mia", 7, {1.5, -2.25}, {{"cat", true}, {"dog", false}}};
  BinarySerialize::Serialize("saves\\slot1.bin", r);
  const auto file = tmp_.path() / "saves/slot1.bin";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(BinarySerialize::Deserialize<game_test::Record>("saves/slot1.bin"), r);
  BinarySerialize::Serialize("top.bin", 42);
  EXPECT_TRUE(fs::exists(tmp_.path() / "top.bin"));
  EXPECT_EQ(BinarySerialize::Deserialize<int>("top.bin"), 42);
  ASSERT_GE(log.lines().size(), 2u);
  // The file was saved with a backslash in its name, yet the log shows the normalized path.
  EXPECT_EQ(log.lines()[0].second, "Binary Serialize file " + (tmp_.path() / "saves/slot1.bin").string());
  EXPECT_EQ(log.lines()[1].second, "Binary Deserialize file " + (tmp_.path() / "saves/slot1.bin").string());
  EXPECT_TRUE(log.Errors().empty());

  // The file is CBOR of the envelope.
  const std::string bytes = hearth::test::ReadFile(file);
  const auto doc = nlohmann::json::from_cbor(bytes);
  EXPECT_EQ(doc["format"], "hearth-binary");
  EXPECT_EQ(doc["version"], 1);
  EXPECT_EQ(doc["data"]["name"], "Mia");
}

TEST_F(BinarySerializeTest, LoadingAsAnotherTypeIsATypeError) {
  BinarySerialize::Serialize("x.bin", game_test::Record{"a", 1, {}, {}});
  LogCapture log;
  EXPECT_THROW(BinarySerialize::Deserialize<game_test::Other>("x.bin"), SerializationTypeError);
  // The stored value is an object, so it cannot pass as an int either.
  EXPECT_THROW(BinarySerialize::Deserialize<int>("x.bin"), SerializationTypeError);
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(BinarySerializeTest, DamagedFilesLogAndThrow) {
  LogCapture log;
  hearth::test::WriteFile(tmp_.path() / "bad.bin", "\xff\x00garbage");
  // 0xff is CBOR's "break" code, which cannot start a value.
  EXPECT_ANY_THROW(BinarySerialize::Deserialize<int>("bad.bin"));
  hearth::test::WriteFile(tmp_.path() / "json.bin", "{\"not\":\"cbor\"}");
  // In CBOR the byte of "{" (0x7b) announces a text with an eight-byte length, so the JSON letters
  // after it give a length far beyond the file.
  EXPECT_ANY_THROW(BinarySerialize::Deserialize<int>("json.bin"));
  const auto errors = log.Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].rfind("反序列化失败原因是: ", 0), 0u) << errors[0];
  // A missing file is no serializer failure: it throws without that line.
  log.Clear();
  EXPECT_THROW(BinarySerialize::Deserialize<int>("missing.bin"), std::system_error);
  EXPECT_TRUE(log.Errors().empty());
}

struct Unwritable {};
// nlohmann finds this overload by argument-dependent lookup, so the failure happens while the
// value is converted.
void to_json(nlohmann::json&, const Unwritable&) { throw std::runtime_error("cannot convert"); }

TEST_F(BinarySerializeTest, SavingFailuresLogAndThrow) {
  LogCapture log;
  EXPECT_THROW(BinarySerialize::Serialize("u.bin", Unwritable{}), std::runtime_error);
  const auto errors = log.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "序列化失败原因是: cannot convert");
  // A failed conversion must not leave an empty or partial file behind.
  EXPECT_FALSE(fs::exists(tmp_.path() / "u.bin"));
}

}  // namespace
