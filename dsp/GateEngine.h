// The gate engine: detector, gate state machine, envelope curves, lookahead delay and output modes
// over float32 audio, configured only through setters in plain units.
//
// How the processor drives it (everything but processBlock runs between blocks):
// - set-up, off the audio thread: setTempo and setSampleRate (both ignore a value that is not
//   finite and above 0), reserveInputChannels, the parameter setters, updateAll;
// - per block: setTempo when the host tempo changed, setBarPosition, the changed parameters, the
//   channel counts (setInputChannels, setSideChainChannels, setOutputChannels), setDisplayActive,
//   processBlock;
// - memory: only setSampleRate and reserveInputChannels allocate (the lookahead ring, for the
//   longest lookahead at that rate); every other call, processBlock included, works in what they
//   and the constructor prepared, so none of them allocates, frees or waits. Channel counts are cut
//   to kMaxChannels, and the ring's rows to what reserveInputChannels prepared;
// - latency: latencyChanged is raised whenever the effective lookahead moves; the processor clears
//   it once it has announced the change. msToSamples converts ms the way the latency is reported;
//   lookaheadSamples is the effective (synchronised, capped) lookahead in samples. A tempo change
//   moves a synchronised lookahead only once the tempo has held for kTempoHoldMs;
// - display: history holds the published meter levels and the scope rings (see DisplayHistory).
// A block before the first valid sample rate writes silence.
#pragma once

#include "BandSplitFilterBank.h"
#include "CutFilter.h"
#include "DisplayHistory.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Dsp
{

struct GateEngineProbe; // white-box access for the unit tests

class GateEngine
{
public:
    static constexpr int32_t kNoteValues = 21;        // "1/128" .. "1/1"
    static constexpr int32_t kNoteValuesWithOff = 20; // "off", "1/64" .. "1/1"
    static constexpr int32_t kScrollNoteValues = 19;  // "1/16" .. "4/1"
    // The longest effective lookahead: keeps the ring bounded at any host tempo.
    static constexpr float kMaxLookaheadMs = 10000.0f;
    // The longest the Lookahead Time range asks for; the ring falls back to it when the memory for
    // kMaxLookaheadMs cannot be had.
    static constexpr float kLookaheadTimeRangeMs = 1000.0f;
    // How long a new host tempo must hold before a synchronised lookahead follows it, so that a
    // tempo ramp costs one mute fade at its end instead of one per block.
    static constexpr float kTempoHoldMs = 250.0f;
    static constexpr int32_t kMaxChannels = DisplayHistory::kMaxChannels;

    GateEngine();
    ~GateEngine();
    GateEngine (const GateEngine&) = delete;
    GateEngine& operator= (const GateEngine&) = delete;

    // Set-up, tempo, channels.
    void setSampleRate (float rate);
    void setTempo (float bpm);
    void updateAll();
    void setDisplayActive (bool active);
    // Off the audio thread: the ring gets rows for count main input channels (at least two, at
    // most kMaxChannels); a larger input count later runs with that many delayed rows.
    void reserveInputChannels (int32_t count);
    void setInputChannels (int32_t count);
    void setSideChainChannels (int32_t count); // 0: no side chain
    void setOutputChannels (int32_t count);
    // Host project position in samples and time signature, before each block.
    void setBarPosition (int32_t position, int32_t numerator, int32_t denominator);

    // Parameter setters: dB, ms, seconds (scroll), Hz, probabilities, shape and note indices.
    void setBypass (bool value);
    void setMonitorTrigger (bool value);
    void setSuppressClicks (bool value);
    void setLinkChannels (bool link);
    void setDuck (bool value);
    void setAttackShape (int32_t shape); // 0 Linear, 1 S-Curve, 2 Arched, 3 Scooped
    void setReleaseShape (int32_t shape);
    void setOutputGain (float db);
    void setTriggerLevel (float db);
    void setAttackThreshold (float db);
    void setReleaseThreshold (float db);
    void setRange (float db);
    void setLoCut (float hz, bool on);
    void setHiCut (float hz, bool on);
    void setBeatSkip (float probability);
    void setSkipPattern (int32_t pattern);

    void setAttackSync (bool value);
    void setReleaseSync (bool value);
    void setHoldOpenSync (bool value);
    void setHoldClosedSync (bool value);
    void setDelayAttSync (bool value);
    void setForceRelSync (bool value);
    void setLookaheadSync (bool value);
    void setScrollSync (bool value);

    void setAttackTime (float ms);
    void setReleaseTime (float ms);
    void setHoldOpenTime (float ms);
    void setHoldClosedTime (float ms);
    void setDelayAttTime (float ms);
    void setForceRelTime (float ms, float on); // on 0: force release off
    void setLookaheadTime (float ms);
    void setScrollTime (float seconds);

    void setAttackNotes (float index);
    void setReleaseNotes (float index);
    void setHoldOpenNotes (float index);
    void setHoldClosedNotes (float index);
    void setDelayAttNotes (float index);
    void setForceRelNotes (float index);
    void setLookaheadNotes (float index);
    void setScrollNotes (float index);

    // One block of n frames. The side chain is read only while one is in use and may be null
    // otherwise; a null side chain falls back to the main input.
    void processBlock (const float* const* sideChain, const float* const* input,
                       float* const* output, int32_t n);

    // int(ms x rate x 0.001 + 0.5), saturated; the latency report.
    int32_t msToSamples (float ms) const;
    int32_t lookaheadSamples() const;

    // Note values in ms at a tempo; an index outside the table is clamped to it.
    static float noteValueBeats (int32_t index, float tempo);
    static float noteValueBeatsWithOff (int32_t index, float tempo);
    static float scrollNoteValueBeats (int32_t index, float tempo);

    // Raised when the effective lookahead changes; never cleared here.
    bool latencyChanged = false;
    DisplayHistory history;

private:
    friend struct GateEngineProbe;

    using EnvelopeFn = void (*) (GateEngine&, int32_t envelope);
    // What the block loop runs, chosen by the setters: it picks its variant by these once per
    // block (and again after the bottom of a mute fade), not per sample.
    enum class OutputMode : uint8_t
    {
        kNormal,
        kBandSplit,
        kBypass,
        kMonitor,
    };
    enum class CurveKind : uint8_t
    {
        kLinear,
        kSCurve,
        kArched,
        kScooped,
        kUnity,
    };
    enum class HookKind : uint8_t
    {
        kKeep,
        kToLinear,
        kToDb,
    };
    static constexpr float kNoState = std::numeric_limits<float>::quiet_NaN();
    // One envelope's state machine and curve state, in one record, so that the block loop can
    // keep a linked envelope's record in locals.
    struct Envelope
    {
        float state; // p (GateEngineEnvelopes.cpp)
        float gain;  // r, the smoothed gate gain
        // A state and gain that the curve of the envelope's direction leaves as they are
        // (kNoState: none known), and the last state the power function turned into a gain.
        float restState;
        float restGain;
        float cacheState;
        float cacheGain;
        int32_t holdOpenCount;
        int32_t delayAttCount;
        int32_t forceRelCount;
        int32_t holdClosedCount;
        bool gateOpen;
        bool gateOpenPrev;
        bool delayAttActive;
        bool forceRelActive;
        bool triggered;
        bool holdClosedActive;
        bool skipActive;
        bool triggeredPrev;
    };

    // Set-up (GateEngine.cpp).
    void updateDetectorChannels();
    void updateChannelMaps();
    void resetEnvelopes();

    // Time model (GateEngineSetters.cpp).
    int32_t timeToSamples (float ms) const;
    void updateHoldOpen (bool force);
    void updateHoldClosed (bool force);
    void updateDelayAttack (bool force);
    void updateForceRelease (bool force);
    float effectiveForceRelMs() const;
    // fromTempo: the effective lookahead moved with the host tempo, and waits for it to hold.
    void updateLookahead (bool fromTempo = false);
    void applyLookahead (float ms);
    void countTempoHold (int32_t n);
    void updateScroll();
    // All the times at once, after the rate, the tempo or a whole set of values changed.
    void updateTimes (bool force, bool fromTempo = false);
    void armFade() { fadeState = -1.0f; }

    // Detector and state machine (GateEngineDetector.cpp, GateEngineInline.h).
    // One sample of one envelope; onsets is the bar's onset count (skipCounter) as the caller
    // keeps it.
    void runStateMachine (Envelope& env, float level, uint32_t& onsets);
    void runCurve (Envelope& env, bool open);
    template <CurveKind Kind> void attackStep (Envelope& env);
    template <CurveKind Kind> void releaseStep (Envelope& env);
    void convertState (Envelope& env, HookKind hook);
    // Forgets every envelope's rest and cached gain: the curves' coefficients or shapes changed.
    void wakeEnvelopes();
    // The skip value of an opening, in [0, 1): a hash of
    // the onset count within the bar and the pattern.
    static float skipHash (uint32_t counter, int32_t pattern);

    // Envelopes (GateEngineEnvelopes.cpp).
    float stateToGain (float p) const { return std::pow (10.0f, (p * dbScale + dbOffset) * 0.05f); }
    float cachedStateToGain (Envelope& env, float p);
    float gainToState (float g) const;
    void selectTransitionHooks();
    float closedState() const;
    // The envelopes whose gate is open (or closed) move their state into the other domain.
    void convertStates (bool open, bool toLinear);
    float smoothGain (float g, float b, float r) const;
    void updateAttack (bool force);
    void updateRelease (bool force);
    // The curve and hook functions the setters select: envelope k through the step of that kind.
    template <CurveKind Kind> static void attackWith (GateEngine& e, int32_t k);
    template <CurveKind Kind> static void releaseWith (GateEngine& e, int32_t k);
    template <HookKind Hook> static void convertWith (GateEngine& e, int32_t k);
    static constexpr EnvelopeFn attackLinear = &attackWith<CurveKind::kLinear>;
    static constexpr EnvelopeFn attackSCurve = &attackWith<CurveKind::kSCurve>;
    static constexpr EnvelopeFn attackArched = &attackWith<CurveKind::kArched>;
    static constexpr EnvelopeFn attackScooped = &attackWith<CurveKind::kScooped>;
    static constexpr EnvelopeFn attackUnity = &attackWith<CurveKind::kUnity>;
    static constexpr EnvelopeFn releaseLinear = &releaseWith<CurveKind::kLinear>;
    static constexpr EnvelopeFn releaseSCurve = &releaseWith<CurveKind::kSCurve>;
    static constexpr EnvelopeFn releaseArched = &releaseWith<CurveKind::kArched>;
    static constexpr EnvelopeFn releaseScooped = &releaseWith<CurveKind::kScooped>;
    static constexpr EnvelopeFn releaseUnity = &releaseWith<CurveKind::kUnity>;
    static constexpr EnvelopeFn toLinearState = &convertWith<HookKind::kToLinear>;
    static constexpr EnvelopeFn toDbState = &convertWith<HookKind::kToDb>;
    static constexpr EnvelopeFn keepState = &convertWith<HookKind::kKeep>;

    // Block loop, output modes, lookahead ring (GateEngineLoop.cpp).
    void selectOutputMode();
    void resizeLookahead();
    void prepareRing();
    bool allocateRing (int32_t rows, int32_t capacity);
    void reshapeRing (int32_t oldLength, int32_t rows);
    void fadeInRing (int32_t kept, int32_t oldLength, int32_t newLength);
    int32_t ringLengthFor (float ms) const;
    int32_t ringPosition (int32_t back) const;
    void writeSilence (float* const* output, int32_t n) const;
    // Samples from s up to n in one variant; answers where it stopped: n, or the sample at whose
    // start the mute fade reached its bottom and the variant may have changed.
    int32_t runVariant (const float* const* detectorInput, const float* const* input,
                        float* const* output, int32_t s, int32_t n);
    template <bool Linked>
    void runEnvelopes (const float* const* detected, float* const* gates, int32_t length);
    template <OutputMode Mode, bool Linked>
    int32_t runSamples (const float* const* detectorInput, const float* const* input,
                        float* const* output, int32_t s, int32_t n);

    // Time base.
    float sampleRate = 0.0f;
    float tempo = 100.0f;

    // Synchronisation, in the order attack, release, hold open,
    // hold closed, delay attack, force release, lookahead, scroll.
    bool attackSync = false;
    bool releaseSync = false;
    bool holdOpenSync = false;
    bool holdClosedSync = false;
    bool delayAttSync = false;
    bool forceRelSync = false;
    bool lookaheadSync = false;
    bool scrollSync = false;
    int32_t attackNote = 1;
    int32_t releaseNote = 1;
    int32_t holdOpenNote = 1;
    int32_t holdClosedNote = 1;
    int32_t delayAttNote = 1;
    int32_t forceRelNote = 1;
    int32_t lookaheadNote = 1;
    int32_t scrollNote = 1;

    // Filters.
    CutFilter cutFilter;
    BandSplitFilterBank bandSplit;

    // Smoothing constants, set with the sample rate.
    float gainSnap = 0.0f;
    float gainCoef = 0.0f;
    float fadeInSnap = 0.0f;
    float fadeInCoef = 0.0f;

    // Gains: unity until their setters run.
    float triggerGain = 1.0f;
    float triggerGainTarget = 1.0f;
    float outputGain = 1.0f;
    float outputGainTarget = 1.0f;

    // Per-sample behaviours. attackCurve and releaseCurve are the chosen shapes; activeAttack and
    // activeRelease are what runs, the unity pair while the range is 0 dB, and the kinds are the
    // same choices as the block loop reads them.
    OutputMode outputMode = OutputMode::kNormal;
    CurveKind attackKind = CurveKind::kLinear;
    CurveKind releaseKind = CurveKind::kLinear;
    HookKind openHookKind = HookKind::kKeep;
    HookKind closeHookKind = HookKind::kKeep;
    EnvelopeFn attackCurve = attackLinear;
    EnvelopeFn releaseCurve = releaseLinear;
    EnvelopeFn activeAttack = attackLinear;
    EnvelopeFn activeRelease = releaseLinear;
    EnvelopeFn openHook = keepState;
    EnvelopeFn closeHook = keepState;

    // Envelope state scale; dbScale and dbOffset start as for a -60 dB range.
    float stateMax = 0.995f;
    float stateMin = 1.0f - 0.995f;
    float dbScale = -60.0f / (stateMin - stateMax);
    float dbOffset = -(dbScale * stateMax);
    // Where the unity curves leave the state: the top and bottom of the chosen curves' domains.
    float unityOpenState = 1.0f;
    float unityClosedState = 1.0f;

    // Mute fade.
    float fadeFloor = 0.0f;
    float fadeOutFactor = 0.0f;
    float fadeState = 0.0f;
    float fadeGain = 1.0f;

    // Constants.
    float msToSeconds = 0.001f;
    float dbBase = 10.0f;
    float dbDivisor = 20.0f;

    // Channel counts: requested, then applied once everything depending on it is rebuilt.
    int32_t outChannelsApplied = 0;
    int32_t outChannels = 0;
    int32_t inChannelsApplied = 0;
    int32_t inChannels = 0;
    int32_t sideChainInUse = 0;
    int32_t sideChainChannels = 0;
    int32_t detectorChannelsApplied = 0;
    int32_t detectorChannels = 0;
    int32_t envelopeCountApplied = 0;
    int32_t envelopeCount = 0;

    // Mode flags.
    bool bypass = false;
    bool monitorTrigger = false;
    bool suppressClicks = false;
    bool linkChannels = true;
    bool linkApplied = true;
    bool duck = false;

    // Thresholds and range. rangeDb starts as NaN, which
    // no value equals, so the first setRange computes.
    float attackThreshold = 0.1f;
    float releaseThreshold = 0.1f;
    float rangeDb = std::numeric_limits<float>::quiet_NaN();
    float floorGain = 0.001f;

    // Attack and release: effective ms, ms as last set, curve coefficients.
    float attackMs = 50.0f;
    float releaseMs = 50.0f;
    float attackTime = 50.0f;
    float releaseTime = 50.0f;
    float attackFloorStep = 1.0f;
    float releaseFloorStep = 1.0f;
    float attackStateStep = 1.0f;
    float releaseStateStep = 1.0f;
    float attackSmoothing = 0.0f;
    float releaseSmoothing = 0.0f;

    // Beat skip.
    float skipProbability = 0.0f;

    // Hold, delay, force release (effective ms, then ms as last set) and scroll.
    float holdOpenMs = 0.0f;
    float holdOpenTime = 30.0f;
    float holdClosedMs = 0.0f;
    float holdClosedTime = 0.0f;
    float delayAttMs = 0.0f;
    float delayAttTime = 50.0f;
    float forceRelMs = 0.0f;
    float forceRelTime = 150.0f;
    float forceRelOn = 0.0f;
    float scrollTime = 20.0f;

    // Lookahead delay: a circular history of ringCapacity samples per row, ringRows rows, prepared
    // for the longest lookahead; inChannelsApplied rows are in use. A delay of N samples is read N
    // positions behind the write (ringLength is N + 1); a new delay moves the read position and
    // touches only the samples it starts to read.
    float** lookaheadRing = nullptr;
    int32_t ringRows = 0;
    int32_t ringCapacity = 0;
    int32_t reservedRows = 2;
    int32_t ringLength = 1;
    float lookaheadTime = 0.0f;
    float lookaheadMs = 0.0f;
    int32_t ringWriteIndex = 0; // next position written
    int32_t ringReadIndex = 0;  // position read after the next write
    // Reads still due to play silence: a longer delay reaches back past the samples it kept.
    int32_t ringSilentReads = 0;
    // A tempo-driven lookahead waiting for the tempo to hold, and the samples it still waits.
    bool lookaheadPending = false;
    float pendingLookaheadMs = 0.0f;
    int32_t tempoHoldRemaining = 0;

    // Sample counts.
    int32_t holdOpenSamples = 0;
    int32_t delayAttSamples = 0;
    int32_t forceRelSamples = 0; // equal to delayAttSamples: force release off
    int32_t holdClosedSamples = 0;

    // Bar and skip.
    float samplesPerBar = 0.0f;
    int32_t skipPattern = 0;
    int32_t barPosition = 0;
    uint32_t skipCounter = 0;

    // Detector.
    float detectorBuffer[kMaxChannels]{};
    // The channels the block's detector input really has; the rest read as 0.
    int32_t detectorSourceChannels = 0;

    // Per output channel: the ring row and envelope it follows, -1 when there is none.
    int32_t outputRow[kMaxChannels]{};
    int32_t outputEnvelope[kMaxChannels]{};

    // Per envelope, the first envelopeCountApplied entries in use; members, so that a new count
    // needs no memory.
    Envelope envelopes[kMaxChannels]{};
};

} // namespace Dsp
