/*
 * Checks the table that turns bus calls into calls on the automation object: its order, lookup,
 * signatures and XML description, and the conversion of values in both directions. The calling
 * tests find an entry by name, hand it a list of BusValue and compare two things, what the
 * RecordingAxnObject noted as received and what came back in the reply. A reply begins with the
 * result code, followed by the out values in order. The object's result, floats, arrays and texts
 * are set before a call to script what it returns.
 */
#include "automation/AxnDispatch.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <regex>

#include "RecordingAxnObject.h"

using platform::BusValue;
using namespace quorvia_kv;

namespace {

// The interface's methods as its users know them, in their order: positions 1 to 180.
// clang-format off
const char* const kMethodNames[] = {
    "Run", "Stop", "Record", "PauseRecorder", "ResumeRecorder", "SetMode",
    "SetChannels", "SetChannelProcessing", "OpenWaveFile", "SaveWaveFile", "CloseWaveFile", "Rewind",
    "FastForward", "GoToTime", "GoToSample", "PlaySegment", "PlaySegmentSamples", "ApplyFilter",
    "ApplyFilterSamples", "ComputeAverageSpectrum", "ComputeAverageSpectrumSamples", "StepBlocks", "ResetOverload", "SetAverageSize",
    "ResetAllAverages", "SetPeakHold", "ClearPeakHold", "SetFFTOverlap", "SetMicCompensationFile", "SetMarker",
    "StartGenerator", "StopGenerator", "SetGeneratorType", "SetGeneratorLevel", "LoadConfig", "SaveConfig",
    "EnableDataLogging", "DisableDataLogging", "LoadCalibration", "SaveCalibration", "Calibrate", "GetCurrentTime",
    "GetTotalTime", "GetCurrentSample", "GetTotalSamples", "GetFFTCount", "GetOverloadCount", "GetPeakFrequency",
    "GetNthPeakFrequency", "GetNthPeakFrequencyInRange", "GetPeakAmplitude", "GetNthPeakAmplitude", "GetNthPeakAmplitudeInRange", "GetTotalPower",
    "GetTotalPowerInRange", "GetTHD", "GetTHDInRange", "GetTHDN", "GetTHDNInRange", "GetIMD",
    "GetSNR", "GetSNRInRange", "GetSINAD", "GetSINADInRange", "GetMarker", "GetMarkerAmplitude",
    "SecondsToSamples", "SamplesToSeconds", "GetWaveSample", "GetWaveSampleAt", "GetSegmentMaximum", "GetSegmentMinimum",
    "GetWaveData", "GetWaveDataRange", "GetWaveDataTimeRange", "GetLowerFrequencyLimit", "GetUpperFrequencyLimit", "GetAmplitudeAt",
    "GetSpectrum", "GetSpectrumInRange", "GetPeakHoldAt", "GetPeakHoldSpectrum", "GetPeakHoldSpectrumInRange", "GetPhaseAt",
    "GetPhaseSpectrum", "GetPhaseSpectrumInRange", "GetLeqValues", "IsRunning", "Play", "SetSamplingRate",
    "SetSamplingPrecision", "SetFFTSize", "SetSmoothingWindow", "SetAverageMode", "SetAverageType", "EnablePSD",
    "DisablePSD", "SetSpectrumWeighting", "SetTotalPowerWeighting", "ResetAverage", "ResetPeakHold", "SetAmplitudeScalingType",
    "SetFrequencyScaling", "SetSpectrumFrequencySpan", "SetSpectrumPlotTop", "SetSpectrumPlotRange", "SetSpectrumGraphStyle", "Trigger",
    "TriggerOn", "TriggerOff", "OpenPlot", "ClosePlot", "MinimizeWindow", "MaximizeWindow",
    "RestoreWindow", "HideWindow", "ShowWindow", "OpenGenerator", "CloseGenerator", "SetFilterFile",
    "SetFilterChannel", "SetRunControl", "CutSegment", "CutSegmentSamples", "CopySegment", "CopySegmentSamples",
    "PasteSegment", "PasteSegmentAt", "MuteSegment", "MuteSegmentSamples", "EnableMicCompensation", "DisableMicCompensation",
    "SetGeneratorTone", "SetDataLoggingFile", "EnableCalibration", "DisableCalibration", "GetComplexSpectrum", "GetComplexSpectrumInRange",
    "SetTriggerThreshold", "CalibrateToZeroDbr", "SavePlotBitmap", "StoreOverlay", "ShowOverlay", "HideOverlay",
    "SaveOverlayFile", "LoadOverlayFile", "GetDigitalInputs", "SetDigitalOutputs", "BuildSpectrogram", "BuildSurface",
    "SetTimeSeriesSpan", "SetInputDevice", "SetOutputDevice", "SetDaqInputRange", "LoadMacroFile", "RunMacro",
    "StopMacro", "PrintPlot", "ExportSpectrum", "OpenTHDvsFreq", "StartTHDvsFreq", "SaveTHDvsFreq",
    "CloseTHDvsFreq", "GetDelay", "SetProcessingDelay", "LoadGeneratorTones", "SetDecimationRatio", "ComputeHilbertEnvelope",
    "SetMetadata", "GetMetadata", "GetTriggerCount", "GetInputMaximum", "GetInputMinimum", "GetInputData",
    "GetPeakHoldPeakFrequency", "GetPeakHoldPeakAmplitude", "GetPeakHoldTotalPower", "GetEnergyLevel", "ResetEnergyLevel", "GetAlarmState",
};
// clang-format on

struct ObjectHolder {
    // The object is reference counted and ends by Release, not delete. Holding it here releases it
    // even when a failed ASSERT leaves the test early.
    RecordingAxnObject* object = new RecordingAxnObject;
    ~ObjectHolder() { object->Release(); }
};

// The lookup is checked with EXPECT because ASSERT returns without a value and would not compile
// here. The call is therefore guarded as well, and an unknown name gives an empty reply, which
// callers that index the reply should rule out first.
std::vector<BusValue> Call(RecordingAxnObject& object, const char* name, std::vector<BusValue> in) {
    const AxnMethod* method = FindAxnMethod(name);
    EXPECT_NE(method, nullptr) << name;
    std::vector<BusValue> reply;
    if (method) method->call(object, in, reply);
    return reply;
}

}  // namespace

TEST(AxnDispatchTest, MethodsComeInTheInterfaceOrderWithTheirPositions) {
    const std::vector<AxnMethod>& methods = AxnMethods();
    // The sizes have to agree before the loop, which uses one index for both lists.
    ASSERT_EQ(methods.size(), std::size(kMethodNames));
    for (std::size_t i = 0; i < methods.size(); ++i) {
        EXPECT_STREQ(methods[i].name, kMethodNames[i]);
        EXPECT_EQ(methods[i].position, int(i + 1));
        // Comparing addresses shows that the lookup returns the table's own entry and not a copy,
        // and that no earlier entry has the same name.
        EXPECT_EQ(FindAxnMethod(kMethodNames[i]), &methods[i]);
    }
    // QueryInterface is not part of the table, and the lookup distinguishes upper and lower case:
    // "Run" is found, "run" is not.
    EXPECT_EQ(FindAxnMethod("QueryInterface"), nullptr);
    EXPECT_EQ(FindAxnMethod("run"), nullptr);
}

TEST(AxnDispatchTest, InterfaceDescriptionListsTheMethodsInOrderWithTheResultFirst) {
    // The regex iterators point into this string while the loop runs, so it is kept in a variable
    // instead of being passed as a temporary.
    const std::string xml = AxnInterfaceXml();
    // The pattern takes in the result argument right after the method's opening tag. A method
    // whose first argument is something else does not match, so it shows up below as a wrong count
    // or a shifted name.
    const std::regex methodPattern(
        "<method name=\"([A-Za-z0-9]+)\">\\s*<arg name=\"hr\" type=\"i\" direction=\"out\"/>");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), methodPattern); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1]);
    ASSERT_EQ(found.size(), std::size(kMethodNames));
    for (std::size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i], kMethodNames[i]);
    EXPECT_NE(xml.find("<interface name=\"org.quorvia_kv.Quorvex.IQuorvia_KV\">"), std::string::npos);
}

TEST(AxnDispatchTest, SignaturesFollowTheParameterTypes) {
    struct Row {
        const char* name;
        const char* in;
        const char* reply;
    };
    // A reply signature is "i" for the result plus the out values. Floats travel as doubles ("d")
    // and float arrays as "ad", because D-Bus has no single-precision type; a 16-bit integer is
    // "n". GetComplexSpectrumInRange thus takes "idd" and answers "i" followed by three "ad".
    const Row rows[] = {
        {"Run", "", "i"},
        {"OpenWaveFile", "s", "i"},
        {"SetRunControl", "iidd", "i"},
        {"GetDigitalInputs", "", "in"},
        {"SetDigitalOutputs", "n", "i"},
        {"GetLeqValues", "i", "iddddddddd"},
        {"GetComplexSpectrumInRange", "idd", "iadadad"},
        {"GetMetadata", "", "is"},
        {"StoreOverlay", "iiis", "i"},
    };
    for (const Row& row : rows) {
        const AxnMethod* method = FindAxnMethod(row.name);
        ASSERT_NE(method, nullptr) << row.name;
        EXPECT_EQ(method->inSignature, row.in) << row.name;
        EXPECT_EQ(method->replySignature, row.reply) << row.name;
    }
}

TEST(AxnDispatchTest, InValuesReachTheMethodExactlyAndOutsComeBackInOrder) {
    ObjectHolder holder;
    RecordingAxnObject& object = *holder.object;
    // S_FALSE differs from the usual S_OK, so the test sees that the method's own result is passed
    // on. The numeric outs still arrive with it, while arrays do not, as a later test shows.
    object.result = S_FALSE;
    // These values expose a lossy conversion: 0.1f is inexact in binary, -0.0f has a sign that ==
    // ignores, hence signbit below, 1.4e-45f is the smallest subnormal and would vanish if flushed
    // to zero, and FLT_MAX is the upper end. The nine floats fill reply[1] to reply[9].
    object.floats = {0.1f, -0.0f, 1.4e-45f, FLT_MAX, 1, 2, 3, 4, 5};
    const std::vector<BusValue> reply = Call(object, "GetLeqValues", {int32_t(INT32_MIN)});
    ASSERT_EQ(object.calls.size(), 1u);
    EXPECT_EQ(object.calls[0].position, 87);
    EXPECT_EQ(std::get<int32_t>(object.calls[0].in.at(0)), INT32_MIN);
    ASSERT_EQ(reply.size(), 10u);
    EXPECT_EQ(std::get<int32_t>(reply[0]), S_FALSE);
    EXPECT_EQ(std::get<double>(reply[1]), double(0.1f));
    EXPECT_TRUE(std::signbit(std::get<double>(reply[2])));
    EXPECT_EQ(std::get<double>(reply[3]), double(1.4e-45f));
    EXPECT_EQ(std::get<double>(reply[4]), double(FLT_MAX));
    EXPECT_EQ(std::get<double>(reply[9]), 5.0);

    object.calls.clear();
    // double(0.1f) is used instead of 0.1 because it survives narrowing to float and widening back
    // unchanged. The literal 0.1 would come back as a slightly different double and fail the exact
    // comparison.
    Call(object, "SetRunControl", {int32_t(2), int32_t(-1), double(0.1f), double(-0.0f)});
    ASSERT_EQ(object.calls.size(), 1u);
    EXPECT_EQ(std::get<double>(object.calls[0].in[2]), double(0.1f));
    EXPECT_TRUE(std::signbit(std::get<double>(object.calls[0].in[3])));
    Call(object, "SetDigitalOutputs", {int16_t(-32768)});
    EXPECT_EQ(std::get<int16_t>(object.calls.back().in.at(0)), -32768);
    // The bytes are UTF-8 with characters outside ASCII, so a conversion to another character set
    // on the way in would change them.
    Call(object, "OpenWaveFile", {std::string("Z\xC3\xBCrich/\xC3\x9F.wav")});
    EXPECT_EQ(std::get<std::string>(object.calls.back().in.at(0)), "Z\xC3\xBCrich/\xC3\x9F.wav");
}

TEST(AxnDispatchTest, RefusesValuesThatAreNotOfTheMethodsTypesOrNotFiniteWithoutACall) {
    ObjectHolder holder;
    RecordingAxnObject& object = *holder.object;
    struct Row {
        const char* name;
        std::vector<BusValue> in;
    };
    // The faults are of three kinds: a value no finite float can hold, a wrong type, and a wrong
    // number of values. In CutSegment and SetRunControl the bad number stands beside valid ones,
    // at different places, so checking one fixed position would not be enough.
    const Row rows[] = {
        {"GoToTime", {double(FLT_MAX) * 2}},  // a finite double beyond the float range
        {"GoToTime", {-std::numeric_limits<double>::max()}},
        {"GoToTime", {std::numeric_limits<double>::quiet_NaN()}},
        {"GoToTime", {std::numeric_limits<double>::infinity()}},
        {"CutSegment", {std::numeric_limits<double>::quiet_NaN(), 0.5}},
        {"SetRunControl", {int32_t(0), int32_t(-1), std::numeric_limits<double>::quiet_NaN(), -1.0}},
        {"PlaySegment", {0.0, -std::numeric_limits<double>::infinity()}},
        {"GoToTime", {int32_t(1)}},             // an integer where a float goes
        {"SetMode", {}},                        // too few
        {"SetMode", {int32_t(1), int32_t(2)}},  // too many
        {"OpenWaveFile", {int32_t(0)}},
    };
    for (const Row& row : rows) {
        const std::vector<BusValue> reply = Call(object, row.name, row.in);
        // A refusal still carries a result code. The emptiness check comes first because reply[0]
        // on an empty vector is undefined.
        ASSERT_FALSE(reply.empty());
        EXPECT_EQ(std::get<int32_t>(reply[0]), E_INVALIDARG) << row.name;
    }
    // The rows share one object and its calls are not cleared between them, so this single check
    // covers the whole loop.
    EXPECT_TRUE(object.calls.empty());

    // The float range's own ends reach the method.
    Call(object, "GoToTime", {double(FLT_MAX)});
    Call(object, "GoToTime", {-double(FLT_MAX)});
    ASSERT_EQ(object.calls.size(), 2u);
    EXPECT_EQ(std::get<double>(object.calls[0].in[0]), double(FLT_MAX));
}

TEST(AxnDispatchTest, ArraysGoOnlyWithSuccessAndAreFreedEitherWay) {
    ObjectHolder holder;
    RecordingAxnObject& object = *holder.object;
    const std::vector<float> values = {0.5f, -1.0f, 1.4e-45f};
    object.arrays = {values, values};
    std::vector<BusValue> reply = Call(object, "GetWaveData", {int32_t(0)});
    ASSERT_EQ(reply.size(), 3u);
    EXPECT_EQ(std::get<int32_t>(reply[0]), S_OK);
    EXPECT_EQ(std::get<std::vector<double>>(reply[1]), (std::vector<double>{0.5, -1.0, double(1.4e-45f)}));
    EXPECT_EQ(std::get<std::vector<double>>(reply[2]).size(), 3u);

    // S_FALSE counts as success under COM's SUCCEEDED, yet the arrays are withheld, so S_OK is the
    // condition here. Both still take their places in the reply as empty arrays, which keeps it in
    // line with its signature.
    object.result = S_FALSE;
    object.arrays = {values, values};
    reply = Call(object, "GetWaveData", {int32_t(0)});
    EXPECT_EQ(std::get<int32_t>(reply[0]), S_FALSE);
    EXPECT_TRUE(std::get<std::vector<double>>(reply[1]).empty());
    EXPECT_TRUE(std::get<std::vector<double>>(reply[2]).empty());

    object.result = S_OK;
    // An empty array with S_OK is a valid answer and arrives as an empty array, so a receiver
    // tells it from the case above by the result code.
    object.arrays = {{}, {}};
    reply = Call(object, "GetWaveData", {int32_t(0)});
    EXPECT_TRUE(std::get<std::vector<double>>(reply[1]).empty());
}

TEST(AxnDispatchTest, TextOutIsUtf8WithOtherBytesTakenAsLatin1) {
    ObjectHolder holder;
    RecordingAxnObject& object = *holder.object;
    struct Row {
        std::string stored;
        std::string sent;
    };
    // D-Bus strings must be UTF-8. The byte E9 at the end of the first text is not valid UTF-8, so
    // it is read as Latin-1 U+00E9 and becomes C3 A9. The second text is already valid and must
    // not be encoded twice, which would turn C3 into C3 83.
    const Row rows[] = {
        {"caf\xE9", "caf\xC3\xA9"},          // Latin-1 bytes
        {"Z\xC3\xBCrich", "Z\xC3\xBCrich"},  // UTF-8 stays
        {"", ""},
    };
    for (const Row& row : rows) {
        object.texts = {row.stored};
        const std::vector<BusValue> reply = Call(object, "GetMetadata", {});
        ASSERT_EQ(reply.size(), 2u);
        EXPECT_EQ(std::get<std::string>(reply[1]), row.sent);
    }
    // A method that writes no text sends an empty one, with its result.
    object.result = E_FAIL;
    const std::vector<BusValue> reply = Call(object, "GetMetadata", {});
    EXPECT_EQ(std::get<int32_t>(reply[0]), E_FAIL);
    EXPECT_EQ(std::get<std::string>(reply[1]), "");
}

// Two limits meet here, at 8 bytes a double. One array may fill D-Bus's 64 MiB array limit
// exactly: 8388608 x 8 = 67108864. Several arrays share the 128 MiB message limit less 4096 bytes,
// 134213632: two of 8388352 use exactly that, and three of 5592234 use 134213616, while one more
// value in each goes over. A negative count is refused, and zero fits.
TEST(AxnDispatchTest, TheReplyLimitRefusesArraysOneMessageCannotCarry) {
    struct Case {
        int64_t count;
        int arrays;
        bool fits;
    } cases[] = {
        {0, 2, true},        {-1, 2, false},     {8388352, 2, true},  {8388353, 2, false}, {5592234, 3, true},
        {5592235, 3, false}, {8000000, 2, true}, {9000000, 2, false}, {8388608, 1, true},  {8388609, 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(AxnArraysFitReply(c.count, c.arrays), c.fits) << c.count << " x " << c.arrays;
}
