// Decoding of sound files held in memory, through libsndfile's virtual I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct DecodedSound {
  std::vector<int16_t> samples;  // interleaved, one or two channels
  int channels = 0;
  int rate = 0;
};

// Decodes WAV, FLAC, Ogg Vorbis or CAF data, recognised by content. Returns 0
// on success, otherwise libsndfile's error number (SF_ERR_UNRECOGNISED_FORMAT
// for data of another kind, SF_ERR_MALFORMED_FILE for damaged or empty data).
int DecodeSound(const void* data, size_t size, DecodedSound* out);

// The same test of the data's kind without decoding it.
int CheckSound(const void* data, size_t size);
