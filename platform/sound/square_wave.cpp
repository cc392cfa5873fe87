#include "platform/sound/square_wave.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace synth {

namespace {

// Below this the low-pass tail is inaudible and is cut to exact zero, which also keeps
// denormals out of the filter state.
constexpr double StateFloor = 1e-9;

// A run's departure from where it settles, per unit of the outputs it started from, is
// dropped below this: ten million times finer than a float's step at the tone's level.
constexpr double SettleFloor = 1e-15;

// A run shorter than this is not worth starting: its samples go one by one.
constexpr int ShortestRun = 4;

// Samples from one at `phase` on that carry no edge correction: up to the one before the
// next edge. Zero when this one carries a correction.
int PlainSamples(double phase, double dt) {
    double half = phase + 0.5;
    if (half >= 1.0) half -= 1.0;
    if (phase < dt || phase > 1.0 - dt || half < dt || half > 1.0 - dt) return 0;
    const double edge = phase < 0.5 ? 0.5 : 1.0;
    // dt is at least TimerHz / 65536 / rate, so the quotient is at most 0.03 of the rate.
    return static_cast<int>((edge - phase) / dt);
}

// PolyBLEP: the correction that turns a naive jump from -1 to +1 at phase 0 into a
// band-limited one, for the sample at phase t when the oscillator moves dt per sample.
// Only the sample on each side of the edge is touched.
double Blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

uint16_t DivisorForHz(uint16_t hz) {
    if (hz == 0) return 65535;
    // hz <= 65535 keeps the quotient at 18 or more, so only the upper bound can bite.
    return static_cast<uint16_t>(std::min(std::lround(TimerHz / hz), 65535L));
}

SquareWave::SquareWave(int sampleRate)
    : sampleRate_(sampleRate),
      // Truncated, so that a ramp never lasts longer than RampSeconds.
      rampSamples_(std::max(1, static_cast<int>(sampleRate * RampSeconds))),
      rampStep_(PeakLevel / rampSamples_),
      tickSamples_(std::max(1, static_cast<int>(sampleRate * TickSeconds))) {
    if (sampleRate <= 0) throw std::invalid_argument("SquareWave: sample rate must be positive");
    // Butterworth (Q = 1/sqrt 2) low-pass by the bilinear transform. At low sample rates
    // the cutoff is held below Nyquist so the filter stays a low-pass.
    const double cutoff = std::min(ConeCutoffHz, MaxPitchRatio * sampleRate);
    const double w0 = 2.0 * std::numbers::pi * cutoff / sampleRate;
    const double alpha = std::sin(w0) / std::numbers::sqrt2;  // sin(w0) / (2 Q)
    const double c = std::cos(w0);
    const double a0 = 1.0 + alpha;
    b0_ = (1.0 - c) / 2.0 / a0;
    b1_ = (1.0 - c) / a0;
    b2_ = b0_;
    a1_ = -2.0 * c / a0;
    a2_ = (1.0 - alpha) / a0;
    dcGain_ = (b0_ + b1_ + b2_) / (1.0 + a1_ + a2_);

    // The filter with no input, from a last output of 1 and from one before it of 1.
    fromLast_[0] = 1.0;
    fromLast_[1] = -a1_;
    fromBefore_[1] = -a2_;
    for (int k = 2; k <= SettleCapacity; ++k) {
        fromLast_[k] = -a1_ * fromLast_[k - 1] - a2_ * fromLast_[k - 2];
        fromBefore_[k] = -a1_ * fromBefore_[k - 1] - a2_ * fromBefore_[k - 2];
    }
    int last = SettleCapacity;
    while (last > 0 && std::abs(fromLast_[last]) + std::abs(fromBefore_[last]) < SettleFloor) --last;
    settles_ = last < SettleCapacity;
    settleSamples_ = last;
    for (int k = last + 1; k <= SettleCapacity; ++k) fromLast_[k] = fromBefore_[k] = 0.0;
}

void SquareWave::SetDivisor(uint16_t divisor) { Apply(divisor == 0 ? 65536u : divisor); }

void SquareWave::Silence() { Apply(0); }

int SquareWave::SampleRate() const { return sampleRate_; }

void SquareWave::Apply(uint32_t command) {
    const double increment = command == 0 ? 0.0 : TimerHz / command / sampleRate_;
    if (command == 0 || increment > MaxPitchRatio) {
        // The phase and pitch carry on through the fade-out.
        if (rampTarget_ != 0 && toneAge_ < tickSamples_)
            offDue_ = tickSamples_ - toneAge_;
        else
            rampTarget_ = 0;
        return;
    }
    if (rampTarget_ == 0) toneAge_ = 0;
    offDue_ = 0;
    increment_ = increment;
    rampTarget_ = rampSamples_;
    idle_ = false;
}

void SquareWave::Render(float* out, int frames) {
    if (frames <= 0) return;
    if (offDue_ > 0) {
        const int n = std::min(offDue_, frames);
        RenderSpan(out, n);
        offDue_ -= n;
        if (offDue_ == 0) rampTarget_ = 0;
        out += n;
        frames -= n;
        toneAge_ += n;
    }
    RenderSpan(out, frames);
    toneAge_ = std::min(tickSamples_, toneAge_ + frames);
}

void SquareWave::RenderSpan(float* out, int frames) {
    if (frames <= 0) return;
    // A run goes on only as it began: a new pitch or a fade starts from the state it left.
    if (inRun_ && (rampPos_ != rampTarget_ || increment_ != run_.increment)) inRun_ = false;
    int i = 0;
    while (i < frames && !idle_) i += inRun_ ? RenderRun(out + i, frames - i) : RenderEdges(out + i, frames - i);
    std::fill(out + i, out + frames, 0.0f);
}

// The state is copied into locals for the block: through `this` the compiler reloads
// coefficients and flags from memory every sample, which halves the speed.
int SquareWave::RenderEdges(float* out, int frames) {
    double phase = phase_;
    const double dt = increment_;
    int rampPos = rampPos_;
    const int rampTarget = rampTarget_;
    const double step = rampStep_;
    const double b0 = b0_, b1 = b1_, b2 = b2_, a1 = a1_, a2 = a2_;
    double x1 = x1_, x2 = x2_, y1 = y1_, y2 = y2_;
    bool idle = idle_;
    int runLength = 0;

    int i = 0;
    for (; i < frames && !idle; ++i) {
        // A steady tone whose last two inputs were its level, at a sample with no edge
        // correction: the input stays at that level up to the next edge.
        if (rampPos == rampTarget && rampTarget != 0 && x1 == x2 &&
            x1 == (phase < 0.5 ? 1.0 : -1.0) * (rampPos * step)) {
            runLength = PlainSamples(phase, dt);
            if (runLength >= ShortestRun) break;
        }
        double half = phase + 0.5;
        if (half >= 1.0) half -= 1.0;
        const double square = (phase < 0.5 ? 1.0 : -1.0) + Blep(phase, dt) - Blep(half, dt);
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;

        const double x = square * (rampPos * step);
        if (rampPos < rampTarget) {
            ++rampPos;
        } else if (rampPos > rampTarget) {
            --rampPos;
        }

        // Direct form I, with the previous output added last: the loop-carried chain is
        // then one multiply and one subtract per sample.
        const double y = ((b0 * x + b1 * x1) + (b2 * x2 - a2 * y2)) - a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = static_cast<float>(y);

        if (rampPos == 0 && rampTarget == 0 && x2 == 0.0 && std::abs(y1) < StateFloor && std::abs(y2) < StateFloor) {
            y1 = y2 = 0.0;
            idle = true;
        }
    }

    idle_ = idle;
    phase_ = phase;
    rampPos_ = rampPos;
    x1_ = x1;
    x2_ = x2;
    y1_ = y1;
    y2_ = y2;
    if (runLength >= ShortestRun) StartRun(runLength);
    return i;
}

void SquareWave::StartRun(int length) {
    run_.input = x1_;
    run_.settled = x1_ * dcGain_;
    run_.fromLast = y1_ - run_.settled;
    run_.fromBefore = y2_ - run_.settled;
    run_.lastOutput = y1_;
    run_.phase = phase_;
    run_.increment = increment_;
    // Past the curve kept, a filter that has not settled by then goes on from a new run.
    run_.length = settles_ ? length : std::min(length, SettleCapacity);
    run_.done = 0;
    inRun_ = true;
}

double SquareWave::RunOutput(int k) const {
    if (k == 0) return run_.lastOutput;
    if (k > SettleCapacity) return run_.settled;
    return run_.settled + fromLast_[k] * run_.fromLast + fromBefore_[k] * run_.fromBefore;
}

int SquareWave::RenderRun(float* out, int frames) {
    const int n = std::min(frames, run_.length - run_.done);
    const double settled = run_.settled, fromLast = run_.fromLast, fromBefore = run_.fromBefore;
    // Sample k of the run (from 1) goes to out[k - first].
    const int first = run_.done + 1;
    const int last = run_.done + n;
    const int curveLast = std::min(last, settleSamples_);
    int k = first;
    // In whole groups of 8, which the compiler turns into vector code.
    for (; k + 7 <= curveLast; k += 8)
        for (int g = 0; g < 8; ++g)
            out[k + g - first] =
                static_cast<float>(settled + fromLast_[k + g] * fromLast + fromBefore_[k + g] * fromBefore);
    for (; k <= curveLast; ++k)
        out[k - first] = static_cast<float>(settled + fromLast_[k] * fromLast + fromBefore_[k] * fromBefore);
    const float level = static_cast<float>(settled);
    int i = k - first;
    for (; i + 8 <= n; i += 8)
        for (int g = 0; g < 8; ++g) out[i + g] = level;
    for (; i < n; ++i) out[i] = level;

    // The state as the filter would hold it here, for the samples that follow the run.
    run_.done = last;
    x1_ = x2_ = run_.input;
    y1_ = RunOutput(last);
    y2_ = RunOutput(last - 1);
    phase_ = run_.phase + last * run_.increment;
    if (run_.done == run_.length) inRun_ = false;
    return n;
}

}  // namespace synth
