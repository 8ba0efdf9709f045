/*
 * Decodes a sound file held in memory into interleaved 16-bit samples through libsndfile's virtual
 * I/O. MemoryReader opens the block with the Memory* callbacks, which move a MemoryFile cursor
 * over the caller's bytes. Check filters the container type and the header's values, and Decode
 * hands an accepted file to ReadAll. ReadAll grows the sample buffer in steps capped by
 * kMaxSamples and mixes more than two channels down to mono. CheckSound and DecodeSound each build
 * a fresh reader, which closes the file when the call ends.
 */
#include "SoundDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace {

// More than ten minutes of stereo sound at 48 kHz is not a sound effect: the
// limit keeps a small damaged file from claiming gigabytes.
constexpr sf_count_t kMaxSamples = sf_count_t{1} << 26;
// Samples allocated on the header's word alone.
constexpr sf_count_t kTrustedSamples = sf_count_t{1} << 21;

// Read cursor over the caller's bytes; position stays within 0..size, and the bytes must outlive
// the open SNDFILE.
struct MemoryFile {
  const unsigned char* data;
  sf_count_t size;
  sf_count_t position;
};

sf_count_t MemoryLength(void* user) {
  return static_cast<MemoryFile*>(user)->size;
}

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->size : 0;
  // The upper test is written as offset > size - base so that it cannot overflow. A seek to
  // exactly size is allowed and leaves reads at the end of the data. SEEK_SET and any other whence
  // count from the start.
  if ((offset < 0 && base + offset < 0) || (offset > 0 && offset > file->size - base)) return -1;
  file->position = base + offset;
  return file->position;
}

sf_count_t MemoryRead(void* buffer, sf_count_t count, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  // Copies at most what is left: with size 100, position 90 and count 32, n is 10. A negative
  // count reads nothing.
  sf_count_t n =
      std::clamp<sf_count_t>(file->size - file->position, 0, std::max<sf_count_t>(count, 0));
  memcpy(buffer, file->data + file->position, static_cast<size_t>(n));
  file->position += n;
  return n;
}

// Writes are refused; the reader only ever opens with SFM_READ.
sf_count_t MemoryWrite(const void*, sf_count_t, void*) {
  return 0;
}

sf_count_t MemoryTell(void* user) {
  return static_cast<MemoryFile*>(user)->position;
}

// Only the container bits are tested, so any sample encoding inside these containers passes.
bool IsAcceptedContainer(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_FLAC:
    case SF_FORMAT_OGG:
    case SF_FORMAT_CAF:
      return true;
    default:
      return false;
  }
}

// Sounds of more than two channels are mixed down to one.
void MixDown(std::vector<int16_t>* samples, int channels) {
  // Frame f's average goes into slot f, which never lies ahead of the slots still to be read, so
  // the mix runs in place. Example: three channels at 30, 60 and -30 give 20.
  size_t frames = samples->size() / channels;
  for (size_t f = 0; f < frames; ++f) {
    int sum = 0;
    for (int c = 0; c < channels; ++c) sum += (*samples)[f * channels + c];
    (*samples)[f] = static_cast<int16_t>(sum / channels);
  }
  samples->resize(frames);
}

int ReadAll(SNDFILE* file, const SF_INFO& info, DecodedSound* out) {
  const sf_count_t channels = info.channels;
  const sf_count_t max_frames = kMaxSamples / channels;
  // One frame more than the header promises, so that a full read ends the loop;
  // a header that promises much more must first prove it with data.
  const sf_count_t trusted = kTrustedSamples / channels;
  // For stereo, max_frames is 2^25 and trusted is 2^20 frames. A header of 44100 frames gives a
  // capacity of 44101, so the first read returns 44100 < 44101 and the loop ends after one read. A
  // zero, negative or larger count starts at trusted/8 = 131072 frames and doubles from there.
  sf_count_t capacity = info.frames > 0 && info.frames < trusted ? info.frames + 1 : trusted / 8;
  std::vector<int16_t>& samples = out->samples;
  samples.resize(static_cast<size_t>(capacity * channels));
  sf_count_t frames = 0;
  for (;;) {
    if (frames == capacity) {
      // The buffer is full at the cap and data may remain, so the file is rejected rather than cut
      // short.
      if (capacity >= max_frames) return SF_ERR_MALFORMED_FILE;
      capacity = std::min(capacity * 2, max_frames);
      samples.resize(static_cast<size_t>(capacity * channels));
    }
    sf_count_t want = capacity - frames;
    sf_count_t got = sf_readf_short(file, samples.data() + frames * channels, want);
    if (got > 0) frames += got;
    // A short read means end of data or an error; the sf_error test below tells the two apart.
    if (got < want) break;
  }
  // Drops the unused tail of the last growth.
  samples.resize(static_cast<size_t>(frames * channels));
  if (sf_error(file) != SF_ERR_NO_ERROR) return sf_error(file);
  // A file that yields no frames at all counts as damaged.
  if (frames == 0) return SF_ERR_MALFORMED_FILE;
  if (channels > 2) MixDown(&samples, info.channels);
  out->channels = channels > 2 ? 1 : info.channels;
  out->rate = info.samplerate;
  return SF_ERR_NO_ERROR;
}

// An open libsndfile reader over a memory block.
class MemoryReader {
 public:
  // Null or empty data leaves file_ null and error_ at SF_ERR_MALFORMED_FILE; a failed open takes
  // the library's open error instead.
  MemoryReader(const void* data, size_t size)
      : memory_{static_cast<const unsigned char*>(data), static_cast<sf_count_t>(size), 0} {
    if (data == nullptr || size == 0) return;
    // io_ and memory_ are passed by address, which is why copying is deleted: a copy would leave
    // the library pointing into the original.
    file_ = sf_open_virtual(&io_, SFM_READ, &info_, &memory_);
    if (file_ == nullptr) error_ = sf_error(nullptr);
  }
  ~MemoryReader() {
    if (file_) sf_close(file_);
  }
  MemoryReader(const MemoryReader&) = delete;
  MemoryReader& operator=(const MemoryReader&) = delete;

  // 0 when the data is sound of an accepted kind.
  int Check() const {
    if (file_ == nullptr) return error_;
    if (!IsAcceptedContainer(info_.format)) return SF_ERR_UNRECOGNISED_FORMAT;
    // Headers outside these bounds are refused. A frame count of 0 is refused too, while a
    // negative count passes and ReadAll treats it as unknown.
    bool sane = info_.channels >= 1 && info_.channels <= 64 && info_.samplerate >= 1 &&
                info_.samplerate <= 768000 && info_.frames != 0;
    return sane ? SF_ERR_NO_ERROR : SF_ERR_MALFORMED_FILE;
  }
  int Decode(DecodedSound* out) {
    int error = Check();
    return error != SF_ERR_NO_ERROR ? error : ReadAll(file_, info_, out);
  }

 private:
  SF_VIRTUAL_IO io_ = {MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
  MemoryFile memory_;
  SF_INFO info_ = {};
  SNDFILE* file_ = nullptr;
  int error_ = SF_ERR_MALFORMED_FILE;
};

}  // namespace

// The reader is a temporary, so the file is closed by the end of this statement.
int CheckSound(const void* data, size_t size) {
  return MemoryReader(data, size).Check();
}

int DecodeSound(const void* data, size_t size, DecodedSound* out) {
  return MemoryReader(data, size).Decode(out);
}
