// The mix written to a WAV file through libsndfile, into a temporary file renamed when the run ends.
#include <sndfile.h>

#include <stdexcept>
#include <system_error>

#include "engine/audio/audio_output.h"
#include "engine/core/atomic_file_writer.h"

namespace engine::audio {
namespace {

// libsndfile seeks back to patch the header; the atomic writer takes appends and overwrites.
struct WriterFile {
  AtomicFileWriter writer;
  // size is the end of the appended data and offset is where the next libsndfile call acts; offset
  // never passes size.
  int64_t size = 0;
  int64_t offset = 0;
  bool failed = false;
  // A capture that can be made again: no sync to disk.
  explicit WriterFile(const std::string& path) : writer(path, AtomicFileWriter::Sync::Fast) {}
};

sf_count_t Length(void* u) { return static_cast<WriterFile*>(u)->size; }
// A position outside 0 to size is refused, so no write can start past the end and leave a gap.
sf_count_t Seek(sf_count_t offset, int whence, void* u) {
  auto* f = static_cast<WriterFile*>(u);
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->offset : f->size;
  if (base + offset < 0 || base + offset > f->size) return -1;
  f->offset = base + offset;
  return f->offset;
}
sf_count_t Read(void*, sf_count_t, void*) { return 0; }
// Splits the data at the current end of the file: with size 44, offset 40 and count 10, the first
// 4 bytes overwrite through WriteAt and the other 6 are appended. A system_error stops here as the
// failed flag and a count of 0, since it must not unwind through libsndfile's C code.
sf_count_t Write(const void* ptr, sf_count_t count, void* u) {
  auto* f = static_cast<WriterFile*>(u);
  try {
    int64_t overlap = std::min<int64_t>(count, f->size - f->offset);
    if (overlap > 0) f->writer.WriteAt(static_cast<uint64_t>(f->offset), ptr, static_cast<size_t>(overlap));
    if (count > overlap)
      f->writer.Write(static_cast<const char*>(ptr) + overlap, static_cast<size_t>(count - overlap));
  } catch (const std::system_error&) {
    f->failed = true;
    return 0;
  }
  f->offset += count;
  if (f->offset > f->size) f->size = f->offset;
  return count;
}
sf_count_t Tell(void* u) { return static_cast<WriterFile*>(u)->offset; }

// One table serves every output; the callbacks that need state get their WriterFile through the
// user pointer.
SF_VIRTUAL_IO g_io{&Length, &Seek, &Read, &Write, &Tell};

class WavFileOutput final : public AudioOutput {
 public:
  WavFileOutput(std::unique_ptr<WriterFile> file, SNDFILE* sf) : file_(std::move(file)), sf_(sf) {}
  // Without a Close nothing is committed: sf_close runs first, while file_ is still alive for its
  // callbacks, and then the writer's destructor removes the temporary file.
  ~WavFileOutput() override {
    if (sf_) sf_close(sf_);
  }
  void Write(const float* frames, size_t count) override {
    if (sf_ && !file_->failed) sf_writef_float(sf_, frames, static_cast<sf_count_t>(count));
  }
  bool Close(std::string& error) override {
    if (!sf_) return true;
    sf_close(sf_);  // writes the final header sizes
    sf_ = nullptr;
    // Tested only after sf_close, because writing the header can fail too.
    if (file_->failed) {
      error = "cannot write the audio output '" + file_->writer.target() + "'";
      file_->writer.Abandon();
      return false;
    }
    try {
      file_->writer.Commit();
    } catch (const std::system_error& e) {
      error = "cannot write the audio output '" + file_->writer.target() + "': " + e.what();
      return false;
    }
    return true;
  }

 private:
  std::unique_ptr<WriterFile> file_;
  SNDFILE* sf_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenWavFileOutput(const std::string& path, int rate, std::string& error) {
  std::unique_ptr<WriterFile> file;
  try {
    file = std::make_unique<WriterFile>(path);
  } catch (const std::system_error& e) {
    error = "cannot create the audio output '" + path + "': " + e.what();
    return nullptr;
  }
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  // libsndfile keeps the raw WriterFile pointer; moving the unique_ptr into the output later
  // leaves that address unchanged. If the open fails, file goes out of scope and its temporary
  // file is removed.
  SNDFILE* sf = sf_open_virtual(&g_io, SFM_WRITE, &info, file.get());
  if (!sf) {
    error = std::string("cannot start the audio output '") + path + "': " + sf_strerror(nullptr);
    return nullptr;
  }
  // Floats past full scale are clipped, not wrapped.
  sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return std::make_unique<WavFileOutput>(std::move(file), sf);
}

}  // namespace engine::audio
