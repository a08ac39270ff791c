/*
 * Mixes notes, a drone and a reverb into a LoopBuffer. Each note function turns its start time
 * into a frame index, computes one sample at a time and passes it through Pan's gains to
 * LoopBuffer::Add, which wraps the index so that a tail past the end lands on the start. AddReverb
 * works on what the buffer already holds, so it has to come after everything that should sound in
 * the hall.
 */
#include "tools/musicgen/synth.h"

#include <algorithm>
#include <cmath>

namespace music {

namespace {

const double kTwoPi = 6.283185307179586;

// Maps -1..1 to an angle of 0 to a quarter turn, so the squares of the two gains add up to 1; pan
// 0 gives about 0.707 on both sides. Beyond that range one gain turns negative.
void Pan(double pan, double* l, double* r) {
  double a = (pan + 1) * 0.25 * 3.141592653589793;
  *l = std::cos(a);
  *r = std::sin(a);
}

// One band-limited cycle of a soft, string-like tone, for the pads.
const std::vector<float>& PadTable() {
  // Built on the first call and shared by every pad after that.
  static const std::vector<float> table = [] {
    const int n = 4096;
    std::vector<float> t(n);
    for (int i = 0; i < n; ++i) {
      double sum = 0;
      // Twelve harmonics stay below half of kRate for notes up to about 1837 Hz.
      for (int k = 1; k <= 12; ++k) sum += std::sin(kTwoPi * k * i / n) / std::pow(k, 1.6) * (k % 2 ? 1.0 : 0.6);
      t[i] = static_cast<float>(sum * 0.6);
    }
    return t;
  }();
  return table;
}

// Phase counts cycles and only its fraction matters: 1.25 in a table of 4096 reads entry 1024. The
// modulo joins the last entry to the first and also covers a product that rounds up to the table
// size.
double Table(const std::vector<float>& t, double phase) {
  double p = (phase - std::floor(phase)) * t.size();
  size_t i = static_cast<size_t>(p);
  double f = p - i;
  return t[i % t.size()] * (1 - f) + t[(i + 1) % t.size()] * f;
}

}  // namespace

double NoteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// The release comes on top of length, so a 5 s pad sounds for 7.5 s and overlaps the next chord.
void AddPad(LoopBuffer& out, double start, double length, double midi, double gain, double pan) {
  const double attack = 1.8, release = 2.5;
  const auto& table = PadTable();
  size_t first = static_cast<size_t>(start * kRate);
  size_t count = static_cast<size_t>((length + release) * kRate);
  // Three slightly detuned voices spread across the stereo field.
  const double detune[3] = {-0.07, 0.0, 0.06};
  const double spread[3] = {-0.5, 0.0, 0.5};
  double gl[3], gr[3];
  // Clamped because pan plus spread can leave Pan's range: 0.6 + 0.5 becomes 1.
  for (int v = 0; v < 3; ++v) Pan(std::clamp(pan + spread[v], -1.0, 1.0), &gl[v], &gr[v]);
  // Unequal starting phases keep the three voices from beginning in step.
  double phase[3] = {0.0, 0.33, 0.71};
  double step[3];
  // Cycles per sample, the unit Table expects.
  for (int v = 0; v < 3; ++v) step[v] = NoteHz(midi + detune[v]) / kRate;
  for (size_t i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / kRate;
    double env = t < attack ? std::sin(t / attack * 1.5707963) : 1.0;
    // The time constant is a quarter of the release, so the level is down to e^-4, about 0.018,
    // when the pad ends.
    if (t > length) env *= std::exp(-(t - length) / (release / 4));
    // A slow swell keeps long chords alive.
    env *= 0.85 + 0.15 * std::sin(kTwoPi * t / 3.7);
    double l = 0, r = 0;
    for (int v = 0; v < 3; ++v) {
      double s = Table(table, phase[v]);
      phase[v] += step[v];
      l += s * gl[v];
      r += s * gr[v];
    }
    out.Add(first + i, l * env * gain / 3, r * env * gain / 3);
  }
}

void AddPluck(LoopBuffer& out, double start, double midi, double gain, double pan) {
  const double hz = NoteHz(midi);
  const double length = 3.5;
  size_t first = static_cast<size_t>(start * kRate);
  size_t count = static_cast<size_t>(length * kRate);
  double gl, gr;
  Pan(pan, &gl, &gr);
  // Partials of a plucked string: higher ones start weaker and die sooner;
  // a short soft attack takes the edge off the pluck.
  const int partials = 8;
  // Each partial is a point (x, y) turned by a fixed angle per sample; y is its sine, so the
  // sample loop needs no calls to sin.
  double c[partials], s[partials], x[partials], y[partials], amp[partials], decay[partials];
  for (int k = 0; k < partials; ++k) {
    // Higher partials are stretched slightly sharp: the eighth lies at 8.157 times hz, not 8.
    double f = hz * (k + 1) * (1 + 0.0004 * k * k);
    // Partials above 12 kHz are silenced; the zero also gives them zero amplitude below.
    if (f > 12000) f = 0;
    c[k] = std::cos(kTwoPi * f / kRate);
    s[k] = std::sin(kTwoPi * f / kRate);
    x[k] = 1;
    y[k] = 0;
    amp[k] = f > 0 ? 1.0 / std::pow(k + 1, 1.8) : 0;
    // A factor per sample that amounts to e^-(1.2 + 0.9k) over one second.
    decay[k] = std::exp(-(1.2 + 0.9 * k) / kRate);
  }
  for (size_t i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / kRate;
    double attack = std::min(1.0, t / 0.006);
    double sum = 0;
    for (int k = 0; k < partials; ++k) {
      // Held in nx because the next line still needs the old x.
      double nx = x[k] * c[k] - y[k] * s[k];
      y[k] = x[k] * s[k] + y[k] * c[k];
      x[k] = nx;
      sum += y[k] * amp[k];
      amp[k] *= decay[k];
    }
    // The partials have not died out completely at 3.5 s, so a linear fade brings the cut to zero
    // without a click.
    double fade = t > length - 0.3 ? (length - t) / 0.3 : 1.0;
    double v = sum * attack * fade * gain;
    out.Add(first + i, v * gl, v * gr);
  }
}

void AddBell(LoopBuffer& out, double start, double midi, double gain, double pan) {
  const double hz = NoteHz(midi);
  const double length = 6.0;
  // Mostly non-integer ratios give the metallic sound; the last one is an octave below the note.
  // The three arrays go together by index.
  const double ratios[5] = {1.0, 2.76, 5.40, 8.93, 0.5};
  const double amps[5] = {1.0, 0.5, 0.25, 0.12, 0.3};
  const double decays[5] = {0.9, 1.6, 2.6, 3.8, 0.6};
  size_t first = static_cast<size_t>(start * kRate);
  size_t count = static_cast<size_t>(length * kRate);
  double gl, gr;
  Pan(pan, &gl, &gr);
  for (size_t i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / kRate;
    double attack = std::min(1.0, t / 0.004);
    double sum = 0;
    for (int k = 0; k < 5; ++k) sum += std::sin(kTwoPi * hz * ratios[k] * t) * amps[k] * std::exp(-t * decays[k]);
    double fade = t > length - 0.5 ? (length - t) / 0.5 : 1.0;
    double v = sum * attack * fade * gain;
    out.Add(first + i, v * gl, v * gr);
  }
}

void AddDrone(LoopBuffer& out, double midi, double gain) {
  const double seconds = static_cast<double>(out.Frames()) / kRate;
  // Rounds to a whole number of cycles, at least one: over 55 s, 0.11 Hz makes 6.05 cycles and
  // becomes 6/55 Hz. The swell and the drift need this as much as the tones do.
  auto whole = [&](double hz) { return std::max(1.0, std::round(hz * seconds)) / seconds; };
  const double f1 = whole(NoteHz(midi)), f2 = whole(NoteHz(midi) * 2.0), f3 = whole(NoteHz(midi + 7));
  const double wobble = whole(0.11), drift = whole(0.07);
  for (size_t i = 0; i < out.Frames(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double swell = 0.75 + 0.25 * std::sin(kTwoPi * wobble * t);
    double v = std::sin(kTwoPi * f1 * t) + 0.35 * std::sin(kTwoPi * f2 * t) + 0.25 * std::sin(kTwoPi * f3 * t);
    double side = 0.15 * std::sin(kTwoPi * drift * t);
    out.Add(i, v * gain * swell * (1 + side), v * gain * swell * (1 - side));
  }
}

namespace {

// A delay line that returns what went in line.size() calls ago and feeds it back through a
// low-pass, so high frequencies fade sooner. The line must be sized before Process is called.
struct Comb {
  std::vector<float> line;
  size_t pos = 0;
  float store = 0;
  float Process(float in, float feedback, float damp) {
    float out = line[pos];
    store = out * (1 - damp) + store * damp;
    line[pos] = in + store * feedback;
    pos = (pos + 1) % line.size();
    return out;
  }
};

// Spreads echoes out in time, feeding half of the delayed value back. Like Comb, it needs a sized
// line first.
struct Allpass {
  std::vector<float> line;
  size_t pos = 0;
  float Process(float in) {
    float buffered = line[pos];
    float out = buffered - in;
    line[pos] = in + buffered * 0.5f;
    pos = (pos + 1) % line.size();
    return out;
  }
};

}  // namespace

void AddReverb(LoopBuffer& buffer, double wet, double roomSize) {
  // Parallel damped combs into series all-passes, per channel, the right
  // channel's delays a little longer for width.
  const int combLengths[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  const int allpassLengths[4] = {556, 441, 341, 225};
  const int stereoSpread = 23;
  // A roomSize of 0.8 gives 0.924; feedback must stay below 1 for the tail to die away.
  const float feedback = static_cast<float>(0.7 + 0.28 * roomSize), damp = 0.35f;
  Comb combs[2][8];
  Allpass allpasses[2][4];
  for (int ch = 0; ch < 2; ++ch) {
    for (int i = 0; i < 8; ++i) combs[ch][i].line.assign(combLengths[i] + ch * stereoSpread, 0.0f);
    for (int i = 0; i < 4; ++i) allpasses[ch][i].line.assign(allpassLengths[i] + ch * stereoSpread, 0.0f);
  }
  const size_t n = buffer.Frames();
  std::vector<float> outL(n), outR(n);
  // The first pass only fills the delay lines with the loop's tail and the second is kept. The
  // buffer stays unchanged until both are done, so both hear the same dry signal.
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < n; ++i) {
      // Both channels are fed the same mono sum; the stereo image of the tail comes from their
      // different delay lengths alone.
      float in = (buffer.Left(i) + buffer.Right(i)) * 0.015f;
      float acc[2] = {0, 0};
      for (int ch = 0; ch < 2; ++ch) {
        for (auto& c : combs[ch]) acc[ch] += c.Process(in, feedback, damp);
        for (auto& a : allpasses[ch]) acc[ch] = a.Process(acc[ch]);
      }
      if (pass == 1) {
        outL[i] = acc[0];
        outR[i] = acc[1];
      }
    }
  for (size_t i = 0; i < n; ++i) {
    buffer.Left(i) += static_cast<float>(outL[i] * wet);
    buffer.Right(i) += static_cast<float>(outR[i] * wet);
  }
}

}  // namespace music
