// Draws the demo game's pictures and synthesises its sounds. Everything is
// computed here from a fixed seed, so the same program always writes the same
// files. Run it through tools/make_assets, which builds it first.
//
//   make_assets OUTPUT_FOLDER
#include <png.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>  // after <cstdio>: it uses FILE and size_t

namespace {

constexpr double kPi = 3.14159265358979323846;

// Channels are doubles meant to lie in 0..1, and Bytes clamps anything outside. Alpha defaults to
// 1, so a three-value initialiser gives an opaque colour.
struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
};

// Straight linear blend of all four channels, with t clamped so values past the ends return x or
// y. For example, t = 0.25 from r 0.2 to r 0.6 gives 0.3.
Rgba mix(const Rgba& x, const Rgba& y, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}

// The smoothstep curve fixes 0 and 1 and has zero slope at both ends, so neighbouring noise cells
// join without creases. For example, 0.25 maps to 0.15625 and 0.5 stays 0.5.
double smooth(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Value noise on a lattice that wraps every `period` cells, so pictures tile.
class Noise {
 public:
  // The seed is advanced by reference inside next, so the 4096 lattice values form one
  // pseudo-random sequence determined only by the seed.
  explicit Noise(uint32_t seed) {
    for (double& v : values_) v = next(seed);
  }
  // Bilinear blend of the four surrounding lattice values, eased by smooth, so the result stays
  // within [0,1). Lattice indices are wrapped into 0..period-1 even when negative: i = -1 with
  // period 8 gives 7. Period must be positive.
  double At(double x, double y, int period) const {
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    double fx = smooth(x - x0), fy = smooth(y - y0);
    auto v = [&](int i, int j) {
      i = ((i % period) + period) % period;
      j = ((j % period) + period) % period;
      return values_[(i * 73 + j * 151) % kSize];
    };
    double top = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * fx;
    double bottom = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
  }
  // A few octaves; the period doubles with the frequency to keep the tiling.
  double Fractal(double x, double y, int period, int octaves) const {
    // Amplitudes run 0.5, 0.25, and so on, so three octaves sum to under 0.875. Doubling the
    // period alongside the coordinates keeps a shift of one period mapping onto whole periods at
    // every octave.
    double sum = 0, amplitude = 0.5;
    for (int o = 0; o < octaves; ++o) {
      sum += amplitude * At(x, y, period);
      x *= 2, y *= 2, period *= 2, amplitude *= 0.5;
    }
    return sum;
  }

 private:
  static constexpr int kSize = 4096;
  // Linear congruential step modulo 2^32; the top 24 bits divided by 2^24 land in [0,1).
  static double next(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / double(1 << 24);
  }
  double values_[kSize];
};

class Picture {
 public:
  // Pixels start opaque black and are stored row-major. at does no bounds checking.
  Picture(int width, int height) : width_(width), height_(height), pixels_(width * height) {}
  int width() const { return width_; }
  int height() const { return height_; }
  Rgba& at(int x, int y) { return pixels_[y * width_ + x]; }
  void Fill(const std::function<Rgba(int, int)>& shade) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) at(x, y) = shade(x, y);
  }
  // Packs rows interleaved at 8 bits per channel, rounding after clamping: 0.5 becomes 128. Any
  // channel count other than 4 gives RGB.
  std::vector<unsigned char> Bytes(int channels) const {
    std::vector<unsigned char> out;
    out.reserve(pixels_.size() * channels);
    auto byte = [](double v) { return (unsigned char)std::lround(std::clamp(v, 0.0, 1.0) * 255); };
    for (const Rgba& p : pixels_) {
      out.push_back(byte(p.r));
      out.push_back(byte(p.g));
      out.push_back(byte(p.b));
      if (channels == 4) out.push_back(byte(p.a));
    }
    return out;
  }

 private:
  int width_, height_;
  std::vector<Rgba> pixels_;
};

bool writePng(const std::string& path, const Picture& picture, bool alpha) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so this branch frees the structures and closes the
  // file before failing.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, picture.width(), picture.height(), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Maximum zlib effort; output is still the same bytes for the same pixels.
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  int channels = alpha ? 4 : 3;
  std::vector<unsigned char> bytes = picture.Bytes(channels);
  // Rows go out top to bottom with a stride of width times channels, matching the layout from
  // Bytes.
  for (int y = 0; y < picture.height(); ++y)
    png_write_row(png, bytes.data() + size_t(y) * picture.width() * channels);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return fclose(file) == 0;
}

// Alpha is dropped because only three channels are written.
bool writeJpeg(const std::string& path, const Picture& picture, int quality) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = picture.width();
  cinfo.image_height = picture.height();
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so the fields above must be set first.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> bytes = picture.Bytes(3);
  // next_scanline advances by one per call, serving as the row index into the packed buffer.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = bytes.data() + size_t(cinfo.next_scanline) * picture.width() * 3;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return fclose(file) == 0;
}

// Shared by render's sample count and writeSound's header, so durations given in seconds come out
// right.
constexpr int kRate = 44100;

bool writeSound(const std::string& path, int format, const std::vector<float>& samples) {
  SF_INFO info = {};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  // The Vorbis quality must be set after opening and before any samples are written.
  if (format & SF_FORMAT_VORBIS) {
    double quality = 0.4;
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  }
  sf_count_t written = sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
  // sf_close runs even after a short write. Success needs both a clean close and every frame
  // written.
  return sf_close(file) == 0 && written == sf_count_t(samples.size());
}

// ---- pictures ----

// Ridge heights of the near hills, as a fraction of the picture's height from
// the top; periodic over the width so the strip tiles.
double ridge(double u) {
  // Sines making 1, 3 and 7 whole cycles over u in [0,1] give ridge(0) == ridge(1). The height
  // stays between 0.13 and 0.71.
  return 0.42 + 0.16 * std::sin(2 * kPi * u) + 0.09 * std::sin(2 * kPi * 3 * u + 1.3) +
         0.04 * std::sin(2 * kPi * 7 * u + 0.4);
}

Picture valley(const Noise& noise) {
  // Sky at the top, then three ranges of far hills fading into the haze.
  Picture p(512, 256);
  const Rgba sky_top{0.18, 0.22, 0.38}, sky_low{0.62, 0.66, 0.72}, haze{0.55, 0.62, 0.66};
  const Rgba ranges[] = {{0.40, 0.48, 0.56}, {0.28, 0.38, 0.42}, {0.18, 0.28, 0.27}};
  p.Fill([&](int x, int y) {
    double u = x / 512.0, v = y / 256.0;
    // The sky gradient reaches sky_low at 60% of the height.
    Rgba c = mix(sky_top, sky_low, v / 0.6);
    for (int r = 0; r < 3; ++r) {
      double top = 0.38 + 0.12 * r + 0.08 * std::sin(2 * kPi * (r + 1) * u + r * 2.1) +
                   0.05 * (noise.Fractal(u * 8, r * 3.0, 8, 4) - 0.5);
      // Each range overwrites the colour below its edge, so later, lower ranges cover earlier
      // ones. The haze share is 0.35 at the edge and reaches 0 one third of the height below it.
      if (v > top) c = mix(ranges[r], haze, (1 - (v - top) * 3) * 0.35);
    }
    // Noise over u*16 with period 16 wraps across the width, so the strip still tiles. It shifts
    // the colour at most 15% toward haze.
    double n = noise.Fractal(u * 16, v * 8, 16, 3);
    return mix(c, haze, n * 0.15);
  });
  return p;
}

Picture hills(const Noise& noise) {
  // Dark green near hills, transparent above the ridge, with a soft edge.
  Picture p(512, 128);
  p.Fill([&](int x, int y) {
    double u = x / 512.0, v = y / 128.0, top = ridge(u);
    double n = noise.Fractal(u * 32, v * 8, 32, 3);
    Rgba c = mix(Rgba{0.16, 0.34, 0.20}, Rgba{0.06, 0.16, 0.10}, (v - top) * 2 + n * 0.3);
    // Opaque below the ridge, fading out at the bottom into the valley floor.
    c.a = std::clamp((v - top) * 128 + 0.5, 0.0, 1.0) * std::clamp((1 - v) / 0.3, 0.0, 1.0);
    return c;
  });
  return p;
}

Picture ground(const Noise& noise) {
  // The valley floor seen in perspective: grass with darker tufts, opaque.
  Picture p(64, 64);
  p.Fill([&](int x, int y) {
    // Noise period 8 over x/8 spans exactly the 64 pixels, and the stripe makes 4 whole cycles, so
    // the tile repeats in both directions.
    double n = noise.Fractal(x / 8.0, y / 8.0, 8, 3);
    double stripe = 0.5 + 0.5 * std::sin(2 * kPi * y / 16.0);
    return mix(Rgba{0.20, 0.42, 0.22}, Rgba{0.10, 0.26, 0.14}, n * 0.8 + stripe * 0.2);
  });
  return p;
}

// A round sprite: `body` inside radius r1, a glow fading out to r2.
Picture glowSprite(int size, double r1, double r2, Rgba body, Rgba glow,
                   const std::function<void(Picture&)>& details = nullptr) {
  Picture p(size, size);
  // The centre lies between pixels (15.5 for size 32), and d is 1.0 at half the size, so corners
  // reach about 1.41.
  double c = (size - 1) / 2.0;
  p.Fill([&](int x, int y) {
    double d = std::hypot(x - c, y - c) / (size / 2.0);
    if (d <= r1) return mix(body, glow, d / r1 * 0.5);
    Rgba g = glow;
    // Glow alpha falls quadratically from glow.a at r1 to 0 at r2: halfway gives a quarter. r2
    // must exceed r1.
    g.a = std::pow(std::clamp(1 - (d - r1) / (r2 - r1), 0.0, 1.0), 2) * glow.a;
    return g;
  });
  // Details run after shading, so they overwrite it.
  if (details) details(p);
  return p;
}

Picture player() {
  // Two 2-by-3 opaque blocks sit at columns 12 and 19, rows 13 to 15, all within the body radius
  // of about 7.2 pixels.
  return glowSprite(32, 0.45, 1.0, {1.0, 0.98, 0.9}, {0.7, 0.85, 1.0, 0.8}, [](Picture& p) {
    for (int eye : {12, 19})
      for (int y = 13; y <= 15; ++y)
        for (int x = eye; x <= eye + 1; ++x) p.at(x, y) = {0.15, 0.2, 0.35, 1};
  });
}

Picture orb() {
  return glowSprite(32, 0.25, 1.0, {1.0, 1.0, 0.75}, {1.0, 0.8, 0.25, 0.9});
}

Picture thorn() {
  // A dark wisp with seven spikes.
  Picture p(32, 32);
  p.Fill([](int x, int y) {
    double dx = x - 15.5, dy = y - 15.5, d = std::hypot(dx, dy) / 16;
    // |cos(3.5a)| peaks seven times as a goes once round, and the sixth power sharpens the peaks
    // into spikes reaching 0.9 against a base of 0.45.
    double a = std::atan2(dy, dx), reach = 0.45 + 0.45 * std::pow(std::abs(std::cos(3.5 * a)), 6);
    Rgba c{0.35, 0.12, 0.40, 1};
    if (d < 0.2) c = {0.95, 0.35, 0.55, 1};
    // Alpha ramps over 1/12 of the half-size inside reach, about 1.3 pixels, giving a soft rim.
    c.a = std::clamp((reach - d) * 12, 0.0, 1.0);
    return c;
  });
  return p;
}

Picture mist(const Noise& noise) {
  // A soft cloud for drawing mist without shaders.
  Picture p(128, 64);
  p.Fill([&](int x, int y) {
    double dx = (x - 63.5) / 64, dy = (y - 31.5) / 32, d = std::hypot(dx, dy);
    double n = noise.Fractal(x / 16.0, y / 16.0, 8, 4);
    // Alpha is full only where d is below about 0.29, falls to 0 at the ellipse edge, and is
    // scaled by noise between 0.4 and 1.
    return Rgba{0.85, 0.9, 0.95, std::clamp((1 - d) * 1.4, 0.0, 1.0) * (0.4 + 0.6 * n)};
  });
  return p;
}

// ---- sounds ----

std::vector<float> render(double seconds, const std::function<double(double)>& wave) {
  // The sample count truncates: 0.35 s gives 15435 samples. wave is called once per sample in
  // increasing time, which hit relies on because its state advances on each call.
  std::vector<float> out(size_t(seconds * kRate));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = float(std::clamp(wave(double(i) / kRate), -1.0, 1.0));
  return out;
}

double bell(double t, double hz) {
  // Decays to about 5% after half a second. The 2.76 ratio adds an inharmonic partial, so the peak
  // can reach 1.3.
  return std::exp(-t * 6) * (std::sin(2 * kPi * hz * t) + 0.3 * std::sin(2 * kPi * hz * 2.76 * t));
}

// Notes one after another, each a bell started at its own time.
std::vector<float> arpeggio(const std::vector<double>& notes, double step, double tail) {
  // Note i starts at i*step and rings into the tail. For example, start.wav lasts 4*0.09 + 0.5 =
  // 0.86 s, and overlapping bells that exceed 1 are clamped by render.
  return render(step * notes.size() + tail, [&](double t) {
    double sum = 0;
    for (size_t i = 0; i < notes.size(); ++i)
      if (t >= i * step) sum += bell(t - i * step, notes[i]);
    return 0.3 * sum;
  });
}

std::vector<float> hit() {
  uint32_t state = 7;
  return render(0.35, [&](double t) {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits scaled by 2^-23 and shifted give white noise in [-1,1). The phase term (90 -
    // 60t)t makes the thump's pitch fall.
    double white = (state >> 8) / double(1 << 23) - 1;
    return std::exp(-t * 14) * (0.5 * std::sin(2 * kPi * (90 - 60 * t) * t) + 0.35 * white);
  });
}

std::vector<float> ambient(const Noise& noise) {
  // A four-second pad that loops without a seam: every partial makes whole
  // cycles in the loop, the swell is one cycle, and the wind noise wraps.
  const double seconds = 4;
  return render(seconds, [&](double t) {
    double u = t / seconds;
    double swell = 0.75 + 0.25 * std::sin(2 * kPi * u);
    // 220, 330 and 440 Hz make 880, 1320 and 1760 whole cycles in four seconds, so the end meets
    // the start in phase.
    double pad = 0.5 * std::sin(2 * kPi * 220 * t) + 0.14 * std::sin(2 * kPi * 330 * t) +
                 0.08 * std::sin(2 * kPi * 440 * t);
    // Period 2048 at u*2048 wraps exactly at u = 1, and Fractal doubles both for the second
    // octave.
    double wind = noise.Fractal(u * 2048, 0.5, 2048, 2) - 0.5;
    return 0.45 * swell * pad + 0.12 * wind;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  // Files are written into this folder, which must already exist.
  const std::string out = std::string(argv[1]) + "/";
  // The fixed seed makes every run identical. One Noise instance serves all pictures and the
  // ambient sound because its methods are const.
  const Noise noise(20240611);
  const int wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  // The && chain stops at the first failure. Files written before it are left in place, and the
  // program exits with 1, while wrong usage gives 2.
  bool ok = writeJpeg(out + "valley.jpg", valley(noise), 88) &&
            writePng(out + "hills.png", hills(noise), true) &&
            writePng(out + "ground.png", ground(noise), false) &&
            writePng(out + "player.png", player(), true) &&
            writePng(out + "orb.png", orb(), true) && writePng(out + "thorn.png", thorn(), true) &&
            writePng(out + "mist.png", mist(noise), true) &&
            writeSound(out + "chime.wav", wav, arpeggio({880, 1318.5}, 0.07, 0.4)) &&
            writeSound(out + "start.wav", wav, arpeggio({440, 554.4, 659.3, 880}, 0.09, 0.5)) &&
            writeSound(out + "over.wav", wav, arpeggio({659.3, 523.3, 440, 329.6}, 0.16, 0.7)) &&
            writeSound(out + "hit.wav", wav, hit()) &&
            writeSound(out + "shutter.wav", wav, arpeggio({2093}, 0.03, 0.1)) &&
            writeSound(out + "ambient.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, ambient(noise));
  if (!ok) {
    fprintf(stderr, "make_assets: could not write into %s\n", out.c_str());
    return 1;
  }
  return 0;
}
