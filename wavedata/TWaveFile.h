#pragma once
// A sample buffer bound to a wave file: the open wave of the analyzer, the recording target,
// and the carrier of undo copies and clipboard waves.
//
// Two storage modes:
// - memory mode (0): the whole file is read into the sample block and written back whole;
// - file mode (1): the frames stay on disk in a working file that the object keeps open. The
//   working file is the named file itself, a temporary copy of it, or a new temporary file
//   for a recording. Every appended block rewrites the data chunk size, and the RIFF size with
//   it when the data reaches past the RIFF chunk's end, so a recording cut off at any moment
//   leaves a file that every reader reads up to the last block; the final RIFF size and the
//   program's chunks (calibration 102, time stamp 103, metadata 104, after the RIFF chunk) are
//   written when the wave is saved.
//
// Ownership: the object owns its working file while it is a temporary one, and its undo file;
// both are deleted when it is destroyed. Temporary files are made with the prefix "wav" in the
// object's temporary folder, named by what they hold (TemporaryWaveNames.h): a copy of the named
// file is renamed to the form of unsaved frames when frames are first written into it, and back
// once a save has made the named file its equal again. A working file that is the user's named file is never deleted or
// moved. The edits (delete, copy, insert, mute, one level of undo, cut, copy and paste through
// the clipboard service) move frames in blocks of 4096 through ReadNext and AppendNext, so a
// file-mode wave is never loaded whole.
//
// Threads: GUI thread only. Failures set m_bError or give false; messages go through the
// message box service in the texts the callers' users know.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/RiffFile.h"
#include "wavedata/CalibrationBlock.h"
#include "wavedata/TWaveData.h"
#include "wavedata/TemporaryWaveNames.h"

class TWaveFile : public TWaveData {
public:
    static constexpr uint16_t kMemoryMode = 0;
    static constexpr uint16_t kFileMode = 1;
    static constexpr uint16_t kUndoInsert = 0;
    static constexpr uint16_t kUndoOverwrite = 1;
    static constexpr uint16_t kUndoCut = 2;
    static constexpr uint32_t kCopyBlockFrames = 4096;

    uint8_t m_bUnnamed = 0;             // no target name yet; a memory-mode save is refused
    uint8_t m_bCanUndo = 0;             // an undo record exists
    uint8_t m_bHasCalibration = 0;      // m_Calibration holds a calibration block
    uint8_t m_bCalibrationChanged = 0;  // SetCalibration changed the block since reading
    uint16_t m_Mode = kMemoryMode;
    uint8_t m_bNew = 0;       // the working file is a new temporary that the first save renames
    uint8_t m_bTempCopy = 0;  // file mode works on a temporary copy, deleted with the object
    std::string m_TempFolder;
    std::string m_FileName;      // the named (target) file
    std::string m_WorkFileName;  // the working file (file mode)
    std::string m_UndoFileName;  // empty when there is no undo file
    uint32_t m_UndoStart = 0;
    uint32_t m_UndoEnd = 0;
    uint16_t m_UndoKind = kUndoInsert;
    uint32_t m_DataOffset = 44;  // byte offset of frame 0 in the working file
    // The frames the data chunk declared when the file was read; more than the length when the
    // file ends before its data does (a damaged or cut-off file, opened with what it has).
    uint32_t m_DeclaredFrames = 0;
    CalibrationBlock m_Calibration{};
    platform::RiffFile m_hFile;  // the open working file (file mode)
    platform::RiffChunk m_RiffChunk;
    platform::RiffChunk m_DataChunk;

    // What reading a wave file's headers found, without loading its frames or telling anyone.
    struct FileCheck {
        bool readable = false;  // it opens as a wave file with frames
        std::string refusal;    // why not, as the open would say it (cause, blank line, name);
                                // empty for a file that does not exist
        uint32_t declaredFrames = 0;
        uint32_t foundFrames = 0;  // fewer than declared when the file ends early
    };
    static FileCheck CheckFile(const std::string& name);

    // Opens an existing file in memory or file mode; tempCopy makes file mode work on a
    // temporary copy. An empty tempFolder means the system's temporary folder. Failure sets
    // m_bError (with a message only for the damaged-file cases).
    TWaveFile(const std::string& name, uint16_t mode, bool tempCopy, const std::string& tempFolder);
    // A new, unnamed memory-mode wave of `frames` capacity and length 0.
    TWaveFile(uint32_t frames, const TWaveFormat& format, const std::string& tempFolder);
    // A new, unnamed file-mode wave streaming into a new temporary working file, named as a
    // recording's, or as a file job's output (`kind` Output) that a later start may remove.
    TWaveFile(const TWaveFormat& format, bool tempCopy, const std::string& tempFolder,
              WorkingFileKind kind = WorkingFileKind::Unsaved);
    ~TWaveFile() override;

    void SetFileName(const std::string& name);
    // Renames a temporary working file to the name form of `kind`; the user's own file keeps its
    // name. False, with the name as it was, when it cannot be renamed.
    bool SetWorkingFileKind(WorkingFileKind kind);
    WorkingFileKind GetWorkingFileKind() const { return m_WorkKind; }
    // The working file outlives the object, as a cut-off recording does: the program ends with
    // changes nobody saved, and the next start names the file.
    void KeepWorkingFile() { m_bKeepWorkingFile = true; }

    // Moves the position; in file mode the working file stands at that frame.
    void SetPosition(uint32_t frame) override;

    // The sample operations of TWaveData, on the file in file mode (position kept; WriteSample
    // raises the length but does not move the position there).
    float ReadSample(uint32_t frame, int channel, bool normalise) const;
    bool WriteSample(uint32_t frame, int channel, float value);
    bool ReadBlock(void* dst, uint32_t start, uint32_t count, int channel) const;
    // ReadBlock of channels 0 and 1 of a stereo wave at once, each frame read once; false for a
    // wave of other than two channels.
    bool ReadBothChannels(void* left, void* right, uint32_t start, uint32_t count) const;
    // Copies the frames from `start` into `frames` (a buffer of this file's channels and sample
    // width), as many as it holds and the data has, in one read; its length becomes the number
    // copied. False when none could be copied. The position does not move.
    bool ReadFrames(uint32_t start, TWaveData& frames) const;
    bool WriteBlock(const void* src, uint32_t start, uint32_t count, int channel);
    void MinMax(uint32_t start, uint32_t end, float* max, float* min, int channel, bool normalise, bool rms) const;

    // Sequential read of up to `bytes` at the position, the rest of dst zero-filled; the
    // position advances by the frames read. False when the position is at the capacity or
    // nothing could be read.
    bool ReadNext(void* dst, uint32_t bytes);
    // Sequential write of whole frames at the position (the recording path). Refused without
    // data or while m_bPaused is set. Memory mode writes what fits below the capacity; file mode
    // grows the data chunk.
    bool AppendNext(const void* src, uint32_t bytes);
    // Mean square / sum of magnitudes of normalised samples of one channel over a time range;
    // 0 for an empty range.
    double IntegrateSegment(float startSeconds, float endSeconds, int channel);
    double SumSegment(float startSeconds, float endSeconds, int channel);

    // File-mode primitives at the file's current position.
    uint32_t RawRead(void* dst, uint32_t bytes);
    bool RawWrite(const void* src, uint32_t bytes);

    bool Save();
    // Why the last Save or SaveAndClose could not put the file in place, as a sentence for the
    // user (empty when it did, or failed otherwise).
    const std::string& SaveFailure() const { return m_SaveFailure; }
    bool SaveMemory();
    bool SaveStreamed();
    // Ends a disk recording: saves, closes and leaves the object empty and without names.
    bool SaveAndClose();
    bool CopyToTarget(const std::string& workName, const std::string& targetName, uint32_t frames);
    bool AppendCalibrationChunk(const std::string& fileName);
    bool AppendTimeStampChunk(const std::string& fileName);
    bool AppendMetadataChunk(const std::string& fileName);

    void SetCalibration(const CalibrationBlock& block);
    void SetChannelCalibrations(const CalibrationSettings& left, const CalibrationSettings& right);
    void GetChannelCalibration(CalibrationSettings* out, int channel) const;

    // Edits. Ranges are [start, end) in frames; the Seconds forms convert with SecondsToFrames.
    bool CopySegment(TWaveFile* source, TWaveFile* target, uint32_t sourceStart, uint32_t targetStart, uint32_t count);
    bool DeleteSegment(TWaveFile* target, uint32_t start, uint32_t end);
    bool InsertSegment(TWaveFile* source, TWaveFile* target, uint32_t at, uint32_t count);
    void MuteSegment(uint32_t start, uint32_t end);
    void MuteSegmentSeconds(float startSeconds, float endSeconds);
    void SaveUndo(uint16_t kind, uint32_t start, uint32_t end);
    void DropUndo();
    void Undo();

    // The clipboard carries a whole wave file image (44-byte header and frames).
    void CopyToClipboard(uint32_t start, uint32_t end);
    void CopySecondsToClipboard(float startSeconds, float endSeconds);
    void Cut(uint32_t start, uint32_t end);
    void CutSeconds(float startSeconds, float endSeconds);
    void PasteInsert(uint32_t at);
    void PasteInsertSeconds(float seconds);
    void PasteOverSeconds(float seconds);

private:
    enum class ProgramChunk { Calibration, TimeStamp, Metadata };
    struct CheckOnly {};
    // Reads the headers of `name` as CheckFile does; m_bError when it cannot be opened.
    TWaveFile(CheckOnly, const std::string& name, std::string* refusal);

    bool LoadIntoMemory();
    bool OpenWorkingFile();
    bool CreateWorkingFile();
    // Reads the program's chunks and the format, and finds the frames of the open file.
    bool ReadWaveFile(platform::RiffFile& file, uint32_t* dataOffset, uint32_t* frames);
    bool FindTopLevelChunk(platform::RiffFile& file, uint32_t id, platform::RiffChunk* chunk);
    bool ReadCalibrationChunk(platform::RiffFile& file);
    bool ReadAccelerometerCalibration(platform::RiffFile& file);
    bool ReadTimeStampChunk(platform::RiffFile& file);
    bool ReadMetadataChunk(platform::RiffFile& file);

    uint32_t BlockBytes() const { return uint32_t(m_Format.NumChannels) * m_Format.BytesPerSample; }
    bool WorkingFileIsTarget() const;
    // The frames [start, end) of the file in a buffer of this wave's format and scales.
    std::unique_ptr<TWaveData> LoadRange(uint32_t start, uint32_t end) const;
    // The frames [start, start + count) of the file in the reading thread's buffer (zeros past
    // what the file holds); nullptr when the read failed or is larger than the buffer takes.
    const uint8_t* ReadIntoThreadBuffer(uint32_t start, uint32_t count) const;
    bool StoreFrames(uint32_t start, const TWaveData& frames);
    // Writes the data chunk size, and the pad byte after odd-sized data, and makes the RIFF size
    // cover them; the position stays.
    bool WriteDataSize(uint32_t bytes);
    // Writes the RIFF size, ending the RIFF chunk after the data chunk and the chunks that
    // followed the data when the file was read; with cutAfter those chunks are written again
    // after the data, other programs' chunks after the RIFF chunk, and the file ends there,
    // so that the program's chunks appended next follow directly.
    bool CloseRiffChunk(bool cutAfter);
    // Ends the working file's RIFF chunk, closes the file and appends the program's chunks.
    // False, with the working file still or again open, when it cannot be ended or closed;
    // otherwise *chunksWritten tells whether every one of the program's chunks was written.
    bool FinishWorkingFile(bool* chunksWritten);
    // In-place save: the RIFF size, and the program's chunks again when they or the data
    // extent differ from what the file held.
    bool UpdateInPlace();
    bool WriteProgramChunk(platform::RiffFile& file, ProgramChunk which);
    bool AppendProgramChunk(const std::string& fileName, ProgramChunk which);
    std::vector<uint8_t> ProgramChunkState() const;
    bool DeliverWorkingFile(bool closing);
    void ClearAfterClose();
    // Moves count frames between waves (or within one) in blocks, front first or back first.
    static bool MoveFrames(TWaveFile* source, uint32_t sourceStart, TWaveFile* target, uint32_t targetStart,
                           uint32_t count, bool backwards);
    bool GetClipboardWave(std::unique_ptr<TWaveFile>* clip);

    uint32_t m_UndoLength = 0;            // the valid length when the undo copy was made
    int64_t m_OnDiskRiffEnd = 0;          // end of the RIFF chunk as the file was read
    std::vector<uint8_t> m_OnDiskChunks;  // the program chunk state as the file was read
    // Chunks of other programs inside the RIFF chunk after the data chunk (file mode), read
    // when the file is opened: growing the data writes over them on disk, so every save that
    // moves the end of the data writes them again after it.
    std::vector<uint8_t> m_RiffTail;
    // Chunks of other programs after the RIFF chunk, read with the file in file mode: a save
    // that rewrites the program's chunks writes them again, directly after the RIFF chunk.
    std::vector<uint8_t> m_ForeignChunks;
    int64_t m_OnDiskDataEnd = 44;     // end of the data chunk and its pad byte on disk
    bool m_bWroteBeyondData = false;  // a write reached past m_OnDiskDataEnd since then
    // The last file-mode save failed: the destructor keeps the working file of a named wave,
    // which may hold the only copy of a recording.
    bool m_bSaveFailed = false;
    bool m_bKeepWorkingFile = false;
    std::string m_SaveFailure;
    int m_WriteError = 0;  // errno of a write of this save that failed, taken before a box could change it
    // The reason of a save that failed writing its file ("Writing it failed: No space left on
    // device."), unless one is known already.
    void NoteWriteFailure(int error);
    int m_UndoLock = -1;  // the undo file, open (and locked) while it exists
    WorkingFileKind m_WorkKind = WorkingFileKind::Unsaved;  // of a temporary working file
};
