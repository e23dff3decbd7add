// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rate of nearly every MP3, at which the response is worked out; at other rates sox's
// shelves differ a little near the top of the band.
inline constexpr double ResponseSampleRate = 44100;

// How many dB the engine's bass and treble passes for `bass` and `treble` (EffectChain) change a
// tone of `frequency` Hz, as sox's shelving filters do it at `sampleRate`. The guard's gain
// before and after them is not part of it.
double ToneResponse(int bass, int treble, double frequency, double sampleRate = ResponseSampleRate);
