// Sample formats of the WAV files the host writes.
#pragma once

enum class WavFormat { kPcm16, kPcm24, kFloat32 };
