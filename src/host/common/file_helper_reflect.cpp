// Script registration of the file helper and Base64, the helpers every subsystem shares.
#include "engine/lua/bind.h"
#include "host/common/base64.h"
#include "host/common/file_helper.h"

namespace Common::Utils {
namespace {

bool WriteAllBytes(std::string path, std::span<const uint8_t> bytes) { return FileHelper::SafeWriteAllBytes(path, bytes); }
bool WriteAllText(std::string path, std::string_view text) { return FileHelper::SafeWriteAllText(path, text); }

std::string Base64Encode(std::string_view bytes) { return Base64::Encode(bytes); }
Bytes Base64Decode(std::string_view text) { return Base64::Decode(text); }

}  // namespace

HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<FileHelper>("Common.Utils.FileHelper")
      .staticMethod<&FileHelper::FileExists>("FileExists")
      .staticMethod<&FileHelper::DirExists>("DirExists")
      .staticMethod<&FileHelper::GetFileNameFromUrl>("GetFileNameFromUrl")
      .staticMethod<&FileHelper::CheckFileDir>("CheckFileDir")
      .staticMethod<&WriteAllBytes>("SafeWriteAllBytes")
      .staticMethod<&FileHelper::SafeWriteAllLines>("SafeWriteAllLines")
      .staticMethod<&WriteAllText>("SafeWriteAllText")
      .staticMethod<&FileHelper::SafeReadAllBytes>("SafeReadAllBytes")
      .staticMethod<&FileHelper::SafeReadAllLines>("SafeReadAllLines")
      .staticMethod<&FileHelper::SafeReadAllText>("SafeReadAllText")
      .staticMethod<&FileHelper::SafeReadAllBase64>("SafeReadAllBase64")
      .staticMethod<&FileHelper::SafeClearDir>("SafeClearDir")
      .staticMethod<&FileHelper::SafeDeleteDir>("SafeDeleteDir")
      .staticMethod<&FileHelper::SafeDeleteFiles>("SafeDeleteFiles")
      .staticMethod<&FileHelper::SafeDeleteFile>("SafeDeleteFile")
      .staticMethod<&FileHelper::SafeRenameFile>("SafeRenameFile")
      .staticMethod<&FileHelper::SafeCopyFile>("SafeCopyFile")
      .staticMethod<&FileHelper::SafeCopyDir>("SafeCopyDir")
      .staticMethod<&FileHelper::GetFilesCount>("GetFilesCount");

  ClassBuilder<Base64>("Common.Utils.Base64")
      .staticMethod<&Base64Encode>("Encode")
      .staticMethod<&Base64Decode>("Decode");
}

}  // namespace Common::Utils
