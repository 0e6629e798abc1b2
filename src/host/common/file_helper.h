#pragma once
// Safe file and folder operations: none of them throws. Failures are logged with one fixed error line and
// reported as false or as an empty result.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/bytes.h"

namespace Common::Utils {

class FileHelper {
 public:
  static bool FileExists(const std::string& path);
  static bool DirExists(const std::string& path);

  // The part of the URL from its last "/" (the slash included) up to, not including, its last ".";
  // nothing when either is missing or the last "." comes before the last "/".
  static std::optional<std::string> GetFileNameFromUrl(std::string_view url);

  // Creates the parent folder of the file (with all missing parents). False for an empty path or when
  // the folder cannot be made.
  static bool CheckFileDir(const std::string& filePath);

  // The writes create the parent folder and write into a temporary file beside the target, which then
  // replaces the target in one rename: a failed write leaves the target as it was and no partial file.
  static bool SafeWriteAllBytes(const std::string& outFile, std::span<const uint8_t> outBytes);
  // Every line followed by "\n".
  static bool SafeWriteAllLines(const std::string& outFile, const std::vector<std::string>& outLines);
  // The text's bytes as they are (UTF-8), without a byte-order mark.
  static bool SafeWriteAllText(const std::string& outFile, std::string_view text);

  // Nothing for an empty path or a missing file (no log line); nothing with a log line when reading fails.
  static std::optional<Bytes> SafeReadAllBytes(const std::string& inFile);
  // Lines split at "\n", "\r\n" or "\r"; a final line break does not add an empty line. Text reads drop
  // a leading UTF-8 byte-order mark and turn ill-formed UTF-8 into U+FFFD.
  static std::optional<std::vector<std::string>> SafeReadAllLines(const std::string& inFile);
  static std::optional<std::string> SafeReadAllText(const std::string& inFile);
  // SafeReadAllBytes, as standard Base64 text; nothing when there was nothing to read.
  static std::optional<std::string> SafeReadAllBase64(const std::string& inFile);

  // Deletes the folder with all its contents if it exists, then creates it empty.
  static bool SafeClearDir(const std::string& folderPath);
  // Deletes the folder with all its contents if it exists.
  static bool SafeDeleteDir(const std::string& folderPath);
  // Deletes every file whose base name matches the wildcard pattern (see wildcard.h), in the folder and
  // all its subfolders. False for an empty path or a missing folder.
  static bool SafeDeleteFiles(const std::string& folderPath, std::string_view reg);
  // Deletes the file if it exists; true also when there was no file.
  static bool SafeDeleteFile(const std::string& filePath);
  // Moves the source over the destination if the source exists; true also when there was no source.
  static bool SafeRenameFile(const std::string& sourceFileName, const std::string& destFileName);
  // False when the source path is empty or the source missing.
  static bool SafeCopyFile(const std::string& fromFile, const std::string& toFile);
  // Copies every file matching the pattern in fromDir and its subfolders to toDir followed by the file's
  // path after fromDir (a "/" is put between them when neither side has one).
  static bool SafeCopyDir(const std::string& fromDir, const std::string& toDir, std::string_view reg);
  // Number of files in the folder and all its subfolders; on an error its message alone is logged and the
  // count reached so far is returned.
  static int64_t GetFilesCount(const std::string& path);

 private:
  // Deletes every file (after clearing its attributes) and subfolder, then the folder; throws on error.
  static void DeleteDirectory(const std::string& dirPath);
};

}  // namespace Common::Utils
