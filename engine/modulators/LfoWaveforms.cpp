/*
 * Stores the four periodic waveforms as constant polylines and hands them out by waveform number.
 * A caller takes the length from lfoSegmentCount and the entries from lfoSegments; they have
 * static storage, so nobody frees them. Nothing here changes at run time.
 */
#include "engine/modulators/LfoWaveforms.h"

namespace {

constexpr bool kFirst = false;
constexpr bool kSecond = true;

// clang-format off
constexpr LfoSegment kSine[] = {
    {10,  30, kFirst},  {8,  45, kFirst},  {6,  50, kFirst},  {2,  50, kFirst},
    {6,   45, kFirst},  {8,  30, kFirst},  {10,  0, kFirst},
    {10, -30, kSecond}, {8, -45, kSecond}, {6, -50, kSecond}, {2, -50, kSecond},
    {6,  -45, kSecond}, {8, -30, kSecond}, {10,  0, kSecond}};
constexpr LfoSegment kTriangle[] = {
    {25, 50, kFirst}, {25, 0, kFirst}, {25, -50, kSecond}, {25, 0, kSecond}};
constexpr LfoSegment kSawtooth[] = {
    {0, 50, kFirst}, {50, 0, kFirst}, {50, -50, kSecond}};
constexpr LfoSegment kSquare[] = {
    {0, 50, kFirst}, {50, 50, kFirst}, {0, -50, kSecond}, {50, -50, kSecond}};
// clang-format on

struct Polyline {
  const LfoSegment* segments;
  int32_t count;
};

template <int32_t N>
constexpr Polyline polyline(const LfoSegment (&segments)[N]) {
  return {segments, N};
}

// Indexed by waveform number, so the order must stay sine, triangle, sawtooth, square.
constexpr Polyline kPolylines[] = {polyline(kSine), polyline(kTriangle), polyline(kSawtooth),
                                   polyline(kSquare)};
constexpr int32_t kPolylineCount = sizeof kPolylines / sizeof kPolylines[0];

}  // namespace

const LfoSegment* lfoSegments(int32_t waveform) {
  // A number outside 0..3 still gets a valid pointer, to the sine, but a count of 0 below.
  return waveform >= 0 && waveform < kPolylineCount ? kPolylines[waveform].segments : kSine;
}

int32_t lfoSegmentCount(int32_t waveform) {
  return waveform >= 0 && waveform < kPolylineCount ? kPolylines[waveform].count : 0;
}
