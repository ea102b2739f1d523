/*
 * Checks how the amplifier unit turns stored control values into coefficients, texts and parameter
 * records. The tests write settings through setValue, setParameter or vendorSpecific and read the
 * outcome back from currentCoefficients, getValue or the text and info calls. Filter designs are
 * judged by evaluating their transfer function at chosen frequencies, not by comparing
 * coefficients with constants. Only the feedback test pushes audio through the unit, because it
 * looks at the signal state that processing leaves behind. Each test builds its own units, so no
 * setting carries over from one test to the next.
 */
#include "AmpTestSupport.h"

#include "effects/framework/FilterDesign.h"

#include <complex>
#include <cstring>

// Parameter store, records, texts and the power-amp filter sets of the amplifier unit.

namespace
{
// Model indices as createAmpModel numbers them; the row table in ModelIndexNamesAndIdentifiers
// pins the same numbers to names, so a renumbering has to change both.
constexpr int kUnitFennel = 0, kUnitJuniperTb = 3, kUnitEbon = 13;

// The member pointer lets one helper read whichever coefficient a control drives. The coefficients
// are fetched after the write, so the result reflects the new setting.
float setAndRead (CNQFXAmpVst& unit, int index, float value, float AmpCoefficients::*field)
{
    unit.setValue (index, value);
    return unit.currentCoefficients().*field;
}

// |H| of a power-stage section (direct form II, denominator 1 + b1 z^-1 - q2 z^-2) at f.
double powerFilterGain (const AmpPowerFilter& c, double f, double rate)
{
    // z1 is z^-1 on the unit circle at f. The coefficients are widened to double first, so that
    // rounding in this check stays far below the tolerances used on it.
    const std::complex<double> z1 = std::polar (1.0, -2.0 * M_PI * f / rate);
    const std::complex<double> num =
        static_cast<double> (c.b0) + static_cast<double> (c.b1) * z1 + static_cast<double> (c.b2) * z1 * z1;
    const std::complex<double> den = 1.0 + static_cast<double> (c.b1) * z1 - static_cast<double> (c.q2) * z1 * z1;
    return std::abs (num / den);
}

double biquadGain (const AmpBiquad& c, double f, double rate)
{
    // Repacks the section in the order b0, b1, b2, a1, a2 so that the shared design code evaluates
    // it; a changed field order in either type would silently swap coefficients here.
    FilterCoefficients fc{c.b0, c.b1, c.b2, c.a1, c.a2};
    return filterMagnitudeAt (fc, rate, f);
}

std::string text (CNQFXAmpVst& unit, int index)
{
    // Zero-filled, so a call that writes nothing reads as an empty string and not as leftover
    // stack bytes.
    char out[kValueTextBytes] = {};
    unit.getValueText (index, out);
    return out;
}
} // namespace

TEST (CNQFXAmpVst, GainTrimAndOutputMapping)
{
    auto unit = amptest::make (kUnitFennel);
    EXPECT_FLOAT_EQ (setAndRead (*unit, CNQFXAmpVst::kGain, 0, &AmpCoefficients::gainTarget), 0.0f);
    EXPECT_FLOAT_EQ (setAndRead (*unit, CNQFXAmpVst::kGain, 100, &AmpCoefficients::gainTarget), 1.0f);
    // Half travel separates the two control laws: kGain gives 0.375, while kPxGain gives 0.25, the
    // square of one half.
    EXPECT_FLOAT_EQ (setAndRead (*unit, CNQFXAmpVst::kGain, 50, &AmpCoefficients::gainTarget), 0.375f);
    // The fraction is dropped, not rounded: 50.9 acts as step 50, where rounding would have given
    // step 51.
    EXPECT_FLOAT_EQ (setAndRead (*unit, CNQFXAmpVst::kGain, 50.9f, &AmpCoefficients::gainTarget), 0.375f);
    EXPECT_FLOAT_EQ (setAndRead (*unit, CNQFXAmpVst::kPxGain, 50, &AmpCoefficients::pxGainTarget), 0.25f);
    EXPECT_FLOAT_EQ (setAndRead (*unit, CNQFXAmpVst::kOutput, 100, &AmpCoefficients::outputGain), 1.0f);
    // Trim is held in tenths of a decibel, so -600 is -60 dB and the gain is 10^(-60/20) = 0.001.
    EXPECT_NEAR (setAndRead (*unit, CNQFXAmpVst::kTrim, -600, &AmpCoefficients::trimGain), 1.0e-3f, 1e-9f);
    EXPECT_FLOAT_EQ (setAndRead (*unit, CNQFXAmpVst::kTrim, 0, &AmpCoefficients::trimGain), 1.0f);
    EXPECT_FLOAT_EQ (setAndRead (*unit, CNQFXAmpVst::kPxInputLevel, 17, &AmpCoefficients::pxInputLevel), 0.17f);
    EXPECT_FLOAT_EQ (setAndRead (*unit, CNQFXAmpVst::kPxOutputLevel, 137, &AmpCoefficients::pxOutputLevel), 1.37f);
    // A NaN or an absurd value never reaches an integer conversion.
    EXPECT_FLOAT_EQ (setAndRead (*unit, CNQFXAmpVst::kGain, std::nanf (""), &AmpCoefficients::gainTarget), 0.0f);
    // A huge value ends at the top of the range and gives the same gain as 100, whereas NaN ends
    // at the bottom.
    EXPECT_FLOAT_EQ (setAndRead (*unit, CNQFXAmpVst::kGain, 1e30f, &AmpCoefficients::gainTarget), 1.0f);
}

TEST (CNQFXAmpVst, PeakingDesignUsesTheWholeGroupInAnyOrder)
{
    auto unit = amptest::make (kUnitFennel);
    // Q and gain are held in tenths: 17 is a Q of 1.7 and -60 is -6 dB, so the gain expected at
    // the 180 Hz centre is 10^(-0.3), about 0.501.
    unit->setValue (CNQFXAmpVst::kPreEq1Fc, 180);
    unit->setValue (CNQFXAmpVst::kPreEq1Q, 17);
    unit->setValue (CNQFXAmpVst::kPreEq1Gain, -60);
    const AmpBiquad eq = unit->currentCoefficients().preEq1;
    EXPECT_NEAR (biquadGain (eq, 180.0, 44100.0), std::pow (10.0, -6.0 / 20.0), 1e-4);
    // Far above the centre a peaking filter has to return to unity, which a plain level change of
    // -6 dB would not do.
    EXPECT_NEAR (biquadGain (eq, 15000.0, 44100.0), 1.0, 1e-3);

    auto other = amptest::make (kUnitFennel);
    // Here Q comes last, where the first unit got its gain last. A design that ignored one member
    // of the group, or used a stale one, would differ between the two.
    other->setValue (CNQFXAmpVst::kPreEq1Gain, -60);
    other->setValue (CNQFXAmpVst::kPreEq1Fc, 180);
    other->setValue (CNQFXAmpVst::kPreEq1Q, 17);
    const AmpBiquad eq2 = other->currentCoefficients().preEq1;
    // The comparison is bitwise, so both orders must end in the very same design and not merely a
    // close one.
    EXPECT_EQ (0, std::memcmp (&eq, &eq2, sizeof (eq)));
}

TEST (CNQFXAmpVst, PowerSetsFollowClassAndResonance)
{
    auto unit = amptest::make (kUnitFennel);
    // The power-stage sections are evaluated at four times the 44.1 kHz rate, that is 176.4 kHz;
    // using the base rate would put every centre in the wrong place.
    const double f4 = 4.0 * 44100.0;
    struct Row
    {
        int cls, res;
        double boostDb, cutDb;
    };
    // Resonance alters the expected gains only in class 1, from 2.5 to 3 dB of boost and cut.
    // Class 0 appears with both resonance settings and the same figures, which shows that the
    // switch has no effect on these two filters there.
    for (const Row row : {Row{0, 0, 6.0, -5.5}, Row{1, 0, 2.5, -2.5}, Row{1, 1, 3.0, -3.0}, Row{0, 1, 6.0, -5.5}})
    {
        SCOPED_TRACE (testing::Message() << "class " << row.cls << " resonance " << row.res);
        unit->setValue (CNQFXAmpVst::kPowerCls, static_cast<float> (row.cls));
        unit->setValue (CNQFXAmpVst::kPowerRes, static_cast<float> (row.res));
        const AmpCoefficients c = unit->currentCoefficients();
        // The designs prewarp with tan(2 pi f / F), so their centres lie where tan(w / 2) equals that.
        const double centreA = 2.0 * std::atan (std::tan (2.0 * M_PI * 35.0 / f4)) * f4 / (2.0 * M_PI);
        const double centreB = 2.0 * std::atan (std::tan (2.0 * M_PI * 75.0 / f4)) * f4 / (2.0 * M_PI);
        EXPECT_NEAR (20.0 * std::log10 (powerFilterGain (c.powerFilterA, centreA, f4)), row.boostDb, 1e-3);
        EXPECT_NEAR (20.0 * std::log10 (powerFilterGain (c.powerFilterB, centreB, f4)), row.cutDb, 1e-3);
        // Well above its centre the boost must have died away, so the section adds no broadband
        // gain.
        EXPECT_NEAR (powerFilterGain (c.powerFilterA, 20000.0, f4), 1.0, 1e-3);
    }
    // The feedback low-pass and resonance poles put their half-power points at 300 Hz and 3 kHz.
    const AmpCoefficients c = unit->currentCoefficients();
    // Each coefficient p is taken as the low-pass (1 - p) / (1 - p z^-1), whose gain is 1 at DC,
    // so half power means a gain of sqrt(0.5). The unit still holds the loop's last row, class 0
    // with resonance 1.
    for (const auto& [pole, fc] : {std::pair{c.nfbLowpassCoef, 300.0}, std::pair{c.resonanceCoef, 3000.0}})
    {
        const std::complex<double> z1 = std::polar (1.0, -2.0 * M_PI * fc / f4);
        const double gain = std::abs ((1.0 - pole) / (1.0 - static_cast<double> (pole) * z1));
        EXPECT_NEAR (gain, std::sqrt (0.5), 1e-4);
    }
}

TEST (CNQFXAmpVst, FeedbackSwitchRestartsItsStates)
{
    auto unit = amptest::make (kUnitEbon);
    auto noise = amptest::guitarLikeSignal (0.2, 44100.0);
    amptest::run (*unit, noise, 256);
    // The state has to be non-zero before the switch is touched, or the zero checks at the end
    // would pass without any restart.
    ASSERT_NE (unit->signalState().nfb, 0.0f);
    // Switching there and back leaves the setting at 0, so what the test can still see is the
    // effect of the change itself on the stored states.
    unit->setValue (CNQFXAmpVst::kPowerNfb, 1);
    unit->setValue (CNQFXAmpVst::kPowerNfb, 0);
    EXPECT_EQ (unit->currentCoefficients().powerFeedback, 0);
    // One silent sample is processed before the states are read. With zero going in, an old
    // feedback value that survived the switch would still show up in them.
    std::vector<float> one{0.0f};
    amptest::run (*unit, one, 1);
    EXPECT_EQ (unit->signalState().nfb, 0.0f);
    EXPECT_EQ (unit->signalState().res, 0.0f);
    EXPECT_EQ (unit->signalState().resPrevIn, 0.0f);
}

TEST (CNQFXAmpVst, CountsRecordsAndTexts)
{
    auto unit = amptest::make (kUnitFennel);
    // An odd start value, so a call that fails to write the count cannot pass by luck.
    VstInt32 count = -5;
    unit->getCount (0, &count);
    EXPECT_EQ (count, 7);
    unit->getCount (1, &count);
    EXPECT_EQ (count, 40);
    unit->getCount (2, &count);
    EXPECT_EQ (count, 40);

    unit->setValue (CNQFXAmpVst::kPreEq1Q, 17);
    EXPECT_EQ (text (*unit, CNQFXAmpVst::kPreEq1Q), "1.7");
    unit->setValue (CNQFXAmpVst::kPresGain, -400);
    EXPECT_EQ (text (*unit, CNQFXAmpVst::kPresGain), "-40.0dB");
    unit->setValue (CNQFXAmpVst::kPxShelvingHeqFc, 1373);
    EXPECT_EQ (text (*unit, CNQFXAmpVst::kPxShelvingHeqFc), "1373");
    unit->setValue (CNQFXAmpVst::kGain, 50);
    EXPECT_EQ (text (*unit, CNQFXAmpVst::kGain), "5.0");
    unit->setValue (CNQFXAmpVst::kPxInputLevel, 17);
    EXPECT_EQ (text (*unit, CNQFXAmpVst::kPxInputLevel), "0.17");
    unit->setValue (CNQFXAmpVst::kHpf, 120);
    EXPECT_EQ (text (*unit, CNQFXAmpVst::kHpf), "120Hz");

    char out[kValueTextBytes] = "x";
    // Formats the value handed in, whereas getValueText formats the stored one.
    unit->getValueTextFor (CNQFXAmpVst::kPstEq2Fc, 1092.0f, out);
    EXPECT_STREQ (out, "1092Hz");
    // The display call leaves the unit off: the same setting read "-40.0dB" through getValueText.
    unit->getParameterDisplay (CNQFXAmpVst::kPresGain, out);
    EXPECT_STREQ (out, "-40.0");
    // Index 40 is one past the last of the 40 parameters. The text calls then write an empty
    // string over what the buffer held, while getValue below leaves the caller's variable alone.
    unit->getValueText (40, out);
    EXPECT_STREQ (out, "");
    unit->getParameterName (40, out);
    EXPECT_STREQ (out, "");
    unit->getParameterLabel (40, out);
    EXPECT_STREQ (out, "");
    unit->getParameterName (CNQFXAmpVst::kPxShelvingHeqGain, out);
    EXPECT_STREQ (out, "PxShelvingHEQGain");
    unit->getParameterLabel (CNQFXAmpVst::kPreEq1Fc, out);
    EXPECT_STREQ (out, "Hz");

    float v = -1.0f;
    unit->getValue (40, &v);
    EXPECT_EQ (v, -1.0f);
    int32_t steps = 0;
    unit->getParameterInfo (CNQFXAmpVst::kHpf, kFieldSteps, &steps);
    // Both ends count as steps: 2000 - 10 + 1 = 1991.
    EXPECT_EQ (steps, 1991);
    uint8_t flag = 9;
    unit->getParameterInfo (CNQFXAmpVst::kPxGain, kFieldExpressionTarget, &flag);
    EXPECT_EQ (flag, 1);
    float max = 0.0f;
    unit->getParameterInfo (CNQFXAmpVst::kPxOutputLevel, kFieldMax, &max);
    EXPECT_EQ (max, 150.0f);
    // The range belongs to the model and not to the control: the same index ends at 138 here.
    // Reusing max means that this second call has to overwrite the 150.
    amptest::make (kUnitJuniperTb)->getParameterInfo (CNQFXAmpVst::kPxOutputLevel, kFieldMax, &max);
    EXPECT_EQ (max, 138.0f);
}

TEST (CNQFXAmpVst, NormalisedParametersMapToWholeSteps)
{
    auto unit = amptest::make (kUnitFennel);
    float v = 0.0f;
    unit->setParameter (CNQFXAmpVst::kHpf, 0.0f);
    unit->getValue (CNQFXAmpVst::kHpf, &v);
    EXPECT_EQ (v, 10.0f);
    unit->setParameter (CNQFXAmpVst::kHpf, 1.0f);
    unit->getValue (CNQFXAmpVst::kHpf, &v);
    EXPECT_EQ (v, 2000.0f);
    EXPECT_FLOAT_EQ (unit->getParameter (CNQFXAmpVst::kHpf), 1.0f);
    unit->setParameter (CNQFXAmpVst::kGain, 0.5f);
    unit->getValue (CNQFXAmpVst::kGain, &v);
    EXPECT_EQ (v, 50.0f);
    // Hundredths are not exact in float: 0.29f lies just below 0.29, and times 100 it is about
    // 28.9999992, which plain truncation would turn into step 28. Every step must survive the
    // round trip.
    for (int step = 0; step <= 100; ++step)
    {
        unit->setParameter (CNQFXAmpVst::kBass, static_cast<float> (step) / 100.0f);
        unit->getValue (CNQFXAmpVst::kBass, &v);
        ASSERT_EQ (v, static_cast<float> (step));
    }
    unit->setParameter (99, 0.5f); // out of range: ignored
    EXPECT_EQ (unit->getParameter (99), 0.0f);
}

TEST (CNQFXAmpVst, ModelIndexNamesAndIdentifiers)
{
    struct Row
    {
        int type;
        const char* name;
        const char* id;
    };
    const Row rows[] = {{0, "Fennel", "AFN1"},       {1, "FennelTB", "AF1T"},        {2, "Juniper", "AJP3"},
                        {3, "JuniperTB", "AJ3T"},    {4, "ISLE BLUES", "AISB"},      {5, "ISLE 68P", "AIS6"},
                        {6, "ISLE 80S", "AIS8"},     {7, "ISLE 90S", "AIS9"},        {8, "ISLE MODERN", "AISM"},
                        {9, "GORGE", "AGRG"},        {10, "PRAIRIE HIGAIN", "APRH"}, {11, "ATELIER OD", "AAOD"},
                        {12, "ATELIER CL", "AACL"},  {13, "EBON 2X12", "AE22"},      {14, "BURLAP 1X12", "AB12"},
                        {15, "BURLAP 4X10", "AB41"}, {16, "KESTREL", "AKST"},        {17, "QUARRY", "AQRY"},
                        {18, "RAPTURE", "ARPT"}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto unit = amptest::make (row.type);
        ASSERT_NE (unit, nullptr);
        char name[kNameBytes] = {}, product[kProductBytes] = {};
        EXPECT_TRUE (unit->getEffectName (name));
        EXPECT_TRUE (unit->getProductString (product));
        EXPECT_STREQ (name, row.name);
        EXPECT_STREQ (product, row.name);
        // The host identifier is built from the four characters of the row's id in reading order.
        EXPECT_EQ (unit->getAeffect()->uniqueID, makeFourCC (row.id[0], row.id[1], row.id[2], row.id[3]));
        EXPECT_EQ (unit->getAeffect()->numInputs, 1);
        EXPECT_EQ (unit->getAeffect()->numOutputs, 1);
        EXPECT_EQ (unit->getModuleCode(), 0x54414D50);
        // A new unit already holds its default values, as the loop below checks, yet the flag
        // stays false. It turns true after an explicit load, as VendorSpecificReachesTheStore
        // shows.
        EXPECT_FALSE (unit->isDefaultsLoaded());
        for (int i = 0; i < CNQFXAmpVst::kNumParameters; ++i)
        {
            float v = 0.0f, def = 0.0f;
            unit->getValue (i, &v);
            unit->getParameterInfo (i, kFieldDefault, &def);
            ASSERT_EQ (v, def) << "parameter " << i;
        }
    }
    // Valid types are 0 to 18. The first index on either side must yield null instead of a
    // fallback model.
    EXPECT_EQ (createAmpModel (19, nullptr), nullptr);
    EXPECT_EQ (createAmpModel (-1, nullptr), nullptr);
}

TEST (CNQFXAmpVst, VendorSpecificReachesTheStore)
{
    auto unit = amptest::make (kUnitFennel);
    float value = 100.0f;
    // The value travels through the pointer argument; for reading a record, further down, the
    // trailing float selects the field and the pointer receives it.
    unit->vendorSpecific (kSelectorSetValue, CNQFXAmpVst::kGain, &value, -1.0f);
    EXPECT_FLOAT_EQ (unit->currentCoefficients().gainTarget, 1.0f);
    unit->vendorSpecific (kSelectorLoadDefaults, 0, nullptr, -1.0f);
    EXPECT_TRUE (unit->isDefaultsLoaded());
    EXPECT_FLOAT_EQ (unit->currentCoefficients().gainTarget, 0.375f);
    char name[kNameBytes] = {};
    unit->vendorSpecific (kSelectorParameterInfo, CNQFXAmpVst::kTrim, name, 1.0f);
    EXPECT_STREQ (name, "Trim");
}
