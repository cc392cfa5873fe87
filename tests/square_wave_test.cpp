// The speaker synthesiser, judged only by the samples it renders.
#include "platform/sound/square_wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using synth::DivisorForHz;
using synth::SquareWave;

constexpr double Peak = SquareWave::PeakLevel;

// The pitch a divisor really sounds; the timer reads 0 as 65536.
double HzForDivisor(uint16_t divisor) { return synth::TimerHz / (divisor == 0 ? 65536.0 : divisor); }

// Appends frames samples rendered in blocks of at most block frames.
void RenderInto(SquareWave& wave, std::vector<float>& out, int frames, int block = 512) {
    const size_t start = out.size();
    out.resize(start + frames);
    for (int done = 0; done < frames;) {
        const int n = std::min(block, frames - done);
        wave.Render(out.data() + start + done, n);
        done += n;
    }
}

std::vector<float> Tone(int sampleRate, uint16_t divisor, double seconds) {
    SquareWave wave(sampleRate);
    wave.SetDivisor(divisor);
    std::vector<float> out;
    RenderInto(wave, out, static_cast<int>(seconds * sampleRate));
    return out;
}

// Times (in samples, linearly interpolated) where the signal rises through zero.
std::vector<double> RisingCrossings(const std::vector<float>& x, size_t from, size_t to) {
    std::vector<double> times;
    for (size_t i = std::max<size_t>(from, 1); i < to; ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            times.push_back(static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
        }
    }
    return times;
}

double MeasuredHz(const std::vector<double>& crossings, int sampleRate) {
    if (crossings.size() < 2) return 0.0;
    return (crossings.size() - 1) * sampleRate / (crossings.back() - crossings.front());
}

// Amplitude of the sinusoid at hz in x[from, to), Hann-windowed so that a strong
// neighbour does not leak into a weak one.
double Amplitude(const std::vector<float>& x, size_t from, size_t to, double hz, int sampleRate) {
    const double w = 2.0 * std::numbers::pi * hz / sampleRate;
    const double n = static_cast<double>(to - from);
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (size_t i = from; i < to; ++i) {
        const double k = static_cast<double>(i - from);
        const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * k / n);
        re += window * x[i] * std::cos(w * k);
        im -= window * x[i] * std::sin(w * k);
        windowSum += window;
    }
    return 2.0 * std::hypot(re, im) / windowSum;
}

// Where a tone is sounding, |x| dips below 80 % of the peak only while an edge passes.
size_t LongestDip(const std::vector<float>& x, size_t from, size_t to) {
    size_t longest = 0, run = 0;
    for (size_t i = from; i < to; ++i) {
        run = std::abs(x[i]) < 0.8 * Peak ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

TEST(SquareWaveDivisor, RoundsToNearestAndClamps) {
    struct Case {
        uint16_t hz, divisor;
    };
    // 1193182 / hz: 109 -> 10946.6, 392 -> 3043.8, 1000 -> 1193.2, 19 -> 62799.05,
    // 65535 -> 18.2; 18 Hz and 1 Hz need more than 16 bits.
    for (const Case c : {Case{109, 10947}, Case{392, 3044}, Case{1000, 1193}, Case{19, 62799}, Case{65535, 18},
                         Case{18, 65535}, Case{1, 65535}, Case{0, 65535}}) {
        EXPECT_EQ(DivisorForHz(c.hz), c.divisor) << c.hz << " Hz";
    }
}

TEST(SquareWave, RejectsANonPositiveSampleRate) {
    EXPECT_THROW(SquareWave(0), std::invalid_argument);
    EXPECT_THROW(SquareWave(-48000), std::invalid_argument);
}

struct PitchCase {
    uint16_t hz;
    int sampleRate;
};

class SquareWavePitch : public testing::TestWithParam<PitchCase> {};

TEST_P(SquareWavePitch, SoundsTheDivisorsPitchAtAModerateLevelWithoutDC) {
    const auto [hz, rate] = GetParam();
    const uint16_t divisor = DivisorForHz(hz);
    const std::vector<float> x = Tone(rate, divisor, 2.05);
    // Skip the start-up ramp.
    const std::vector<double> rises = RisingCrossings(x, rate / 20, x.size());

    const double measured = MeasuredHz(rises, rate);
    EXPECT_NEAR(measured, hz, 0.005 * hz);
    EXPECT_NEAR(measured, HzForDivisor(divisor), 0.0005 * HzForDivisor(divisor));

    ASSERT_GE(rises.size(), 2u);
    const auto first = static_cast<size_t>(std::ceil(rises.front()));
    const auto last = static_cast<size_t>(std::ceil(rises.back()));
    double sum = 0.0, peak = 0.0;
    for (size_t i = first; i < last; ++i) {
        sum += x[i];
        peak = std::max(peak, static_cast<double>(std::abs(x[i])));
    }
    EXPECT_NEAR(sum / static_cast<double>(last - first), 0.0, 1e-3 * Peak);
    EXPECT_GT(peak, 0.2);
    EXPECT_LT(peak, 0.32);
}

INSTANTIATE_TEST_SUITE_P(Tones, SquareWavePitch,
                         testing::Values(PitchCase{109, 48000}, PitchCase{392, 48000}, PitchCase{392, 44100}),
                         [](const testing::TestParamInfo<PitchCase>& info) {
                             return std::to_string(info.param.hz) + "HzAt" + std::to_string(info.param.sampleRate);
                         });

TEST(SquareWave, HighPitchEdgesDoNotAlias) {
    constexpr int Rate = 48000;
    const uint16_t divisor = 227;  // 5256 Hz: its 9th, 19th, 27th and 37th harmonics fold
                                   // back into the band below 4 kHz
    const double f = HzForDivisor(divisor);
    const std::vector<float> x = Tone(Rate, divisor, 1.05);
    const size_t from = Rate / 20, to = x.size();
    const double fundamental = Amplitude(x, from, to, f, Rate);
    ASSERT_GT(fundamental, 0.1 * Peak);

    int checked = 0;
    for (int k = 3; k < 40; k += 2) {
        const double folded = std::abs(std::remainder(k * f, Rate));
        if (folded < 100.0 || folded > 4000.0) continue;
        ++checked;
        // A naive square leaves these at 1/k of the fundamental or more.
        EXPECT_LT(Amplitude(x, from, to, folded, Rate), 1e-3 * fundamental)
            << "harmonic " << k << " folded to " << folded << " Hz";
    }
    EXPECT_EQ(checked, 4);
}

TEST(SquareWave, ConeSoftensPitchesAboveItsCutoff) {
    constexpr int Rate = 48000;
    // A band-limited square's fundamental is 4/pi of its level.
    const double ideal = 4.0 / std::numbers::pi * Peak;
    struct Case {
        uint16_t divisor;
        double minDb, maxDb;
    };
    // 1000 Hz is well inside the pass band; 9622 Hz is two octaves' worth of a 2nd-order
    // roll-off (about 12 dB) above 4.8 kHz.
    for (const Case c : {Case{1193, -0.5, 0.5}, Case{124, -20.0, -10.0}}) {
        const double f = HzForDivisor(c.divisor);
        const std::vector<float> x = Tone(Rate, c.divisor, 0.55);
        const double db = 20.0 * std::log10(Amplitude(x, Rate / 20, x.size(), f, Rate) / ideal);
        EXPECT_GT(db, c.minDb) << f << " Hz";
        EXPECT_LT(db, c.maxDb) << f << " Hz";
    }
}

TEST(SquareWave, StartRampsUpWithinAMillisecond) {
    constexpr int Rate = 48000;
    constexpr int RampFrames = Rate / 1000;
    // 109 Hz: the first half period is high for far longer than the ramp.
    const std::vector<float> x = Tone(Rate, DivisorForHz(109), 0.01);
    EXPECT_LT(std::abs(x[0]), 1e-6);
    double steepest = 0.0;
    for (int i = 1; i <= RampFrames + 4; ++i) {
        steepest = std::max(steepest, static_cast<double>(std::abs(x[i] - x[i - 1])));
    }
    EXPECT_LT(steepest, 1.1 * Peak / RampFrames);
    EXPECT_GT(x[RampFrames * 3 / 2], 0.95 * Peak);
}

TEST(SquareWave, SilenceFadesToExactZeroAndToneCanResume) {
    constexpr int Rate = 48000;
    SquareWave wave(Rate);
    wave.SetDivisor(DivisorForHz(392));
    std::vector<float> x;
    RenderInto(wave, x, Rate / 10);
    const size_t stop = x.size();
    wave.Silence();
    RenderInto(wave, x, Rate);

    // Faded, not cut: the first half millisecond still carries the tone.
    float early = 0.0f;
    for (size_t i = stop; i < stop + Rate / 2000; ++i) early = std::max(early, std::abs(x[i]));
    EXPECT_GT(early, 0.1f);

    for (size_t i = stop + Rate / 500; i < x.size(); ++i) {
        ASSERT_LT(std::abs(x[i]), 1e-6f) << "sample " << i - stop << " after Silence";
    }
    // By 3 ms nothing is left to decay: exact zeros, and no DC.
    for (size_t i = stop + 3 * Rate / 1000; i < x.size(); ++i) {
        ASSERT_EQ(x[i], 0.0f) << "sample " << i - stop << " after Silence";
    }

    const size_t resume = x.size();
    wave.SetDivisor(DivisorForHz(392));
    RenderInto(wave, x, Rate / 2);
    EXPECT_NEAR(MeasuredHz(RisingCrossings(x, resume + Rate / 100, x.size()), Rate), 392.0, 2.0);
}

TEST(SquareWave, AnOnAndAtOnceAnOffClicksForATick) {
    // The speaker switched on and off again at once: the tone sounds for TickSeconds and
    // fades as any tone does, exactly as one held that long.
    constexpr int Rate = 48000;
    constexpr int TickFrames = static_cast<int>(Rate * SquareWave::TickSeconds);
    SquareWave at_once(Rate);
    at_once.SetDivisor(DivisorForHz(440));
    at_once.Silence();
    std::vector<float> tick;
    RenderInto(at_once, tick, Rate / 100, 7);

    SquareWave held(Rate);
    held.SetDivisor(DivisorForHz(440));
    std::vector<float> expected;
    RenderInto(held, expected, TickFrames);
    held.Silence();
    RenderInto(held, expected, Rate / 100 - TickFrames);

    EXPECT_EQ(tick, expected);
    EXPECT_GT(*std::max_element(tick.begin(), tick.end()), 0.25 * Peak);
    EXPECT_TRUE(std::all_of(tick.begin() + Rate / 200, tick.end(), [](float v) { return v == 0.0f; }));
}

TEST(SquareWave, PitchChangeKeepsPhaseWithoutGap) {
    constexpr int Rate = 48000;
    const uint16_t before = DivisorForHz(392), after = DivisorForHz(109);
    const double oldPeriod = Rate / HzForDivisor(before), newPeriod = Rate / HzForDivisor(after);
    SquareWave wave(Rate);
    wave.SetDivisor(before);
    std::vector<float> x;
    // Blocks of 300 put the change part-way through a period.
    RenderInto(wave, x, Rate / 10, 300);
    const size_t change = x.size();
    wave.SetDivisor(after);
    RenderInto(wave, x, 2 * Rate, 300);

    const auto around = static_cast<size_t>(oldPeriod);
    EXPECT_LE(LongestDip(x, change - around, change + static_cast<size_t>(newPeriod)), 8u);

    // With the phase carried on, the old pitch's last rise and the new pitch's first one
    // are one period apart in phase: (change - rise) / oldPeriod + (next - change) /
    // newPeriod = 1, where rise and next are the oscillator's edges. The crossings come a
    // filter delay after the edges; solving for that delay must give a few samples, where
    // a phase reset or a late change would be off by tens.
    const std::vector<double> oldRises = RisingCrossings(x, change - around, change);
    const std::vector<double> newRises = RisingCrossings(x, change, x.size());
    ASSERT_FALSE(oldRises.empty());
    ASSERT_FALSE(newRises.empty());
    const double c = static_cast<double>(change);
    const double delay = (1.0 - (c - oldRises.back()) / oldPeriod - (newRises.front() - c) / newPeriod) /
                         (1.0 / oldPeriod - 1.0 / newPeriod);
    EXPECT_GT(delay, 0.0);
    EXPECT_LT(delay, 4.0);

    const double measured = MeasuredHz(RisingCrossings(x, change + Rate / 50, x.size()), Rate);
    EXPECT_NEAR(measured, 109.0, 0.005 * 109.0);
}

// A stretch of the speaker's script: this divisor, or silence (0), for so many seconds.
struct Stretch {
    uint16_t divisor;
    double seconds;
};

// The chain the synthesiser stands for, drawn plainly one sample after another: the
// PolyBLEP square at the timer's pitch, ramped over a millisecond to the peak level and
// back, through a Butterworth low-pass at 4.8 kHz by the bilinear transform. The
// oscillator stops where it is once a fade's tail is below 1e-9.
std::vector<double> PlainChain(int rate, const std::vector<Stretch>& script) {
    const double w0 = 2.0 * std::numbers::pi * 4800.0 / rate;
    const double alpha = std::sin(w0) / std::numbers::sqrt2, a0 = 1.0 + alpha;
    const double b0 = (1.0 - std::cos(w0)) / 2.0 / a0, b1 = 2.0 * b0, b2 = b0;
    const double a1 = -2.0 * std::cos(w0) / a0, a2 = (1.0 - alpha) / a0;
    const auto blep = [](double t, double dt) {
        if (t < dt) return 2.0 * (t / dt) - (t / dt) * (t / dt) - 1.0;
        if (t > 1.0 - dt) return ((t - 1.0) / dt + 1.0) * ((t - 1.0) / dt + 1.0);
        return 0.0;
    };
    const int rampFrames = rate / 1000;
    double phase = 0.0, dt = 0.0, x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    int ramp = 0;
    bool stopped = true;
    std::vector<double> y;
    for (const Stretch& stretch : script) {
        if (stretch.divisor != 0) dt = HzForDivisor(stretch.divisor) / rate;
        stopped = stopped && stretch.divisor == 0;
        for (int n = static_cast<int>(stretch.seconds * rate); n > 0; --n) {
            if (stopped) {
                y.push_back(0.0);
                continue;
            }
            const double half = phase < 0.5 ? phase + 0.5 : phase - 0.5;
            const double square = (phase < 0.5 ? 1.0 : -1.0) + blep(phase, dt) - blep(half, dt);
            const double x = square * Peak * ramp / rampFrames;
            ramp = std::clamp(ramp + (stretch.divisor != 0 ? 1 : -1), 0, rampFrames);
            phase = std::fmod(phase + dt, 1.0);
            y.push_back(b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2);
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y.back();
            stopped = ramp == 0 && x2 == 0.0 && std::abs(y1) < 1e-9 && std::abs(y2) < 1e-9;
        }
    }
    return y;
}

TEST(SquareWave, DrawsThePlainChainInBlocksOfAnySize) {
    // Long runs between edges and short ones, a pitch change part-way through a run, fades
    // and a start from a phase left where the fade stopped.
    const std::vector<Stretch> script = {
        {DivisorForHz(392), 0.1}, {DivisorForHz(109), 0.1}, {0, 0.01}, {DivisorForHz(1000), 0.05}, {0, 0.01},
        {DivisorForHz(262), 0.05}};
    for (const int rate : {48000, 44100}) {
        const std::vector<double> plain = PlainChain(rate, script);
        std::vector<float> whole;
        for (const int block : {1, 7, 128, 300, 4096}) {
            SquareWave wave(rate);
            std::vector<float> x;
            for (const Stretch& stretch : script) {
                if (stretch.divisor != 0)
                    wave.SetDivisor(stretch.divisor);
                else
                    wave.Silence();
                RenderInto(wave, x, static_cast<int>(stretch.seconds * rate), block);
            }
            ASSERT_EQ(x.size(), plain.size());
            double furthest = 0.0;
            for (size_t i = 0; i < x.size(); ++i) furthest = std::max(furthest, std::abs(x[i] - plain[i]));
            // A float's step at the tone's level is 3e-8.
            EXPECT_LT(furthest, 1e-7) << block << "-frame blocks at " << rate << " Hz";
            if (whole.empty()) whole = x;
            EXPECT_EQ(x, whole) << block << "-frame blocks at " << rate << " Hz";
        }
    }
}

struct ExtremeCase {
    uint16_t divisor;
    bool ultrasonic;  // above 0.45 of 48 kHz
};

class SquareWaveExtreme : public testing::TestWithParam<ExtremeCase> {};

TEST_P(SquareWaveExtreme, StaysFiniteAndBounded) {
    const auto [divisor, ultrasonic] = GetParam();
    constexpr int Rate = 48000;
    SquareWave wave(Rate);
    wave.SetDivisor(DivisorForHz(392));
    std::vector<float> x;
    RenderInto(wave, x, Rate / 20);
    wave.SetDivisor(divisor);
    RenderInto(wave, x, Rate / 5);

    for (size_t i = 0; i < x.size(); ++i) {
        ASSERT_TRUE(std::isfinite(x[i])) << "sample " << i;
        ASSERT_LE(std::abs(x[i]), 0.5f) << "sample " << i;
    }
    float loudest = 0.0f;
    for (auto i = x.end() - Rate / 10; i != x.end(); ++i) loudest = std::max(loudest, std::abs(*i));
    if (ultrasonic) {
        EXPECT_EQ(loudest, 0.0f);
    } else {
        EXPECT_GT(loudest, 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Divisors, SquareWaveExtreme,
                         testing::Values(ExtremeCase{1, true}, ExtremeCase{2, true}, ExtremeCase{55, true},
                                         ExtremeCase{56, false}),
                         [](const testing::TestParamInfo<ExtremeCase>& info) {
                             return "Divisor" + std::to_string(info.param.divisor);
                         });

}  // namespace
