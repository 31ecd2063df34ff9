// Writes the game's three sound effects as 44.1 kHz 16-bit mono WAV files:
//   brimo_synth_sounds [output folder, default assets/Sounds]
// The sounds are synthesised from sines and a little filtered noise, deterministically, so
// running it again reproduces the committed files byte for byte.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

struct Noise {
    std::uint32_t state = 0x9E3779B9u;
    double Next() {  // uniform in [-1, 1]
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
};

// Builds `seconds` of samples from a function of time; a 5 ms fade-out keeps the end silent.
std::vector<double> Render(double seconds, const std::function<double(double)>& at) {
    const int n = static_cast<int>(seconds * kRate);
    std::vector<double> out(n);
    for (int i = 0; i < n; ++i) out[i] = at(static_cast<double>(i) / kRate);
    const int fade = kRate / 200;
    for (int i = 0; i < fade && i < n; ++i) out[n - 1 - i] *= static_cast<double>(i) / fade;
    return out;
}

void Normalise(std::vector<double>& s, double peak) {
    double m = 0;
    for (double v : s) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (double& v : s) v *= peak / m;
}

double Attack(double t, double seconds) {
    return t < seconds ? t / seconds : 1.0;
}

// A soft thud: a low sine gliding down, with a muffled knock of noise at the start.
std::vector<double> Thud() {
    Noise noise;
    double low = 0, phase = 0;
    auto s = Render(0.24, [&](double t) {
        const double freq = 55 + 95 * std::exp(-t / 0.03);
        phase += 2 * kPi * freq / kRate;
        const double body = std::sin(phase) + 0.25 * std::sin(2 * phase);
        low += 0.12 * (noise.Next() - low);  // one-pole low-pass, about 900 Hz
        return Attack(t, 0.003) * (body * std::exp(-t / 0.055) + 1.6 * low * std::exp(-t / 0.012));
    });
    Normalise(s, 0.6);
    return s;
}

// A bright pop: a quick upward chirp that settles, with a touch of its octave.
std::vector<double> Pop() {
    double phase = 0;
    auto s = Render(0.17, [&](double t) {
        const double freq = 1150 - 780 * std::exp(-t / 0.012);
        phase += 2 * kPi * freq / kRate;
        const double tone =
            std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.08 * std::sin(3 * phase);
        return Attack(t, 0.002) * tone * std::exp(-t / 0.038);
    });
    Normalise(s, 0.7);
    return s;
}

// A sparkly chime: three bell notes of a major triad, one after the other, over a faint shimmer.
std::vector<double> Chime() {
    struct Note {
        double start, freq;
    };
    const Note notes[] = {{0.0, 1318.51}, {0.045, 1661.22}, {0.09, 1975.53}};
    auto bell = [](double t, double f) {
        if (t < 0) return 0.0;
        const double a = Attack(t, 0.002);
        return a * (std::sin(2 * kPi * f * t) * std::exp(-t / 0.32) +
                    0.28 * std::sin(2 * kPi * f * 2.76 * t) * std::exp(-t / 0.11) +
                    0.1 * std::sin(2 * kPi * f * 5.40 * t) * std::exp(-t / 0.05));
    };
    auto s = Render(0.9, [&](double t) {
        double v = 0;
        for (const Note& n : notes) v += bell(t - n.start, n.freq);
        const double vibrato = 1 + 0.004 * std::sin(2 * kPi * 7 * t);
        v += 0.12 * std::sin(2 * kPi * 3951.07 * vibrato * t) * std::exp(-t / 0.18) *
             Attack(t, 0.01);
        return v;
    });
    Normalise(s, 0.7);
    return s;
}

void Put16(std::ofstream& out, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.write(b, 2);
}
void Put32(std::ofstream& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool WriteWav(const std::filesystem::path& file, const std::vector<double>& samples) {
    std::ofstream out(file, std::ios::binary);
    if (!out) return false;
    const std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    Put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, kRate);
    Put32(out, kRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, bytes);
    for (double v : samples) {
        const double clamped = std::clamp(v, -1.0, 1.0);
        Put16(out,
              static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clamped * 32767))));
    }
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dir = argc > 1 ? argv[1] : "assets/Sounds";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::pair<const char*, std::vector<double>> sounds[] = {
        {"collisionGround.wav", Thud()}, {"merge01.wav", Pop()}, {"merge02.wav", Chime()}};
    for (const auto& [name, samples] : sounds) {
        if (!WriteWav(dir / name, samples)) {
            std::fprintf(stderr, "cannot write %s\n", (dir / name).string().c_str());
            return 1;
        }
        std::printf("%s: %.3f s\n", (dir / name).string().c_str(),
                    static_cast<double>(samples.size()) / kRate);
    }
    return 0;
}
