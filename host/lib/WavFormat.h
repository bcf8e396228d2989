// Sample formats of the WAV files the host writes.
#pragma once

enum class WavFormat { kPcm16, kPcm24, kFloat32 };

constexpr int bytesPerSample(WavFormat format) {
  return format == WavFormat::kPcm16 ? 2 : format == WavFormat::kPcm24 ? 3 : 4;
}
