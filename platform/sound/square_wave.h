// The PC speaker as a software synthesiser: a square wave at the pitch a timer divisor
// gives, softened the way a small speaker cone softens it.
#pragma once

#include <array>
#include <cstdint>

namespace synth {

// The programmable interval timer's input clock; the speaker toggles every divisor ticks.
constexpr double TimerHz = 1193182.0;

// The divisor that sounds hz, rounded to nearest and clamped to 1..65535 (hz 0 -> 65535).
uint16_t DivisorForHz(uint16_t hz);

// Signal chain per sample: PolyBLEP square (+-1) -> gain ramp -> peak level -> 2nd-order
// Butterworth low-pass at 4.8 kHz. A 50 % square carries no DC and the low-pass tail is
// cut to zero once the gain is zero and the tail has died away, so no DC blocker is
// needed: about 1.7 ms after Silence() takes effect the output is exactly 0.0f.
//
// Between two edges of a steady tone the filter's input is constant, and its output then
// settles along a curve known in advance: those runs are drawn from it, many samples at a
// time, and only the samples about each edge go through the filter one by one. A run is
// drawn from where it started whatever the blocks, so blocks of any size draw the same
// samples.
//
// Pitches above 0.45 of the sample rate (at 48 kHz, divisors 1..55) cannot be drawn
// without aliasing, and the real tones there are ultrasonic, so they are silent: the
// oscillator fades out at the last audible pitch, as for Silence().
//
// One thread owns an oscillator: a change takes effect at the next sample Render() draws.
// Changes that come from another thread, each at its own moment, go through a
// SpeakerTimeline (platform/sound/speaker_timeline.h), which places them on their samples.
class SquareWave {
public:
    explicit SquareWave(int sampleRate);

    // Tone on at this divisor, or a pitch change with no gap and no phase jump. Divisor 0
    // counts as 65536.
    void SetDivisor(uint16_t divisor);
    // Fade out over at most a millisecond. A tone that has not yet sounded for TickSeconds
    // sounds that long first: the speaker switched on and at once off again clicks.
    void Silence();
    // Mono samples in [-1, 1].
    void Render(float* out, int frames);
    int SampleRate() const;

    // Peak level of a steady low tone, as a fraction of full scale.
    static constexpr double PeakLevel = 0.25;
    static constexpr double ConeCutoffHz = 4800.0;
    // Start and stop ramps are linear, this long at most.
    static constexpr double RampSeconds = 0.001;
    // Highest pitch drawn, as a fraction of the sample rate.
    static constexpr double MaxPitchRatio = 0.45;
    // The shortest a tone sounds: the click of an on followed at once by an off.
    static constexpr double TickSeconds = 0.0005;

    // A change as one word: 0 is silence, otherwise the divisor (1..65536).
    void Apply(uint32_t command);

private:
    // How far ahead the settling curve is kept: the filter at 48 kHz settles in 80 samples.
    static constexpr int SettleCapacity = 256;

    // A run of constant input, drawn from the filter's state where it began.
    struct Run {
        double input;       // the constant input
        double settled;     // the output it settles to
        double fromLast;    // the last output before the run, less `settled`
        double fromBefore;  // the one before that, less `settled`
        double lastOutput;  // itself
        double phase;       // the phase at the run's first sample
        double increment;
        int length;  // samples
        int done = 0;
    };

    void RenderSpan(float* out, int frames);
    // Sample by sample until a run of constant input can start or the block is done;
    // returns the samples drawn.
    int RenderEdges(float* out, int frames);
    // On with the run under way, to its end or the block's: returns the samples drawn.
    int RenderRun(float* out, int frames);
    void StartRun(int length);
    // The output k samples into the run; 0 is the last one before it.
    double RunOutput(int k) const;

    int sampleRate_;

    double phase_ = 0.0;      // 0..1 within a period; the high half is [0, 0.5)
    double increment_ = 0.0;  // period fractions per sample

    int rampSamples_;
    double rampStep_;     // level per ramp step: PeakLevel / rampSamples_
    int rampPos_ = 0;     // level is rampPos_ * rampStep_
    int rampTarget_ = 0;  // 0 or rampSamples_

    // Biquad coefficients (a0 normalised to 1) and its last two inputs and outputs.
    double b0_, b1_, b2_, a1_, a2_;
    double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
    double dcGain_;

    // With a constant input the output k samples on is settled + fromLast_[k] * (y1 -
    // settled) + fromBefore_[k] * (y2 - settled); both are zero past settleSamples_, when
    // the filter settles within the capacity (settles_).
    std::array<double, SettleCapacity + 1> fromLast_{}, fromBefore_{};
    int settleSamples_ = SettleCapacity;
    bool settles_ = false;
    Run run_{};
    bool inRun_ = false;

    bool idle_ = true;  // gain and filter state all zero: output is exact zeros

    int tickSamples_;
    int toneAge_ = 0;  // samples since the tone started, counted up to tickSamples_
    int offDue_ = 0;   // samples until a deferred off takes effect; 0 when none waits
};

}  // namespace synth
