// The filter kernels hold their coefficients over whole control steps and run one loop per
// type. Here they are compared with the filter's definition written out plainly: one sample at
// a time, a control step whenever the sample counter is a multiple of 8, the type decided per
// sample. Streams move at every step and chunks have awkward lengths, so the step timing, the
// clamps, the high-pass gain and each type's output all have to agree.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "FilterRig.h"

namespace {

// Filter state and the amplitude ramp carry over from one process() call to the next, so one
// object must see the same chunks in the same order as the kernel it is compared with.
class ReferenceFilter {
 public:
  explicit ReferenceFilter(float rateScale) : rateScale_(rateScale) {}

  // The sample index restarts with each call, so every chunk opens with a control step even if the
  // last one was cut short. A chunk of 9 samples reads two entries from each stream, at samples 0
  // and 8. Results are added to out, which the caller has to clear.
  void process(int32_t type, const float* in, float* out, const float* cutoff,
               const float* resonance, const float* amplitudeStream, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      if (i % 8 == 0) controlStep(*cutoff++, *resonance++, *amplitudeStream++);
      amplitude_ += step_;
      const double x = in[i];
      double y = 0.0;
      switch (type) {
        case VoiceFilter::kLp12:
          stage(x, k_, l1_, h1_, b1_);
          // Clamping after the stage limits both this output and the state the next sample starts
          // from. Types that clamp before the stage can overshoot the bound within a sample.
          l1_ = clamp(l1_, 1.0);
          y = l1_;
          break;
        case VoiceFilter::kLp24:
          l1_ = clamp(l1_, 0.75);
          stage(x, k_, l1_, h1_, b1_);
          // The second stage has a fixed damping of 1, so resonance acts in the first stage alone.
          stage(l1_, 1.0, l2_, h2_, b2_);
          l2_ = clamp(l2_, 1.0);
          y = l2_;
          break;
        case VoiceFilter::kHp12:
        case VoiceFilter::kHp24:
          l1_ = clamp(l1_, 0.75);
          // Written out instead of calling stage() because the high-pass types scale this stage's
          // high output by h_, and band and low must build on the scaled value.
          h1_ = h_ * (x - l1_ - k_ * b1_);
          b1_ = b1_ + f_ * h1_;
          l1_ = l1_ + f_ * b1_;
          if (type == VoiceFilter::kHp24) stage(h1_, 1.0, l2_, h2_, b2_);
          y = type == VoiceFilter::kHp24 ? h2_ : h1_;
          break;
        case VoiceFilter::kBp12:
        case VoiceFilter::kBp24:
          l1_ = clamp(l1_, 0.75);
          stage(x, k_, l1_, h1_, b1_);
          if (type == VoiceFilter::kBp24) stage(b1_, 1.0, l2_, h2_, b2_);
          y = type == VoiceFilter::kBp24 ? b2_ : b1_;
          break;
        case VoiceFilter::kBr12:
          stage(x, k_, l1_, h1_, b1_);
          l1_ = clamp(l1_, 1.0);
          y = l1_ + h1_;
          break;
        case VoiceFilter::kBr24:
          stage(x, k_, l1_, h1_, b1_);
          l1_ = clamp(l1_, 0.75);
          stage(l1_ + h1_, 1.0, l2_, h2_, b2_);
          l2_ = clamp(l2_, 1.0);
          y = h2_ + l2_;
          break;
      }
      out[i] += amplitude_ * static_cast<float>(y);
    }
  }

 private:
  void controlStep(float cutoff, float resonance, float amplitude) {
    // Maps 0..1 to t = -5..5, where the cubic to the fourth power approximates 2^t. A cutoff of
    // 0.5 gives t = 0, y = 1 and g = 0.03125 before the rate scale.
    const double x = std::clamp(static_cast<double>(cutoff), 0.0, 1.0);
    const double t = 10.0 * x - 5.0;
    const double y =
        ((0.00082312050791077 * t + 0.0157739370387826) * t + 0.174502948013078) * t + 1.0;
    const float g = static_cast<float>(y * y * y * y * 0.03125 * rateScale_);
    // r stops at 0.9, so the damping k = (1 - r)^2 runs from 1 without resonance down to 0.01 and
    // does not reach 0.
    const float r = std::clamp(0.9f * resonance, 0.0f, 0.9f);
    k_ = 1.0f - (2.0f - r) * r;
    f_ = (2.0 - g) * g;
    // The ramp starts from the amplitude actually reached. After a chunk of 5 samples that is 5/8
    // of the way, and the next step goes on from there without a jump.
    step_ = (amplitude - amplitude_) * 0.125f;
    h_ = 1.0 - 0.5 * f_;
  }
  void stage(double u, double d, double& low, double& high, double& band) const {
    // The order matters: high uses the old low and band, band uses the new high, and low uses the
    // new band.
    high = u - low - d * band;
    band = band + f_ * high;
    low = low + f_ * band;
  }
  static double clamp(double v, double bound) { return std::clamp(v, -bound, bound); }

  double rateScale_;
  float k_ = 1.0f;
  double f_ = 0.0, h_ = 1.0;
  float amplitude_ = 0.0f, step_ = 0.0f;
  double l1_ = 0.0, h1_ = 0.0, b1_ = 0.0, l2_ = 0.0, h2_ = 0.0, b2_ = 0.0;
};

TEST(FilterReference, KernelsMatchThePlainPerSampleDefinition) {
  // Lengths that are not multiples of 8 end chunks in mid-step. The list repeats until 4096
  // samples are done, the last chunk being cut to what is left.
  const int32_t chunks[] = {512, 5, 9, 100, 1, 37, 256, 8, 511};
  for (float rate : {44100.0f, 96000.0f}) {
    for (int32_t type = VoiceFilter::kLp12; type <= VoiceFilter::kBr24; ++type) {
      FilterRig rig(rate);
      rig.set(VoiceFilter::kType, type);
      // The scale is taken from the filter under test, so this comparison does not check the scale
      // itself.
      ReferenceFilter reference(rig.filter.rateScale());
      const std::vector<float> x = FilterRig::noise(0.9f, 4096, static_cast<uint32_t>(type));
      std::vector<float> expected(kBusSamples);
      uint32_t seed = 1;
      size_t done = 0;
      for (size_t c = 0; done < x.size(); ++c) {
        const int32_t n =
            static_cast<int32_t>(std::min<size_t>(chunks[c % std::size(chunks)], x.size() - done));
        // Streams that move at every step, through and beyond their ranges.
        for (int32_t e = 0; e < kStreamEntries; ++e) {
          // A small generator with a fixed seed, so failures repeat. u lies in 0..1, giving
          // cutoffs from -0.1 to 1.1 and resonances from 0.1 to 1.1.
          seed = seed * 1103515245u + 12345u;
          const float u = static_cast<float>((seed >> 16) & 0x7FFF) / 32767.0f;
          rig.cutoff[e] = u * 1.2f - 0.1f;
          rig.resonance[e] = 1.1f - u;
          rig.amplitude[e] = 0.2f + u;
        }
        std::copy(x.begin() + done, x.begin() + done + n, rig.input);
        // Just the buffers are cleared between chunks. Both filters keep their state, so an error
        // in one chunk carries into later ones.
        std::fill(std::begin(rig.output), std::end(rig.output), 0.0f);
        std::fill(expected.begin(), expected.end(), 0.0f);
        rig.filter.process(n);
        reference.process(type, rig.input, expected.data(), rig.cutoff, rig.resonance,
                          rig.amplitude, n);
        for (int32_t i = 0; i < n; ++i)
          ASSERT_NEAR(rig.output[i], expected[i], 1e-5f * (1.0f + std::fabs(expected[i])))
              << "type " << type << " at " << rate << " Hz, sample " << done + i;
        done += n;
      }
    }
  }
}

}  // namespace
