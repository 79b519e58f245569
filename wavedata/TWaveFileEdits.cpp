// The edits of a wave file: moving runs of frames between waves, muting, the one-level undo
// kept in a temporary wave file, and cut, copy and paste through the clipboard service.
#include <sys/file.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/core/ClipboardService.h"
#include "platform/core/FileSystem.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/WaveFileLayout.h"

namespace {

constexpr const char* kClipboardMemory = "TWaveFile - Insufficient memory available for clipboard operation";
constexpr const char* kPasteFormat =
    "Cannot Paste the data - the wave data on the clipboard has a different format (rate, bits etc) "
    "than the current file.";

// Sets m_Position directly and then calls SetPosition with the same frame. It does no range check:
// the edits below clamp a saved position to m_FrameCapacity before they hand it back here.
void MoveTo(TWaveFile* wave, uint32_t frame) {
    wave->m_Position = frame;
    wave->SetPosition(frame);
}

}  // namespace

// Copies `count` frames block by block through one buffer, so memory use does not grow with the
// length of the move. Both waves must have the same bytes per frame, because the bytes are moved
// unconverted. Source and target may be the same wave with overlapping ranges; `backwards` then
// decides which end goes first. It leaves both positions moved and m_Length to the callers. A
// false return can come after some blocks were already written.
bool TWaveFile::MoveFrames(TWaveFile* source, uint32_t sourceStart, TWaveFile* target, uint32_t targetStart,
                           uint32_t count, bool backwards) {
    const uint32_t block = source->BlockBytes();
    if (target->BlockBytes() != block) return false;
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(size_t(kCopyBlockFrames) * block);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (uint32_t done = 0; done < count;) {
        uint32_t n = std::min(kCopyBlockFrames, count - done);
        // Going backwards, the last block is moved first. With 10 frames and blocks of 4 the
        // offsets are 6, 2 and 0; going forwards they are 0, 4 and 8. A move to higher frames
        // within one wave needs the backward order, or early blocks would overwrite frames not yet
        // read.
        uint32_t offset = backwards ? count - done - n : done;
        // The position is set again before each read and each write, because when source and
        // target are one wave they share a single position.
        MoveTo(source, sourceStart + offset);
        if (!source->ReadNext(buffer.data(), n * block)) return false;
        MoveTo(target, targetStart + offset);
        if (!target->AppendNext(buffer.data(), n * block)) return false;
        done += n;
    }
    return true;
}

// Overwrites target frames from targetStart on with source frames, without shifting anything. A
// memory wave that is too small is enlarged first; a wave in another mode goes straight to the
// copy. Undo is the caller's business: SaveUndo and Undo themselves copy through here.
bool TWaveFile::CopySegment(TWaveFile* source, TWaveFile* target, uint32_t sourceStart, uint32_t targetStart,
                            uint32_t count) {
    if (!source || !target) return false;
    if (count == 0) return true;
    platform::WaitCursor wait;
    if (target->m_Mode == kMemoryMode && uint64_t(targetStart) + count > target->m_FrameCapacity &&
        !target->Resize(targetStart + count)) {
        platform::ShowErrorMessage("TWaveFile - insufficient memory available for copying wave data");
        return false;
    }
    // Both positions are put back after the copy, also when it failed, so the caller's place in
    // either wave survives. The clamp keeps them within the capacity.
    const uint32_t sourcePosition = source->m_Position;
    const uint32_t targetPosition = target->m_Position;
    bool ok = MoveFrames(source, sourceStart, target, targetStart, count, false);
    MoveTo(source, std::min(sourcePosition, source->m_FrameCapacity));
    MoveTo(target, std::min(targetPosition, target->m_FrameCapacity));
    return ok;
}

// Closes the gap by moving the tail down, then shortens the wave. Deleting 20 to 50 from 100
// frames moves frames 50 to 99 to 20 and leaves a length of 70. `end` is exclusive and clamped to
// the length; an empty range returns false and changes nothing. No undo is saved here, so callers
// do that first.
bool TWaveFile::DeleteSegment(TWaveFile* target, uint32_t start, uint32_t end) {
    if (!target) return false;
    end = std::min(end, target->m_Length);
    if (start >= end) return false;
    platform::WaitCursor wait;
    // The calibration comes from `this`, while the frames and the length belong to `target`; the
    // callers here pass the same wave for both.
    if (m_bHasCalibration && (m_Calibration.Left.IsEnabled || m_Calibration.Right.IsEnabled)) {
        target->SetChannelScales(m_Calibration.Left.CalRatio, m_Calibration.Right.CalRatio);
        target->SetCalibration(m_Calibration);
    }
    const uint32_t position = target->m_Position;
    // Forward order is right here: the tail moves to lower frames, so a block written never covers
    // frames still to be read. When the range reaches the end of the wave the count is 0 and just
    // the length changes.
    bool ok = MoveFrames(target, end, target, start, target->m_Length - end, false);
    MoveTo(target, std::min(position, target->m_FrameCapacity));
    if (!ok) return false;
    target->m_Length -= end - start;
    target->m_bModified = 1;
    return true;
}

// Opens a gap of `count` frames at `at` and fills it from the start of the source. An `at` past
// the end is clamped, which makes the insert an append. The length is updated after both moves
// have succeeded.
bool TWaveFile::InsertSegment(TWaveFile* source, TWaveFile* target, uint32_t at, uint32_t count) {
    if (!source || !target) return false;
    if (count == 0) return true;
    at = std::min(at, target->m_Length);
    const uint32_t length = target->m_Length;
    platform::WaitCursor wait;
    if (target->m_Mode == kMemoryMode && target->m_FrameCapacity < uint64_t(length) + count &&
        !target->Resize(length + count)) {
        platform::ShowErrorMessage("TWaveFile - insufficient memory available to insert segment");
        return false;
    }
    const uint32_t sourcePosition = source->m_Position;
    const uint32_t targetPosition = target->m_Position;
    // The tail must move before the source is written, or the new frames would overwrite it. With
    // 100 frames, `at` 40 and `count` 10, frames 40 to 99 go to 50 to 109, last block first, and
    // then the source fills 40 to 49.
    bool ok = MoveFrames(target, at, target, at + count, length - at, true) &&
              MoveFrames(source, 0, target, at, count, false);
    MoveTo(source, std::min(sourcePosition, source->m_FrameCapacity));
    MoveTo(target, std::min(targetPosition, target->m_FrameCapacity));
    if (!ok) return false;
    target->m_Length = length + count;
    target->m_bModified = 1;
    return true;
}

// Saves the old frames for undo, then silences the range in place. Outside file mode FillZero does
// the work; a file is loaded, silenced and stored one block at a time.
void TWaveFile::MuteSegment(uint32_t start, uint32_t end) {
    SaveUndo(kUndoOverwrite, start, end);
    if (m_Mode != kFileMode) {
        FillZero(start, end);
        return;
    }
    // In file mode the range shrinks inwards to even frames: 5 to 9 becomes 6 to 8, and 5 to 6
    // becomes empty and is left alone.
    start = (start + 1) & ~1u;
    end &= ~1u;
    if (start >= end || start > m_FrameCapacity || !m_hFile.IsOpen()) return;
    end = std::min(end, m_FrameCapacity);
    for (uint32_t at = start; at < end; at += kCopyBlockFrames) {
        auto range = LoadRange(at, std::min(end, at + kCopyBlockFrames));
        if (!range) return;
        range->Silence();
        if (!StoreFrames(at, *range)) return;
    }
    m_bModified = 1;
    // Muting past the end, within the capacity, lengthens the wave. Undo can take that back
    // because SaveUndo recorded the length beforehand.
    m_Length = std::max(m_Length, end);
}

void TWaveFile::MuteSegmentSeconds(float startSeconds, float endSeconds) {
    MuteSegment(SecondsToFrames(startSeconds), SecondsToFrames(endSeconds));
}

// Must run before the edit, while the old frames and length are still there. It replaces the
// previous undo with a copy of the range in a temporary file, plus the range, kind and length that
// Undo needs. If the copy cannot be made, the wave is left with no undo.
void TWaveFile::SaveUndo(uint16_t kind, uint32_t start, uint32_t end) {
    end = std::min(end, m_Length);
    if (start > m_Length) return;
    DropUndo();
    // An empty range needs no file but is still recorded. Overwriting from the very end of the
    // wave is such a case: undoing it just restores the length.
    if (end > start) {
        std::string name = platform::CreateTempFile(m_TempFolder, "wav");
        if (name.empty()) return;
        bool ok;
        {
            TWaveFile undo(m_Format, false, m_TempFolder);
            undo.SetFileName(name);
            ok = !undo.m_bError && CopySegment(this, &undo, start, 0, end - start) && undo.Save();
            undo.m_bSaveFailed = false;  // an undo copy that failed is not kept
        }
        if (!ok) {
            platform::DeleteFile(name);
            return;
        }
        m_UndoFileName = name;
        // Held with a shared lock while it lives, like every open working file: a scan for
        // left-behind files leaves it alone.
        m_UndoLock = platform::OpenRegularFile(name, O_RDONLY);
        if (m_UndoLock >= 0) ::flock(m_UndoLock, LOCK_SH | LOCK_NB);
    }
    // `end` is already clamped, so the range covers frames that existed before the edit, and
    // m_UndoLength tells how far an overwrite grew the wave.
    m_UndoStart = start;
    m_UndoEnd = end;
    m_UndoKind = kind;
    m_UndoLength = m_Length;
    m_bCanUndo = 1;
}

// Closes the lock descriptor, deletes the temporary file and resets the undo state. It can be
// called when there is no undo.
void TWaveFile::DropUndo() {
    if (m_UndoLock >= 0) ::close(m_UndoLock);
    m_UndoLock = -1;
    if (!m_UndoFileName.empty()) platform::DeleteFile(m_UndoFileName);
    m_UndoFileName.clear();
    m_bCanUndo = 0;
    m_UndoStart = m_UndoEnd = 0;
    m_UndoKind = kUndoInsert;
}

// Reverses the last edit according to its kind: an insert is deleted again, an overwrite is copied
// back in place, and a cut is inserted again. The undo is used up afterwards, so there is no redo.
void TWaveFile::Undo() {
    if (!m_bCanUndo) return;
    if (m_UndoKind == kUndoInsert) {
        DeleteSegment(this, m_UndoStart, m_UndoEnd);
    } else {
        // No file means there were no old frames to bring back, so an overwrite counts as restored
        // and the length can still be reset below.
        bool restored = m_UndoFileName.empty();
        if (!restored) {
            TWaveFile undo(m_UndoFileName, kFileMode, false, m_TempFolder);
            if (!undo.m_bError) {
                if (m_UndoKind == kUndoOverwrite)
                    restored = CopySegment(&undo, this, 0, m_UndoStart, m_UndoEnd - m_UndoStart);
                else
                    InsertSegment(&undo, this, m_UndoStart, undo.m_Length);
            }
        }
        // An overwrite that ran past the end also grew the wave: undoing it shrinks it back.
        if (m_UndoKind == kUndoOverwrite && restored && m_UndoLength < m_Length) {
            m_Length = m_UndoLength;
            m_bModified = 1;
        }
    }
    DropUndo();
}

// Copies the range into a memory wave, builds a complete wave image from it and hands that to the
// clipboard. `end` is clamped to the length first and `start` to `end`, so the subtraction cannot
// wrap.
void TWaveFile::CopyToClipboard(uint32_t start, uint32_t end) {
    platform::ClipboardSession clipboard;
    if (!clipboard.IsOpen()) return;
    end = std::min(end, m_Length);
    start = std::min(start, end);
    const uint32_t count = end - start;
    TWaveFile clip(count, m_Format, m_TempFolder);
    if (clip.m_bError || !CopySegment(this, &clip, start, 0, count)) {
        platform::ShowErrorMessage(kClipboardMemory);
        return;
    }
    platform::WaitCursor wait;
    std::vector<uint8_t> image;
    try {
        image = wavefile::BuildWaveImage(m_Format, clip.m_pData, clip.m_Length);
    } catch (const std::bad_alloc&) {
        platform::ShowErrorMessage(kClipboardMemory);
        return;
    }
    // The clipboard is emptied once the image is ready, so running out of memory earlier leaves
    // its old contents in place.
    clipboard->Empty();
    clipboard->SetData(platform::kClipboardWave, std::move(image));
}

void TWaveFile::CopySecondsToClipboard(float startSeconds, float endSeconds) {
    CopyToClipboard(SecondsToFrames(startSeconds), SecondsToFrames(endSeconds));
}

// The order matters: the clipboard copy and the undo copy both read the frames that DeleteSegment
// then overwrites.
void TWaveFile::Cut(uint32_t start, uint32_t end) {
    CopyToClipboard(start, end);
    SaveUndo(kUndoCut, start, end);
    DeleteSegment(this, start, end);
}

void TWaveFile::CutSeconds(float startSeconds, float endSeconds) {
    Cut(SecondsToFrames(startSeconds), SecondsToFrames(endSeconds));
}

// Turns the clipboard's wave image into a memory wave for the paste methods. It returns false,
// with `clip` untouched, when there is nothing to paste or the format differs from this wave;
// samples are not converted.
bool TWaveFile::GetClipboardWave(std::unique_ptr<TWaveFile>* clip) {
    std::vector<uint8_t> image;
    {
        platform::ClipboardSession clipboard;
        if (!clipboard.IsOpen() || !clipboard->HasData(platform::kClipboardWave)) return false;
        auto data = clipboard->GetData(platform::kClipboardWave);
        if (!data) return false;
        // The bytes are moved out so that the clipboard session ends with this block, before
        // parsing and before a message about the format can appear.
        image = std::move(*data);
    }
    TWaveFormat format;
    size_t offset = 0;
    uint32_t frames = 0;
    std::string error;
    if (!wavefile::ParseWaveImage(image, &format, &offset, &frames, &error)) {
        platform::ShowErrorMessage(error);
        return false;
    }
    // A float wave and a 32-bit integer wave hold different numbers in the same bytes.
    if (format.SamplingRate != m_Format.SamplingRate || format.NumChannels != m_Format.NumChannels ||
        format.BytesPerSample != m_Format.BytesPerSample || format.IsFloat != m_Format.IsFloat) {
        platform::ShowErrorMessage(kPasteFormat);
        return false;
    }
    if (frames == 0) return false;
    auto wave = std::make_unique<TWaveFile>(frames, format, m_TempFolder);
    if (wave->m_bError || !wave->m_pData) {
        platform::ShowErrorMessage(kClipboardMemory);
        return false;
    }
    // The frames are written straight into the buffer, so the length is set by hand afterwards.
    std::memcpy(wave->m_pData, image.data() + offset, size_t(frames) * wave->BlockBytes());
    wave->m_Length = frames;
    *clip = std::move(wave);
    return true;
}

void TWaveFile::PasteInsert(uint32_t at) {
    std::unique_ptr<TWaveFile> clip;
    if (!GetClipboardWave(&clip)) return;
    at = std::min(at, m_Length);
    const uint32_t count = clip->m_Length;
    if (!InsertSegment(clip.get(), this, at, count)) return;
    // The earlier undo is dropped once the insert has succeeded. Nothing was overwritten, so no
    // copy is needed: the inserted range is enough for Undo to delete it.
    DropUndo();
    m_UndoKind = kUndoInsert;
    m_UndoStart = at;
    m_UndoEnd = at + count;
    m_bCanUndo = 1;
    m_bModified = 1;
}

void TWaveFile::PasteInsertSeconds(float seconds) { PasteInsert(SecondsToFrames(seconds)); }

void TWaveFile::PasteOverSeconds(float seconds) {
    std::unique_ptr<TWaveFile> clip;
    if (!GetClipboardWave(&clip)) return;
    uint32_t at = std::min(SecondsToFrames(seconds), m_Length);
    const uint32_t count = clip->m_Length;
    // Pasting 50 frames at 80 into a wave of 100 saves frames 80 to 99 and the length 100. Undo
    // copies those 20 frames back and cuts the grown wave to 100.
    SaveUndo(kUndoOverwrite, at, at + count);
    if (CopySegment(clip.get(), this, 0, at, count)) m_bModified = 1;
}
