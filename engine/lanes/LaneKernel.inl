// The audio pass of the lane groups, written once over a vector type V and compiled by each
// kernel file with its own instruction set (LaneKernelSse2.cpp, LaneKernelAvx2.cpp), inside an
// anonymous namespace, so none of it is shared with code that runs on any CPU.
//
// Every operation is the scalar chain's own, in its order and precision (phases and filter state
// in double, the rest in float, nothing fused), so a lane renders the samples the per-voice
// chain renders: oscillators (VoiceOscillator), distortion (Distortion) and filter with its
// amplitude ramp (VoiceFilter). Per control step the coefficients of all lanes are computed
// together from the streams; the rare band changes are looked up lane by lane.
//
// The constants are those of the scalar chain, restated here because the kernels may include
// no code of the rest of the engine; the lane tests hold both to the same samples.
//
// V provides: kWidth, the float vector F (kWidth lanes), the double vector D (kWidth / 2 lanes),
// the int vector I (kWidth lanes) and the half int vector H (kWidth / 2 lanes), with the
// operations used below; tablePairs reads table[k] and table[k + 1] of each lane's band for the
// whole parts k (mod 1024) of the two halves' positions, the guard sample after the last.

constexpr int32_t kStepSamples = 8;
constexpr int32_t kSemitonesPerBandOffset = 3;
constexpr float kBandOffsetScale = 16.01f;
constexpr float kMaxIncrement = 1024.0f;
constexpr float kLargestFloat = 3.402823466e+38f;

template <class V>
struct Halves {
  typename V::D part[2];
};

template <class V>
inline Halves<V> widen(typename V::F x) {
  return {{V::lowD(x), V::highD(x)}};
}

// y^4 of the cubic for 2^(4p), as the scalar oscillator computes it.
template <class V>
inline typename V::F pitchFactor(typename V::F p) {
  const typename V::F y =
      V::addF(V::mulF(V::addF(V::mulF(V::addF(V::mulF(V::setF(0.05362607007876781f), p),
                                              V::setF(0.2480732860777168f)),
                                      p),
                              V::setF(0.695218770961068f)),
                      p),
              V::setF(1.0f));
  const typename V::F y2 = V::mulF(y, y);
  return V::mulF(y2, y2);
}

// Not finite or negative: 0 (the phase stands); above one table per sample: halved until it fits.
template <class V>
inline typename V::F limitIncrement(typename V::F x) {
  const typename V::F usable =
      V::andF(V::cmpGeF(x, V::setF(0.0f)), V::cmpLeF(x, V::setF(kLargestFloat)));
  x = V::blendF(usable, x, V::setF(0.0f));
  for (typename V::F over = V::cmpGtF(x, V::setF(kMaxIncrement)); V::anyF(over);
       over = V::cmpGtF(x, V::setF(kMaxIncrement)))
    x = V::blendF(over, V::mulF(x, V::setF(0.5f)), x);
  return x;
}

// std::clamp(v, lo, hi) for numbers: max(lo, v) keeps v unless lo is greater, min(hi, .) alike.
template <class V>
inline typename V::F clampF(typename V::F v, float lo, float hi) {
  return V::minF(V::setF(hi), V::maxF(V::setF(lo), v));
}

// One copy of one oscillator for the `count` samples of a control step, added into acc.
template <class V, bool kBent>
inline void copySamples(const LaneOscillator& o, typename V::I bandStart, Halves<V> phase,
                        Halves<V> increment, Halves<V> symmetry, typename V::F amplitude,
                        typename V::F* acc, int32_t count, double* phaseOut) {
  using D = typename V::D;
  using F = typename V::F;
  const D table = V::setD(kLaneTableSize);
  const D half = V::setD(kLaneTableSize / 2);
  Halves<V> bentHalf, slope;
  for (int32_t h = 0; h < 2; ++h) {
    bentHalf.part[h] = V::mulD(symmetry.part[h], half);
    slope.part[h] = V::subD(V::setD(2.0), symmetry.part[h]);
  }
  for (int32_t j = 0; j < count; ++j) {
    typename V::H whole[2];
    D fraction[2];
    for (int32_t h = 0; h < 2; ++h) {
      D p = phase.part[h];
      p = V::blendD(V::cmpGeD(p, table), V::subD(p, table), p);
      D position = p;
      if constexpr (kBent)
        position = V::blendD(V::cmpLtD(p, half), V::mulD(symmetry.part[h], p),
                             V::addD(bentHalf.part[h], V::mulD(slope.part[h], V::subD(p, half))));
      whole[h] = V::truncHalf(position);
      fraction[h] = V::subD(position, V::wholeD(position, whole[h]));
      phase.part[h] = V::addD(p, increment.part[h]);
    }
    const F f = V::narrow(fraction[0], fraction[1]);
    F t0, t1;
    V::tablePairs(o.tables, bandStart, whole[0], whole[1], t0, t1);
    const F y = V::addF(V::mulF(V::subF(V::setF(1.0f), f), t0), V::mulF(f, t1));
    acc[j] = V::addF(acc[j], V::mulF(y, amplitude));
  }
  V::storeD(phaseOut, phase.part[0]);
  V::storeD(phaseOut + V::kWidth / 2, phase.part[1]);
}

// The band follows the pitch in steps of 3 semitones: lanes whose offset moved look theirs up.
template <class V>
inline void followBands(LaneOscillator& o, int32_t copy, int32_t first, typename V::I offset) {
  int32_t* stored = o.bandOffset[copy] + first;
  const int32_t moved = V::maskI(V::cmpNeI(offset, V::loadI(stored)));
  if (!moved) return;
  alignas(32) int32_t offsets[V::kWidth];
  V::storeI(offsets, offset);
  for (int32_t l = 0; l < V::kWidth; ++l) {
    if (!(moved >> l & 1)) continue;
    stored[l] = offsets[l];
    const int32_t band = o.bandFor(o.sources, first + l,
                                   o.keyNote[first + l] + kSemitonesPerBandOffset * offsets[l]);
    if (band >= 0) o.bandStart[copy][first + l] = band * kLaneBandStride;
  }
}

// What a step's pitch and symmetry give an oscillator's copies. Held notes keep both from step
// to step, so it is kept for the chunk and made again only when a lane's entry changes (compared
// bit for bit: the same entries give the same set-up).
template <class V>
struct OscillatorSetup {
  typename V::F pitch, symmetry;  // the stream entries it was made from
  bool made = false;
  bool bent = false;  // a lane's symmetry is not exactly 1
  Halves<V> symmetryD;
  Halves<V> increment[kLaneCopies];
};

template <class V>
void followPitch(const LaneBlock& b, LaneOscillator& o, OscillatorSetup<V>& setup, int32_t first,
                 typename V::F entry) {
  using F = typename V::F;
  setup.pitch = entry;
  const F pitch = V::blendF(V::isNanF(entry), V::setF(0.0f), clampF<V>(entry, -1.0f, 1.0f));
  const typename V::I offset = V::truncF(V::mulF(pitch, V::setF(kBandOffsetScale)));
  const F factor = pitchFactor<V>(pitch);
  for (int32_t i = 0; i < b.copies; ++i) {
    const int32_t copy = b.copyOrder[i];
    followBands<V>(o, copy, first, offset);
    setup.increment[copy] =
        widen<V>(limitIncrement<V>(V::mulF(factor, V::loadF(o.incrementBase[copy] + first))));
  }
}

template <class V>
void followSymmetry(OscillatorSetup<V>& setup, typename V::F entry) {
  using F = typename V::F;
  setup.symmetry = entry;
  const F symmetry = V::blendF(V::isNanF(entry), V::setF(1.0f), clampF<V>(entry, 0.01f, 1.99f));
  // With a symmetry of exactly 1 the bend gives the phase itself; it is left out then.
  setup.bent = V::anyF(V::cmpNeF(symmetry, V::setF(1.0f)));
  setup.symmetryD = widen<V>(symmetry);
}

template <class V>
void oscillatorStep(const LaneBlock& b, LaneOscillator& o, OscillatorSetup<V>& setup, int32_t first,
                    int32_t row, int32_t count, typename V::F* acc) {
  using F = typename V::F;
  const F amplitude = V::loadF(o.amplitude + row);
  const F pitch = V::loadF(o.pitch + row);
  if (!setup.made || !V::sameBits(pitch, setup.pitch)) followPitch<V>(b, o, setup, first, pitch);
  const F symmetry = V::loadF(o.symmetry + row);
  if (!setup.made || !V::sameBits(symmetry, setup.symmetry)) followSymmetry<V>(setup, symmetry);
  setup.made = true;
  for (int32_t i = 0; i < b.copies; ++i) {
    const int32_t copy = b.copyOrder[i];
    const typename V::I bandStart = V::loadI(o.bandStart[copy] + first);
    double* phase = o.phase[copy] + first;
    const Halves<V> phaseIn = {{V::loadD(phase), V::loadD(phase + V::kWidth / 2)}};
    if (setup.bent)
      copySamples<V, true>(o, bandStart, phaseIn, setup.increment[copy], setup.symmetryD, amplitude,
                           acc, count, phase);
    else
      copySamples<V, false>(o, bandStart, phaseIn, setup.increment[copy], setup.symmetryD,
                            amplitude, acc, count, phase);
  }
}

// The stored phases are brought back within one cycle, as the scalar oscillator leaves them.
template <class V>
void wrapPhases(const LaneBlock& b, LaneOscillator& o, int32_t first) {
  const typename V::D table = V::setD(kLaneTableSize);
  for (int32_t i = 0; i < b.copies; ++i) {
    double* phase = o.phase[b.copyOrder[i]] + first;
    for (int32_t h = 0; h < 2; ++h) {
      const typename V::D p = V::loadD(phase + h * V::kWidth / 2);
      V::storeD(phase + h * V::kWidth / 2, V::blendD(V::cmpGeD(p, table), V::subD(p, table), p));
    }
  }
}

template <class V>
void shapeStep(const LaneBlock& b, typename V::F* acc, int32_t count) {
  using F = typename V::F;
  switch (b.shape) {
    case LaneShape::kPass:
      return;
    case LaneShape::kHard: {
      const F dry = V::setF(b.shapeA), knee = V::setF(b.shapeB), ceiling = V::setF(b.shapeC);
      for (int32_t j = 0; j < count; ++j) {
        const F x = acc[j];
        acc[j] = V::mulF(V::addF(V::divF(ceiling, V::addF(V::absF(x), knee)), dry), x);
      }
      return;
    }
    case LaneShape::kSoft: {
      const F wet = V::setF(b.shapeA), dry = V::setF(b.shapeB);
      for (int32_t j = 0; j < count; ++j) {
        const F x = acc[j];
        const F curve =
            V::addF(V::mulF(V::subF(V::setF(1.0f), V::absF(x)), V::setF(4.0f)), V::setF(1.0f));
        acc[j] = V::addF(V::mulF(V::mulF(curve, x), wet), V::mulF(dry, x));
      }
      return;
    }
  }
}

// std::min(std::max(v, -bound), bound), NaN passing through as there.
template <class V>
inline typename V::D limitD(typename V::D v, double bound) {
  return V::minD(V::setD(bound), V::maxD(V::setD(-bound), v));
}

template <class V>
struct FilterLanes {
  typename V::D l1[2], h1[2], b1[2], l2[2], h2[2], b2[2];
  typename V::D f[2], k[2], highpassGain[2];
};

// One state-variable step: high = u - low - d band; band += f high; low += f band.
template <class V>
inline void stateVariable(typename V::D u, typename V::D d, typename V::D f, typename V::D& low,
                          typename V::D& high, typename V::D& band) {
  high = V::subD(V::subD(u, low), V::mulD(d, band));
  band = V::addD(band, V::mulD(f, high));
  low = V::addD(low, V::mulD(f, band));
}

template <class V, int32_t kType>
inline typename V::D filterSample(FilterLanes<V>& s, int32_t h, typename V::D x) {
  using D = typename V::D;
  const D unity = V::setD(1.0);
  D& l1 = s.l1[h];
  D& h1 = s.h1[h];
  D& b1 = s.b1[h];
  D& l2 = s.l2[h];
  D& h2 = s.h2[h];
  D& b2 = s.b2[h];
  if constexpr (kType == 1) {  // LP12
    stateVariable<V>(x, s.k[h], s.f[h], l1, h1, b1);
    l1 = limitD<V>(l1, 1.0);
    return l1;
  } else if constexpr (kType == 2) {  // LP24
    l1 = limitD<V>(l1, 0.75);
    stateVariable<V>(x, s.k[h], s.f[h], l1, h1, b1);
    stateVariable<V>(l1, unity, s.f[h], l2, h2, b2);
    l2 = limitD<V>(l2, 1.0);
    return l2;
  } else if constexpr (kType == 3 || kType == 4) {  // HP12, HP24
    l1 = limitD<V>(l1, 0.75);
    h1 = V::mulD(s.highpassGain[h], V::subD(V::subD(x, l1), V::mulD(s.k[h], b1)));
    b1 = V::addD(b1, V::mulD(s.f[h], h1));
    l1 = V::addD(l1, V::mulD(s.f[h], b1));
    if constexpr (kType == 4) {
      stateVariable<V>(h1, unity, s.f[h], l2, h2, b2);
      return h2;
    }
    return h1;
  } else if constexpr (kType == 5 || kType == 6) {  // BP12, BP24
    l1 = limitD<V>(l1, 0.75);
    stateVariable<V>(x, s.k[h], s.f[h], l1, h1, b1);
    if constexpr (kType == 6) {
      stateVariable<V>(b1, unity, s.f[h], l2, h2, b2);
      return b2;
    }
    return b1;
  } else if constexpr (kType == 7) {  // BR12
    stateVariable<V>(x, s.k[h], s.f[h], l1, h1, b1);
    l1 = limitD<V>(l1, 1.0);
    return V::addD(l1, h1);
  } else {
    static_assert(kType == 8, "one loop per filter type");  // BR24
    stateVariable<V>(x, s.k[h], s.f[h], l1, h1, b1);
    l1 = limitD<V>(l1, 0.75);
    stateVariable<V>(V::addD(l1, h1), unity, s.f[h], l2, h2, b2);
    l2 = limitD<V>(l2, 1.0);
    return V::addD(h2, l2);
  }
}

// FilterCoefficients::at for all lanes: the frequency factor through the cubic for 2^(t/4) in
// double, the damping in float, the integration factor from the float frequency factor.
template <class V>
void filterCoefficients(LaneFilter& fl, FilterLanes<V>& s, int32_t first, int32_t row,
                        typename V::F& g, typename V::F& k) {
  using D = typename V::D;
  using F = typename V::F;
  const Halves<V> cutoff = widen<V>(V::loadF(fl.cutoff + row));
  const Halves<V> rateScale = widen<V>(V::loadF(fl.rateScale + first));
  D gD[2];
  for (int32_t h = 0; h < 2; ++h) {
    // max(c, 0) gives 0 for NaN, as fmax does.
    const D x = V::minD(V::maxD(cutoff.part[h], V::setD(0.0)), V::setD(1.0));
    const D t = V::subD(V::mulD(V::setD(10.0), x), V::setD(5.0));
    const D y = V::addD(V::mulD(V::addD(V::mulD(V::addD(V::mulD(V::setD(0.00082312050791077), t),
                                                        V::setD(0.0157739370387826)),
                                                t),
                                        V::setD(0.174502948013078)),
                                t),
                        V::setD(1.0));
    const D y2 = V::mulD(y, y);
    gD[h] = V::mulD(V::mulD(V::mulD(y2, y2), V::setD(0.03125)), rateScale.part[h]);
  }
  g = V::narrow(gD[0], gD[1]);
  const F r = V::minF(V::maxF(V::mulF(V::setF(0.9f), V::loadF(fl.resonance + row)), V::setF(0.0f)),
                      V::setF(0.9f));
  k = V::subF(V::setF(1.0f), V::mulF(V::subF(V::setF(2.0f), r), r));
  const Halves<V> gWide = widen<V>(g);
  const Halves<V> kWide = widen<V>(k);
  for (int32_t h = 0; h < 2; ++h) {
    s.f[h] = V::mulD(V::subD(V::setD(2.0), gWide.part[h]), gWide.part[h]);
    s.highpassGain[h] = V::subD(V::setD(1.0), V::mulD(V::setD(0.5), s.f[h]));
    s.k[h] = kWide.part[h];
  }
}

// Each lane's output of the step is added into the bus lane after lane, so the bus sums the
// voices in the order the scalar chain adds them. A whole step is turned to one vector of its
// 8 samples per lane first (V::addStepLanes).
template <class V>
inline void addLanes(float* bus, const typename V::F* out, int32_t lanes, int32_t count) {
  if (count == kStepSamples) {
    V::addStepLanes(bus, out, lanes);
    return;
  }
  alignas(32) float laneOut[kStepSamples][V::kWidth];
  for (int32_t j = 0; j < count; ++j) V::storeF(laneOut[j], out[j]);
  for (int32_t l = 0; l < lanes; ++l)
    for (int32_t j = 0; j < count; ++j) bus[j] += laneOut[j][l];
}

// One lane group's oscillator set-up, filter and amplitude state while a chunk renders.
template <class V>
struct GroupState {
  OscillatorSetup<V> oscillator[2];
  FilterLanes<V> filter;
  typename V::F amplitude, target, step, g, k;
  typename V::F acc[kStepSamples];  // the step's oscillator sum, then its output
  int32_t first;                    // its first lane
  int32_t lanes;                    // lanes in use
};

template <class V>
void loadGroup(const LaneBlock& b, GroupState<V>& group, int32_t first) {
  constexpr int32_t kHalf = V::kWidth / 2;
  const LaneFilter& fl = b.filter;
  const double* const state[6] = {fl.low1, fl.high1, fl.band1, fl.low2, fl.high2, fl.band2};
  FilterLanes<V>& s = group.filter;
  typename V::D* const lanesState[6] = {s.l1, s.h1, s.b1, s.l2, s.h2, s.b2};
  for (int32_t v = 0; v < 6; ++v)
    for (int32_t h = 0; h < 2; ++h) lanesState[v][h] = V::loadD(state[v] + first + h * kHalf);
  group.amplitude = V::loadF(fl.amplitude + first);
  group.target = V::loadF(fl.amplitudeTarget + first);
  group.step = V::loadF(fl.amplitudeStep + first);
  group.g = V::loadF(fl.g + first);
  group.k = V::loadF(fl.k + first);
  group.first = first;
  group.lanes = b.lanes - first < V::kWidth ? b.lanes - first : V::kWidth;
}

template <class V, int32_t kType>
void storeGroup(LaneBlock& b, GroupState<V>& group) {
  constexpr int32_t kHalf = V::kWidth / 2;
  const int32_t first = group.first;
  wrapPhases<V>(b, b.oscillator[0], first);
  wrapPhases<V>(b, b.oscillator[1], first);
  LaneFilter& fl = b.filter;
  double* const state[6] = {fl.low1, fl.high1, fl.band1, fl.low2, fl.high2, fl.band2};
  FilterLanes<V>& s = group.filter;
  typename V::D* const lanesState[6] = {s.l1, s.h1, s.b1, s.l2, s.h2, s.b2};
  for (int32_t v = 0; v < 6; ++v)
    for (int32_t h = 0; h < 2; ++h) V::storeD(state[v] + first + h * kHalf, lanesState[v][h]);
  V::storeF(fl.amplitude + first, group.amplitude);
  V::storeF(fl.amplitudeTarget + first, group.target);
  V::storeF(fl.amplitudeStep + first, group.step);
  if constexpr (kType != 0) {
    V::storeF(fl.g + first, group.g);
    V::storeF(fl.k + first, group.k);
    V::storeD(fl.f + first, s.f[0]);
    V::storeD(fl.f + first + kHalf, s.f[1]);
  }
}

// kGroups lane groups from `first` on, step by step: their oscillators, distortion and filter
// coefficients, then the filter samples of the groups side by side (so that one group's filter
// recursion runs while the other's waits), then their outputs into the bus, group after group.
template <class V, int32_t kType, int32_t kGroups>
void renderGroups(LaneBlock& b, int32_t first) {
  using F = typename V::F;
  GroupState<V> groups[kGroups];
  for (int32_t n = 0; n < kGroups; ++n) loadGroup<V>(b, groups[n], first + n * V::kWidth);
  const LaneFilter& fl = b.filter;
  for (int32_t start = 0, step = 0; start < b.samples; start += kStepSamples, ++step) {
    const int32_t count = b.samples - start < kStepSamples ? b.samples - start : kStepSamples;
    for (GroupState<V>& group : groups) {
      const int32_t row = group.first / V::kWidth * b.groupFloats + step * b.stepFloats;
      for (F& a : group.acc) a = V::setF(0.0f);
      for (int32_t o = 0; o < 2; ++o)
        oscillatorStep<V>(b, b.oscillator[o], group.oscillator[o], group.first, row, count,
                          group.acc);
      shapeStep<V>(b, group.acc, count);
      group.target = V::loadF(fl.level + row);
      group.step = V::mulF(V::subF(group.target, group.amplitude), V::setF(1.0f / kStepSamples));
      if constexpr (kType != 0)
        filterCoefficients<V>(b.filter, group.filter, group.first, row, group.g, group.k);
    }
    for (int32_t j = 0; j < count; ++j) {
      for (GroupState<V>& group : groups) {
        group.amplitude = V::addF(group.amplitude, group.step);
        F y = group.acc[j];
        if constexpr (kType != 0) {
          const Halves<V> x = widen<V>(y);
          y = V::narrow(filterSample<V, kType>(group.filter, 0, x.part[0]),
                        filterSample<V, kType>(group.filter, 1, x.part[1]));
        }
        group.acc[j] = V::mulF(group.amplitude, y);
      }
    }
    for (GroupState<V>& group : groups) addLanes<V>(b.bus + start, group.acc, group.lanes, count);
  }
  for (GroupState<V>& group : groups) storeGroup<V, kType>(b, group);
}

// Groups three at a time, then the two or one left.
template <class V, int32_t kType>
void renderType(LaneBlock& b) {
  int32_t first = 0;
  for (; first + 2 * V::kWidth < b.lanes; first += 3 * V::kWidth)
    renderGroups<V, kType, 3>(b, first);
  if (first + V::kWidth < b.lanes)
    renderGroups<V, kType, 2>(b, first);
  else if (first < b.lanes)
    renderGroups<V, kType, 1>(b, first);
}

template <class V>
void renderLanes(LaneBlock& b) {
  switch (b.filterType) {
    case 0:
      return renderType<V, 0>(b);
    case 1:
      return renderType<V, 1>(b);
    case 2:
      return renderType<V, 2>(b);
    case 3:
      return renderType<V, 3>(b);
    case 4:
      return renderType<V, 4>(b);
    case 5:
      return renderType<V, 5>(b);
    case 6:
      return renderType<V, 6>(b);
    case 7:
      return renderType<V, 7>(b);
    case 8:
      return renderType<V, 8>(b);
    default:
      return;
  }
}
