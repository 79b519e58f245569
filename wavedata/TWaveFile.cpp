#include "wavedata/TWaveFile.h"

#include "platform/core/FixedText.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <vector>

#include "platform/core/FileSystem.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "wavedata/WaveFileLayout.h"

using platform::FourCC;
using platform::RiffChunk;
using platform::RiffFile;

namespace {

// The largest block read that goes through the reading thread's own buffer; larger ones are rare
// (a whole file's frames at once) and would leave the buffer that large.
constexpr size_t kReadBufferBytes = size_t(1) << 20;
// How far a read that goes on from the last one reads ahead: a few analysis blocks, few enough
// to stay in the processor's cache.
constexpr size_t kReadAheadBytes = size_t(256) << 10;

// The bytes the reading thread last read from a working file: `bytes` from file offset
// `offset`, at the file's version `version` (0: none), zeros where the file ended.
struct KeptRead {
    std::unique_ptr<uint8_t[]> buffer;  // not cleared first: a read fills what is used of it
    size_t capacity = 0;
    uint64_t version = 0;
    int64_t offset = 0;
    size_t bytes = 0;
};

constexpr const char* kCloseFailed = "TWaveFile - failure on mmioClose()";
constexpr const char* kDeleteFailed = "TWaveFile - failure deleting temporary file";
constexpr const char* kNoDataChunk = "TWaveFile - invalid wave file data found (DATA section)";
// Why a wave file is refused, where the file itself says nothing readable.
constexpr const char* kFolderNotFile = "TWaveFile - the name is a folder, not a wave file";
constexpr const char* kCannotOpen = "TWaveFile - the file cannot be opened";
constexpr const char* kEmptyFile = "TWaveFile - the file is empty";
constexpr const char* kNotRiff = "TWaveFile - the file is not a RIFF file (it does not start with \"RIFF\")";
constexpr const char* kEmptyRiff = "TWaveFile - the RIFF chunk of the file is empty (its size is 0)";
constexpr const char* kNotWave = "TWaveFile - the RIFF file holds no WAVE form";
constexpr const char* kNoFrames = "TWaveFile - the wave file holds no samples (empty DATA section)";

// While a file is only checked, its refusal is kept here instead of shown.
thread_local std::string* t_RefusalSink = nullptr;

// Shows `text`, or keeps it (the first only) while a file is only checked.
void ShowFileMessage(const std::string& text) {
    if (t_RefusalSink) {
        if (t_RefusalSink->empty()) *t_RefusalSink = text;
        return;
    }
    platform::ShowErrorMessage(text);
}

// A refused file: the cause, then the file's name, so that the user knows which file it was.
// No cause, no message.
void ShowRefusal(const std::string& cause, const std::string& fileName) {
    if (cause.empty()) return;
    ShowFileMessage(cause + "\n\n" + fileName);
}

// Tells why `path` (the working file of `fileName`, or that file itself) could not be opened:
// a folder, something else that is not a file, or the system's reason. A file that does not
// exist gives no message: every caller tells the user that in words of its own.
void ShowOpenFailure(const std::string& path, int error, bool notAFile, const std::string& fileName) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) return ShowRefusal(kFolderNotFile, fileName);
    if (notAFile) return ShowFileMessage(platform::NotAFileMessage(fileName));
    if (error == ENOENT) return;
    ShowRefusal(std::string(kCannotOpen) + " (" + std::strerror(error) + ")", fileName);
}

using wavefile::kProgramChunksBytes;

struct ChunkMessages {
    const char* create;
    const char* write;
};

ChunkMessages MessagesFor(int which) {
    switch (which) {
    case 0: return {"Error on mmioCreateChunk() for Calibration data", "Error writing Calibration data to wave file"};
    case 1: return {"Error on mmioCreateChunk() for time stamp data", "Error writing time stamp data to wave file"};
    default: return {"Error on mmioCreateChunk() for Metadata", "Error writing time Metadata to wave file"};
    }
}

// Model names of the accelerometers whose recordings carry a "CAL1" record, by preference.
constexpr const char* kAccelerometerModels[] = {"333D04 ", "633A01 ", "MB63   ", "333D02 ", "333D01 "};

int ParseCount(const char* text) {
    char field[6] = {};
    std::memcpy(field, text, 5);
    return std::atoi(field);
}

}  // namespace

// ---------------------------------------------------------------- construction

TWaveFile::TWaveFile(const std::string& name, uint16_t mode, bool tempCopy, const std::string& tempFolder) {
    platform::WaitCursor wait;
    m_TempFolder = tempFolder.empty() ? platform::SystemTempFolder() : tempFolder;
    m_FileName = name;
    m_Mode = mode == kFileMode ? kFileMode : kMemoryMode;
    bool ok;
    if (m_Mode == kMemoryMode) {
        ok = LoadIntoMemory();
    } else {
        m_bTempCopy = tempCopy ? 1 : 0;
        if (tempCopy) {
            // The named file must be readable before a copy of it is worth making.
            bool notAFile = false;
            const int readable = platform::OpenRegularFile(name, O_RDONLY, &notAFile);
            if (readable < 0) {
                ShowOpenFailure(name, errno, notAFile, name);
                ok = false;
            } else {
                ::close(readable);
                m_WorkKind = WorkingFileKind::Copy;
                m_WorkFileName = platform::CreateTempFile(m_TempFolder, kTemporaryWavePrefix,
                                                          TemporaryWaveSuffix(WorkingFileKind::Copy));
                // Held from the start: a scan of another start leaves a held file alone, also while
                // it is still being copied.
                const int held = m_WorkFileName.empty() ? -1 : platform::OpenRegularFile(m_WorkFileName, O_RDONLY);
                if (held >= 0) ::flock(held, LOCK_SH);
                ok = held >= 0 && platform::CopyFile(name, m_WorkFileName);
                // The copy takes the named file's permissions; the working copy of a file the
                // user may only read must still be writable for the edits.
                if (ok) ok = ::chmod(m_WorkFileName.c_str(), S_IRUSR | S_IWUSR) == 0;
                ok = ok && OpenWorkingFile();
                if (held >= 0) ::close(held);
            }
        } else {
            m_WorkFileName = name;
            ok = OpenWorkingFile();
        }
    }
    if (!ok) m_bError = 1;
    m_Length = m_FrameCapacity;
}

TWaveFile::TWaveFile(CheckOnly, const std::string& name, std::string* refusal) {
    m_FileName = name;
    t_RefusalSink = refusal;
    RiffFile file;
    uint32_t dataOffset = 0, frames = 0;
    std::error_code ignored;
    if (std::filesystem::is_directory(name, ignored)) {
        ShowRefusal(kFolderNotFile, name);
        m_bError = 1;
    } else if (!file.Open(name, RiffFile::Mode::Read)) {
        ShowOpenFailure(name, errno, file.NotAFile(), name);
        m_bError = 1;
    } else if (!ReadWaveFile(file, &dataOffset, &frames)) {
        m_bError = 1;
    }
    t_RefusalSink = nullptr;
    m_Length = frames;
}

TWaveFile::FileCheck TWaveFile::CheckFile(const std::string& name) {
    FileCheck check;
    const TWaveFile probe(CheckOnly{}, name, &check.refusal);
    check.readable = probe.m_bError == 0;
    check.declaredFrames = probe.m_DeclaredFrames;
    check.foundFrames = probe.m_Length;
    return check;
}

TWaveFile::TWaveFile(uint32_t frames, const TWaveFormat& format, const std::string& tempFolder)
    : TWaveData(frames, format) {
    m_TempFolder = tempFolder.empty() ? platform::SystemTempFolder() : tempFolder;
    m_Length = 0;
    m_bUnnamed = 1;
    m_bNew = 1;
}

TWaveFile::TWaveFile(const TWaveFormat& format, bool tempCopy, const std::string& tempFolder, WorkingFileKind kind) {
    m_Format = format;
    SetChannelScales(m_Scale[0], m_Scale[1]);
    m_TempFolder = tempFolder.empty() ? platform::SystemTempFolder() : tempFolder;
    m_Mode = kFileMode;
    m_bUnnamed = 1;
    m_bNew = 1;
    m_bTempCopy = tempCopy ? 1 : 0;
    m_WorkKind = kind;
    m_WorkFileName = platform::CreateTempFile(m_TempFolder, kTemporaryWavePrefix, TemporaryWaveSuffix(kind));
    if (m_WorkFileName.empty() || !CreateWorkingFile()) m_bError = 1;
}

TWaveFile::~TWaveFile() {
    if (m_Mode == kFileMode && m_hFile.IsOpen() && !m_hFile.Close()) platform::ShowErrorMessage(kCloseFailed);
    // Only temporary working files go; the user's own file stays whatever the flags say, and
    // so does a working file that a save failed to deliver to its name.
    bool temporary =
        (m_bTempCopy || m_bUnnamed || m_bNew) && !(m_bSaveFailed && !m_bUnnamed) && !m_bKeepWorkingFile;
    if (m_Mode == kFileMode && temporary && !m_WorkFileName.empty() && !WorkingFileIsTarget()) {
        if (!platform::DeleteFile(m_WorkFileName)) platform::ShowErrorMessage(kDeleteFailed);
    }
    DropUndo();
}

void TWaveFile::SetFileName(const std::string& name) {
    m_FileName = name;
    m_bUnnamed = 0;
}

bool TWaveFile::SetWorkingFileKind(WorkingFileKind kind) {
    if (kind == m_WorkKind) return true;
    const bool temporary = m_bTempCopy || m_bUnnamed || m_bNew;
    if (m_Mode != kFileMode || !temporary || m_WorkFileName.empty() || WorkingFileIsTarget()) return false;
    // A fresh name of the new form, which the rename then takes over (the open file stays open).
    const std::string folder = std::filesystem::path(m_WorkFileName).parent_path().string();
    const std::string renamed = platform::CreateTempFile(folder, kTemporaryWavePrefix, TemporaryWaveSuffix(kind));
    if (renamed.empty()) return false;
    if (::rename(m_WorkFileName.c_str(), renamed.c_str()) != 0) {
        platform::DeleteFile(renamed);
        return false;
    }
    m_WorkFileName = renamed;
    m_WorkKind = kind;
    return true;
}

bool TWaveFile::WorkingFileIsTarget() const {
    if (m_WorkFileName.empty() || m_FileName.empty()) return false;
    return m_WorkFileName == m_FileName || platform::IsSameFile(m_WorkFileName, m_FileName);
}

// ---------------------------------------------------------------- reading

bool TWaveFile::FindTopLevelChunk(RiffFile& file, uint32_t id, RiffChunk* chunk) {
    // The RIFF chunk is stepped over as a whole; a recording cut off before its save still has
    // the initial RIFF size, so its data chunk's end counts too.
    if (file.Seek(m_OnDiskRiffEnd) < 0) return false;
    chunk->id = id;
    return file.Descend(*chunk, nullptr, RiffFile::Find::Chunk);
}

bool TWaveFile::ReadCalibrationChunk(RiffFile& file) {
    RiffChunk chunk;
    CalibrationBlock block{};
    if (FindTopLevelChunk(file, wavefile::kCalibrationChunkId, &chunk) && chunk.size >= sizeof block &&
        file.Read(&block, sizeof block) == int64_t(sizeof block)) {
        m_Calibration = block;
        m_bHasCalibration = 1;
        return true;
    }
    uint8_t old[wavefile::kOldCalibrationChunkBytes] = {};
    if (FindTopLevelChunk(file, wavefile::kOldCalibrationChunkId, &chunk) && chunk.size >= sizeof old &&
        file.Read(old, sizeof old) == int64_t(sizeof old)) {
        CalibrationSettings left{};
        auto field = [&](size_t at, void* dst, size_t bytes) { std::memcpy(dst, old + at, bytes); };
        field(0, &left.IsEnabled, 4);
        std::memcpy(block.Text, old + 4, sizeof block.Text);
        block.Text[sizeof block.Text - 1] = 0;
        field(264, &left.RefLevel, 4);
        field(268, &left.RefType, 4);
        field(272, &left.RefUnits, 4);
        field(276, left.LabelLinear, 60);
        field(336, left.LabelLog, 60);
        field(396, &left.LabelType, 4);
        field(400, &left.PctFullScale, 4);
        field(408, &left.CalRatio, 4);
        field(416, &left.ConversionType, 4);
        field(420, &left.IntegrationType, 4);
        field(424, left.ChannelName, 40);
        CalibrationSettings right = left;
        field(404, &right.PctFullScale, 4);
        field(412, &right.CalRatio, 4);
        field(464, right.ChannelName, 40);
        left.LabelLinear[59] = left.LabelLog[59] = left.ChannelName[39] = 0;
        right.LabelLinear[59] = right.LabelLog[59] = right.ChannelName[39] = 0;
        block.Left = left;
        block.Right = right;
        m_Calibration = block;
        m_bHasCalibration = 1;
        return true;
    }
    return ReadAccelerometerCalibration(file);
}

bool TWaveFile::ReadAccelerometerCalibration(RiffFile& file) {
    RiffChunk riff;
    riff.formType = FourCC("WAVE");
    if (file.Seek(0) < 0 || !file.Descend(riff, nullptr, RiffFile::Find::Riff)) return false;
    RiffChunk chunk;
    chunk.id = FourCC("CAL1");
    if (!file.Descend(chunk, &riff, RiffFile::Find::Chunk) || chunk.size <= 43) return false;
    std::vector<char> text(std::min<uint32_t>(chunk.size, 65536) + 1, 0);
    int64_t got = file.Read(text.data(), text.size() - 1);
    if (got <= 0) return false;
    text[size_t(got)] = 0;
    const char* record = nullptr;
    for (const char* model : kAccelerometerModels) {
        record = std::strstr(text.data(), model);
        if (record) break;
    }
    if (!record || std::strlen(record) < 36) return false;
    int counts[2] = {ParseCount(record + 25), ParseCount(record + 30)};
    if (counts[0] < 1000 || counts[1] < 1000) return false;
    CalibrationSettings* channels[2] = {&m_Calibration.Left, &m_Calibration.Right};
    for (int c = 0; c < 2; ++c) {
        CalibrationSettings& cal = *channels[c];
        cal.IsEnabled = 1;
        cal.RefLevel = 1.0f;
        cal.RefType = 1;
        cal.RefUnits = 3;
        SetFixedText(cal.LabelLinear, "Acceleration (G) rms");
        SetFixedText(cal.LabelLog, "Acceleration (dB re 1G) rms");
        cal.ConversionType = 0;
        cal.IntegrationType = 0;
        float countsPerG = float(counts[c]);
        cal.PctFullScale = 1.4142135f / (8388608.0f / countsPerG / 9.80665f);
    }
    m_bHasCalibration = 1;
    return true;
}

bool TWaveFile::ReadTimeStampChunk(RiffFile& file) {
    RiffChunk chunk;
    uint8_t stamp[12];
    if (!FindTopLevelChunk(file, wavefile::kTimeStampChunkId, &chunk) || chunk.size < sizeof stamp ||
        file.Read(stamp, sizeof stamp) != int64_t(sizeof stamp)) {
        m_TimeStamp = 0;
        m_TimeOffset = 0.0f;
        m_bHasTimeStamp = 0;
        return false;
    }
    std::memcpy(&m_TimeStamp, stamp, 8);
    std::memcpy(&m_TimeOffset, stamp + 8, 4);
    m_bHasTimeStamp = 1;
    return true;
}

bool TWaveFile::ReadMetadataChunk(RiffFile& file) {
    RiffChunk chunk;
    std::memset(m_Metadata, 0, sizeof m_Metadata);
    m_bHasMetadata = 0;
    if (!FindTopLevelChunk(file, wavefile::kMetadataChunkId, &chunk) || chunk.size < sizeof m_Metadata ||
        file.Read(m_Metadata, sizeof m_Metadata) != int64_t(sizeof m_Metadata)) {
        std::memset(m_Metadata, 0, sizeof m_Metadata);
        return false;
    }
    m_Metadata[sizeof m_Metadata - 1] = 0;  // a text that fills the buffer still ends
    m_bHasMetadata = 1;
    return true;
}

bool TWaveFile::ReadWaveFile(RiffFile& file, uint32_t* dataOffset, uint32_t* frames) {
    RiffChunk riff;
    riff.formType = FourCC("WAVE");
    if (file.Seek(0) < 0 || !file.Descend(riff, nullptr, RiffFile::Find::Riff)) {
        // No WAVE form anywhere at the top level: what the file starts with says why.
        uint8_t start[12] = {};
        const int64_t got = file.ReadAt(0, start, sizeof start);
        const char* cause = kNotWave;
        if (file.Length() == 0)
            cause = kEmptyFile;
        else if (got < 8 || std::memcmp(start, "RIFF", 4) != 0)
            cause = kNotRiff;
        else if (start[4] == 0 && start[5] == 0 && start[6] == 0 && start[7] == 0)
            cause = kEmptyRiff;
        ShowRefusal(cause, m_FileName);
        return false;
    }
    const int64_t formStart = file.Position();
    int64_t riffEnd = int64_t(riff.dataOffset) + riff.size + (riff.size & 1);
    RiffChunk data;
    data.id = FourCC("data");
    if (file.Descend(data, &riff, RiffFile::Find::Chunk))
        riffEnd = std::max(riffEnd, int64_t(data.dataOffset) + data.size + (data.size & 1));
    m_OnDiskRiffEnd = riffEnd;

    // The program's chunks come first, so that a damaged format still shows its own message.
    m_bHasCalibration = 0;
    std::memset(&m_Calibration, 0, sizeof m_Calibration);
    ReadCalibrationChunk(file);
    if (m_Calibration.Left.ChannelName[0] == 0) SetFixedText(m_Calibration.Left.ChannelName, "Left");
    if (m_Calibration.Right.ChannelName[0] == 0) SetFixedText(m_Calibration.Right.ChannelName, "Right");
    ReadTimeStampChunk(file);
    ReadMetadataChunk(file);

    RiffChunk fmt;
    fmt.id = FourCC("fmt ");
    std::string error = wavefile::kBadFormatMessage;
    bool formatOk = false;
    if (file.Seek(formStart) >= 0 && file.Descend(fmt, &riff, RiffFile::Find::Chunk)) {
        std::vector<uint8_t> body(std::min<uint32_t>(fmt.size, 4096));
        int64_t got = file.Read(body.data(), body.size());
        TWaveFormat format;
        formatOk = got > 0 && wavefile::DecodeFormatChunk(body.data(), size_t(got), &format, &error);
        if (formatOk) {
            m_Format = format;
            SetChannelScales(m_Scale[0], m_Scale[1]);  // normalisation of the file's format
        }
        file.Ascend(fmt);
    }
    if (!formatOk) {
        ShowRefusal(error, m_FileName);
        return false;
    }
    if (!file.Descend(data, &riff, RiffFile::Find::Chunk)) {
        ShowRefusal(kNoDataChunk, m_FileName);
        return false;
    }
    // A data chunk that declares more than the file holds gives the frames that are there.
    const int64_t fileLength = file.Length();
    int64_t onDisk = fileLength - int64_t(data.dataOffset);
    uint32_t bytes = uint32_t(std::clamp<int64_t>(onDisk, 0, data.size));
    const int64_t dataEnd = int64_t(data.dataOffset) + data.size + (data.size & 1);
    const int64_t tailEnd = std::min<int64_t>(int64_t(riff.dataOffset) + riff.size, fileLength);
    m_OnDiskDataEnd = dataEnd;
    m_bWroteBeyondData = false;
    m_RiffTail.clear();
    if (m_Mode == kFileMode && tailEnd > dataEnd) {
        try {
            m_RiffTail.resize(size_t(tailEnd - dataEnd));
        } catch (const std::bad_alloc&) {
            platform::ShowErrorMessage("WAVE_DATA_MEMORY");
            return false;
        }
        if (file.ReadAt(dataEnd, m_RiffTail.data(), m_RiffTail.size()) != int64_t(m_RiffTail.size())) return false;
        // A RIFF chunk of odd size ends with a pad byte: written again, the tail carries it, so
        // that the RIFF size counts it and the chunks after the RIFF chunk start where a reader
        // looks for them.
        if (m_RiffTail.size() & 1) m_RiffTail.push_back(0);
    }
    m_ForeignChunks.clear();
    for (int64_t at = m_OnDiskRiffEnd; m_Mode == kFileMode && at + 8 <= fileLength;) {
        uint32_t header[2];
        if (file.ReadAt(at, header, 8) != 8) break;
        const int64_t end = at + 8 + header[1] + (header[1] & 1);
        // The last chunk may lack its pad byte; it gets one when it is written again.
        const int64_t stored = std::min(end, fileLength);
        if (end > fileLength + (header[1] & 1)) break;  // not a chunk: what follows is left behind
        const bool own = header[0] >= wavefile::kOldCalibrationChunkId && header[0] <= wavefile::kMetadataChunkId;
        if (!own) {
            const size_t from = m_ForeignChunks.size();
            try {
                m_ForeignChunks.resize(from + size_t(end - at));
            } catch (const std::bad_alloc&) {
                platform::ShowErrorMessage("WAVE_DATA_MEMORY");
                return false;
            }
            if (file.ReadAt(at, m_ForeignChunks.data() + from, size_t(stored - at)) != stored - at) return false;
        }
        at = end;
    }
    *dataOffset = data.dataOffset;
    *frames = bytes / BlockBytes();
    m_DeclaredFrames = data.size / BlockBytes();
    m_RiffChunk = riff;
    m_DataChunk = data;
    m_DataChunk.size = *frames * BlockBytes();
    if (*frames == 0) {
        ShowRefusal(kNoFrames, m_FileName);
        return false;
    }
    return true;
}

bool TWaveFile::LoadIntoMemory() {
    RiffFile file;
    if (!file.Open(m_FileName, RiffFile::Mode::Read)) {
        ShowOpenFailure(m_FileName, errno, file.NotAFile(), m_FileName);
        return false;
    }
    uint32_t dataOffset = 0, frames = 0;
    if (!ReadWaveFile(file, &dataOffset, &frames)) return false;
    if (!Resize(frames)) {
        platform::ShowErrorMessage("WAVE_DATA_MEMORY");
        return false;
    }
    uint32_t bytes = frames * BlockBytes();
    if (file.ReadAt(dataOffset, m_pData, bytes) != int64_t(bytes)) {
        Resize(0);
        return false;
    }
    m_bModified = 0;
    file.Close();
    return true;
}

bool TWaveFile::OpenWorkingFile() {
    if (!m_hFile.Open(m_WorkFileName, RiffFile::Mode::ReadWrite)) {
        ShowOpenFailure(m_WorkFileName, errno, m_hFile.NotAFile(), m_FileName);
        m_bError = 1;
        return false;
    }
    uint32_t dataOffset = 0, frames = 0;
    if (!ReadWaveFile(m_hFile, &dataOffset, &frames)) {
        m_hFile.Close();
        m_bError = 1;
        return false;
    }
    m_DataOffset = dataOffset;
    m_FrameCapacity = frames;
    m_ByteCapacity = frames * BlockBytes();
    m_OnDiskChunks = ProgramChunkState();
    m_bModified = 0;
    SetPosition(m_Position <= m_FrameCapacity ? m_Position : 0);
    return true;
}

bool TWaveFile::CreateWorkingFile() {
    auto fail = [this] {
        m_hFile.Close();
        m_bError = 1;
        return false;
    };
    if (!m_hFile.Open(m_WorkFileName, RiffFile::Mode::Create)) return fail();
    // The header of an empty wave, complete: a reader of a recording cut off before its first
    // save finds the data chunk inside the RIFF chunk.
    auto header = wavefile::BuildHeader(m_Format, 0);
    if (m_hFile.Write(header.data(), header.size()) != int64_t(header.size())) return fail();
    m_RiffChunk = {FourCC("RIFF"), 36, FourCC("WAVE"), 8, true};
    m_DataChunk = {FourCC("data"), 0, 0, 44, true};
    m_DataOffset = 44;
    m_OnDiskRiffEnd = 44;
    m_OnDiskChunks = ProgramChunkState();
    m_FrameCapacity = m_ByteCapacity = 0;
    m_Position = 0;
    SetPosition(0);
    return true;
}

// ---------------------------------------------------------------- position and samples

void TWaveFile::SetPosition(uint32_t frame) {
    TWaveData::SetPosition(frame);
    if (m_Mode == kFileMode && m_hFile.IsOpen()) {
        if (m_hFile.Seek(int64_t(m_DataOffset) + int64_t(frame) * BlockBytes()) < 0) m_bError = 1;
    }
}

std::unique_ptr<TWaveData> TWaveFile::LoadRange(uint32_t start, uint32_t end) const {
    auto range = std::make_unique<TWaveData>(end - start, m_Format, false);
    if (range->m_bError || !range->m_pData) return nullptr;
    range->m_Scale[0] = m_Scale[0];
    range->m_Scale[1] = m_Scale[1];
    range->m_Norm[0] = m_Norm[0];
    range->m_Norm[1] = m_Norm[1];
    int64_t got =
        m_hFile.ReadAt(int64_t(m_DataOffset) + int64_t(start) * BlockBytes(), range->m_pData, range->m_ByteCapacity);
    if (got < 0) return nullptr;
    range->m_Length = uint32_t(got) / BlockBytes();
    return range;
}

bool TWaveFile::StoreFrames(uint32_t start, const TWaveData& frames) {
    // Changed frames are found nowhere else: the copy is no longer one that a later start removes.
    if (m_WorkKind == WorkingFileKind::Copy) SetWorkingFileKind(WorkingFileKind::Unsaved);
    return m_hFile.WriteAt(int64_t(m_DataOffset) + int64_t(start) * BlockBytes(), frames.m_pData,
                           frames.m_ByteCapacity);
}

float TWaveFile::ReadSample(uint32_t frame, int channel, bool normalise) const {
    if (m_Mode != kFileMode) return TWaveData::ReadSample(frame, channel, normalise);
    std::unique_ptr<TWaveData> one;
    if (frame < m_FrameCapacity && m_hFile.IsOpen()) one = LoadRange(frame, frame + 1);
    if (!one || one->m_Length == 0) return normalise ? 0.0f : float(m_Format.ZeroLevel);
    return one->ReadSample(0, channel, normalise);
}

bool TWaveFile::WriteSample(uint32_t frame, int channel, float value) {
    if (m_Mode != kFileMode) return TWaveData::WriteSample(frame, channel, value);
    if (frame >= m_FrameCapacity || !m_hFile.IsOpen()) return false;
    auto one = LoadRange(frame, frame + 1);
    if (!one || !one->WriteSample(0, channel, value) || !StoreFrames(frame, *one)) return false;
    m_Length = std::max(m_Length, frame + 1);
    m_bModified = 1;
    return true;
}

const uint8_t* TWaveFile::ReadIntoThreadBuffer(uint32_t start, uint32_t count) const {
    const size_t bytes = size_t(count) * BlockBytes();
    if (bytes > kReadBufferBytes) return nullptr;
    // An analysis block at a time, Post Process asks for every frame of the file twice: the
    // frames go through bytes this thread keeps, and a read that goes on from them reads ahead.
    // They serve only while the file stands as it was read (its version), so no write is missed.
    thread_local KeptRead kept;
    const int64_t offset = int64_t(m_DataOffset) + int64_t(start) * BlockBytes();
    const uint64_t version = m_hFile.Version();
    const bool sameFile = kept.version == version;
    const int64_t keptEnd = kept.offset + int64_t(kept.bytes);
    if (sameFile && offset >= kept.offset && offset + int64_t(bytes) <= keptEnd)
        return kept.buffer.get() + (offset - kept.offset);
    size_t want = bytes;
    if (sameFile && offset >= kept.offset && offset <= keptEnd) {
        const int64_t dataLeft = int64_t(m_DataOffset) + int64_t(m_FrameCapacity) * BlockBytes() - offset;
        want = std::max(bytes, size_t(std::clamp<int64_t>(dataLeft, 0, int64_t(kReadAheadBytes))));
    }
    kept.version = 0;
    if (kept.capacity < want) {
        kept.buffer.reset();
        kept.capacity = 0;
        kept.buffer.reset(new (std::nothrow) uint8_t[want]);
        if (!kept.buffer) return nullptr;
        kept.capacity = want;
    }
    const int64_t got = m_hFile.ReadAt(offset, kept.buffer.get(), want);
    if (got < 0) return nullptr;
    // Frames past the end of what the file holds read as zeros, as in a loaded range.
    std::memset(kept.buffer.get() + got, 0, want - size_t(got));
    kept.version = version;
    kept.offset = offset;
    kept.bytes = want;
    return kept.buffer.get();
}

bool TWaveFile::ReadBlock(void* dst, uint32_t start, uint32_t count, int channel) const {
    if (m_Mode != kFileMode) return TWaveData::ReadBlock(dst, start, count, channel);
    if (!m_hFile.IsOpen() || uint64_t(start) + count > m_FrameCapacity) return false;
    if (!dst) return false;
    if (size_t(count) * BlockBytes() > kReadBufferBytes) {
        auto range = LoadRange(start, start + count);
        return range && range->ReadBlock(dst, 0, count, channel);
    }
    const uint8_t* frames = ReadIntoThreadBuffer(start, count);
    return frames && CopyFramesOut(dst, frames, count, m_Format, channel);
}

bool TWaveFile::ReadBothChannels(void* left, void* right, uint32_t start, uint32_t count) const {
    if (m_Format.NumChannels != 2 || !left || !right) return false;
    const uint8_t* frames = nullptr;
    if (m_Mode != kFileMode) {
        if (!m_pData || uint64_t(start) + count > m_FrameCapacity) return false;
        frames = m_pData + size_t(start) * BlockBytes();
    } else {
        if (!m_hFile.IsOpen() || uint64_t(start) + count > m_FrameCapacity) return false;
        if (size_t(count) * BlockBytes() > kReadBufferBytes)
            return ReadBlock(left, start, count, 0) && ReadBlock(right, start, count, 1);
        frames = ReadIntoThreadBuffer(start, count);
        if (!frames) return false;
    }
    return CopyChannelsOut(left, right, frames, count, m_Format);
}

bool TWaveFile::ReadFrames(uint32_t start, TWaveData& frames) const {
    frames.m_Length = 0;
    const uint32_t block = BlockBytes();
    if (!frames.m_pData || block == 0 || frames.m_Format.NumChannels != m_Format.NumChannels ||
        frames.m_Format.BytesPerSample != m_Format.BytesPerSample || start >= m_FrameCapacity)
        return false;
    const uint32_t count = std::min(frames.m_FrameCapacity, m_FrameCapacity - start);
    if (m_Mode != kFileMode) {
        if (!m_pData) return false;
        std::memcpy(frames.m_pData, m_pData + size_t(start) * block, size_t(count) * block);
        frames.m_Length = count;
        return count > 0;
    }
    if (!m_hFile.IsOpen()) return false;
    const int64_t got =
        m_hFile.ReadAt(int64_t(m_DataOffset) + int64_t(start) * block, frames.m_pData, size_t(count) * block);
    if (got <= 0) return false;
    frames.m_Length = uint32_t(got) / block;
    return frames.m_Length > 0;
}

bool TWaveFile::WriteBlock(const void* src, uint32_t start, uint32_t count, int channel) {
    if (m_Mode != kFileMode) return TWaveData::WriteBlock(src, start, count, channel);
    if (!m_hFile.IsOpen() || uint64_t(start) + count > m_FrameCapacity) return false;
    auto range = LoadRange(start, start + count);
    if (!range || !range->WriteBlock(src, 0, count, channel) || !StoreFrames(start, *range)) return false;
    m_bModified = 1;
    return true;
}

void TWaveFile::MinMax(uint32_t start, uint32_t end, float* max, float* min, int channel, bool normalise,
                       bool rms) const {
    if (m_Mode != kFileMode) return TWaveData::MinMax(start, end, max, min, channel, normalise, rms);
    if (!m_hFile.IsOpen() || start >= m_FrameCapacity) return;
    end = std::min(end, m_FrameCapacity);
    if (end <= start) return;
    auto range = LoadRange(start, end);
    if (range) range->MinMax(0, end - start, max, min, channel, normalise, rms);
}

bool TWaveFile::ReadNext(void* dst, uint32_t bytes) {
    if (!dst || bytes == 0 || m_Position >= m_FrameCapacity) return false;
    const uint32_t block = BlockBytes();
    uint32_t available = (m_FrameCapacity - m_Position) * block;
    uint32_t wanted = std::min(bytes, available);
    uint32_t got = 0;
    if (m_Mode == kFileMode) {
        if (!m_hFile.IsOpen()) return false;
        int64_t n = m_hFile.ReadAt(int64_t(m_DataOffset) + int64_t(m_Position) * block, dst, wanted);
        got = n > 0 ? uint32_t(n) : 0;
    } else {
        if (!m_pData) return false;
        std::memcpy(dst, m_pData + size_t(m_Position) * block, wanted);
        got = wanted;
    }
    std::memset(static_cast<uint8_t*>(dst) + got, 0, bytes - got);
    if (got == 0) return false;
    SetPosition(std::min(m_FrameCapacity, m_Position + got / block));
    return true;
}

bool TWaveFile::AppendNext(const void* src, uint32_t bytes) {
    const uint32_t block = BlockBytes();
    if (!src || bytes < block || m_bPaused) return false;
    uint32_t frames = bytes / block;
    if (m_Mode == kFileMode) {
        SetPosition(m_Position);  // the file stands where the frames go
        if (!RawWrite(src, frames * block)) return false;
        AddBlockEnergy(src, frames);
        m_Position += frames;
        if (m_Position > m_FrameCapacity) {
            m_FrameCapacity = m_Position;
            m_ByteCapacity = m_Position * block;
        }
    } else {
        if (!m_pData || m_Position >= m_FrameCapacity) return false;
        uint32_t fit = std::min(frames, m_FrameCapacity - m_Position);
        std::memcpy(m_pData + size_t(m_Position) * block, src, size_t(fit) * block);
        m_Position += fit;
        AccumulateEnergy(m_Position);
    }
    m_Length = std::max(m_Length, m_Position);
    m_bModified = 1;
    return true;
}

double TWaveFile::IntegrateSegment(float startSeconds, float endSeconds, int channel) {
    uint32_t start = SecondsToFrames(startSeconds), end = SecondsToFrames(endSeconds);
    if (start >= end || start > m_FrameCapacity) return 0.0;
    if (m_Mode != kFileMode) return MeanSquare(start, end, channel);
    end = std::min(end, m_FrameCapacity);
    if (end <= start || !m_hFile.IsOpen()) return 0.0;
    auto range = LoadRange(start, end);
    if (!range) {
        platform::ShowErrorMessage("TWaveFile - insufficient memory available for integrating segment");
        return 0.0;
    }
    return range->MeanSquare(0, end - start, channel);
}

double TWaveFile::SumSegment(float startSeconds, float endSeconds, int channel) {
    uint32_t start = SecondsToFrames(startSeconds), end = SecondsToFrames(endSeconds);
    if (start >= end || start > m_FrameCapacity) return 0.0;
    if (m_Mode != kFileMode) return SumAbs(start, end, channel);
    end = std::min(end, m_FrameCapacity);
    if (end <= start || !m_hFile.IsOpen()) return 0.0;
    auto range = LoadRange(start, end);
    if (!range) {
        platform::ShowErrorMessage("TWaveFile - insufficient memory available for summing segment");
        return 0.0;
    }
    return range->SumAbs(0, end - start, channel);
}

uint32_t TWaveFile::RawRead(void* dst, uint32_t bytes) {
    if (m_Mode != kFileMode || !m_hFile.IsOpen() || bytes == 0) return 0;
    int64_t n = m_hFile.Read(dst, bytes);
    return n > 0 ? uint32_t(n) : 0;
}

bool TWaveFile::RawWrite(const void* src, uint32_t bytes) {
    if (m_Mode != kFileMode || !m_hFile.IsOpen() || bytes == 0 || m_bPaused) return false;
    int64_t end = m_hFile.Position() + bytes - int64_t(m_DataOffset);
    // Sizes and offsets in the file are 32-bit: data that grew past what they can describe
    // (with the chunks that follow it) would leave a size that wrapped round, and a file
    // that reads as almost empty. The recording ends there instead.
    if (int64_t(m_DataOffset) + end + 1 + int64_t(m_RiffTail.size() + m_ForeignChunks.size()) + kProgramChunksBytes >
        int64_t(UINT32_MAX)) {
        m_bError = 1;
        return false;
    }
    if (m_WorkKind == WorkingFileKind::Copy) SetWorkingFileKind(WorkingFileKind::Unsaved);
    if (int64_t(m_DataOffset) + end > m_OnDiskDataEnd) m_bWroteBeyondData = true;
    m_DataChunk.dirty = true;
    if (end > int64_t(m_ByteCapacity)) m_RiffChunk.dirty = true;
    if (m_hFile.Write(src, bytes) != int64_t(bytes)) {
        m_bError = 1;
        return false;
    }
    // The size in the data chunk header covers every byte written, so the file is readable
    // whenever the program stops. A write inside the data never shrinks it.
    if (!WriteDataSize(uint32_t(std::max<int64_t>(end, m_DataChunk.size)))) {
        m_bError = 1;
        return false;
    }
    return true;
}

bool TWaveFile::WriteDataSize(uint32_t size) {
    uint8_t field[4] = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
    if (!m_hFile.WriteAt(int64_t(m_DataOffset) - 4, field, 4)) return false;
    if (size & 1) {
        const uint8_t pad = 0;
        if (!m_hFile.WriteAt(int64_t(m_DataOffset) + size, &pad, 1)) return false;
    }
    m_DataChunk.size = size;
    m_DataChunk.dirty = false;
    // The RIFF chunk must hold the data too: a reader that keeps within the RIFF size (Python's
    // wave module among them) finds no frame of a recording cut off before its save otherwise.
    // Data that grew past the RIFF end moves it; what lies inside it stays as it was.
    const int64_t riffSize = int64_t(m_DataOffset) + size + (size & 1) - int64_t(m_RiffChunk.dataOffset);
    if (m_RiffChunk.dataOffset >= 4 && riffSize > int64_t(m_RiffChunk.size) && riffSize <= int64_t(UINT32_MAX)) {
        const uint32_t value = uint32_t(riffSize);
        const uint8_t riff[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        if (!m_hFile.WriteAt(int64_t(m_RiffChunk.dataOffset) - 4, riff, 4)) return false;
        m_RiffChunk.size = value;
    }
    return true;
}

bool TWaveFile::CloseRiffChunk(bool cutAfter) {
    const int64_t dataEnd = int64_t(m_DataOffset) + m_DataChunk.size + (m_DataChunk.size & 1);
    int64_t riffEnd = dataEnd + int64_t(m_RiffTail.size());
    // The RIFF chunk need not start the file (a reader finds it after leading bytes): its size
    // field is the four bytes before its form type.
    const int64_t sizeField = int64_t(m_RiffChunk.dataOffset) - 4;
    uint32_t size = uint32_t(riffEnd - m_RiffChunk.dataOffset);
    uint8_t field[4] = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
    if (cutAfter && !m_RiffTail.empty() && !m_hFile.WriteAt(dataEnd, m_RiffTail.data(), m_RiffTail.size()))
        return false;
    if (cutAfter && !m_ForeignChunks.empty() &&
        !m_hFile.WriteAt(riffEnd, m_ForeignChunks.data(), m_ForeignChunks.size()))
        return false;
    if ((cutAfter && !m_hFile.Truncate(riffEnd + int64_t(m_ForeignChunks.size()))) ||
        !m_hFile.WriteAt(sizeField, field, 4))
        return false;
    m_RiffChunk.size = size;
    m_RiffChunk.dirty = false;
    m_OnDiskRiffEnd = riffEnd;
    if (cutAfter) {
        m_OnDiskDataEnd = dataEnd;
        m_bWroteBeyondData = false;
    }
    return true;
}

// ---------------------------------------------------------------- program chunks

std::vector<uint8_t> TWaveFile::ProgramChunkState() const {
    std::vector<uint8_t> state;
    auto add = [&state](const void* p, size_t n) {
        auto* b = static_cast<const uint8_t*>(p);
        state.insert(state.end(), b, b + n);
    };
    const uint8_t flags[3] = {m_bHasCalibration, m_bHasTimeStamp, m_bHasMetadata};
    add(flags, 3);
    if (m_bHasCalibration) add(&m_Calibration, sizeof m_Calibration);
    if (m_bHasTimeStamp) {
        add(&m_TimeStamp, 8);
        add(&m_TimeOffset, 4);
    }
    if (m_bHasMetadata) add(m_Metadata, sizeof m_Metadata);
    return state;
}

bool TWaveFile::WriteProgramChunk(RiffFile& file, ProgramChunk which) {
    uint8_t stamp[wavefile::kTimeStampChunkBytes] = {};
    const void* data = nullptr;
    uint32_t id = 0, size = 0;
    switch (which) {
    case ProgramChunk::Calibration:
        if (!m_bHasCalibration) return true;
        id = wavefile::kCalibrationChunkId, data = &m_Calibration, size = sizeof m_Calibration;
        break;
    case ProgramChunk::TimeStamp:
        if (!m_bHasTimeStamp) return true;
        std::memcpy(stamp, &m_TimeStamp, 8);
        std::memcpy(stamp + 8, &m_TimeOffset, 4);
        id = wavefile::kTimeStampChunkId, data = stamp, size = sizeof stamp;
        break;
    case ProgramChunk::Metadata:
        if (!m_bHasMetadata) return true;
        id = wavefile::kMetadataChunkId, data = m_Metadata, size = sizeof m_Metadata;
        break;
    }
    ChunkMessages messages = MessagesFor(int(which));
    RiffChunk chunk;
    chunk.id = id;
    if (!file.CreateChunk(chunk)) {
        m_WriteError = errno;
        platform::ShowErrorMessage(messages.create);
        if (which == ProgramChunk::Calibration) m_bHasCalibration = 0;
        return false;
    }
    if (file.Write(data, size) != int64_t(size) || !file.Ascend(chunk)) {
        m_WriteError = errno;
        platform::ShowErrorMessage(messages.write);
        if (which == ProgramChunk::Calibration) m_bHasCalibration = 0;
        return false;
    }
    return true;
}

bool TWaveFile::AppendProgramChunk(const std::string& fileName, ProgramChunk which) {
    uint8_t has = which == ProgramChunk::Calibration ? m_bHasCalibration
                  : which == ProgramChunk::TimeStamp ? m_bHasTimeStamp
                                                     : m_bHasMetadata;
    if (fileName.empty() || !has) return true;
    RiffFile file;
    if (!file.Open(fileName, RiffFile::Mode::ReadWrite)) {
        m_WriteError = errno;
        return false;
    }
    bool ok = file.Seek(0, RiffFile::Origin::End) >= 0 && WriteProgramChunk(file, which);
    if (!file.Close()) {
        if (ok) m_WriteError = errno;
        ok = false;
    }
    return ok;
}

bool TWaveFile::AppendCalibrationChunk(const std::string& fileName) {
    return AppendProgramChunk(fileName, ProgramChunk::Calibration);
}

bool TWaveFile::AppendTimeStampChunk(const std::string& fileName) {
    return AppendProgramChunk(fileName, ProgramChunk::TimeStamp);
}

bool TWaveFile::AppendMetadataChunk(const std::string& fileName) {
    return AppendProgramChunk(fileName, ProgramChunk::Metadata);
}

// ---------------------------------------------------------------- saving

bool TWaveFile::Save() {
    m_SaveFailure.clear();
    m_WriteError = 0;
    return m_Mode == kFileMode ? SaveStreamed() : SaveMemory();
}

void TWaveFile::NoteWriteFailure(int error) {
    if (!m_SaveFailure.empty()) return;
    if (m_WriteError != 0) error = m_WriteError;
    m_SaveFailure = std::string("Writing it failed") + (error != 0 ? std::string(": ") + std::strerror(error) : "") + ".";
}

bool TWaveFile::SaveMemory() {
    if (m_Mode == kFileMode || m_bUnnamed) return false;
    bool closeFailed = false;
    auto write = [&](const std::string& path) {
        RiffFile file;
        uint32_t bytes = m_Length * BlockBytes();
        auto header = wavefile::BuildHeader(m_Format, bytes);
        const uint8_t pad = 0;
        bool ok = file.Open(path, RiffFile::Mode::Create) &&
                  file.Write(header.data(), header.size()) == int64_t(header.size()) &&
                  (bytes == 0 || file.Write(m_pData, bytes) == int64_t(bytes)) &&
                  ((bytes & 1) == 0 || file.Write(&pad, 1) == 1);
        if (!ok) {
            file.Close();
            return false;
        }
        WriteProgramChunk(file, ProgramChunk::Calibration);
        WriteProgramChunk(file, ProgramChunk::TimeStamp);
        WriteProgramChunk(file, ProgramChunk::Metadata);
        closeFailed = !file.Close();
        return !closeFailed;
    };
    if (!platform::ReplaceFileSafely(m_FileName, write)) {
        m_SaveFailure = platform::ReplaceFailureReason();
        if (closeFailed) platform::ShowErrorMessage(kCloseFailed);
        m_bError = 1;
        return false;
    }
    m_bModified = 0;
    m_bUnnamed = 0;
    return true;
}

bool TWaveFile::UpdateInPlace() {
    const int64_t dataEnd = int64_t(m_DataOffset) + m_DataChunk.size + (m_DataChunk.size & 1);
    const int64_t riffEnd = dataEnd + int64_t(m_RiffTail.size());
    std::vector<uint8_t> state = ProgramChunkState();
    // Data that grew and was cut back again ends where it did, but wrote over what followed.
    bool rewrite =
        dataEnd != m_OnDiskDataEnd || m_bWroteBeyondData || riffEnd != m_OnDiskRiffEnd || state != m_OnDiskChunks;
    if (!CloseRiffChunk(rewrite)) return false;
    if (!rewrite) return true;
    // The data grew over the chunks that followed it, shrank away from them, or the chunks
    // changed: they are written again after the RIFF chunk.
    if (m_hFile.Seek(riffEnd + int64_t(m_ForeignChunks.size())) < 0) return false;
    bool ok = WriteProgramChunk(m_hFile, ProgramChunk::Calibration);
    ok = WriteProgramChunk(m_hFile, ProgramChunk::TimeStamp) && ok;
    ok = WriteProgramChunk(m_hFile, ProgramChunk::Metadata) && ok;
    m_OnDiskChunks = ProgramChunkState();
    return ok;
}

bool TWaveFile::DeliverWorkingFile(bool closing) {
    const char* copyFailed = closing ? "TWaveFile - failure copying temporary backup file"
                                     : "TWaveFile - failure copying temporary backup file.";
    if (m_bTempCopy) {
        if (!CopyToTarget(m_WorkFileName, m_FileName, m_Length)) return false;
        if (closing) platform::DeleteFile(m_WorkFileName);
        return true;
    }
    if (!m_bNew) {
        // The working file is the user's own file under another name: it is copied, and it
        // stays where it is.
        if (!CopyToTarget(m_WorkFileName, m_FileName, m_Length)) return false;
    } else {
        // A name that is a symbolic link gets the recording in the file it links to.
        std::error_code ec;
        std::string real = std::filesystem::weakly_canonical(m_FileName, ec).string();
        if (ec || real.empty()) real = m_FileName;
        const mode_t permissions = platform::PermissionsForReplacing(real);
        std::filesystem::rename(m_WorkFileName, real, ec);
        if (!ec) {
            ::chmod(real.c_str(), permissions);
        } else {
            auto copy = [this](const std::string& path) { return platform::CopyFile(m_WorkFileName, path); };
            if (!platform::ReplaceFileSafely(m_FileName, copy)) {
                m_SaveFailure = platform::ReplaceFailureReason();
                platform::ShowErrorMessage(copyFailed);
                return false;
            }
            platform::DeleteFile(m_WorkFileName);
        }
    }
    m_WorkFileName = m_FileName;
    m_bUnnamed = 0;
    return true;
}

bool TWaveFile::FinishWorkingFile(bool* chunksWritten) {
    if (!CloseRiffChunk(true)) {
        // The working file stays open: closed, a later save would find nothing to do and the
        // destructor would delete a recording that was never delivered.
        m_bError = 1;
        return false;
    }
    if (!m_hFile.Close()) {
        platform::ShowErrorMessage(kCloseFailed);
        OpenWorkingFile();
        return false;
    }
    bool ok = AppendCalibrationChunk(m_WorkFileName);
    ok = AppendTimeStampChunk(m_WorkFileName) && ok;
    ok = AppendMetadataChunk(m_WorkFileName) && ok;
    *chunksWritten = ok;
    return true;
}

bool TWaveFile::SaveStreamed() {
    if (m_Mode != kFileMode) return false;
    if (!m_hFile.IsOpen()) return true;
    m_bSaveFailed = true;
    const uint32_t resume = m_Position;
    if (!WriteDataSize(m_Length * BlockBytes())) {
        NoteWriteFailure(errno);
        m_bError = 1;
        return false;
    }
    if (WorkingFileIsTarget()) {
        if (!UpdateInPlace()) {
            NoteWriteFailure(errno);
            m_bError = 1;
            return false;
        }
        m_bModified = 0;
        m_bSaveFailed = false;
        // The data chunk on disk now ends with the valid frames; what lay after them is gone.
        m_FrameCapacity = m_Length;
        m_ByteCapacity = m_Length * BlockBytes();
        SetPosition(std::min(resume, m_FrameCapacity));
        return true;
    }
    bool ok = false;
    if (!FinishWorkingFile(&ok)) {
        NoteWriteFailure(errno);
        return false;
    }
    if (!ok) NoteWriteFailure(errno);
    ok = DeliverWorkingFile(false) && ok;
    // The working file is open again whatever happened, so that nothing recorded is lost.
    bool reopened = OpenWorkingFile();
    m_Length = std::min(m_Length, m_FrameCapacity);
    SetPosition(std::min(resume, m_FrameCapacity));
    if (!ok || !reopened) return false;
    m_bNew = 0;
    m_bModified = 0;
    m_bSaveFailed = false;
    // A working copy left beside the saved file is its equal now.
    if (m_bTempCopy && !WorkingFileIsTarget()) SetWorkingFileKind(WorkingFileKind::Copy);
    return true;
}

bool TWaveFile::SaveAndClose() {
    m_SaveFailure.clear();
    m_WriteError = 0;
    if (m_Mode != kFileMode) return SaveMemory();
    if (!m_hFile.IsOpen()) return true;
    m_bSaveFailed = true;
    if (!WriteDataSize(m_Length * BlockBytes())) {
        NoteWriteFailure(errno);
        m_bError = 1;
        return false;
    }
    if (WorkingFileIsTarget()) {
        bool ok = UpdateInPlace();
        if (!ok) NoteWriteFailure(errno);
        if (!m_hFile.Close()) {
            NoteWriteFailure(errno);
            platform::ShowErrorMessage(kCloseFailed);
            ok = false;
        }
        if (!ok) {
            m_bError = 1;
            return false;
        }
        m_bModified = 0;
        m_bSaveFailed = false;
        ClearAfterClose();
        return true;
    }
    bool ok = false;
    if (!FinishWorkingFile(&ok)) {
        NoteWriteFailure(errno);
        return false;
    }
    if (!ok) NoteWriteFailure(errno);
    if (!DeliverWorkingFile(true)) {
        OpenWorkingFile();
        return false;
    }
    m_bModified = 0;
    m_bSaveFailed = false;
    ClearAfterClose();
    return ok;
}

void TWaveFile::ClearAfterClose() {
    DropUndo();
    m_FileName.clear();
    m_WorkFileName.clear();
    m_UndoFileName.clear();
    m_TempFolder.clear();
    std::memset(&m_Calibration, 0, sizeof m_Calibration);
    m_bHasCalibration = 0;
    m_bUnnamed = 0;
    m_bNew = 0;
    m_bTempCopy = 0;
    m_WorkKind = WorkingFileKind::Unsaved;
    m_bCanUndo = 0;
    m_UndoStart = m_UndoEnd = 0;
    m_DataOffset = 44;
    m_FrameCapacity = m_ByteCapacity = 0;
    m_Position = 0;
    m_Length = 0;
}

bool TWaveFile::CopyToTarget(const std::string& workName, const std::string& targetName, uint32_t) {
    // The working file already ends with this wave's own chunks, so the target is its copy.
    platform::WaitCursor wait;
    const bool copied = platform::ReplaceFileSafely(
        targetName, [&workName](const std::string& path) { return platform::CopyFile(workName, path); });
    if (!copied) m_SaveFailure = platform::ReplaceFailureReason();
    return copied;
}

// ---------------------------------------------------------------- calibration

void TWaveFile::SetCalibration(const CalibrationBlock& block) {
    if (std::memcmp(&block, &m_Calibration, sizeof block) != 0) {
        m_bCalibrationChanged = 1;
        m_bModified = 1;
    }
    if (m_FrameCapacity == 0) {
        m_bCalibrationChanged = 0;
        m_bModified = 0;
    }
    m_Calibration = block;
    m_bHasCalibration = 1;
}

void TWaveFile::SetChannelCalibrations(const CalibrationSettings& left, const CalibrationSettings& right) {
    CalibrationBlock block{};
    block.Left = left;
    block.Right = right;
    SetCalibration(block);
}

void TWaveFile::GetChannelCalibration(CalibrationSettings* out, int channel) const {
    if (!out) return;
    if (channel == 0) *out = m_Calibration.Left;
    if (channel == 1) *out = m_Calibration.Right;
}
