/*
 * Turns a constant table of rules into a stream of harmonics, each carrying the reciprocal of its
 * amplitude. A walk goes through the rules in table order, and for each loop value and term works
 * out a harmonic number and a reciprocal from the term's scale, its shape and the rule's accent.
 * Filling a whole set and filling one waveform both go through this same walk and differ only in
 * the visitor. The table is constant and the walk keeps no state, so whatever accumulates does so
 * in the visitor's target.
 */
#include "engine/oscillators/WaveformRecipes.h"

#include <cmath>

#include "engine/oscillators/WaveformSet.h"
#include "engine/oscillators/WavetableOscillator.h"

namespace {

using W = WavetableOscillator;

// How the reciprocal amplitude grows with its value v (v = loop value + the term's value offset).
enum class Shape : uint8_t {
  Plain,       // v
  Square,      // v^2
  Cube,        // v^3
  Root,        // v^0.5
  Power125,    // v x v^0.25
  // The added 1 keeps the reciprocal above zero at the centre, where the harmonic is loudest. With
  // centre 40 and scale 4, harmonic 32 gets 4 x (8 + 1) = 36 and harmonic 40 gets 4, an amplitude
  // of 1/4.
  FromCentre,  // |centre - v| + 1
};

// The two offsets are separate so that a harmonic can take the strength of a neighbour. In
// kSpectra4 the loop value 6 gives harmonics 1, 2, 3 and 4 the reciprocals 1, 5, 6 and 6. A
// negative scale inverts the sine: kTriangle starts with 1, then -9 for harmonic 3, then 25 for
// harmonic 5.
struct Term {
  int8_t harmonicOffset;  // harmonic = loop value + this
  int8_t valueOffset;     // v = loop value + this
  float scale;            // reciprocal amplitude = scale x shape(v) x accent(harmonic)
  Shape shape;
};

// A factor on the reciprocal amplitude of chosen harmonics (or harmonics modulo a number).
struct Accent {
  // Compared with the remainder when the rule has a modulus, so it must then be below that modulus
  // to match at all.
  int16_t harmonic;
  float factor;
};

// A waveform whose law changes along the spectrum has one rule per stretch. The stretches must not
// overlap, because a set sums repeated harmonics: kSawBass4 uses v up to 9 and v^2 from 10.
struct Rule {
  int8_t wave;
  int16_t first, last, step;  // loop values
  Term terms[6];
  int8_t termCount;
  float centre;  // for Shape::FromCentre
  const Accent* accents;
  // Must not exceed the length of the array behind accents, which the pointer no longer carries.
  int8_t accentCount;
  int8_t accentModulus;  // 0: accents name harmonics; otherwise harmonic modulo this
};

constexpr Term kPlain = {0, 0, 1.0f, Shape::Plain};
constexpr Term kSquare = {0, 0, 1.0f, Shape::Square};
constexpr Term kRoot = {0, 0, 1.0f, Shape::Root};

// Factors act on the reciprocal, so one below 1 makes a harmonic louder: harmonic 3 goes from 3 to
// 0.3, an amplitude of about 3.33 in place of 0.33.
constexpr Accent kSpectra1Accents[] = {{3, 0.1f}, {10, 0.1f}, {5, 0.3f},
                                       {6, 0.3f}, {7, 0.5f},  {9, 0.5f}};
constexpr Accent kSpectra2Accents[] = {{2, 0.5f}, {4, 0.3f}, {6, 2.0f}, {7, 2.5f}, {9, 1.5f}};
constexpr Accent kSpectra3Accents[] = {{3, 0.3f}, {10, 0.3f}, {5, 0.5f},
                                       {6, 0.5f}, {7, 0.7f},  {9, 0.7f}};
// Used with modulus 8, so the pattern repeats through the spectrum: harmonic 11 leaves 3 and gets
// 11 x 0.7 = 7.7, while even harmonics match nothing and keep factor 1.
constexpr Accent kSawSpec2Accents[] = {{1, 0.7f}, {3, 0.7f}, {5, 1.4f}, {7, 1.4f}};

// clang-format off
constexpr Rule kRules[] = {
  // wave         first last step  terms                                                      count
  {W::kSine,         1,   1, 1, {kPlain}, 1, 0, nullptr, 0, 0},
  {W::kTriangle,     3, 255, 4, {{-2, -2, 1.0f, Shape::Square}, {0, 0, -1.0f, Shape::Square}}, 2, 0, nullptr, 0, 0},
  {W::kSawtooth,     1, 255, 1, {kPlain}, 1, 0, nullptr, 0, 0},
  {W::kSquare1,      1, 253, 2, {kPlain}, 1, 0, nullptr, 0, 0},
  {W::kSquare2,      3, 251, 4, {{-2, -2, 1.0f, Shape::Plain}, kPlain, {1, 0, 1.0f, Shape::Plain}}, 3, 0, nullptr, 0, 0},
  {W::kSquare3,      1, 253, 2, {kRoot}, 1, 0, nullptr, 0, 0},
  {W::kOrgan1,       2, 252, 2, {kRoot}, 1, 0, nullptr, 0, 0},
  {W::kOrgan2,       2, 252, 2, {kSquare}, 1, 0, nullptr, 0, 0},
  {W::kOrgan3,       2, 252, 2, {kPlain}, 1, 0, nullptr, 0, 0},
  {W::kSpectra1,     1, 255, 1, {kPlain}, 1, 0, kSpectra1Accents, 6, 0},
  {W::kSpectra2,     1, 255, 1, {kPlain}, 1, 0, kSpectra2Accents, 5, 0},
  {W::kSpectra3,     1, 255, 1, {kPlain}, 1, 0, kSpectra3Accents, 6, 0},
  {W::kSpectra4,     6, 254, 4, {{-5, -5, 1.0f, Shape::Plain}, {-4, -1, 1.0f, Shape::Plain},
                                 {-3, 0, 1.0f, Shape::Plain}, {-2, 0, 1.0f, Shape::Plain}}, 4, 0, nullptr, 0, 0},
  {W::kRichSaw1,     1, 255, 1, {kRoot}, 1, 0, nullptr, 0, 0},
  {W::kRichSaw2,     1, 247, 6, {{0, 0, 1.1f, Shape::Plain}, {1, 0, 1.2f, Shape::Plain}, {2, 0, 1.1f, Shape::Plain},
                                 {3, 0, 0.9f, Shape::Plain}, {4, 0, 0.7f, Shape::Plain}, {5, 0, 0.5f, Shape::Plain}}, 6, 0, nullptr, 0, 0},
  {W::kRichSaw3,     1, 247, 6, {{0, 0, 1.2f, Shape::Plain}, {1, 0, 1.4f, Shape::Plain}, {2, 0, 1.2f, Shape::Plain},
                                 {3, 0, 0.8f, Shape::Plain}, {4, 0, 0.4f, Shape::Plain}, {5, 0, 0.2f, Shape::Plain}}, 6, 0, nullptr, 0, 0},
  {W::kRichSaw4,     1,  31, 1, {kPlain}, 1, 0, nullptr, 0, 0},
  {W::kRichSaw4,    32, 255, 1, {{0, 0, 4.0f, Shape::FromCentre}}, 1, 40.0f, nullptr, 0, 0},
  {W::kSawSpec1,     1,  31, 1, {kPlain}, 1, 0, nullptr, 0, 0},
  {W::kSawSpec1,    32, 255, 1, {{0, 0, 1.8f, Shape::FromCentre}}, 1, 50.0f, nullptr, 0, 0},
  {W::kSawSpec2,     1, 255, 1, {kPlain}, 1, 0, kSawSpec2Accents, 4, 8},
  {W::kVintSaw1,     1, 255, 2, {kPlain, {1, 1, 1.0f, Shape::Square}}, 2, 0, nullptr, 0, 0},
  {W::kVintSaw2,     1, 255, 1, {{0, 0, 1.0f, Shape::Power125}}, 1, 0, nullptr, 0, 0},
  {W::kVintSaw3,     1, 255, 1, {kSquare}, 1, 0, nullptr, 0, 0},
  {W::kSawBass1,     1, 255, 2, {kSquare, {1, 1, 1.0f, Shape::Plain}}, 2, 0, nullptr, 0, 0},
  {W::kSawBass2,     1, 255, 1, {{0, 0, 2.0f, Shape::Square}}, 1, 0, nullptr, 0, 0},
  {W::kSawBass3,     1, 255, 1, {{0, 0, 1.0f, Shape::Cube}}, 1, 0, nullptr, 0, 0},
  {W::kSawBass4,     1,   9, 1, {kPlain}, 1, 0, nullptr, 0, 0},
  {W::kSawBass4,    10, 255, 1, {kSquare}, 1, 0, nullptr, 0, 0},
  {W::kSawBass5,     1,   3, 1, {kPlain}, 1, 0, nullptr, 0, 0},
  {W::kSawBass5,     4, 255, 1, {kSquare}, 1, 0, nullptr, 0, 0},
  {W::kSawBass6,     1,   8, 1, {kPlain}, 1, 0, nullptr, 0, 0},
  {W::kSawBass7,     1,   4, 1, {kPlain}, 1, 0, nullptr, 0, 0},
  {W::kSawBass8,     1,   2, 1, {kPlain}, 1, 0, nullptr, 0, 0},
};
// clang-format on

float shaped(Shape shape, float v, float centre) {
  switch (shape) {
    case Shape::Plain:
      return v;
    case Shape::Square:
      return v * v;
    case Shape::Cube:
      return v * v * v;
    case Shape::Root:
      return std::pow(v, 0.5f);
    case Shape::Power125:
      return v * std::pow(v, 0.25f);
    case Shape::FromCentre:
      return std::fabs(centre - v) + 1.0f;
  }
  return v;
}

float accent(const Rule& rule, int32_t harmonic) {
  const int32_t key = rule.accentModulus > 0 ? harmonic % rule.accentModulus : harmonic;
  // The first match wins, so a second entry for the same key would have no effect.
  for (int32_t i = 0; i < rule.accentCount; ++i)
    if (rule.accents[i].harmonic == key) return rule.accents[i].factor;
  return 1.0f;
}

// A harmonic past 255 (the last of a run of pairs) is dropped by WaveformSet::addPartial.
void visitRule(const Rule& rule, const WaveformRecipes::PartialVisitor& visit) {
  for (int32_t x = rule.first; x <= rule.last; x += rule.step) {
    for (int32_t t = 0; t < rule.termCount; ++t) {
      const Term& term = rule.terms[t];
      const int32_t harmonic = x + term.harmonicOffset;
      const float v = static_cast<float>(x + term.valueOffset);
      const float reciprocal =
          term.scale * shaped(term.shape, v, rule.centre) * accent(rule, harmonic);
      visit(rule.wave, harmonic, reciprocal);
    }
  }
}

}  // namespace

void WaveformRecipes::forEach(const PartialVisitor& visit) {
  for (const Rule& rule : kRules) visitRule(rule, visit);
}

void WaveformRecipes::addAll(WaveformSet& set) {
  forEach([&set](int32_t wave, int32_t harmonic, float reciprocal) {
    set.addPartial(wave, harmonic, reciprocal, true);
  });
}

// Walks the whole table and filters, so a waveform made of several rules gets all of them in
// order. A number outside the table matches no rule and never reaches the clamp in addPartial,
// which would otherwise add to waveform 0 or 29.
void WaveformRecipes::add(WaveformSet& set, int32_t wave) {
  forEach([&set, wave](int32_t recipeWave, int32_t harmonic, float reciprocal) {
    if (recipeWave == wave) set.addPartial(wave, harmonic, reciprocal, true);
  });
}
