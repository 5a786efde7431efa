// Crossover alignment on synthetic cars. The judge is the test's own: each
// channel's truth at the seat from the generated speaker, the textbook box
// sections, its delay and polarity; the sum and its loss against the perfect
// sum computed here, the best any delay and polarity can reach found by
// trying them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <numbers>

#include "CarSetup.h"
#include "CrossoverAlignment.h"
#include "EditorGrid.h"

namespace caraudio::analysis {
namespace {

using namespace caraudio::test::car;

// Half to twice the crossover frequency, 1/96 octave apart.
std::vector<double> RegionHz(double hz) {
    std::vector<double> f;
    for (int k = -96; k <= 96; ++k) f.push_back(hz * std::exp2(k / 96.0));
    return f;
}

// The box delays each channel up to 20 ms in steps of one sample at 48 kHz.
constexpr int kBoxDelaySteps = 960;

using Spectrum = std::vector<std::complex<double>>;

Spectrum TruthOver(const CarChannel& c, const std::vector<double>& hz, int delayRaw, bool inverted) {
    Spectrum s;
    for (double f : hz) s.push_back(Truth(c, f, c.volumeDb + 60, delayRaw, inverted));
    return s;
}

double WorstLossDb(const Spectrum& a, const Spectrum& b) {
    double worst = 1;  // the smallest |a + b|^2 / (|a| + |b|)^2
    for (size_t k = 0; k < a.size(); ++k)
        worst = std::min(worst, std::norm(a[k] + b[k]) / std::pow(std::abs(a[k]) + std::abs(b[k]), 2));
    return -10 * std::log10(worst);
}

// The smallest worst loss that any delay of one channel against the other
// the box can set reaches, in the polarity asked (+1 as wired, -1 flipped)
// or either (0).
double BestLossDb(const CarChannel& lower, const CarChannel& higher, double hz, int polarity = 0) {
    const std::vector<double> f = RegionHz(hz);
    const Spectrum a = TruthOver(lower, f, 0, false), b = TruthOver(higher, f, 0, false);
    std::vector<double> perfect2;
    for (size_t k = 0; k < f.size(); ++k) perfect2.push_back(std::pow(std::abs(a[k]) + std::abs(b[k]), 2));
    double most = 0;  // the largest, over the delays, of the smallest |sum|^2 / perfect^2
    for (int raw = -kBoxDelaySteps; raw <= kBoxDelaySteps; ++raw) {
        double same = 1, flipped = 1;
        for (size_t k = 0; k < f.size(); ++k) {
            const std::complex<double> moved =
                b[k] * std::polar(1.0, -2 * std::numbers::pi * f[k] * raw / kRate);
            same = std::min(same, std::norm(a[k] + moved) / perfect2[k]);
            flipped = std::min(flipped, std::norm(a[k] - moved) / perfect2[k]);
        }
        if (polarity >= 0) most = std::max(most, same);
        if (polarity <= 0) most = std::max(most, flipped);
    }
    return -10 * std::log10(most);
}

const ChannelAlignment& Proposed(const CrossoverAlignment& a, int block) {
    return *std::find_if(a.channels.begin(), a.channels.end(),
                         [&](const auto& c) { return c.block == block; });
}

double LossWith(const CrossoverAlignment& a, const CarChannel& lower, const CarChannel& higher, double hz,
                bool proposed) {
    const std::vector<double> f = RegionHz(hz);
    const auto at = [&](const CarChannel& c) {
        const ChannelAlignment& p = Proposed(a, c.block);
        return proposed ? TruthOver(c, f, p.delayRaw, p.inverted) : TruthOver(c, f, 0, false);
    };
    return WorstLossDb(at(lower), at(higher));
}

const CrossoverResult* Reported(const CrossoverAlignment& a, int lower, int higher) {
    for (const CrossoverResult& r : a.crossovers)
        if (r.pair.lowerBlock == lower && r.pair.higherBlock == higher) return &r;
    return nullptr;
}

// ---- One crossover at a time -------------------------------------------

struct PairCase {
    std::string name;
    CarChannel lower, higher;
    double hz;
    bool fromSettings;  // the box's crossovers make the pair; else it is given
};

// A sub and a door mid, or a door mid and a tweeter, handing over at hz
// through the crossover in front of them; paths and reflections vary.
PairCase Handover(const std::string& name, double hz, int k, const Chain& lowPass, const Chain& highPass,
                  BoxPass boxLow, BoxPass boxHigh, bool fromSettings) {
    const bool low = hz < 500;
    const double dk = k;
    Speaker lower{"lower",
                  Then(low ? Sub(28 + dk, 8) : DoorMid(55, 6000 + 100 * dk), lowPass),
                  low ? 0.5 : 0.3,
                  1,
                  low ? 2.6 + 0.05 * dk : 1.0 + 0.03 * dk,
                  {{0.6 + 0.07 * dk, 0.35}, {1.3, -0.2}},
                  -70};
    Speaker higher{"higher",
                   Then(low ? DoorMid(45 + dk, 5000) : Tweeter(900 + 20 * dk), highPass),
                   low ? 0.3 : 0.35,
                   k % 3 == 1 ? -1 : 1,  // some wired inverted
                   low ? 0.8 + 0.04 * dk : 0.85 + 0.04 * dk,
                   {{0.4 + 0.05 * dk, 0.3}},
                   -70};
    return {name,
            {"lower", 0, Side::Centre, lower, {}, boxLow, 0},
            {"higher", 2, Side::Left, higher, boxHigh, {}, -2},
            hz,
            fromSettings};
}

std::vector<PairCase> PairCases() {
    struct Textbook {
        Kind kind;
        int order;
        double hz;
    };
    const Textbook textbook[] = {
        {Kind::LinkwitzRiley, 2, 3000}, {Kind::LinkwitzRiley, 4, 2000}, {Kind::LinkwitzRiley, 6, 4500},
        {Kind::LinkwitzRiley, 8, 2500}, {Kind::Butterworth, 2, 3500},   {Kind::Butterworth, 3, 4000},
        {Kind::Butterworth, 4, 2200},   {Kind::Butterworth, 5, 3000},   {Kind::Butterworth, 6, 4500},
        {Kind::Butterworth, 7, 2800},   {Kind::Butterworth, 8, 2000},   {Kind::LinkwitzRiley, 2, 100},
        {Kind::LinkwitzRiley, 4, 80},   {Kind::LinkwitzRiley, 6, 120},  {Kind::LinkwitzRiley, 8, 60},
        {Kind::Butterworth, 2, 90},     {Kind::Butterworth, 3, 70},     {Kind::Butterworth, 4, 110},
        {Kind::Butterworth, 5, 60},     {Kind::Butterworth, 6, 100},    {Kind::Butterworth, 7, 120},
        {Kind::Butterworth, 8, 80},
    };
    std::vector<PairCase> cases;
    int k = 0;
    for (const Textbook& t : textbook) {
        const std::string name = std::string(t.kind == Kind::LinkwitzRiley ? "LR" : "BW") +
                                 std::to_string(t.order) + "_" + std::to_string(static_cast<int>(t.hz)) +
                                 "Hz";
        cases.push_back(Handover(name, t.hz, k++, Crossover(t.kind, false, t.order, t.hz),
                                 Crossover(t.kind, true, t.order, t.hz), {}, {}, false));
    }
    struct Box {
        int type, slopeDb, hz;
    };
    const Box boxes[] = {{2, 24, 80},   {2, 48, 3000}, {0, 36, 120}, {1, 12, 2000},
                         {0, 24, 4500}, {2, 36, 60},   {1, 48, 100}, {0, 12, 3500}};
    const char* types[] = {"Butterworth", "Bessel", "Linkwitz"};
    for (const Box& b : boxes) {
        const std::string name = std::string("Box") + types[b.type] + std::to_string(b.slopeDb) + "_" +
                                 std::to_string(b.hz) + "Hz";
        cases.push_back(
            Handover(name, b.hz, k++, {}, {}, {b.type, b.slopeDb, b.hz}, {b.type, b.slopeDb, b.hz}, true));
    }
    return cases;
}

void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.name;
}

class PairAlignmentTest : public ::testing::TestWithParam<PairCase> {};

// The aligned sum is within 1 dB of the best any delay and polarity reach,
// never has a notch deeper than 3 dB, and the losses reported before and
// after are the sum's true ones.
TEST_P(PairAlignmentTest, SumIsNearTheBestAnyDelayReaches) {
    const PairCase& c = GetParam();
    const Car car{c.lower, c.higher};
    const EffectBlock image = Settings(car);
    const std::vector<SeatChannel> measured = Measure(car, image);
    std::vector<CrossoverPair> pairs{{c.lower.block, c.higher.block, c.hz}};
    if (c.fromSettings) {
        pairs = FindCrossoverPairs(measured, image);
        ASSERT_EQ(pairs.size(), 1u);
        EXPECT_EQ(pairs[0].lowerBlock, c.lower.block);
        EXPECT_EQ(pairs[0].higherBlock, c.higher.block);
        EXPECT_NEAR(pairs[0].hz, c.hz, 0.5);
    }
    const CrossoverAlignment a = AlignCrossovers(measured, image, pairs, EditorGrid());
    ASSERT_EQ(a.status, AlignmentStatus::Aligned);
    const double best = BestLossDb(c.lower, c.higher, c.hz);
    const double before = LossWith(a, c.lower, c.higher, c.hz, false);
    const double after = LossWith(a, c.lower, c.higher, c.hz, true);
    EXPECT_LE(after, best + 1) << "best " << best;
    EXPECT_LE(after, 3);
    const CrossoverResult* reported = Reported(a, c.lower.block, c.higher.block);
    ASSERT_NE(reported, nullptr);
    EXPECT_NEAR(reported->lossAfterDb, after, 0.3);
    // A deep notch's depth depends on where between frequencies its bottom
    // falls; it is enough that both see one.
    if (before < 6)
        EXPECT_NEAR(reported->lossBeforeDb, before, 0.3);
    else
        EXPECT_GT(reported->lossBeforeDb, 5);
    EXPECT_EQ(std::min(Proposed(a, c.lower.block).delayRaw, Proposed(a, c.higher.block).delayRaw), 0);
}

INSTANTIATE_TEST_SUITE_P(Crossovers, PairAlignmentTest, ::testing::ValuesIn(PairCases()),
                         [](const auto& info) { return info.param.name; });

// ---- Whole cars --------------------------------------------------------

struct CrossoverTruth {
    std::string lower, higher;
    double hz;
};

struct CarCase {
    std::string name;
    Car car;
    std::vector<CrossoverTruth> crossovers;  // every handover in the car, as built
    bool pairsFromSettings;                  // else the crossovers are given as the pairs
    // Measured through the crossovers, band-limited responses' arrivals are
    // read late (a sub's by milliseconds): the search must still find the sum's best.
    MeasuredWith measuredWith = MeasuredWith::Flat;
    int loops = 0;  // pairs whose channels earlier pairs already tied
};

void PrintTo(const CarCase& c, std::ostream* os) {
    *os << c.name;
}

const CarChannel& Named(const Car& car, const std::string& name) {
    return *std::find_if(car.begin(), car.end(), [&](const CarChannel& c) { return c.name == name; });
}

// Left and right tweeters and door mids and a trunk sub (blocks as the box
// shows CH1..CH5), the box crossovers of one type and slope at lowHz and
// highHz; the speakers' own roll-offs, reflections and noise as in a car.
Car FrontAndSub(int type, int slopeDb, int lowHz, int highHz) {
    const BoxPass low{type, slopeDb, lowHz}, high{type, slopeDb, highHz};
    return {
        {"tweeter L",
         2,
         Side::Left,
         {"", Tweeter(1100), 0.35, 1, 0.95, {{0.5, 0.3}, {1.4, -0.2}}, -70},
         high,
         {},
         -4},
        {"tweeter R", 3, Side::Right, {"", Tweeter(950), 0.3, 1, 1.35, {{0.35, 0.25}}, -70}, high, {}, -4},
        {"mid L",
         4,
         Side::Left,
         {"", DoorMid(60, 5500), 0.3, 1, 1.05, {{0.7, 0.35}, {1.6, -0.2}}, -70},
         low,
         high,
         0},
        {"mid R", 5, Side::Right, {"", DoorMid(52, 6000), 0.28, 1, 1.5, {{0.55, 0.3}}, -70}, low, high, 0},
        {"sub", 0, Side::Centre, {"", Sub(32, 10), 0.5, 1, 2.9, {{1.1, 0.5}, {2.3, 0.3}}, -70}, {}, low, -3},
    };
}

std::vector<CrossoverTruth> FrontAndSubCrossovers(double lowHz, double highHz) {
    return {{"mid L", "tweeter L", highHz},
            {"mid R", "tweeter R", highHz},
            {"sub", "mid L", lowHz},
            {"sub", "mid R", lowHz}};
}

std::vector<CarCase> CarCases() {
    std::vector<CarCase> cases;
    {
        Car car = FrontAndSub(2, 24, 80, 3000);
        car[2].speaker.polarity = -1;
        cases.push_back({"Linkwitz24_MidLInverted", car, FrontAndSubCrossovers(80, 3000), true});
    }
    {
        // Two subs 3.0 and 3.3 m away, a 60 Hz low-pass.
        Car car = FrontAndSub(2, 48, 60, 2500);
        car[4].speaker.pathM = 3.0;
        CarChannel second = car[4];
        second.name = "sub 2";
        second.block = 1;
        second.speaker = {"", Sub(28, 9), 0.45, 1, 3.3, {{0.9, 0.4}}, -70};
        car.push_back(second);
        car[1].speaker.polarity = -1;
        std::vector<CrossoverTruth> crossovers = FrontAndSubCrossovers(60, 2500);
        crossovers.push_back({"sub 2", "mid L", 60});
        crossovers.push_back({"sub 2", "mid R", 60});
        cases.push_back({"Linkwitz48_TwoSubs_TweeterRInverted", car, crossovers, true});
    }
    {
        CarCase through = cases[0];
        through.name = "Linkwitz24_MeasuredThroughCrossovers";
        through.measuredWith = MeasuredWith::Crossovers;
        cases.push_back(through);
        through = cases[1];
        through.name = "Linkwitz48_TwoSubs_MeasuredThroughCrossovers";
        through.measuredWith = MeasuredWith::Crossovers;
        cases.push_back(through);
        // Every sub given against every mid: the last pair closes a loop
        // and can only be judged.
        CarCase given = cases[1];
        given.name = "Linkwitz48_TwoSubs_EveryPairGiven";
        given.pairsFromSettings = false;
        given.loops = 1;
        cases.push_back(given);
    }
    {
        Car car = FrontAndSub(0, 36, 120, 4500);
        car[4].speaker.polarity = -1;
        cases.push_back({"Butterworth36_SubInverted", car, FrontAndSubCrossovers(120, 4500), true});
    }
    {
        Car car = FrontAndSub(1, 12, 100, 2000);
        cases.push_back({"Bessel12", car, FrontAndSubCrossovers(100, 2000), true});
    }
    {
        // Passive crossovers in the speakers, the box's off: the pairs are given.
        Car car = FrontAndSub(2, 0, 0, 0);
        for (CarChannel& c : car) {
            if (c.name.starts_with("tweeter"))
                c.speaker.chain = Then(c.speaker.chain, Crossover(Kind::Butterworth, true, 3, 3500));
            if (c.name.starts_with("mid"))
                c.speaker.chain = Then(Then(c.speaker.chain, Crossover(Kind::Butterworth, false, 3, 3500)),
                                       Crossover(Kind::LinkwitzRiley, true, 6, 90));
            if (c.name == "sub")
                c.speaker.chain = Then(c.speaker.chain, Crossover(Kind::LinkwitzRiley, false, 6, 90));
        }
        car[3].speaker.polarity = -1;
        cases.push_back({"PassiveButterworth3AndLinkwitz6", car, FrontAndSubCrossovers(90, 3500), false});
    }
    return cases;
}

std::vector<CrossoverPair> GivenPairs(const CarCase& c) {
    std::vector<CrossoverPair> pairs;
    for (const CrossoverTruth& x : c.crossovers)
        pairs.push_back({Named(c.car, x.lower).block, Named(c.car, x.higher).block, x.hz});
    return pairs;
}

CrossoverAlignment AlignCar(const CarCase& c, const std::vector<SeatChannel>& measured) {
    const EffectBlock image = Settings(c.car);
    return AlignCrossovers(measured, image,
                           c.pairsFromSettings ? FindCrossoverPairs(measured, image) : GivenPairs(c),
                           EditorGrid());
}

// Each car is measured and aligned once for all the tests that look at it.
const CrossoverAlignment& AlignedCar(const CarCase& c) {
    static std::map<std::string, CrossoverAlignment> aligned;
    const auto found = aligned.find(c.name);
    if (found != aligned.end()) return found->second;
    return aligned[c.name] = AlignCar(c, Measure(c.car, Settings(c.car), c.measuredWith));
}

// Polarities whose best sums lie closer than this are both right: the
// program may take either.
constexpr double kClearPolarityDb = 0.5;

// A crossover whose two speakers' best sum in one polarity is clearly
// better than in the other: whether they are to face opposite ways (their
// phase buttons differing).
struct WantedPolarity {
    size_t lower, higher;
    bool opposite;
};

std::vector<WantedPolarity> ClearPolarities(const CarCase& c) {
    std::vector<WantedPolarity> wanted;
    const auto index = [&](const std::string& name) {
        return static_cast<size_t>(&Named(c.car, name) - c.car.data());
    };
    for (const CrossoverTruth& x : c.crossovers) {
        const CarChannel &lower = Named(c.car, x.lower), &higher = Named(c.car, x.higher);
        const double same = BestLossDb(lower, higher, x.hz, 1), flipped = BestLossDb(lower, higher, x.hz, -1);
        if (std::fabs(same - flipped) > kClearPolarityDb)
            wanted.push_back({index(x.lower), index(x.higher), flipped < same});
    }
    return wanted;
}

// The phase buttons that meet every clear crossover and change the fewest
// (all are off as set), found by trying every setting.
std::vector<std::vector<bool>> FewestMeeting(const std::vector<WantedPolarity>& wanted, size_t channels) {
    std::vector<std::vector<bool>> fewest;
    size_t fewestCount = channels + 1;
    for (unsigned bits = 0; bits < 1u << channels; ++bits) {
        const auto on = [&](size_t k) { return (bits >> k & 1) != 0; };
        if (!std::all_of(wanted.begin(), wanted.end(), [&](const WantedPolarity& w) {
                return (on(w.lower) != on(w.higher)) == w.opposite;
            }))
            continue;
        const auto count = static_cast<size_t>(std::popcount(bits));
        if (count > fewestCount) continue;
        if (count < fewestCount) fewest.clear(), fewestCount = count;
        std::vector<bool> set;
        for (size_t k = 0; k < channels; ++k) set.push_back(on(k));
        fewest.push_back(set);
    }
    return fewest;
}

std::vector<bool> ProposedPolarities(const CarCase& c, const CrossoverAlignment& a) {
    std::vector<bool> set;
    for (const CarChannel& ch : c.car) set.push_back(Proposed(a, ch.block).inverted);
    return set;
}

class CarAlignmentTest : public ::testing::TestWithParam<CarCase> {};

// Aligned in the tuner's order, every crossover in the car, including those
// no pair aligned (the second sub), is within 1 dB of the best its two
// speakers can reach and has no notch deeper than 3 dB; the delays fit the
// box and start at 0.
TEST_P(CarAlignmentTest, EveryCrossoverIsNearItsBest) {
    const CarCase& c = GetParam();
    const CrossoverAlignment& a = AlignedCar(c);
    ASSERT_EQ(a.status, AlignmentStatus::Aligned);
    int earliest = kBoxDelaySteps;
    for (const ChannelAlignment& p : a.channels) {
        EXPECT_GE(p.delayRaw, 0);
        EXPECT_LE(p.delayRaw, kBoxDelaySteps);
        earliest = std::min(earliest, p.delayRaw);
    }
    EXPECT_EQ(earliest, 0);
    for (const CrossoverTruth& x : c.crossovers) {
        const CarChannel &lower = Named(c.car, x.lower), &higher = Named(c.car, x.higher);
        const double best = BestLossDb(lower, higher, x.hz), after = LossWith(a, lower, higher, x.hz, true);
        EXPECT_LE(after, best + 1) << x.lower << " to " << x.higher << ", best " << best;
        EXPECT_LE(after, 3) << x.lower << " to " << x.higher;
        // What is reported of a crossover the program paired is the truth.
        if (const CrossoverResult* r = Reported(a, lower.block, higher.block)) {
            EXPECT_NEAR(r->lossAfterDb, after, 0.3) << x.lower << " to " << x.higher;
        }
    }
    // Reported in the order aligned: from the highest crossover down.
    for (size_t k = 1; k < a.crossovers.size(); ++k)
        EXPECT_GE(a.crossovers[k - 1].pair.hz, a.crossovers[k].pair.hz);
    const auto loops = std::count_if(a.crossovers.begin(), a.crossovers.end(),
                                     [](const CrossoverResult& r) { return !r.setsDelay; });
    EXPECT_EQ(loops, c.loops);
}

// Wherever the truth clearly prefers one polarity for a crossover, the
// phase buttons proposed give it.
TEST_P(CarAlignmentTest, PolarityIsTheTruths) {
    const CarCase& c = GetParam();
    const CrossoverAlignment& a = AlignedCar(c);
    ASSERT_EQ(a.status, AlignmentStatus::Aligned);
    const std::vector<bool> proposed = ProposedPolarities(c, a);
    for (const WantedPolarity& w : ClearPolarities(c))
        EXPECT_EQ(proposed[w.lower] != proposed[w.higher], w.opposite)
            << c.car[w.lower].name << " to " << c.car[w.higher].name;
}

INSTANTIATE_TEST_SUITE_P(Cars, CarAlignmentTest, ::testing::ValuesIn(CarCases()),
                         [](const auto& info) { return info.param.name; });

// The left tweeter and the inverted left mid moved a millimetre at a time,
// 48 times, each its own way (a twentieth of a delay step each): the phase
// buttons proposed never change and stay the truth's, the inverted mid
// found every time and no correctly wired speaker flagged. Under the
// sanitizers, which look for memory faults rather than results, every
// fourth move.
#ifndef CARAUDIO_SANITIZED
constexpr int kMoveEveryMm = 1;
#else
constexpr int kMoveEveryMm = 4;
#endif
TEST(CrossoverPolarityTest, StableOverMillimetreMoves) {
    const CarCase c = CarCases()[0];
    const EffectBlock image = Settings(c.car);
    // Every crossover here is clear, so one setting of the buttons is right.
    const std::vector<std::vector<bool>> truth = FewestMeeting(ClearPolarities(c), c.car.size());
    ASSERT_EQ(ClearPolarities(c).size(), c.crossovers.size());
    ASSERT_EQ(truth.size(), 1u);
    std::vector<SeatChannel> measured = Measure(c.car, image);
    int differing = 0;
    for (int mm = 0; mm < 48; mm += kMoveEveryMm) {
        Car moved = c.car;
        moved[0].speaker.pathM += mm * 1e-3;
        moved[2].speaker.pathM -= mm * 1e-3;
        for (const size_t k : {size_t{0}, size_t{2}}) {
            const SeatChannelRead read = SeatChannelFromImpulse(Recording(moved[k].speaker, 100 + mm),
                                                                {MeasuredWith::Flat, moved[k].block, image},
                                                                moved[k].side, EditorGrid());
            ASSERT_EQ(read.status, ArrivalStatus::Found);
            measured[k] = read.channel;
        }
        const CrossoverAlignment a =
            AlignCrossovers(measured, image, FindCrossoverPairs(measured, image), EditorGrid());
        ASSERT_EQ(a.status, AlignmentStatus::Aligned);
        if (ProposedPolarities({c.name, moved, {}, true}, a) != truth[0]) ++differing;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(truth[0][2]) << "the inverted mid";
}

}  // namespace
}  // namespace caraudio::analysis
