// prefs.json that is a folder: an error line and empty preferences, never an exception.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/prefs.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace {

using namespace engine;

TEST(Prefs, AFolderInPlaceOfTheFileIsAnErrorNotAnException) {
  hearth::test::TempDir data;
  // Made before the first read, so the path is already taken when preferences look for their file.
  std::filesystem::create_directory(data.path() / "prefs.json");
  Application::SetDataFolder(data.str());
  // The reload reads nothing by itself: the folder is noticed at the next access, which falls
  // inside the capture below.
  Prefs::Reload();
  std::vector<std::string> errors;
  {
    hearth::test::LogCapture capture;
    // This read logs the first error and gives the fallback; the write after it logs the second
    // when it tries to save.
    EXPECT_NO_THROW(EXPECT_EQ(Prefs::GetString("CUR_LANG", "none"), "none"));
    EXPECT_NO_THROW(Prefs::SetString("CUR_LANG", "cn"));
    errors = capture.Errors();
  }
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("is a folder"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("Saving preferences failed"), std::string::npos) << errors[1];
  EXPECT_TRUE(std::filesystem::is_directory(data.path() / "prefs.json")) << "the folder is left alone";
  Prefs::Reload();
}

}  // namespace
