/*
 * Scans a folder for temporary waves that no running program holds, and treats them by kind.
 * Unsaved ones are reported with their frame count and date and stay on disk; copies and job
 * outputs are deleted. Both scans recognise files by name and then try the lock that a running
 * program keeps on its working files.
 */
#include "wavedata/UnsavedRecordings.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/core/FileSystem.h"
#include "platform/core/RiffFile.h"
#include "wavedata/TemporaryWaveNames.h"
#include "wavedata/WaveFileLayout.h"

namespace {

using platform::FourCC;
using platform::RiffChunk;
using platform::RiffFile;

// Whether a running program holds the file: its shared lock stops an exclusive one.
bool IsHeldOpen(const std::string& path) {
    const int fd = platform::OpenRegularFile(path, O_RDONLY);
    if (fd < 0) return true;  // gone, or not a file: nothing to report
    // The lock attempt does not wait. Failure for whatever reason counts as held, so in doubt the
    // file is left alone.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);  // the lock, if it was taken, goes with the descriptor
    return held;
}

// The whole frames of the wave in `path`, found as a reader finds them: the data chunk may
// claim more than the file holds. False when it holds no wave.
bool CountFrames(const std::string& path, uint32_t* frames) {
    // Walks the chunks of the file: the form, its format chunk for the frame size, then the data
    // chunk for the byte count. A format that cannot be decoded means the file is not reported.
    RiffFile file;
    if (!file.Open(path, RiffFile::Mode::Read)) return false;
    RiffChunk riff;
    riff.formType = FourCC("WAVE");
    if (!file.Descend(riff, nullptr, RiffFile::Find::Riff)) return false;
    const int64_t formStart = file.Position();
    RiffChunk fmt;
    fmt.id = FourCC("fmt ");
    if (!file.Descend(fmt, &riff, RiffFile::Find::Chunk)) return false;
    uint8_t body[64] = {};
    const int64_t got = file.Read(body, std::min<uint32_t>(fmt.size, sizeof body));
    TWaveFormat format;
    std::string error;
    if (got <= 0 || !wavefile::DecodeFormatChunk(body, size_t(got), &format, &error)) return false;
    RiffChunk data;
    data.id = FourCC("data");
    // Goes back to the start of the form, so the data chunk is searched for from the first chunk
    // and not from inside the format chunk.
    if (file.Seek(formStart) < 0 || !file.Descend(data, &riff, RiffFile::Find::Chunk)) return false;
    // Takes the smaller of the claimed size and the bytes really present. A chunk claiming 1000
    // bytes with 600 on disk and 4-byte frames gives 150 frames; a part of a frame at the end is
    // not counted.
    const int64_t onDisk = std::clamp<int64_t>(file.Length() - int64_t(data.dataOffset), 0, data.size);
    const uint32_t block = uint32_t(format.NumChannels) * format.BytesPerSample;
    *frames = block > 0 ? uint32_t(onDisk / block) : 0;
    return true;
}

std::string LocalDate(int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!::localtime_r(&time, &local)) return "an unknown date";
    char text[64];
    return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) > 0 ? std::string(text) : "an unknown date";
}

}  // namespace

std::vector<UnsavedRecording> FindUnsavedRecordings(const std::string& folder) {
    std::vector<UnsavedRecording> found;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    // The error code versions do not throw: a folder that cannot be read gives an empty list, and
    // an error on the way ends the scan with what was found so far.
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsTemporaryWaveName(name, WorkingFileKind::Unsaved)) continue;
        const std::string path = it->path().string();
        struct stat info {};
        // The lock test comes last, after the cheaper checks, because it opens the file.
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || IsHeldOpen(path)) continue;
        UnsavedRecording recording;
        recording.path = path;
        recording.modifiedTime = int64_t(info.st_mtime);
        if (CountFrames(path, &recording.frames)) found.push_back(recording);
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(found.begin(), found.end(),
              [](const UnsavedRecording& a, const UnsavedRecording& b) { return a.path < b.path; });
    return found;
}

std::vector<std::string> RemoveLeftTemporaries(const std::string& folder) {
    std::vector<std::string> removed;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsTemporaryWaveName(name, WorkingFileKind::Copy) && !IsTemporaryWaveName(name, WorkingFileKind::Output))
            continue;
        const std::string path = it->path().string();
        struct stat info {};
        // A link is not followed: only a file the program made is removed.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || IsHeldOpen(path)) continue;
        // A file that could not be deleted is left out of the returned list.
        if (platform::DeleteFile(path)) removed.push_back(path);
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

// Gives one line per recording, with no newline at the end, and an empty text for an empty list.
std::string UnsavedRecordingsMessage(const std::vector<UnsavedRecording>& recordings) {
    std::string text;
    for (const UnsavedRecording& r : recordings) {
        if (!text.empty()) text += "\n";
        text += "A recording that was not saved was found: " + r.path + ", " + std::to_string(r.frames) + " frames, " +
                LocalDate(r.modifiedTime) + ". It is kept there.";
    }
    return text;
}
