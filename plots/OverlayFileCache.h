#pragma once
// Overlay files read once and kept while they stay the same. The alerts test a spectrum against
// the same slot file at every block; reading a long curve each time costs more than comparing
// with it. A kept curve is read again when its file's identity (device, inode), size or
// modification time changed, or when it is asked for with another offset or scale. A file
// modified less than a second before it was read is read again next time too: file times are
// coarse, so a rewrite within the same tick would otherwise go unseen. A file that cannot be
// read is kept as well (with its error flag), so that a faulty file is told to the user once,
// not at every block. GUI thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TOverlayData;

class OverlayFileCache {
public:
    static constexpr std::size_t kMaxFiles = 28;  // the 14 slots of each channel

    OverlayFileCache();
    ~OverlayFileCache();
    OverlayFileCache(const OverlayFileCache&) = delete;
    OverlayFileCache& operator=(const OverlayFileCache&) = delete;

    // The overlay of `path` as TOverlayData(offset, path, scaleKind, false, false) reads it
    // (a name without a folder in the overlay folder); its error flag set when the file could
    // not be read. Valid until the next call.
    const TOverlayData& Load(const std::string& path, float offset, int scaleKind);

private:
    struct FileStamp {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    struct Entry {
        std::string path;
        float offset = 0.0f;
        int scaleKind = 0;
        FileStamp stamp;
        bool settled = false;  // modified long enough before it was read to be trusted
        std::unique_ptr<TOverlayData> overlay;
    };

    std::vector<Entry> m_Entries;            // oldest first, at most kMaxFiles
    std::unique_ptr<TOverlayData> m_Unkept;  // a file that has no stamp (missing): read every time
};
