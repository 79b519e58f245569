// Writes the seed corpus of the fuzz targets (all but the MP3 ones, which the LAME encoder
// seeds) into one folder per target under the folder given: files from our own writers (wave
// files of every format with and without the program's chunks, and with foreign chunks; the
// configuration and program ini files of a frame; placement texts), the simulated module's
// replies and its boot loader's answers, device paths and descriptors of the shapes the system lists,
// command texts of every entry, macro files of every line kind, sample files of every import data
// type, and RT-60, THD-versus-frequency and overlay result files as their writers make them.
//
//   fuzz_seeds OUTPUT_FOLDER
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "app/WindowPlacementText.h"
#include "automation/DdeCommandTable.h"
#include "devicelink/BootFileRecord.h"
#include "devicelink/sim/SimulatedModule.h"
#include "platform/core/SystemFolders.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"
#include "plots/TOverlayData.h"
#include "utilities/ReverbFile.h"
#include "utilities/ThdFreqFile.h"
#include "wavedata/ImportSettings.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/WaveFileLayout.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

fs::path g_Output;

void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
    const fs::path folder = g_Output / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

void Put32(Bytes& to, uint32_t value) {
    for (int i = 0; i < 4; ++i) to.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A chunk of `id` holding `body`, with its pad byte when the size is odd.
Bytes Chunk(const char* id, const Bytes& body) {
    Bytes chunk(id, id + 4);
    Put32(chunk, static_cast<uint32_t>(body.size()));
    chunk.insert(chunk.end(), body.begin(), body.end());
    if (body.size() % 2) chunk.push_back(0);
    return chunk;
}

// Frames of a slow ramp, so that every sample differs from its neighbours.
void FillFrames(TWaveFile& wave, uint32_t frames) {
    const size_t bytes = size_t(frames) * wave.m_Format.NumChannels * wave.m_Format.BytesPerSample;
    auto* p = static_cast<uint8_t*>(wave.m_pData);
    if (wave.m_Format.IsFloat) {
        for (size_t i = 0; i < bytes / 4; ++i) {
            const float v = float(int(i % 200) - 100) / 128.0f;
            std::memcpy(p + 4 * i, &v, 4);
        }
    } else {
        for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    wave.m_Length = frames;
}

// Wave files written by the wave file object, then variants with foreign chunks around ours.
void WaveSeeds(const testing_support::TestTempDir& scratch) {
    struct Format {
        const char* name;
        int bytes;
        bool isFloat;
    };
    const Format formats[] = {
        {"u8", 1, false}, {"s16", 2, false}, {"s24", 3, false}, {"s32", 4, false}, {"f32", 4, true}};
    for (const Format& f : formats) {
        for (int channels = 1; channels <= 2; ++channels) {
            for (int chunks = 0; chunks < 2; ++chunks) {
                TWaveFormat format;
                format.Set(chunks ? 44100 : 8000, channels, f.bytes, f.isFloat);
                constexpr uint32_t kFrames = 64;
                TWaveFile wave(kFrames, format, scratch.Path().string());
                FillFrames(wave, kFrames);
                if (chunks) {
                    CalibrationSettings left{}, right{};
                    left.IsEnabled = 1;
                    left.CalRatio = 2.5f;
                    std::strcpy(left.ChannelName, "Left mic");
                    right.CalRatio = 1.0f;
                    wave.SetChannelCalibrations(left, right);
                    wave.m_bHasTimeStamp = 1;
                    wave.m_TimeStamp = 1700000000;
                    wave.m_TimeOffset = 3600.5f;
                    wave.m_bHasMetadata = 1;
                    std::strcpy(wave.m_Metadata, "Site=Hall 2\r\nOperator=test");
                }
                const std::string name =
                    std::string(f.name) + (channels == 1 ? "-mono" : "-stereo") + (chunks ? "-chunks" : "") + ".wav";
                const fs::path path = scratch.Path() / name;
                wave.SetFileName(path.string());
                if (!wave.Save()) {
                    std::fprintf(stderr, "fuzz_seeds: cannot save %s\n", name.c_str());
                    std::exit(1);
                }
                const Bytes file = ReadFile(path);
                Write("WaveFileFuzz", name, file);
                // The clipboard's image of the same frames: header and frames, no chunks.
                if (!chunks) Write("WaveClipboardFuzz", name, wavefile::BuildWaveImage(format, wave.m_pData, kFrames));
            }
        }
    }

    // Foreign chunks: a LIST chunk between "fmt " and "data", an odd-sized chunk, a "fact"
    // chunk, and a file whose RIFF size is wrong; built around a 16-bit stereo file of ours.
    const Bytes ours = ReadFile(scratch.Path() / "s16-stereo-chunks.wav");
    const size_t fmtEnd = 12 + 8 + 16;  // RIFF header, then the 16-byte "fmt " chunk
    for (int variant = 0; variant < 3; ++variant) {
        Bytes file(ours.begin(), ours.begin() + fmtEnd);
        if (variant == 0) {
            const Bytes info = Chunk("INFO", Text("ISFTtest"));
            Bytes list = Text("INFO");
            list.insert(list.end(), info.begin(), info.end());
            const Bytes chunk = Chunk("LIST", list);
            file.insert(file.end(), chunk.begin(), chunk.end());
        } else if (variant == 1) {
            const Bytes chunk = Chunk("junk", Text("odd"));
            file.insert(file.end(), chunk.begin(), chunk.end());
        } else {
            const Bytes chunk = Chunk("fact", {64, 0, 0, 0});
            file.insert(file.end(), chunk.begin(), chunk.end());
        }
        file.insert(file.end(), ours.begin() + fmtEnd, ours.end());
        // The RIFF size grows by what was inserted (the program's chunks lie outside it).
        uint32_t riff = 0;
        std::memcpy(&riff, &ours[4], 4);
        riff += static_cast<uint32_t>(file.size() - ours.size());
        std::memcpy(&file[4], &riff, 4);
        Write("WaveFileFuzz", "foreign-" + std::to_string(variant) + ".wav", file);
    }
    Bytes wrongSize = ours;
    const uint32_t huge = 0x7FFFFFF0;
    std::memcpy(&wrongSize[4], &huge, 4);
    Write("WaveFileFuzz", "riff-size-wrong.wav", wrongSize);
}

// The frame's configuration and program ini files, as it writes them at exit.
void FrameSeeds(const testing_support::TestTempDir& scratch) {
    static const std::string program = scratch.File("opt/product/bin/quorvex");
    static const std::string share = scratch.File("share");
    fs::create_directories(fs::path(program).parent_path());
    platform::SetProgramFilePathProvider([] { return program; });
    platform::SetDocumentsFolderProvider([] { return std::string(); });
    platform::SetCommonDataFolderProvider([] { return share; });
    CMainFrame frame;
    frame.WriteConfigFile(scratch.File("quorvex.cfg"));
    Write("ConfigFileFuzz", "written.cfg", ReadFile(scratch.File("quorvex.cfg")));
    frame.WriteProgramIni(scratch.File("quorvex.ini"));
    Write("ProgramIniFuzz", "written.ini", ReadFile(scratch.File("quorvex.ini")));
}

// Placement texts as the frame formats them, behind the five bytes of desktop and flags.
void PlacementSeeds() {
    struct Row {
        const char* name;
        platform::WindowPlacement placement;
        uint8_t minimized;
    };
    const Row rows[] = {
        {"normal", {0, 1, {-1, -1}, {-1, -1}, {10, 20, 810, 620}}, 0},
        {"maximized", {2, 3, {-32000, -32000}, {-8, -8}, {0, 0, 1280, 800}}, 0},
        {"minimized", {0, 2, {-32000, -32000}, {-1, -1}, {100, 100, 500, 400}}, 1},
    };
    for (const Row& row : rows) {
        Bytes seed = {1920 / 16, 0, 1080 / 16, 0, row.minimized};
        const std::string text = FormatWindowPlacement(row.placement);
        seed.insert(seed.end(), text.begin(), text.end());
        Write("WindowPlacementFuzz", std::string(row.name) + ".txt", seed);
    }
}

// Frequency response text files: frequency and level lines.
void ResponseSeeds() {
    Write("ResponseFileFuzz", "flat.mic", Text("20 0.0\n1000 0.0\n20000 0.0\n"));
    Write("ResponseFileFuzz", "slope.flt", Text("10\t-12.5\r\n100\t-3\r\n1000\t0\r\n10000\t2.25\r\n24000\t-40\r\n"));
}

// Device paths as UTF-16 text, then zero-separated paths and serial ports for discovery.
void DevicePathSeeds() {
    const std::string paths[] = {
        "/dev/hidraw0#vid_20b1&pid_0101&mi_03#1-1:1.3",
        "/dev/hidraw3#vid_046d&pid_c52b&mi_00#2-4",
        "/dev/hidraw1#vid_20b1&pid_0101#noiface",
    };
    for (size_t i = 0; i < std::size(paths); ++i) {
        Bytes seed;
        for (char c : paths[i]) {
            seed.push_back(static_cast<uint8_t>(c));
            seed.push_back(0);
        }
        seed.push_back(0);
        seed.push_back(0);
        // Then the listed interfaces and one serial port (every third text).
        for (const std::string& text : {paths[0], paths[1], std::string("/dev/ttyACM0"), paths[2]}) {
            seed.insert(seed.end(), text.begin(), text.end());
            seed.push_back(0);
        }
        Write("DeviceNameFuzz", "paths-" + std::to_string(i) + ".bin", seed);
    }
}

// Names of the entries that the path-export target plants in its folder, as UTF-16, some with
// the fields of an interface path after them.
void PathExportSeeds() {
    const std::string names[] = {"null",
                                 "zero",
                                 "status",
                                 "file",
                                 "fifo",
                                 "dir",
                                 "loop",
                                 "missing",
                                 "..",
                                 "null#vid_20b1&pid_0101&mi_03#1-1",
                                 "fifo#vid_20b1&pid_0101#x"};
    for (size_t i = 0; i < std::size(names); ++i) {
        Bytes seed;
        for (char c : names[i]) {
            seed.push_back(static_cast<uint8_t>(c));
            seed.push_back(0);
        }
        Write("DevicePathFuzz", "name-" + std::to_string(i) + ".bin", seed);
    }
}

// Report descriptors of the shapes HID devices declare: the module's vendor reports of 511
// bytes, numbered reports, and the published boot mouse.
void DescriptorSeeds() {
    Write("HidReportDescriptorFuzz", "vendor-511.bin",
          {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x96, 0xFF, 0x01,
           0x09, 0x01, 0x81, 0x02, 0x96, 0xFF, 0x01, 0x09, 0x01, 0x91, 0x02, 0x95, 0x08, 0xB1, 0x02, 0xC0});
    Write("HidReportDescriptorFuzz", "report-ids.bin", {0x85, 0x01, 0x75, 0x08, 0x95, 0x3F, 0x81, 0x02, 0xA4, 0x85,
                                                        0x02, 0x95, 0x10, 0x81, 0x02, 0xB4, 0x95, 0x04, 0x91, 0x02});
    Write("HidReportDescriptorFuzz", "boot-mouse.bin",
          {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19, 0x01, 0x29, 0x03, 0x15,
           0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02, 0x95, 0x01, 0x75, 0x05, 0x81, 0x01, 0x05, 0x01,
           0x09, 0x30, 0x09, 0x31, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x02, 0x81, 0x06, 0xC0, 0xC0});
}

// The module's side of a link: report lengths, then records of the simulated module's input
// reports, raw (kind 0) and as well-formed replies to each command code (kind 1).
// The reply fuzzer's reports: for each reply code, two raw reports (one with the link's
// magic, one without), then a well-formed reply with eight words of payload, the same report
// again (its sequence number is not new), and a reply of another code.
void ModuleReplySeeds() {
    for (int replyIndex = 0; replyIndex < 12; ++replyIndex) {
        Bytes seed = {0};
        const Bytes report = devicelink::sim::SimulatedModule::MakeInputReport(64, 1, 0, 0x1234, 0x0400, 0x0000);
        seed.push_back(0);
        seed.push_back(static_cast<uint8_t>(report.size() / 3));
        seed.insert(seed.end(), report.begin(), report.begin() + (report.size() / 3) * 3);
        seed.insert(seed.end(), {0, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        seed.insert(seed.end(), {1, 0x04, static_cast<uint8_t>(replyIndex), 4});
        for (int i = 0; i < 16; ++i) seed.push_back(static_cast<uint8_t>('A' + i));
        seed.push_back(2);
        seed.insert(seed.end(), {1, 0x04, static_cast<uint8_t>((replyIndex + 1) % 12), 1, 0, 64, 0, 1});
        Write("ModuleReplyFuzz", "reply-" + std::to_string(replyIndex) + ".bin", seed);
    }
}

// The boot loader's file records and dates as the reply fuzzer decodes them: each record in wire
// form, then a date text.
void BootLoaderSeeds() {
    Bytes seed = {1};
    for (int slot = 0; slot < 15; ++slot) {
        const auto record = devicelink::EncodeFileRecord(
            {u"File " + std::u16string(1, static_cast<char16_t>(u'A' + slot)) + u".bin", 45351.5 + slot, 45000.25});
        seed.insert(seed.end(), record.begin(), record.end());
        const std::string date = slot % 2 ? "2024-03-01 12:34:56" : "1999-12-31-23:59:59";
        seed.push_back(static_cast<uint8_t>(date.size()));
        seed.insert(seed.end(), date.begin(), date.end());
    }
    Write("ModuleReplyFuzz", "bootloader-records.bin", seed);
}

// Command texts of the command language: every entry of the table, the prefix ones with an
// argument of each kind a command reads (a number, words, a file name), behind the byte that
// takes the text as it came.
void CommandSeeds() {
    int n = 0;
    for (const DdeCommand& command : DdeCommandTable()) {
        std::string text = command.text;
        if (command.compare == DdeCompare::Prefix) {
            static const char* const kArguments[] = {"4096]", "On]", "1.5e3 2 x]", "take 1.wav]"};
            text += kArguments[command.row % 4];
        }
        Write("DdeCommandFuzz", "command-" + std::to_string(++n) + ".txt", Text(std::string(1, '\0') + text));
    }
}

// Macro files of every line kind: sends, outputs, labels and jumps, loops, waits, output files.
void MacroSeeds() {
    const std::string macros[] = {
        "; a comment\r\nSend [Run]\r\nWaitSeconds 2\r\nOutput Peak Frequency\r\nSend [Stop]\r\nMacroEnd\r\n",
        "SetOutputFile out_AutoDateTime.txt\r\nOutputComment Start AutoDateTime\r\nLoop 3\r\nOutput THD\r\n"
        "WaitSeconds 0.5\r\nLoopEnd\r\nMacroEnd\r\n",
        "GoTo Measure\r\nMacroEnd\r\nLabel Measure\r\nSend [Set FFT Size 4096]\r\nReturn\r\n",
        "WaitClock 1230\r\nWaitTopOfHour\r\nWaitTopOfMinute\r\nWaitDate 01/02/2030\r\nWaitMessageBox Go on\r\n",
        "Send [Start Macro]\r\nSend [Stop Macro]\r\nSend [Close Macro]\r\n",
    };
    for (size_t i = 0; i < std::size(macros); ++i)
        Write("MacroFuzz", "macro-" + std::to_string(i) + ".mac", Text(std::string(1, char(i % 2)) + macros[i]));
}

// Sample files of each data type, behind the three option bytes of the import fuzzer.
void SampleImportSeeds() {
    struct Seed {
        uint8_t type, channels, bytes, scaling, header, headerSize;
        std::string body;
    };
    std::string binary16, floats;
    for (int i = 0; i < 64; ++i) {
        const int16_t v = int16_t(i * 997 - 30000);
        binary16.push_back(char(v & 0xFF));
        binary16.push_back(char(v >> 8));
        const float f = float(i) / 32.0f - 1.0f;
        floats.append(reinterpret_cast<const char*>(&f), 4);
    }
    const Seed seeds[] = {
        {kSampleAsciiInteger, 1, 2, kImportTruncate, 0, 0, "12\n-40\n3000\n-32768\n32767\n"},
        {kSampleAsciiFloat, 1, 2, kImportAutoRescale, 1, 1, "volts\r\n0.5\r\n-0,25\r\n1e-3\r\n"},
        {kSampleAsciiFloat, 2, 3, kImportDefinedValues, 0, 0, "0.1,0.2\n-0.3,0.4\n0.5,-0.6\n"},
        {kSampleBinary8, 2, 1, kImportTruncate, 1, 4, "HEAD" + std::string("\x00\x7f\x80\xff\x10\x20", 6)},
        {kSampleBinary16, 1, 2, kImportAutoRescale, 0, 0, binary16},
        {kSampleBinaryFloat, 2, 4, kImportDefinedValues, 0, 0, floats},
    };
    int n = 0;
    for (const Seed& seed : seeds) {
        Bytes bytes = {uint8_t(seed.type | (seed.channels - 1) << 3 | (seed.bytes - 1) << 4),
                       uint8_t(seed.scaling | seed.header << 2), seed.headerSize};
        bytes.insert(bytes.end(), seed.body.begin(), seed.body.end());
        Write("SampleFileImportFuzz", "import-" + std::to_string(++n) + ".bin", bytes);
    }
}

// Result files of the RT-60 and THD-versus-frequency windows as their writers make them, and
// overlay files as the spectrum view writes them and as a user types them.
void ResultFileSeeds(const testing_support::TestTempDir& scratch) {
    std::vector<ReverbSlice> slices(40);
    for (size_t j = 0; j < slices.size(); ++j) {
        ReverbSlice& s = slices[j];
        ClearReverbSlice(s);
        for (int i = 0; i < 9; ++i) {
            s.Frequency[i] = i == 8 ? kReverbNoValue : 125.0f * float(1 << i);
            s.Level[i] = -float(j) * (1.5f + 0.25f * float(i));
            s.SmoothedLevel[i] = s.Level[i];
        }
        s.Time = float(j) * 0.05f;
    }
    for (int offset : {0, 250}) {
        const std::string path = scratch.File("seed.rvb");
        WriteReverbFile(path, slices.data(), int32_t(slices.size()), 9, offset);
        Bytes bytes = {uint8_t(offset ? 0x85 : 0x01), uint8_t(offset / 5)};
        const Bytes file = ReadFile(path);
        bytes.insert(bytes.end(), file.begin(), file.end());
        Write("ReverbFileFuzz", "written-" + std::to_string(offset) + ".rvb", bytes);
    }

    for (int channels = 1; channels <= 2; ++channels) {
        ThdFreqFileContents c;
        c.Count = 24;
        c.ThdOnly = channels - 1;
        c.StartFreq = 20.0f;
        c.StopFreq = 20000.0f;
        c.PlotTop = 10.0f;
        c.PlotBottom = 0.001f;
        for (int k = 0; k < c.Count; ++k) {
            const float f = 20.0f * std::pow(1.35f, float(k));
            c.Left.push_back({f, 0.01f * float(k + 1)});
            if (channels == 2) c.Right.push_back({f, 0.02f * float(k + 1)});
        }
        const std::string path = scratch.File("seed.thd");
        WriteThdFreqFile(path, c);
        Bytes bytes = {uint8_t(channels), 160};
        const Bytes file = ReadFile(path);
        bytes.insert(bytes.end(), file.begin(), file.end());
        Write("ThdFreqFileFuzz", "written-" + std::to_string(channels) + ".thd", bytes);
    }

    std::string curve = ";Written curve\n;TOTAL PWR -3.5\n";
    for (int k = 0; k < 30; ++k) curve += std::to_string(20.0 * std::pow(1.25, k)) + "\t" + std::to_string(-k * 0.5) + "\n";
    const std::string typed = scratch.File("typed.ovl");
    std::ofstream(typed, std::ios::binary) << curve;
    TOverlayData read(0.0f, typed, 0, false, false);
    read.WriteFile(scratch.File("written.ovl"), "Written by the view");
    Write("OverlayFileFuzz", "written.ovl", ReadFile(scratch.File("written.ovl")));
    Write("OverlayFileFuzz", "typed.ovl", Text(curve));
    Write("OverlayFileFuzz", "bands-crlf.ovl", Text("; Bands\r\n;SPLINE OFF\r\n125\t-1\r\n250\t-2\r\n500\t-3\r\n"
                                                   "1000\t-4\r\nend\r\n2000\t-5\r\n"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTPUT_FOLDER\n");
        return 2;
    }
    g_Output = argv[1];
    testing_support::ScriptedMessageBoxPresenter boxes;
    testing_support::TestTempDir scratch;
    WaveSeeds(scratch);
    FrameSeeds(scratch);
    PlacementSeeds();
    ResponseSeeds();
    DevicePathSeeds();
    PathExportSeeds();
    DescriptorSeeds();
    ModuleReplySeeds();
    BootLoaderSeeds();
    CommandSeeds();
    MacroSeeds();
    SampleImportSeeds();
    ResultFileSeeds(scratch);
    return 0;
}
